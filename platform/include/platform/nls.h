// Code pages, character types and the locale's date and time formats.
#pragma once

#include "platform/types.h"

// Declares Win32-style calls that convert text between code pages and UTF-16, classify characters
// and format dates and times, with the constants they take. Each flag group belongs to its own
// call, because values repeat: 0x00000001 is MB_PRECOMPOSED, CT_CTYPE1, DATE_SHORTDATE and
// TIME_NOMINUTESORSECONDS.
#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_UTF8 65001u
#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_COMPOSITECHECK 0x00000200u
#define WC_DEFAULTCHAR 0x00000040u

// Selects the C1_ bits as the result. They combine, so test them with &, not ==: 'A' is upper
// case, a hex digit and alphabetic, 0x0001 + 0x0080 + 0x0100 = 0x0181 before any other bit.
#define CT_CTYPE1 0x00000001u
#define C1_UPPER 0x0001
#define C1_LOWER 0x0002
#define C1_DIGIT 0x0004
#define C1_SPACE 0x0008
#define C1_PUNCT 0x0010
#define C1_CNTRL 0x0020
#define C1_BLANK 0x0040
#define C1_XDIGIT 0x0080
#define C1_ALPHA 0x0100
#define C1_DEFINED 0x0200

#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u

#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define TIME_NOMINUTESORSECONDS 0x00000001u
#define TIME_NOSECONDS 0x00000002u
#define TIME_NOTIMEMARKER 0x00000004u
#define TIME_FORCE24HOURFORMAT 0x00000008u

extern "C" {
// inBytes counts bytes but outChars counts UTF-16 units, so a buffer's sizeof is twice the right
// value.
PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR in, int inBytes, LPWSTR out, int outChars);
PLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR in, int inChars, LPSTR out, int outBytes,
                                     LPCSTR defaultChar, LPBOOL usedDefault);
PLATFORM_API UINT GetACP();
PLATFORM_API UINT GetOEMCP();
// types needs room for one WORD per source character.
PLATFORM_API BOOL GetStringTypeExW(LCID locale, DWORD infoType, LPCWSTR src, int count, LPWORD types);
PLATFORM_API BOOL GetStringTypeW(DWORD infoType, LPCWSTR src, int count, LPWORD types);
PLATFORM_API LCID GetUserDefaultLCID();
PLATFORM_API LCID GetSystemDefaultLCID();
// Win32 buffer rules: size 0 returns the size needed (terminator included).
PLATFORM_API int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME *date, LPCWSTR picture, LPWSTR out,
                                int size);
PLATFORM_API int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME *time, LPCWSTR picture, LPWSTR out,
                                int size);
}
