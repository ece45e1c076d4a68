// Links in a text: the link record, the classification of a link's target,
// and the list that holds a text with the links found in it.
#pragma once

#include "core/text/CString.h"
#include "core/text/PointerList.h"

enum LINK_TYPE {
    LINK_TYPE_NONE = 0,
    LINK_TYPE_FTP = 1,
    LINK_TYPE_RTSP = 2,
    LINK_TYPE_GOPHER = 3,
    LINK_TYPE_HTTP = 4,
    LINK_TYPE_HTTPS = 5,
    LINK_TYPE_FILE = 6,
    LINK_TYPE_NEWS = 7,
    LINK_TYPE_WSP = 8,
    LINK_TYPE_SOCKS = 9,
    LINK_TYPE_EMAIL = 10,
    LINK_TYPE_PHONE = 11,
};

// The kinds 1 to 9: an address with a scheme, a web link.
BOOL Link_IsWebType(int type);

// One link: the characters start..end (inclusive) of the list's text, what
// it opens (the address: "http://" put before a bare "www." host) and the
// characters as they stand.
struct CHyperLink {
    int start;
    int end;
    int state;
    CString address;
    CString text;
    int type;
};

// The length limits of phone numbers and e-mail addresses, from the
// settings, each held to its bounds.
struct LINK_LIMITS {
    int phoneMin;
    int phoneMax;
    int emailMin;
    int emailMax;
};
LINK_LIMITS Link_GetLimits();

// The link type of a candidate target, LINK_TYPE_NONE when it is no link.
int Link_Classify(LPCWSTR candidate, int phoneMin, int phoneMax, int emailMin, int emailMax);
// "mailto:" (any case) followed by an e-mail address valid within the
// limits; address, when given, receives the address.
BOOL Link_GetMailtoAddress(LPCWSTR text, const LINK_LIMITS &limits, CString *address);
// The text holds "rtsp://" (without case) and is not just that.
BOOL Link_IsRtspUrl(LPCWSTR text);

// A text and its links in text order; the list owns the link records.
class CHyperLinkList {
public:
    CHyperLinkList() = default;
    // The text with its links detected.
    explicit CHyperLinkList(const CString &text);
    CHyperLinkList(const CHyperLinkList &other);
    CHyperLinkList &operator=(const CHyperLinkList &) = delete;
    ~CHyperLinkList();

    // Empties the text and frees every link.
    void RemoveAll();
    // Keeps the text and, with detect, finds its links. Nothing is found
    // while the URL functions cannot be loaded.
    void SetText(const CString &text, BOOL detect);
    // Appends the text with its links, moved behind the text already held.
    void AppendText(const CString &text);
    // Appends shown as one link to target; type 0 classifies the target.
    // FALSE when no link could be made.
    BOOL AppendLink(const CString &target, const CString &shown, int type);

    const CString &GetText() const { return m_text; }
    int GetCount() const { return m_links.m_nCount; }
    // The first link's node; walk on with pNext. Data is a CHyperLink.
    LIST_NODE *GetHead() const { return m_links.m_pHead; }
    // The link's place in the list, -1 when it is not one of them.
    int IndexOf(const CHyperLink *link) const;

private:
    // The detection step: scans m_text and appends the links found.
    void Parse(BOOL detect);
    void AppendCopy(const CHyperLink &link, int shift);
    bool AddLink(int start, int end, const CString &address, const CString &text, int type);

    CString m_text;
    CPointerList m_links{10};
};
