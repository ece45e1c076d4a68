// Conversions of text where it crosses a byte boundary: text files of message
// parts, the SMIL file and the encoded strings of the MM1 protocol library.
// Inside the system text is UTF-16 in CString.
#pragma once

#include "core/text/CString.h"

// Encoding codes of Text_DecodeBytes and Text_LoadFile. Any value not listed
// asks for detection.
enum {
    TEXT_CODE_UTF8 = 0,     // a leading EF BB BF is skipped
    TEXT_CODE_NONE = 1,     // nothing is decoded: the result is empty and the call fails
    TEXT_CODE_UCS2BE = 2,   // a leading FE FF is skipped
    TEXT_CODE_UCS2LE = 3,   // a leading FF FE is skipped
    TEXT_CODE_LATIN1 = 4,
    TEXT_CODE_CP1250 = 5,
    TEXT_CODE_SYSTEM = 6,   // the system ANSI code page, with the single-byte check
    TEXT_CODE_ANSI = 7,     // 7 and 8: the ANSI code page
    TEXT_CODE_DETECT = -1,
};

// Charset numbers (IANA MIBenum) of encoded strings beyond those the
// protocol library's header names.
enum {
    MIB_ISO_8859_1 = 4,
    MIB_ISO_8859_2 = 5,
    MIB_SHIFT_JIS = 17,
    MIB_EUC_JP = 18,
    MIB_EUC_KR = 38,
    MIB_GBK = 113,
    MIB_GB18030 = 114,
    MIB_UTF16BE = 1013,
    MIB_UTF16LE = 1014,
    MIB_UTF16 = 1015,
    MIB_GB2312 = 2025,
    MIB_BIG5 = 2026,
    MIB_WINDOWS_1250 = 2250,
    MIB_WINDOWS_1258 = 2258,
};

// Decodes the UTF-8 sequence at bytes, of which count are available, into one
// UTF-16 unit; a value beyond the basic plane gives U+FFFD. Returns the bytes
// consumed (1-6), -1 for null input or a byte that cannot start a sequence,
// and 0 when the sequence is cut off by the end of the bytes or by a NUL.
int Text_DecodeUtf8Char(WCHAR *out, const BYTE *bytes, int count);
// Encodes one UTF-16 unit into out (room for 3 bytes): the bytes written, or
// -1 for the value 0.
int Text_EncodeUtf8Char(BYTE *out, WCHAR unit);
// Encodes the text up to its first NUL into buffer, zeroed first; a surrogate
// pair becomes one 4-byte sequence. Returns the bytes written, or -1 when the
// text is empty, the buffer is null or capacity is below 3 bytes per
// character.
int Text_EncodeUtf8(const CString &text, BYTE *buffer, int capacity);
// The text in the ANSI code page, NUL-terminated and allocated with new[]
// (the caller frees it); null for an empty text or a failed conversion.
char *Text_WideToAnsi(const CString &text);

// Byte converters: 1 on success, 0 on failure. An empty or null input gives
// an empty string and 1, except in Text_AnsiToString, which gives 0.
int Text_Utf8ToString(CString *out, const BYTE *bytes, int count);
int Text_Ucs2BeToString(CString *out, const BYTE *bytes, int count);
int Text_Ucs2LeToString(CString *out, const BYTE *bytes, int count);
int Text_Latin1ToString(CString *out, const BYTE *bytes, int count);
// Fails unless every byte makes one character.
int Text_Cp1250ToString(CString *out, const BYTE *bytes, int count);
// The code page the system reports as its ANSI code page; the text is kept
// even when the result is 0 because not every byte made one character.
int Text_SystemCodePageToString(CString *out, const BYTE *bytes, int count);
int Text_AnsiToString(CString *out, const BYTE *bytes, int count);

// Decodes with the converter *code selects; an undetermined code is replaced
// by the one detected from a byte-order mark (TEXT_CODE_SYSTEM without one).
// The out string is emptied first. A null code detects without reporting.
int Text_DecodeBytes(CString *out, const BYTE *bytes, int count, int *code);
// Decodes a whole file as Text_DecodeBytes does; the detected code is not
// passed back. 0, with out unchanged, when the file cannot be opened,
// allocated or read.
int Text_LoadFile(CString *out, LPCWSTR path, int code);

// A new encoded string of the protocol library: kind TEXT_CODE_UTF8 gives
// UTF-8 (MIBenum 106), kinds 1 and TEXT_CODE_UCS2LE UTF-16LE without a mark
// (1000), TEXT_CODE_SYSTEM the ANSI code page (3). Null for an empty text, any
// other kind or a failure; the caller frees it with Mm1_FreeString.
void *Text_ToMm1String(const CString &text, int kind);
// The text of an encoded string, up to its first NUL and never beyond its
// byte count. 1 on success, also for a charset it does not know (then the
// text is empty); 0 for a null value or a byte count of 0 or less.
int Text_FromMm1String(void *value, CString *out);

// The ANSI text converted, or an empty string for a null or empty text.
void Str_AssignAnsiOrEmpty(CString *out, LPCSTR ansi);
// Converts NUL-terminated UTF-8 of one- to three-byte sequences into out,
// NUL-terminated. Returns the characters written, 0 when they do not fit in
// capacity characters, -1 for a bad lead byte or a terminator inside a
// sequence.
int Text_Utf8ToWide(const char *utf8, WCHAR *out, int capacity);
