// Wide (UTF-16) string functions. The CRT-style names are overloads on
// const WCHAR*, so no call ever binds to the C library's wchar_t versions.
#pragma once

// The standard library's own wide declarations come first, so that its
// std:: names never pick up the overloads below.
#include <cwchar>
#include <string>

#include "platform/types.h"

extern "C" {
PLATFORM_API int lstrlenW(LPCWSTR s);
PLATFORM_API LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src);
// Copies at most max - 1 characters and always terminates (max > 0).
PLATFORM_API LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max);
PLATFORM_API LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src);
PLATFORM_API int lstrcmpW(LPCWSTR a, LPCWSTR b);
PLATFORM_API int lstrcmpiW(LPCWSTR a, LPCWSTR b);
// One UTF-16 unit forward; stays on the terminator.
PLATFORM_API LPWSTR CharNextW(LPCWSTR p);
PLATFORM_API LPWSTR CharPrevW(LPCWSTR start, LPCWSTR p);
// A value at most 0xFFFF is one character, converted and returned; otherwise
// the string is converted in place.
PLATFORM_API LPWSTR CharUpperW(LPWSTR s);
PLATFORM_API LPWSTR CharLowerW(LPWSTR s);
PLATFORM_API DWORD CharUpperBuffW(LPWSTR s, DWORD n);
PLATFORM_API DWORD CharLowerBuffW(LPWSTR s, DWORD n);
}

// Simple Unicode case mapping of one unit.
PLATFORM_API WCHAR towupper(WCHAR c);
PLATFORM_API WCHAR towlower(WCHAR c);
PLATFORM_API int iswdigit(WCHAR c);
PLATFORM_API int iswspace(WCHAR c);
PLATFORM_API int iswalpha(WCHAR c);
PLATFORM_API int iswalnum(WCHAR c);
PLATFORM_API int iswupper(WCHAR c);
PLATFORM_API int iswlower(WCHAR c);
PLATFORM_API int iswxdigit(WCHAR c);

PLATFORM_API size_t wcslen(const WCHAR *s);
PLATFORM_API WCHAR *wcscpy(WCHAR *dst, const WCHAR *src);
PLATFORM_API WCHAR *wcsncpy(WCHAR *dst, const WCHAR *src, size_t n);
PLATFORM_API WCHAR *wcscat(WCHAR *dst, const WCHAR *src);
PLATFORM_API WCHAR *wcsncat(WCHAR *dst, const WCHAR *src, size_t n);
PLATFORM_API int wcscmp(const WCHAR *a, const WCHAR *b);
PLATFORM_API int wcsncmp(const WCHAR *a, const WCHAR *b, size_t n);
PLATFORM_API int _wcsicmp(const WCHAR *a, const WCHAR *b);
PLATFORM_API int _wcsnicmp(const WCHAR *a, const WCHAR *b, size_t n);
PLATFORM_API const WCHAR *wcschr(const WCHAR *s, WCHAR c);
PLATFORM_API WCHAR *wcschr(WCHAR *s, WCHAR c);
PLATFORM_API const WCHAR *wcsrchr(const WCHAR *s, WCHAR c);
PLATFORM_API WCHAR *wcsrchr(WCHAR *s, WCHAR c);
PLATFORM_API const WCHAR *wcsstr(const WCHAR *s, const WCHAR *sub);
PLATFORM_API WCHAR *wcsstr(WCHAR *s, const WCHAR *sub);
PLATFORM_API WCHAR *_wcsdup(const WCHAR *s);   // free() the result
PLATFORM_API WCHAR *_wcslwr(WCHAR *s);
PLATFORM_API WCHAR *_wcsupr(WCHAR *s);
// CRT number parsing: leading blanks, optional sign, digits; base 0 = C rules.
PLATFORM_API long wcstol(const WCHAR *s, WCHAR **end, int base);
PLATFORM_API unsigned long wcstoul(const WCHAR *s, WCHAR **end, int base);
// 32-bit results, as on the device.
PLATFORM_API int _wtoi(const WCHAR *s);
PLATFORM_API LONG _wtol(const WCHAR *s);
PLATFORM_API WCHAR *_itow(int value, WCHAR *buf, int radix);
PLATFORM_API WCHAR *_ltow(LONG value, WCHAR *buf, int radix);
PLATFORM_API WCHAR *_ultow(ULONG value, WCHAR *buf, int radix);
