/*
 * Turns operator-defined registry values into header lines that the transfer appends to its own.
 * The registry is read again on each call, and each name and value pair is checked as UTF-16
 * before it is narrowed to bytes. A pair that fails a check is dropped without an error, so the
 * remaining lines still go out.
 */
#include "MdnHeaders.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "NetSettings.h"
#include "tarvik/Tarvik.h"

namespace mm1 {
namespace {

constexpr WCHAR kWspHeader[] = u"\\SoftWare\\Velmora\\Tessaly\\Config\\mm1\\WspHeader";
constexpr WCHAR kWspHeader2[] = u"\\SoftWare\\Velmora\\Tessaly\\Config\\mm1\\WspHeader2";

// Headers the transfer sets itself or that decide where a message ends.
constexpr std::array<std::string_view, 15> kReserved = {
    "accept",     "connection", "content-length", "content-type",     "expect",
    "host",       "keep-alive", "proxy-connection", "proxy-authorization", "te",
    "trailer",    "transfer-encoding", "upgrade", "user-agent",      "content-encoding",
};

bool IsTokenChar(char16_t c)
{
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return true;
    // The view leaves out the literal's terminator, so a NUL in a name is not found and is
    // refused.
    return std::u16string_view(u"!#$%&'*+-.^_`|~").find(c) != std::u16string_view::npos;
}

bool IsValueChar(char16_t c)
{
    // CR and LF fall outside this range, so a value cannot end its line and begin another header.
    return c == u'\t' || (c >= 0x20 && c < 0x7F);
}

std::string Narrow(const std::u16string &text)
{
    // One byte per UTF-16 unit loses nothing only because callers have already limited the text to
    // ASCII.
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(), [](char16_t c) { return char(c); });
    return out;
}

bool IsReserved(const std::string &name)
{
    // The table is lower case, so "Content-Type" must be folded to match.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    return std::find(kReserved.begin(), kReserved.end(), lower) != kReserved.end();
}

}  // namespace

std::optional<std::string> MdnHeaderLine(const std::u16string &name, const std::u16string &value)
{
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsTokenChar))
        return std::nullopt;
    // libcurl reads "Name:" with nothing after it as an order to remove that header.
    if (value.empty() || !std::all_of(value.begin(), value.end(), IsValueChar))
        return std::nullopt;
    const std::string narrowName = Narrow(name);
    if (IsReserved(narrowName))
        return std::nullopt;
    return narrowName + ": " + Narrow(value);
}

std::vector<std::string> MdnHeaderLines(int network)
{
    // The flag is read only for CDMA; any value but 1 selects WspHeader.
    const bool second = network == MM1_NETWORK_CDMA && MultiNetworkFlag() == 1;
    std::vector<std::string> lines;
    for (const auto &[name, value] : ReadTextValues(second ? kWspHeader2 : kWspHeader)) {
        if (auto line = MdnHeaderLine(name, value))
            lines.push_back(std::move(*line));
    }
    return lines;
}

}  // namespace mm1
