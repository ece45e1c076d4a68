/*
 * Finds e-mail addresses, phone numbers and web addresses in a text and keeps each as a record
 * with an inclusive character range. SetText clears the list, stores the text and has Parse cut it
 * into tokens; a token is first tested whole as an e-mail address or phone number, then searched
 * from left to right for an address that Link_Classify accepts. AppendText and AppendLink extend
 * the text and the list together, so the ranges count from the start of the joined text. Detection
 * runs between a load and an unload of WinINet.
 */
#include "forms/toolkit/HyperLink.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/address/AddressCheck.h"
#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Links.h"
#include "platform/inet.h"

namespace {

constexpr WCHAR kMailtoPrefix[] = u"mailto:";
constexpr int kMailtoLength = 7;
constexpr WCHAR kWspPrefix[] = u"wsp://";
constexpr int kWspLength = 6;
constexpr WCHAR kHttpPrefix[] = u"http://";

bool StartsWithNoCase(LPCWSTR text, int length, LPCWSTR prefix, int prefixLength)
{
    return length >= prefixLength && _wcsnicmp(text, prefix, size_t(prefixLength)) == 0;
}

// The link type of a scheme WinINet cracked; 0 for the others.
int TypeOfScheme(DWORD scheme)
{
    switch (scheme) {
    case INTERNET_SCHEME_FTP:
        return LINK_TYPE_FTP;
    case INTERNET_SCHEME_GOPHER:
        return LINK_TYPE_GOPHER;
    case INTERNET_SCHEME_HTTP:
        return LINK_TYPE_HTTP;
    case INTERNET_SCHEME_HTTPS:
        return LINK_TYPE_HTTPS;
    case INTERNET_SCHEME_FILE:
        return LINK_TYPE_FILE;
    case INTERNET_SCHEME_NEWS:
        return LINK_TYPE_NEWS;
    case INTERNET_SCHEME_MAILTO:
        return LINK_TYPE_EMAIL;
    case INTERNET_SCHEME_SOCKS:
        return LINK_TYPE_SOCKS;
    default:
        return LINK_TYPE_NONE;
    }
}

}  // namespace

// Relies on the web types being numbered without gaps from LINK_TYPE_FTP to LINK_TYPE_SOCKS, with
// e-mail and phone behind them.
BOOL Link_IsWebType(int type)
{
    return type >= LINK_TYPE_FTP && type <= LINK_TYPE_SOCKS;
}

LINK_LIMITS Link_GetLimits()
{
    LINK_LIMITS limits;
    limits.phoneMin = int(std::max<DWORD>(Config_GetDword(SETTING_DWORD_MIN_PHONE_CHARS), 2));
    // The maximum is compared as an unsigned value before the cast, so a setting of 0xFFFFFFFF
    // gives 200 and not -1.
    limits.phoneMax = int(std::min<DWORD>(Config_GetDword(SETTING_DWORD_MAX_PHONE_CHARS), 200));
    limits.emailMin = int(std::max<DWORD>(Config_GetDword(SETTING_DWORD_MIN_EMAIL_CHARS), 5));
    limits.emailMax = int(std::min<DWORD>(Config_GetDword(SETTING_DWORD_MAX_EMAIL_CHARS), 312));
    return limits;
}

BOOL Link_GetMailtoAddress(LPCWSTR text, const LINK_LIMITS &limits, CString *address)
{
    const int length = text ? lstrlenW(text) : 0;
    if (!StartsWithNoCase(text, length, kMailtoPrefix, kMailtoLength))
        return FALSE;
    const CString rest(text + kMailtoLength);
    if (!Addr_IsValidEmail(rest, TRUE, limits.emailMin, limits.emailMax))
        return FALSE;
    if (address)
        *address = rest;
    return TRUE;
}

BOOL Link_IsRtspUrl(LPCWSTR text)
{
    std::u16string lower(text ? text : u"");
    for (char16_t &c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    // The scheme may stand anywhere in the text, not just at its start.
    return lower.find(u"rtsp://") != std::u16string::npos && lower != u"rtsp://";
}

int Link_Classify(LPCWSTR candidate, int phoneMin, int phoneMax, int emailMin, int emailMax)
{
    if (!candidate || !*candidate)
        return LINK_TYPE_NONE;
    if (Addr_IsValidEmail(candidate, TRUE, emailMin, emailMax))
        return LINK_TYPE_EMAIL;
    if (Addr_IsValidPhoneOrDotted(candidate, TRUE, phoneMin, phoneMax))
        return LINK_TYPE_PHONE;
    // TypeOfScheme has no case for rtsp, so it is tested before the URL is cracked; wsp is tested
    // after it for the same reason.
    if (Link_IsRtspUrl(candidate))
        return LINK_TYPE_RTSP;
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    DWORD scheme = 0;
    WORD port = 0;
    if (Url_Crack(candidate, &parts, &scheme, &port, 0) && TypeOfScheme(scheme) != LINK_TYPE_NONE)
        return TypeOfScheme(scheme);
    int length = lstrlenW(candidate);
    if (length > kWspLength && StartsWithNoCase(candidate, length, kWspPrefix, kWspLength))
        return LINK_TYPE_WSP;
    return LINK_TYPE_NONE;
}

CHyperLinkList::CHyperLinkList(const CString &text)
{
    SetText(text, TRUE);
}

CHyperLinkList::CHyperLinkList(const CHyperLinkList &other) : m_text(other.m_text)
{
    // Each list deletes its own records, so the copy gets new records and not the other list's
    // pointers.
    for (LIST_NODE *node = other.GetHead(); node; node = node->pNext)
        AppendCopy(*static_cast<CHyperLink *>(node->data), 0);
}

CHyperLinkList::~CHyperLinkList()
{
    RemoveAll();
}

void CHyperLinkList::RemoveAll()
{
    m_text.Empty();
    // The records go before the nodes, which hold the pointers needed to reach them.
    for (LIST_NODE *node = m_links.m_pHead; node; node = node->pNext)
        delete static_cast<CHyperLink *>(node->data);
    m_links.RemoveAll();
}

int CHyperLinkList::IndexOf(const CHyperLink *link) const
{
    int index = 0;
    for (LIST_NODE *node = GetHead(); node; node = node->pNext, ++index)
        if (node->data == link)
            return index;
    return -1;
}

bool CHyperLinkList::AddLink(int start, int end, const CString &address, const CString &text, int type)
{
    // A link that cannot be allocated is dropped; the others stay.
    auto *link = new (std::nothrow) CHyperLink{start, end, 0, address, text, type};
    if (!link)
        return false;
    if (!m_links.InsertAfter(nullptr, link)) {
        // No node took the record, so it would leak if it were not deleted here.
        delete link;
        return false;
    }
    return true;
}

void CHyperLinkList::AppendCopy(const CHyperLink &link, int shift)
{
    AddLink(link.start + shift, link.end + shift, link.address, link.text, link.type);
}

void CHyperLinkList::SetText(const CString &text, BOOL detect)
{
    RemoveAll();
    m_text = text;
    Parse(detect);
}

void CHyperLinkList::Parse(BOOL detect)
{
    // The load is tried last, so an early return never leaves a successful load without its
    // unload.
    if (m_text.IsEmpty() || !detect || !QVR_Global::LoadWinINet())
        return;
    LINK_LIMITS limits = Link_GetLimits();
    LPCWSTR text = m_text;
    int length = m_text.GetLength();
    for (int pos = 0; pos < length;) {
        LPCWSTR end = text + pos;
        Text_ScanUrl(text + pos, length - pos, &end);
        int count = int(end - (text + pos));
        // No token starts here; stepping one character on keeps the loop moving.
        if (count <= 0) {
            ++pos;
            continue;
        }
        CString token(text + pos, count);
        if (Link_GetMailtoAddress(token, limits, nullptr) || Addr_IsValidEmail(token, TRUE, limits.emailMin, limits.emailMax)) {
            // The end is inclusive: a token of 5 characters at position 10 covers 10 to 14.
            AddLink(pos, pos + count - 1, token, token, LINK_TYPE_EMAIL);
        } else if (Addr_IsValidPhoneOrDotted(token, TRUE, limits.phoneMin, limits.phoneMax)) {
            AddLink(pos, pos + count - 1, token, token, LINK_TYPE_PHONE);
        } else {
            // A closing parenthesis ends the sentence, not the address.
            int usable = token[count - 1] == u')' ? count - 1 : count;
            LPCWSTR chars = token;
            // Trying each offset lets an address begin inside the token. With pos 20, 15
            // characters, a final parenthesis and a match at k = 1, the link covers 21 to 33.
            for (int k = 0; k < usable; ++k) {
                int prefixLength = 0;
                CString candidate;
                if (Url_HasHostPrefix(chars + k, usable - k, &prefixLength))
                    candidate = kHttpPrefix + token.Mid(k, usable - k);
                else if (Url_HasSchemePrefix(chars + k, usable - k, &prefixLength))
                    candidate = token.Mid(k, usable - k);
                else
                    continue;
                int type = Link_Classify(candidate, limits.phoneMin, limits.phoneMax, limits.emailMin, limits.emailMax);
                // A candidate of another type does not end the search; the first web address does,
                // so a token yields one link at most.
                if (Link_IsWebType(type)) {
                    AddLink(pos + k, pos + usable - 1, candidate, token.Mid(k, usable - k), type);
                    break;
                }
            }
        }
        pos += count;
    }
    QVR_Global::UnloadWinINet();
}

void CHyperLinkList::AppendText(const CString &text)
{
    CHyperLinkList appended(text);
    // Taken before the text grows: with 12 characters held, a link at 3 to 9 of the new text moves
    // to 15 to 21. The new text is scanned by itself, so no link spans the seam.
    int shift = m_text.GetLength();
    m_text += appended.m_text;
    for (LIST_NODE *node = appended.GetHead(); node; node = node->pNext)
        AppendCopy(*static_cast<CHyperLink *>(node->data), shift);
}

BOOL CHyperLinkList::AppendLink(const CString &target, const CString &shown, int type)
{
    // An empty text would give a range that ends before it starts.
    if (shown.IsEmpty())
        return FALSE;
    if (type == LINK_TYPE_NONE) {
        LINK_LIMITS limits = Link_GetLimits();
        bool loaded = QVR_Global::LoadWinINet();
        // A target that is not recognised keeps LINK_TYPE_NONE and is still added as a link.
        type = Link_Classify(target, limits.phoneMin, limits.phoneMax, limits.emailMin, limits.emailMax);
        if (loaded)
            QVR_Global::UnloadWinINet();
    }
    int start = m_text.GetLength();
    m_text += shown;
    return AddLink(start, start + shown.GetLength() - 1, target, shown, type);
}
