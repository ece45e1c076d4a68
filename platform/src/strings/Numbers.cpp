// Number text in the CRT's way, with the device's 32-bit long: parsing
// saturates at the 32-bit limits and sets ERANGE.

#include <cerrno>
#include <cstdint>

#include "platform/wstring.h"

namespace {

constexpr uint32_t kLongMax = 0x7FFFFFFFu;
constexpr uint32_t kLongMinMagnitude = 0x80000000u;
constexpr uint32_t kULongMax = 0xFFFFFFFFu;

int DigitValue(WCHAR c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    return 99;
}

bool IsHexPrefix(const WCHAR *p)
{
    return p[0] == u'0' && (p[1] == u'x' || p[1] == u'X');
}

// What the text says before the limits of a type are applied.
struct ParsedNumber {
    uint64_t magnitude = 0;   // saturates just above 32 bits
    bool negative = false;
    bool overflow = false;
    const WCHAR *end = nullptr;
};

// Blanks, a sign, an optional 0x (base 16) or the C prefixes (base 0), then
// digits. Without any digit the end is the start of the text and the value 0.
ParsedNumber Parse(const WCHAR *s, int base)
{
    ParsedNumber result;
    result.end = s;
    if (!s || base < 0 || base == 1 || base > 36)
        return result;
    const WCHAR *p = s;
    while (iswspace(*p))
        ++p;
    if (*p == u'-' || *p == u'+')
        result.negative = *p++ == u'-';
    if (base == 0)
        base = IsHexPrefix(p) ? 16 : (*p == u'0' ? 8 : 10);
    if (base == 16 && IsHexPrefix(p))
        p += 2;
    const WCHAR *digits = p;
    for (int d; (d = DigitValue(*p)) < base; ++p) {
        result.magnitude = result.magnitude * base + d;
        if (result.magnitude > kULongMax) {
            result.overflow = true;
            result.magnitude = uint64_t(kULongMax) + 1;
        }
    }
    if (p == digits)
        return ParsedNumber{0, false, false, s};
    result.end = p;
    return result;
}

void StoreEnd(WCHAR **end, const WCHAR *value)
{
    if (end)
        *end = const_cast<WCHAR *>(value);
}

WCHAR *UnsignedToText(uint32_t value, bool negative, WCHAR *buf, int radix)
{
    if (!buf)
        return nullptr;
    if (radix < 2 || radix > 36) {
        buf[0] = 0;
        return buf;
    }
    WCHAR reversed[33];
    int n = 0;
    do {
        int d = int(value % uint32_t(radix));
        reversed[n++] = WCHAR(d < 10 ? u'0' + d : u'a' + d - 10);
        value /= uint32_t(radix);
    } while (value);
    WCHAR *p = buf;
    if (negative)
        *p++ = u'-';
    while (n > 0)
        *p++ = reversed[--n];
    *p = 0;
    return buf;
}

// Only decimal shows a sign; other radixes show the 32-bit pattern.
WCHAR *SignedToText(int32_t value, WCHAR *buf, int radix)
{
    bool negative = radix == 10 && value < 0;
    uint32_t bits = uint32_t(value);
    return UnsignedToText(negative ? 0u - bits : bits, negative, buf, radix);
}

}  // namespace

PLATFORM_API long wcstol(const WCHAR *s, WCHAR **end, int base)
{
    ParsedNumber n = Parse(s, base);
    StoreEnd(end, n.end);
    uint64_t limit = n.negative ? kLongMinMagnitude : kLongMax;
    if (n.overflow || n.magnitude > limit) {
        errno = ERANGE;
        return n.negative ? -long(kLongMinMagnitude) : long(kLongMax);
    }
    return n.negative ? -long(n.magnitude) : long(n.magnitude);
}

// A minus sign negates in 32 bits, as C has it for unsigned results.
PLATFORM_API unsigned long wcstoul(const WCHAR *s, WCHAR **end, int base)
{
    ParsedNumber n = Parse(s, base);
    StoreEnd(end, n.end);
    if (n.overflow) {
        errno = ERANGE;
        return kULongMax;
    }
    auto value = uint32_t(n.magnitude);
    return n.negative ? uint32_t(0u - value) : value;
}

PLATFORM_API int _wtoi(const WCHAR *s)
{
    return int(wcstol(s, nullptr, 10));
}

PLATFORM_API LONG _wtol(const WCHAR *s)
{
    return LONG(wcstol(s, nullptr, 10));
}

PLATFORM_API WCHAR *_itow(int value, WCHAR *buf, int radix)
{
    return SignedToText(value, buf, radix);
}

PLATFORM_API WCHAR *_ltow(LONG value, WCHAR *buf, int radix)
{
    return SignedToText(value, buf, radix);
}

PLATFORM_API WCHAR *_ultow(ULONG value, WCHAR *buf, int radix)
{
    return UnsignedToText(value, false, buf, radix);
}
