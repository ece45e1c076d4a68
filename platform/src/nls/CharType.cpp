// Properties of single UTF-16 units: simple case mapping and the CT_CTYPE1
// classes. They come from glibc's C.UTF-8 locale, with the platform's own
// view where the two differ: the decimal digits of every script are digits
// (not letters), and the no-break spaces are blanks (not punctuation).

#include <locale.h>
#include <wctype.h>

#include <string>

#include "platform/kernel.h"
#include "platform/nls.h"
#include "platform/wstring.h"

namespace {

locale_t LoadUnicodeLocale()
{
    locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    // Without the Unicode locale the ASCII classes still hold.
    return loc ? loc : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
}

locale_t UnicodeLocale()
{
    static const locale_t loc = LoadUnicodeLocale();
    return loc;
}

// The zeros of the decimal digit runs of the Basic Multilingual Plane; each
// run holds ten digits.
constexpr WCHAR kDigitZeros[] = {
    0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
    0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
    0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10,
};

bool IsDecimalDigit(WCHAR c)
{
    for (WCHAR zero : kDigitZeros) {
        if (c >= zero && c < zero + 10)
            return true;
    }
    return false;
}

bool InRange(WCHAR c, WCHAR first, WCHAR last)
{
    return c >= first && c <= last;
}

bool IsHexDigit(WCHAR c)
{
    return InRange(c, u'0', u'9') || InRange(c, u'A', u'F') || InRange(c, u'a', u'f') || InRange(c, 0xFF10, 0xFF19) ||
           InRange(c, 0xFF21, 0xFF26) || InRange(c, 0xFF41, 0xFF46);
}

bool IsNoBreakSpace(WCHAR c)
{
    return c == 0x00A0 || c == 0x2007 || c == 0x202F;
}

bool IsSurrogate(WCHAR c)
{
    return InRange(c, 0xD800, 0xDFFF);
}

WORD LocaleTypes(WCHAR c, locale_t loc)
{
    WORD types = 0;
    if (iswalpha_l(c, loc))
        types |= C1_ALPHA;
    if (iswupper_l(c, loc))
        types |= C1_UPPER;
    if (iswlower_l(c, loc))
        types |= C1_LOWER;
    if (iswspace_l(c, loc))
        types |= C1_SPACE;
    if (iswblank_l(c, loc))
        types |= C1_BLANK;
    if (iswpunct_l(c, loc))
        types |= C1_PUNCT;
    if (iswcntrl_l(c, loc))
        types |= C1_CNTRL;
    return types;
}

WORD CharType(WCHAR c)
{
    // Half a pair is no character of its own.
    if (IsSurrogate(c))
        return 0;
    locale_t loc = UnicodeLocale();
    WORD types = 0;
    if (IsNoBreakSpace(c))
        types = C1_SPACE | C1_BLANK;
    else if (loc)
        types = LocaleTypes(c, loc);
    if (IsDecimalDigit(c))
        types = (types & ~C1_ALPHA) | C1_DIGIT;
    if (IsHexDigit(c))
        types |= C1_XDIGIT;
    if (types != 0 || (loc && iswprint_l(c, loc)))
        types |= C1_DEFINED;
    return types;
}

WCHAR MapCase(WCHAR c, wint_t (*map)(wint_t, locale_t))
{
    if (IsSurrogate(c))
        return c;
    locale_t loc = UnicodeLocale();
    if (!loc)
        return c;
    wint_t mapped = map(c, loc);
    return mapped <= 0xFFFF ? static_cast<WCHAR>(mapped) : c;
}

}  // namespace

PLATFORM_API WCHAR towupper(WCHAR c)
{
    return MapCase(c, towupper_l);
}

PLATFORM_API WCHAR towlower(WCHAR c)
{
    return MapCase(c, towlower_l);
}

PLATFORM_API int iswdigit(WCHAR c)
{
    return CharType(c) & C1_DIGIT;
}

PLATFORM_API int iswspace(WCHAR c)
{
    return CharType(c) & C1_SPACE;
}

PLATFORM_API int iswalpha(WCHAR c)
{
    return CharType(c) & C1_ALPHA;
}

PLATFORM_API int iswalnum(WCHAR c)
{
    return CharType(c) & (C1_ALPHA | C1_DIGIT);
}

PLATFORM_API int iswupper(WCHAR c)
{
    return CharType(c) & C1_UPPER;
}

PLATFORM_API int iswlower(WCHAR c)
{
    return CharType(c) & C1_LOWER;
}

PLATFORM_API int iswxdigit(WCHAR c)
{
    return CharType(c) & C1_XDIGIT;
}

extern "C" {

// With count -1 the terminator is classified too, so types needs room for it.
PLATFORM_API BOOL GetStringTypeW(DWORD infoType, LPCWSTR src, int count, LPWORD types)
{
    if (!src || !types || count == 0 || count < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (infoType != CT_CTYPE1) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    size_t n = count == -1 ? std::char_traits<WCHAR>::length(src) + 1 : size_t(count);
    for (size_t i = 0; i < n; ++i)
        types[i] = CharType(src[i]);
    return TRUE;
}

// The classes of Unicode text do not depend on the locale.
PLATFORM_API BOOL GetStringTypeExW(LCID /*locale*/, DWORD infoType, LPCWSTR src, int count, LPWORD types)
{
    return GetStringTypeW(infoType, src, count, types);
}

}  // extern "C"
