#include "forms/toolkit/StringHelpers.h"

#include <algorithm>

#include "core/text/StringFunctions.h"

namespace {

constexpr WCHAR kFullWidthOffset = 0xFEE0;
constexpr WCHAR kIdeographicSpace = 0x3000;

// The full-width symbols a phone number or an address may hold: number sign,
// semicolon, plus, hyphen-minus, parentheses, at sign, full stop, low line.
constexpr WCHAR kFullWidthSymbols[] = {0xFF03, 0xFF1B, 0xFF0B, 0xFF0D, 0xFF08, 0xFF09, 0xFF20, 0xFF0E, 0xFF3F};

bool InRange(WCHAR ch, WCHAR first, WCHAR last)
{
    return ch >= first && ch <= last;
}

bool IsFoldedFullWidth(WCHAR ch)
{
    return InRange(ch, 0xFF10, 0xFF19) || InRange(ch, 0xFF21, 0xFF3A) || InRange(ch, 0xFF41, 0xFF5A) ||
           std::find(std::begin(kFullWidthSymbols), std::end(kFullWidthSymbols), ch) != std::end(kFullWidthSymbols);
}

}  // namespace

int Str_FindFrom(const CString &text, const CString &sub, int start)
{
    if (text.IsEmpty() || sub.IsEmpty() || start > text.GetLength())
        return -1;
    LPCWSTR begin = text;
    LPCWSTR found = Str_Find(begin + std::max(start, 0), sub);
    return found ? int(found - begin) : -1;
}

WCHAR Str_FullWidthCharToAscii(WCHAR ch)
{
    if (ch == kIdeographicSpace)
        return u' ';
    return IsFoldedFullWidth(ch) ? WCHAR(ch - kFullWidthOffset) : ch;
}

int Str_FullWidthToAscii(LPWSTR text, int maxLength)
{
    if (!text || maxLength < 1 || !*text)
        return -1;
    int count = 0;
    for (; count < maxLength && text[count]; ++count)
        text[count] = Str_FullWidthCharToAscii(text[count]);
    return count - 1;
}
