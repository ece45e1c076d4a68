/*
 * Finds where a link ends in running text, and breaks a link into its parts. Text_ScanUrl walks
 * forward from the link's first character, jumping over known prefixes and stopping at a
 * delimiter, a second scheme or a dot that no name character follows. An opening parenthesis hands
 * the decision to Url_ScanParenthesis, and the walk ends there whatever the answer. Url_Crack
 * works apart from the scan: it needs the URL functions bound in QVR_Global and keeps its
 * canonical text per thread.
 */
#include "core/text/Links.h"

#include <vector>

#include "core/address/AddressCheck.h"
#include "core/framework/Global.h"
#include "core/text/StringFunctions.h"

namespace {

const LPCWSTR kSchemePrefixes[] = {u"http://", u"ftp://",  u"rtsp://",  u"wsp://",   u"file://",
                                   u"mailto:", u"telnet:", u"https://", u"gopher://"};
const LPCWSTR kHostPrefixes[] = {u"www.", u"wwww."};

// Canonicalising takes the encoding flags, cracking the escape and user-name
// flags; each call gets only its own.
constexpr DWORD kCanonicalizeFlags = 0x3E000000;
constexpr DWORD kCrackFlags = 0xC0000000;

constexpr WCHAR kDel = 0x7F;

template <size_t N>
BOOL HasPrefix(const LPCWSTR (&prefixes)[N], LPCWSTR text, int available, int *prefixLength)
{
    if (!text || !prefixLength)
        return FALSE;
    for (LPCWSTR prefix : prefixes) {
        int length = lstrlenW(prefix);
        *prefixLength = length;
        if (length >= available)
            continue;
        if (_wcsnicmp(text, prefix, size_t(length)) == 0)
            return TRUE;
    }
    return FALSE;
}

bool IsAsciiDigit(WCHAR ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool IsAsciiLetter(WCHAR ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

// A '.' goes on into the link only when a name character follows it.
bool DotEndsLink(LPCWSTR text, int i, int count)
{
    if (i + 1 >= count)
        return true;
    WCHAR next = text[i + 1];
    // A second dot or a dash ends the link too, so "a..b" stops before its first dot.
    return !IsAsciiDigit(next) && !IsAsciiLetter(next) && next != u'_';
}

bool IsEmail(LPCWSTR text, int count)
{
    // The candidate is followed by a ')' and not by a terminator, so the check gets a string of
    // exactly count characters.
    return Addr_IsValidEmail(CString(text, count), TRUE, -1, -1);
}

bool IsAreaCode(LPCWSTR text, int count)
{
    if (count == 0)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!IsAsciiDigit(text[i]) && text[i] != u'-')
            return false;
    }
    return true;
}

// After a telephone area code the number goes on to the next delimiter or
// parenthesis.
LPCWSTR NumberEnd(LPCWSTR text, int from, int count)
{
    int i = from;
    while (i < count && !Url_IsDelimiter(text[i]) && text[i] != u'(' && text[i] != u')')
        ++i;
    return text + i;
}

}  // namespace

BOOL Url_HasSchemePrefix(LPCWSTR text, int available, int *prefixLength)
{
    return HasPrefix(kSchemePrefixes, text, available, prefixLength);
}

BOOL Url_HasHostPrefix(LPCWSTR text, int available, int *prefixLength)
{
    return HasPrefix(kHostPrefixes, text, available, prefixLength);
}

BOOL Url_IsDelimiter(WCHAR ch)
{
    if (Str_IsSpace(ch) || ch < 0x20 || ch > 0xFF)
        return TRUE;
    // An opening '(' is not in the list: it may belong to the link, so the scanning loops test for
    // it themselves.
    switch (ch) {
    case u';':
    case u',':
    case u'\'':
    case u'"':
    case u')':
    case u'{':
    case u'}':
    case u'[':
    case u']':
    case u'<':
    case u'>':
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL Url_ScanParenthesis(LPCWSTR text, int count, LPCWSTR *end)
{
    int close = 0;
    // The ')' has to be tested before the body runs, because Url_IsDelimiter counts it as a
    // delimiter too.
    while (close < count && text[close] != u')') {
        if (text[close] == u'(' || Url_IsDelimiter(text[close]))
            return FALSE;
        ++close;
    }
    if (close >= count)
        return FALSE;
    // This can point at text[count], which is why the text must be terminated. *end may be written
    // even when the result is FALSE, so the caller then sets it again, as Text_ScanUrl does.
    LPCWSTR afterClose = text + close + 1;
    // The parenthesis closes the whole text.
    if (*afterClose == u'\0') {
        *end = afterClose;
        return !IsEmail(text, close);
    }
    // The ')' is the last character within count but the text goes on behind it.
    if (close == count - 1)
        return FALSE;
    // For "12)345 x" close is 2 and a digit follows, so NumberEnd runs from index 3 to the space
    // at 6 and *end is text + 6. A dash after the ')' needs a digit behind it: "12)-x" gives
    // FALSE.
    if (IsAreaCode(text, close)) {
        WCHAR next = text[close + 1];
        bool digitAfterDash = next == u'-' && close + 2 < count && IsAsciiDigit(text[close + 2]);
        if (IsAsciiDigit(next) || digitAfterDash) {
            *end = NumberEnd(text, close + 1, count);
            return TRUE;
        }
        if (next == u'-')
            return FALSE;
    }
    *end = afterClose;
    // What follows the ')' stays outside the link; an e-mail address in parentheses is left out
    // together with its '('.
    return !IsEmail(text, close);
}

void Text_ScanUrl(LPCWSTR text, int count, LPCWSTR *end)
{
    if (!end)
        return;
    int i = 0;
    while (text && i < count) {
        WCHAR ch = text[i];
        int prefixLength = 0;
        if (Url_IsDelimiter(ch))
            break;
        if (ch == u'(') {
            if (!Url_ScanParenthesis(text + i + 1, count - i - 1, end))
                *end = text + i;
            return;
        }
        if (Url_HasSchemePrefix(text + i, count - i, &prefixLength)) {
            // A second scheme starts a link of its own.
            if (i > 0)
                break;
            i += prefixLength;
            continue;
        }
        if (Url_HasHostPrefix(text + i, count - i, &prefixLength)) {
            // Jumping over the whole prefix keeps its own dot away from the dot test below.
            i += prefixLength;
            continue;
        }
        if (ch == u'.' && DotEndsLink(text, i, count))
            break;
        ++i;
    }
    *end = text + i;
}

BOOL Url_Crack(LPCWSTR url, URL_COMPONENTSW *parts, DWORD *scheme, WORD *port, DWORD flags)
{
    if (!url || !parts || !scheme || !port)
        return FALSE;
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global || !global->m_pfnCanonicalizeUrl || !global->m_pfnCrackUrl)
        return FALSE;
    // Pointer components point into this, so it outlives the call.
    thread_local std::vector<WCHAR> canonical;
    canonical.assign(INTERNET_MAX_URL_LENGTH, u'\0');
    DWORD length = INTERNET_MAX_URL_LENGTH;
    if (!global->m_pfnCanonicalizeUrl(url, canonical.data(), &length, flags & kCanonicalizeFlags)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return FALSE;
        // The failed call left the size it needs in length, which the retry uses for the buffer.
        canonical.assign(length, u'\0');
        if (!global->m_pfnCanonicalizeUrl(url, canonical.data(), &length, flags & kCanonicalizeFlags))
            return FALSE;
    }
    // Length 0 means the URL is read up to its terminator. Only a failure here sets *scheme to -1;
    // the returns above leave it as it was.
    if (!global->m_pfnCrackUrl(canonical.data(), 0, flags & kCrackFlags, parts)) {
        *scheme = DWORD(-1);
        return FALSE;
    }
    *port = parts->nPort;
    *scheme = DWORD(parts->nScheme);
    return TRUE;
}

BOOL Str_IsAscii(LPCWSTR text)
{
    if (!text)
        return FALSE;
    // An empty text passes.
    for (; *text; ++text) {
        if (*text > 127)
            return FALSE;
    }
    return TRUE;
}

void Str_StripLeadingDel(CString *text)
{
    if (text && !text->IsEmpty() && text->GetAt(0) == kDel)
        text->Delete(0);
}
