// Text part files: kept in a part folder as UTF-16 little-endian with FF FE
// and CR LF line ends whatever charset they arrived in, and sent as UTF-8.
#pragma once

#include "core/text/CString.h"

// Charset kinds of Text_ConvertFileToUcs2.
enum {
    TEXT_KIND_DETECT = 0,     // any value not below: a byte-order mark decides
    TEXT_KIND_UCS2 = 1,       // left alone when it starts FF FE, else big-endian
    TEXT_KIND_UNMARKED = 2,   // the system code page
    TEXT_KIND_UTF8 = 3,
    TEXT_KIND_LATIN1 = 4,
    TEXT_KIND_LATIN2 = 5,
    TEXT_KIND_GB2312 = 6,
    TEXT_KIND_GBK = 7,
};

// The label of a part file once it holds UTF-16.
#define TEXT_UCS2_CONTENT_TYPE u"text/plain;charset=iso-10646-ucs-2"

// The kind a charset parameter names (case-insensitive); TEXT_KIND_DETECT
// for a missing or unknown one.
int Text_KindFromCharset(const char *charset);
// Rewrites the file as FF FE and UTF-16 code units with CR LF line ends.
// 1 when the file holds that afterwards; 0, with the file untouched, when it
// cannot be read or decoded.
BOOL Text_ConvertFileToUcs2(LPCWSTR path, int kind);
// Rewrites a UTF-16 little-endian file as UTF-8, after EF BB BF when withBom.
// 0 when it cannot be read or written.
BOOL Text_ConvertFileToUtf8(LPCWSTR path, BOOL withBom);
