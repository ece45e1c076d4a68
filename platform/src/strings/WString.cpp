// The platform's wide string functions and their CRT-style counterparts on
// UTF-16. Comparisons fold each unit to lower case, which puts '_' and the
// other characters between the two letter ranges before the letters, as the
// device sorts them.

#include <cstdlib>
#include <cstring>

#include "platform/wstring.h"

namespace {

size_t Length(const WCHAR *s)
{
    const WCHAR *p = s;
    while (*p)
        ++p;
    return size_t(p - s);
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

int CompareUnits(const WCHAR *a, const WCHAR *b, size_t n, bool ignoreCase)
{
    for (size_t i = 0; i < n; ++i) {
        WCHAR ca = ignoreCase ? towlower(a[i]) : a[i];
        WCHAR cb = ignoreCase ? towlower(b[i]) : b[i];
        if (ca != cb || ca == 0)
            return int(ca) - int(cb);
    }
    return 0;
}

constexpr size_t kUnbounded = size_t(-1);

// A null string sorts before every other one, as the device's l-functions
// have it.
int CompareNullable(const WCHAR *a, const WCHAR *b, bool ignoreCase)
{
    if (!a || !b)
        return (a != nullptr) - (b != nullptr);
    return Sign(CompareUnits(a, b, kUnbounded, ignoreCase));
}

void MapInPlace(WCHAR *s, size_t n, WCHAR (*map)(WCHAR))
{
    for (size_t i = 0; i < n; ++i)
        s[i] = map(s[i]);
}

// A value at most 0xFFFF is not a pointer but one character.
LPWSTR MapCharOrString(LPWSTR s, WCHAR (*map)(WCHAR))
{
    auto value = reinterpret_cast<uintptr_t>(s);
    if (value <= 0xFFFF)
        return reinterpret_cast<LPWSTR>(uintptr_t(map(WCHAR(value))));
    MapInPlace(s, Length(s), map);
    return s;
}

}  // namespace

extern "C" {

PLATFORM_API int lstrlenW(LPCWSTR s)
{
    return s ? int(Length(s)) : 0;
}

PLATFORM_API LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src)
{
    if (!dst || !src)
        return nullptr;
    return wcscpy(dst, src);
}

PLATFORM_API LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max)
{
    if (!dst || !src)
        return nullptr;
    if (max <= 0)
        return dst;
    int i = 0;
    for (; i < max - 1 && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

PLATFORM_API LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src)
{
    if (!dst || !src)
        return nullptr;
    return wcscat(dst, src);
}

// The device's order: texts that differ only in letter case sit together,
// the lower-case one first ("a" < "A" < "b"); only identical texts are equal.
PLATFORM_API int lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    int folded = CompareNullable(a, b, true);
    if (folded != 0 || !a || !b)
        return folded;
    size_t i = 0;
    while (a[i] == b[i] && a[i])
        ++i;
    if (a[i] == b[i])
        return 0;
    const bool aLower = towlower(a[i]) == a[i];
    const bool bLower = towlower(b[i]) == b[i];
    if (aLower != bLower)
        return aLower ? -1 : 1;
    return a[i] < b[i] ? -1 : 1;
}

PLATFORM_API int lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    return CompareNullable(a, b, true);
}

PLATFORM_API LPWSTR CharNextW(LPCWSTR p)
{
    if (!p)
        return nullptr;
    return const_cast<LPWSTR>(*p ? p + 1 : p);
}

PLATFORM_API LPWSTR CharPrevW(LPCWSTR start, LPCWSTR p)
{
    return const_cast<LPWSTR>(start && p && p > start ? p - 1 : p);
}

PLATFORM_API LPWSTR CharUpperW(LPWSTR s)
{
    return MapCharOrString(s, towupper);
}

PLATFORM_API LPWSTR CharLowerW(LPWSTR s)
{
    return MapCharOrString(s, towlower);
}

PLATFORM_API DWORD CharUpperBuffW(LPWSTR s, DWORD n)
{
    if (!s)
        return 0;
    MapInPlace(s, n, towupper);
    return n;
}

PLATFORM_API DWORD CharLowerBuffW(LPWSTR s, DWORD n)
{
    if (!s)
        return 0;
    MapInPlace(s, n, towlower);
    return n;
}

}  // extern "C"

PLATFORM_API size_t wcslen(const WCHAR *s)
{
    return Length(s);
}

PLATFORM_API WCHAR *wcscpy(WCHAR *dst, const WCHAR *src)
{
    std::memmove(dst, src, (Length(src) + 1) * sizeof(WCHAR));
    return dst;
}

// Pads with terminators up to n, and leaves dst unterminated when src has n
// or more characters.
PLATFORM_API WCHAR *wcsncpy(WCHAR *dst, const WCHAR *src, size_t n)
{
    size_t i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = 0;
    return dst;
}

PLATFORM_API WCHAR *wcscat(WCHAR *dst, const WCHAR *src)
{
    wcscpy(dst + Length(dst), src);
    return dst;
}

PLATFORM_API WCHAR *wcsncat(WCHAR *dst, const WCHAR *src, size_t n)
{
    WCHAR *end = dst + Length(dst);
    size_t i = 0;
    for (; i < n && src[i]; ++i)
        end[i] = src[i];
    end[i] = 0;
    return dst;
}

PLATFORM_API int wcscmp(const WCHAR *a, const WCHAR *b)
{
    return CompareUnits(a, b, kUnbounded, false);
}

PLATFORM_API int wcsncmp(const WCHAR *a, const WCHAR *b, size_t n)
{
    return CompareUnits(a, b, n, false);
}

PLATFORM_API int _wcsicmp(const WCHAR *a, const WCHAR *b)
{
    return CompareUnits(a, b, kUnbounded, true);
}

PLATFORM_API int _wcsnicmp(const WCHAR *a, const WCHAR *b, size_t n)
{
    return CompareUnits(a, b, n, true);
}

// Searching for the terminator finds it, as in C.
PLATFORM_API const WCHAR *wcschr(const WCHAR *s, WCHAR c)
{
    for (;; ++s) {
        if (*s == c)
            return s;
        if (!*s)
            return nullptr;
    }
}

PLATFORM_API WCHAR *wcschr(WCHAR *s, WCHAR c)
{
    return const_cast<WCHAR *>(wcschr(static_cast<const WCHAR *>(s), c));
}

PLATFORM_API const WCHAR *wcsrchr(const WCHAR *s, WCHAR c)
{
    const WCHAR *found = nullptr;
    for (;; ++s) {
        if (*s == c)
            found = s;
        if (!*s)
            return found;
    }
}

PLATFORM_API WCHAR *wcsrchr(WCHAR *s, WCHAR c)
{
    return const_cast<WCHAR *>(wcsrchr(static_cast<const WCHAR *>(s), c));
}

PLATFORM_API const WCHAR *wcsstr(const WCHAR *s, const WCHAR *sub)
{
    size_t n = Length(sub);
    if (n == 0)
        return s;
    for (; *s; ++s) {
        if (CompareUnits(s, sub, n, false) == 0)
            return s;
    }
    return nullptr;
}

PLATFORM_API WCHAR *wcsstr(WCHAR *s, const WCHAR *sub)
{
    return const_cast<WCHAR *>(wcsstr(static_cast<const WCHAR *>(s), sub));
}

PLATFORM_API WCHAR *_wcsdup(const WCHAR *s)
{
    if (!s)
        return nullptr;
    size_t bytes = (Length(s) + 1) * sizeof(WCHAR);
    auto *copy = static_cast<WCHAR *>(std::malloc(bytes));
    if (copy)
        std::memcpy(copy, s, bytes);
    return copy;
}

PLATFORM_API WCHAR *_wcslwr(WCHAR *s)
{
    if (s)
        MapInPlace(s, Length(s), towlower);
    return s;
}

PLATFORM_API WCHAR *_wcsupr(WCHAR *s)
{
    if (s)
        MapInPlace(s, Length(s), towupper);
    return s;
}
