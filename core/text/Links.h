// Links in text: where a link that starts at a given character ends, and
// cracking a link through the platform's URL functions.
#pragma once

#include "core/text/CString.h"
#include "platform/inet.h"

// Try the scheme prefixes ("http://", "ftp://", "rtsp://", "wsp://",
// "file://", "mailto:", "telnet:", "https://", "gopher://") or the host
// prefixes ("www.", "wwww.") in that order, ignoring case. *prefixLength
// follows each prefix as it is tried; 1 at the first the text starts with.
// A prefix at least as long as the available text is passed over.
BOOL Url_HasSchemePrefix(LPCWSTR text, int available, int *prefixLength);
BOOL Url_HasHostPrefix(LPCWSTR text, int available, int *prefixLength);
// White space, characters outside 0x20-0xFF and ; , ' " ) { } [ ] < >.
BOOL Url_IsDelimiter(WCHAR ch);
// The parenthesis rule, on the text after a '(' with the count left: TRUE
// when the parenthesised part belongs to the link, *end then being where the
// link ends; FALSE when the link ends at the '('. text is part of a
// terminated text, whose end the rule looks at past the count.
BOOL Url_ScanParenthesis(LPCWSTR text, int count, LPCWSTR *end);
// *end: where the link that starts at text ends, within count characters of
// a terminated text.
void Text_ScanUrl(LPCWSTR text, int count, LPCWSTR *end);
// Canonicalises and cracks url into parts, with the URL functions bound by
// QVR_Global::LoadWinINet (0 before that). Pointer components point into a
// copy of the canonical URL that lasts until the thread's next call. On
// success *scheme and *port are the URL's; on failure *scheme is -1.
BOOL Url_Crack(LPCWSTR url, URL_COMPONENTSW *parts, DWORD *scheme, WORD *port, DWORD flags);
// Every character at most 127; a null text is not.
BOOL Str_IsAscii(LPCWSTR text);
// Removes one leading DEL (0x7F).
void Str_StripLeadingDel(CString *text);
