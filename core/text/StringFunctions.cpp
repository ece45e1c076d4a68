#include "core/text/StringFunctions.h"

#include <cstring>

#include "core/text/CString.h"

namespace {

// Whether text starts with the count units of sub; a shorter text stops at its
// terminator, which no unit of sub matches.
bool StartsWith(LPCWSTR text, LPCWSTR sub, int count)
{
    for (int i = 0; i < count; ++i) {
        if (text[i] != sub[i])
            return false;
    }
    return true;
}

BOOL HasCharType(WCHAR ch, WORD type)
{
    WORD types = 0;
    if (!GetStringTypeExW(LOCALE_SYSTEM_DEFAULT, CT_CTYPE1, &ch, 1, &types))
        return FALSE;
    return (types & type) != 0;
}

}  // namespace

LPCWSTR Str_Find(LPCWSTR text, LPCWSTR sub)
{
    if (!text)
        return nullptr;
    int count = sub ? lstrlenW(sub) : 0;
    if (count == 0)
        return text;
    for (LPCWSTR p = text; *p; p = CharNextW(p)) {
        if (StartsWith(p, sub, count))
            return p;
    }
    return nullptr;
}

int Str_FindFirstOf(LPCWSTR text, LPCWSTR set)
{
    if (!text || !set)
        return -1;
    for (int i = 0; text[i]; ++i) {
        for (LPCWSTR s = set; *s; ++s) {
            if (text[i] == *s)
                return i;
        }
    }
    return -1;
}

BOOL Str_IsDigit(WCHAR ch)
{
    return HasCharType(ch, C1_DIGIT);
}

BOOL Str_IsSpace(WCHAR ch)
{
    return HasCharType(ch, C1_SPACE);
}

BOOL Str_AsciiEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return FALSE;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return FALSE;
    }
    return TRUE;
}

int Str_AnsiToWide(LPWSTR out, LPCSTR in, int n)
{
    if (!out || !in || n <= 0)
        return 0;
    // The ANSI code page is single-byte: a byte per character, so the bytes
    // that fit are those before the last slot, kept for the terminator.
    int bytes = static_cast<int>(strnlen(in, static_cast<size_t>(n - 1)));
    int converted = bytes > 0 ? MultiByteToWideChar(CP_ACP, 0, in, bytes, out, n - 1) : 0;
    out[converted] = 0;
    return converted + 1;
}

BOOL Mem_IsAccessible(const void *p, size_t bytes, BOOL write)
{
    if (!p || IsBadReadPtr(p, bytes))
        return FALSE;
    return !write || !IsBadWritePtr(const_cast<void *>(p), bytes);
}
