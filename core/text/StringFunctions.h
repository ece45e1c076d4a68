// Text helpers over plain character arrays, below CString.
#pragma once

#include <string_view>

#include "platform/windows.h"

// First occurrence of sub in text (text itself when sub is empty), or null.
LPCWSTR Str_Find(LPCWSTR text, LPCWSTR sub);
// Index of the first character of text that is one of set's characters, or
// -1 (also for a null text or set).
int Str_FindFirstOf(LPCWSTR text, LPCWSTR set);
BOOL Str_IsDigit(WCHAR ch);
BOOL Str_IsSpace(WCHAR ch);
// Equality of two ASCII texts (content types, charset and region names)
// ignoring the case of A-Z only.
BOOL Str_AsciiEqualNoCase(std::string_view a, std::string_view b);
// Converts into out (room for n characters with the terminator); returns the
// count converted including the terminator, 0 for a bad argument.
int Str_AnsiToWide(LPWSTR out, LPCSTR in, int n);
// Null and wrapping ranges are the only inaccessible ones this platform can tell.
BOOL Mem_IsAccessible(const void *p, size_t bytes, BOOL write);
