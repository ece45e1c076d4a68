/*
 * Splits a URL and hands its components to the caller in the form each field of the structure asks
 * for: a pointer into the URL, a copy in a buffer, or nothing. SplitUrl finds the spans,
 * FindScheme and ReadPort settle scheme and port, and one ComponentWriter serves all the text
 * fields. Structure size, syntax and port are checked before the first write, so those failures
 * leave the structure as it was.
 */
#include <string>
#include <string_view>

#include "files/HostError.h"
#include "inet/UrlText.h"
#include "platform/inet.h"
#include "platform/kernel.h"
#include "platform/wstring.h"

namespace {

using plat::inet::Piece;
using plat::inet::Span;
using plat::inet::UrlLayout;

// The port is the one used when the URL gives none; schemes without a default carry the invalid
// port number.
struct KnownScheme {
    const char16_t *name;
    INTERNET_SCHEME scheme;
    INTERNET_PORT port;
};

const KnownScheme kSchemes[] = {
    {u"ftp", INTERNET_SCHEME_FTP, INTERNET_DEFAULT_FTP_PORT},
    {u"gopher", INTERNET_SCHEME_GOPHER, INTERNET_DEFAULT_GOPHER_PORT},
    {u"http", INTERNET_SCHEME_HTTP, INTERNET_DEFAULT_HTTP_PORT},
    {u"https", INTERNET_SCHEME_HTTPS, INTERNET_DEFAULT_HTTPS_PORT},
    {u"file", INTERNET_SCHEME_FILE, INTERNET_INVALID_PORT_NUMBER},
    {u"news", INTERNET_SCHEME_NEWS, INTERNET_INVALID_PORT_NUMBER},
    {u"mailto", INTERNET_SCHEME_MAILTO, INTERNET_INVALID_PORT_NUMBER},
    {u"socks", INTERNET_SCHEME_SOCKS, INTERNET_INVALID_PORT_NUMBER},
};

// An unlisted scheme is no error: the caller gets this entry's scheme value, and the port unless
// the URL has its own.
const KnownScheme kUnknownScheme = {u"", INTERNET_SCHEME_UNKNOWN, INTERNET_INVALID_PORT_NUMBER};

const KnownScheme &FindScheme(std::u16string_view name)
{
    for (const KnownScheme &known : kSchemes) {
        std::u16string_view candidate = known.name;
        // Sizes are compared first, so "http" does not match the start of "https". The comparison
        // ignores case and is bounded, as `name` need not be terminated.
        if (candidate.size() == name.size() && _wcsnicmp(candidate.data(), name.data(), name.size()) == 0)
            return known;
    }
    return kUnknownScheme;
}

// The URL's own port, else the scheme's; false for a port that is not a
// number up to 65535.
bool ReadPort(std::u16string_view text, INTERNET_PORT fallback, INTERNET_PORT *port)
{
    if (text.empty()) {
        *port = fallback;
        return true;
    }
    DWORD value = 0;
    for (WCHAR ch : text) {
        if (ch < u'0' || ch > u'9')
            return false;
        value = value * 10 + (ch - u'0');
        // Testing after each digit also prevents overflow: the value is at most 65535 before the
        // next digit, so it never passes 655359. "65536" fails on its last digit.
        if (value > 0xFFFF)
            return false;
    }
    *port = INTERNET_PORT(value);
    return true;
}

// Hands one component to the caller as the pointer and length or buffer it
// gave; false when its buffer is too small (the length then says how much
// is needed with the terminator).
class ComponentWriter {
public:
    // Keeps a view only, so the URL must outlive the writer and any pointers handed out from it.
    ComponentWriter(std::u16string_view url, bool decode) : m_url(url), m_decode(decode) {}

    bool Write(const Span &span, LPWSTR *text, DWORD *length) const
    {
        // A null pointer with length 0 means the caller does not want this component.
        if (!*text && !*length)
            return true;
        // A null pointer with any other length asks for a place in the URL itself. The text there
        // is not terminated, so the length must be used; an absent component gives a null pointer.
        if (!*text) {
            *text = span.present ? const_cast<LPWSTR>(m_url.data() + span.pos) : nullptr;
            *length = DWORD(span.len);
            return true;
        }
        std::u16string value(Piece(m_url, span));
        if (m_decode)
            value = plat::inet::DecodePercent(value);
        // The size is checked after decoding, so it is the decoded text that must fit. A value of
        // 5 characters needs a length of 6 and reports 5 once copied.
        if (*length < value.size() + 1) {
            *length = DWORD(value.size() + 1);
            return false;
        }
        value.copy(*text, value.size());
        (*text)[value.size()] = u'\0';
        *length = DWORD(value.size());
        return true;
    }

private:
    std::u16string_view m_url;
    bool m_decode;
};

// Decoding works on copies only: a pointer into the URL cannot show the
// decoded text.
bool AsksForPointers(const URL_COMPONENTSW &parts)
{
    // The same test as the pointer case in Write; the two must stay in step.
    auto pointer = [](LPCWSTR text, DWORD length) { return !text && length; };
    return pointer(parts.lpszScheme, parts.dwSchemeLength) || pointer(parts.lpszHostName, parts.dwHostNameLength) ||
           pointer(parts.lpszUserName, parts.dwUserNameLength) || pointer(parts.lpszPassword, parts.dwPasswordLength) ||
           pointer(parts.lpszUrlPath, parts.dwUrlPathLength) || pointer(parts.lpszExtraInfo, parts.dwExtraInfoLength);
}

using plat::Fail;

}  // namespace

BOOL InternetCrackUrlW(LPCWSTR url, DWORD length, DWORD flags, LPURL_COMPONENTSW parts)
{
    if (!url || !parts || parts->dwStructSize != sizeof(URL_COMPONENTSW))
        return Fail(ERROR_INVALID_PARAMETER);
    bool decode = flags & ICU_ESCAPE;
    if (decode && AsksForPointers(*parts))
        return Fail(ERROR_INVALID_PARAMETER);
    // Length 0 means the URL runs to its terminator; any other length is taken as given.
    std::u16string_view text(url, length ? length : std::char_traits<char16_t>::length(url));
    UrlLayout layout;
    if (!plat::inet::SplitUrl(text, &layout))
        return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    const KnownScheme &scheme = FindScheme(Piece(text, layout.scheme));
    INTERNET_PORT port = 0;
    if (!ReadPort(Piece(text, layout.port), scheme.port, &port))
        return Fail(ERROR_INTERNET_INVALID_URL);

    ComponentWriter writer(text, decode);
    // Every component is written, so that each short buffer reports its size.
    bool fits = writer.Write(layout.scheme, &parts->lpszScheme, &parts->dwSchemeLength);
    // `&=` still calls Write after an earlier failure, where `&&` would skip it.
    fits &= writer.Write(layout.host, &parts->lpszHostName, &parts->dwHostNameLength);
    fits &= writer.Write(layout.user, &parts->lpszUserName, &parts->dwUserNameLength);
    fits &= writer.Write(layout.password, &parts->lpszPassword, &parts->dwPasswordLength);
    fits &= writer.Write(layout.path, &parts->lpszUrlPath, &parts->dwUrlPathLength);
    fits &= writer.Write(layout.extra, &parts->lpszExtraInfo, &parts->dwExtraInfoLength);
    // Scheme and port are set even when a buffer was too short.
    parts->nScheme = scheme.scheme;
    parts->nPort = port;
    if (!fits)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    return TRUE;
}
