// The platform's printf family. In a wide format %s is wide and %S narrow, in
// a narrow one the reverse; %hs/%hc are always narrow, %ls/%lc/%ws always
// wide; narrow text converts from code page 1252. Size prefixes: none = int,
// h = short, l = 32 bits, I64 and ll = 64 bits, I = pointer-sized.
#pragma once

#include "platform/types.h"

extern "C" {
// At most 1024 characters including the terminator, as the platform documents.
PLATFORM_API int wvsprintfW(LPWSTR out, LPCWSTR fmt, va_list args);
PLATFORM_API int wsprintfW(LPWSTR out, LPCWSTR fmt, ...);
PLATFORM_API int wvsprintfA(LPSTR out, LPCSTR fmt, va_list args);
PLATFORM_API int wsprintfA(LPSTR out, LPCSTR fmt, ...);
// Writes at most count characters; returns the number written without the
// terminator, or -1 when the output did not fit (then no terminator is added
// if exactly count characters were written, as the CRT does).
PLATFORM_API int _vsnwprintf(WCHAR *out, size_t count, const WCHAR *fmt, va_list args);
PLATFORM_API int _snwprintf(WCHAR *out, size_t count, const WCHAR *fmt, ...);
PLATFORM_API int _vsnprintf(char *out, size_t count, const char *fmt, va_list args);
PLATFORM_API int _snprintf(char *out, size_t count, const char *fmt, ...);
// Number of characters the format would produce, without the terminator.
PLATFORM_API int _vscwprintf(const WCHAR *fmt, va_list args);
}
