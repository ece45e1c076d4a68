/*
 * Converts text between UTF-8 and UTF-16 and folds case one unit at a time. No conversion reports
 * a failure: what it rejects becomes U+FFFD, so a result need not convert back to its input.
 * Folding handles ASCII by arithmetic and asks a fixed locale about the rest, so the process's own
 * locale has no say in how names compare.
 */
#include "internal/Utf.h"

#include <cwctype>
#include <locale.h>

namespace plat {

std::string ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = s[i];
        uint32_t c;
        int extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        // When fewer bytes are left than the lead byte announces, one U+FFFD stands for all of
        // them. The check also keeps s[i + k] below within the string.
        if (i + extra >= s.size() && extra > 0) {
            out += u'\xFFFD';
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char t = s[i + k];
            if ((t & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (t & 0x3F);
        }
        // Just the lead byte is skipped, so the byte that broke the sequence is decoded afresh: C3
        // 41 gives U+FFFD, then A.
        if (!ok) {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        i += extra + 1;
        AppendCodePoint(out, c);
    }
    return out;
}

void AppendCodePoint(std::u16string &out, char32_t c)
{
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    } else if (c > 0x10FFFF) {
        out += u'\xFFFD';
    } else {
        out += char16_t(c);
    }
}

namespace {
locale_t CLocale()
{
    // Made on first use and kept for the life of the process. It is null if the host cannot
    // provide the locale, and FoldCase then leaves units beyond ASCII as they are.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return loc;
}
}  // namespace

WCHAR FoldCase(WCHAR c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? WCHAR(c + 32) : c;
    // Half of a pair is no character by itself, so characters above U+FFFF keep their case.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    locale_t loc = CLocale();
    wint_t l = loc ? towlower_l(c, loc) : c;
    // A result too big for one unit is given up for the original, so folding keeps a string's
    // length.
    return l <= 0xFFFF ? WCHAR(l) : c;
}

std::u16string FoldCase(std::u16string_view s)
{
    std::u16string out(s);
    for (auto &c : out)
        c = FoldCase(c);
    return out;
}

}  // namespace plat
