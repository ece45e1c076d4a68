#include "Road.h"

#include <curl/curl.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

namespace mm1 {
namespace {

constexpr DWORD kDefaultGatewayPort = 80;

struct UrlFree {
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlFree>;

struct TextFree {
    void operator()(char *text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, TextFree>;

// A fixed-size ANSI field of the profile up to its NUL, never past its end.
std::string FieldText(const char *field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

bool StartsWithNoCase(const std::string &text, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

std::optional<std::string> Part(CURLU *url, CURLUPart part)
{
    char *text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK)
        return std::nullopt;
    CurlText owned(text);
    return std::string(text);
}

// The https port of the profile (the field at offset 408 of a WAP 2.0
// profile) goes into an https URL that names none.
int WithHttpsPort(const MM1_CONFIG &profile, const std::string &location, std::string &url)
{
    UrlHandle parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK)
        return MM1_RESULT_FAILED;
    const auto host = Part(parsed.get(), CURLUPART_HOST);
    if (!host || host->empty())
        return MM1_RESULT_FAILED;
    url = location;
    const bool https = StartsWithNoCase(location, "https:");
    const DWORD port = profile.portOrTimeout;
    if (!https || Part(parsed.get(), CURLUPART_PORT) || port == 0 || port > 65535)
        return 0;
    if (curl_url_set(parsed.get(), CURLUPART_PORT, std::to_string(port).c_str(), 0) != CURLUE_OK)
        return MM1_RESULT_FAILED;
    const auto withPort = Part(parsed.get(), CURLUPART_URL);
    if (!withPort)
        return MM1_RESULT_FAILED;
    url = *withPort;
    return 0;
}

bool IsHostChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
           c == '_';
}

bool IsBracketedIpv6(const std::string &host)
{
    if (host.size() < 3 || host.front() != '[' || host.back() != ']')
        return false;
    return std::all_of(host.begin() + 1, host.end() - 1,
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
}

// The gateway as libcurl's proxy: a host name or address, optionally after
// "http://"; anything else (another scheme, a port, user data) is refused,
// so a profile cannot turn the proxy into something else.
int ProxyOf(const MM1_CONFIG &profile, std::string &proxy)
{
    std::string host = FieldText(profile.gateway, sizeof(profile.gateway));
    proxy.clear();
    if (host.empty())
        return 0;
    if (StartsWithNoCase(host, "http://"))
        host.erase(0, 7);
    const bool plain = !host.empty() && std::all_of(host.begin(), host.end(), IsHostChar);
    if (!plain && !IsBracketedIpv6(host))
        return MM1_RESULT_FAILED;
    const DWORD port = (profile.port == 0 || profile.port > 65535) ? kDefaultGatewayPort : profile.port;
    proxy = "http://" + host + ":" + std::to_string(port);
    return 0;
}

int CheckProfile(const MM1_CONFIG *profile)
{
    if (!profile)
        return MM1_RESULT_FAILED;
    // WAP 1.x goes over WSP/WTP, which this library does not speak.
    if (profile->wap2 != 1)
        return MM1_RESULT_UNREACHABLE;
    return 0;
}

int RoadTo(const MM1_CONFIG &profile, const std::string &location, Road &road)
{
    if (!IsFetchable(location))
        return MM1_RESULT_FAILED;
    if (int e = WithHttpsPort(profile, location, road.url))
        return e;
    return ProxyOf(profile, road.proxy);
}

}  // namespace

bool IsFetchable(const std::string &location)
{
    if (!StartsWithNoCase(location, "http://") && !StartsWithNoCase(location, "https://"))
        return false;
    return std::all_of(location.begin(), location.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

int RoadToCentre(const MM1_CONFIG *profile, Road &road)
{
    if (int e = CheckProfile(profile))
        return e;
    std::string uri = FieldText(profile->mmscUri, sizeof(profile->mmscUri));
    if (uri.empty())
        return MM1_RESULT_UNREACHABLE;
    // Operators often give the centre as "host/path"; that is an http URL.
    if (uri.find("://") == std::string::npos)
        uri.insert(0, "http://");
    return RoadTo(*profile, uri, road);
}

int RoadToLocation(const MM1_CONFIG *profile, const std::string &location, Road &road)
{
    if (!IsFetchable(location))
        return MM1_RESULT_FAILED;
    if (int e = CheckProfile(profile))
        return e;
    return RoadTo(*profile, location, road);
}

}  // namespace mm1
