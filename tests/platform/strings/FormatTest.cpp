/*
 * Compares what the printf family prints with fixed strings, in wide and narrow form. W and A
 * print one format into a local buffer and return the text; the tables call them while they are
 * being built, and a loop then compares got with want. The tests of truncation and of the wsprintf
 * limit call the functions directly on prefilled buffers, to show which places are written and
 * which are left alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <limits>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace {

// Prints through _vsnwprintf and checks that _vscwprintf measures the same.
std::u16string W(const WCHAR *fmt, ...)
{
    WCHAR buf[700];
    va_list args, again;
    va_start(args, fmt);
    // The printing call uses up args, so the measuring call needs a copy taken before it.
    va_copy(again, args);
    int n = _vsnwprintf(buf, std::size(buf), fmt, args);
    int measured = _vscwprintf(fmt, again);
    va_end(again);
    va_end(args);
    EXPECT_EQ(n, measured) << "format and measure disagree";
    // A negative count means the text did not fit; the marker then makes the comparison fail with
    // a readable reason.
    return n < 0 ? u"<did not fit>" : std::u16string(buf, size_t(n));
}

std::string A(const char *fmt, ...)
{
    char buf[700];
    va_list args;
    va_start(args, fmt);
    int n = _vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    return n < 0 ? "<did not fit>" : std::string(buf, size_t(n));
}

template <class S>
struct Case {
    S got;
    S want;
};

TEST(Format, WideConversions)
{
    const WCHAR *nullWide = nullptr;
    const char *nullNarrow = nullptr;
    int untouched = 12345;
    // "%hd" keeps the low 16 bits: 40000 - 65536 = -25536, and for "%hu" 70000 - 65536 = 4464. A
    // precision cancels the zero flag for integers, so "%08.3d" pads 007 with spaces, while "%05s"
    // pads text with zeros. A negative width argument aligns left, and a negative precision counts
    // as none. An unknown conversion prints its letter, and a lone "%" at the end prints nothing.
    const Case<std::u16string> cases[] = {
        {W(u"%s|%ls|%ws", u"wide", u"l", u"w"), u"wide|l|w"},
        {W(u"%S|%hs", "n\x80rrow", "h"), u"n\u20ACrrow|h"},
        {W(u"%c%lc%wc", u'\u00E4', 0x20AC, u'w'), u"\u00E4\u20ACw"},
        {W(u"%C%hc", 'A', '\x80'), u"A\u20AC"},
        {W(u"%d|%i|%5d|%-5d|%05d", -42, 7, 42, 42, -42), u"-42|7|   42|42   |-0042"},
        {W(u"%+d|% d|%+u", 5, 5, 5u), u"+5| 5|5"},
        // 'l' reads 32 bits, so the next argument is still in place.
        {W(u"%ld %d", LONG(-1), 7), u"-1 7"},
        {W(u"%I64d|%lld|%I64u", -9000000000LL, 9000000000LL, ~0ULL), u"-9000000000|9000000000|18446744073709551615"},
        {W(u"%Id|%I32d", intptr_t(-5000000000LL), -3), u"-5000000000|-3"},
        {W(u"%u|%hd|%hu", -1, 40000, 70000), u"4294967295|-25536|4464"},
        {W(u"%x|%X|%o", 0xBEEF, 0xBEEF, 8), u"beef|BEEF|10"},
        {W(u"%#x|%#X|%#x|%#o", 255, 255, 0, 8), u"0xff|0XFF|0|010"},
        {W(u"%.3d|%.0d|%08.3d", 7, 0, 7), u"007||     007"},
        {W(u"%p|%20p", reinterpret_cast<void *>(0xABC), nullptr), u"0000000000000ABC|    0000000000000000"},
        {W(u"%*.*s|%-*d|%*d|", 6, 2, u"abcdef", 3, 1, -3, 2), u"    ab|1  |2  |"},
        {W(u"%.*s|", -1, u"all"), u"all|"},
        {W(u"%05s|%-3c|%03c", u"ab", u'a', u'b'), u"000ab|a  |00b"},
        {W(u"%s|%S|%.3s", nullWide, nullNarrow, nullWide), u"(null)|(null)|(nu"},
        {W(u"%f|%.2f|%8.3f|%08.2f", 3.14159, 2.0, -1.5, -1.5), u"3.141590|2.00|  -1.500|-0001.50"},
        {W(u"%e|%E|%.0e|%#.0e", 12345.678, 0.0, 5.0, 5.0), u"1.234568e+004|0.000000E+000|5e+000|5.e+000"},
        {W(u"%g|%g|%g|%g|%G", 0.0001, 0.00001, 123456789.0, 100.0, 1e-10), u"0.0001|1e-005|1.23457e+008|100|1E-010"},
        {W(u"%#g|%.3g|%g", 1.0, 99.96, 0.0), u"1.00000|100|0"},
        {W(u"%%|%y|%5%|%", 1), u"%|y|%|"},
        {W(u"%n|%d", &untouched, 3), u"|3"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
    // "%n" takes its argument, or the "%d" after it would not print 3, but it stores nothing
    // through the pointer.
    EXPECT_EQ(untouched, 12345);
}

// The device CRT rounds a 17-digit decimal string half up, and prints
// special values as digit strings.
TEST(Format, FloatsAsTheDeviceCrtPrintsThem)
{
    double inf = std::numeric_limits<double>::infinity();
    // Negating the NaN sets its sign bit, and that alone makes it print as IND where the positive
    // one prints as QNAN.
    double indefinite = -std::numeric_limits<double>::quiet_NaN();
    const Case<std::u16string> cases[] = {
        {W(u"%.2f|%.0f|%.0f", 0.125, 2.5, 0.5), u"0.13|3|1"},
        {W(u"%.20f", 0.1), u"0.10000000000000001000"},
        {W(u"%.1f|%.2f", 0.05, 9.999), u"0.1|10.00"},
        {W(u"%f|%e|%g", inf, inf, inf), u"1.#INF00|1.#INF00e+000|1.#INF"},
        {W(u"%f|%+f|%.2f", -inf, inf, inf), u"-1.#INF00|+1.#INF00|1.#J"},
        {W(u"%f|%f", indefinite, std::numeric_limits<double>::quiet_NaN()), u"-1.#IND00|1.#QNAN0"},
        {W(u"%e|%g", 1e-300, 1.5e300), u"1.000000e-300|1.5e+300"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(Format, NarrowConversions)
{
    const char *nullNarrow = nullptr;
    // In a narrow format "%s" takes narrow text and "%S" wide text, the reverse of the wide table.
    // The euro sign becomes the byte 0x80, its place in code page 1252.
    const Case<std::string> cases[] = {
        {A("%s|%hs|%S|%ls", "abc", "h", u"wide\u20AC", u"l"), "abc|h|wide\x80|l"},
        // Characters code page 1252 lacks print as '?'.
        {A("%S|%C", u"a\u4E00b", 0x4E00), "a?b|?"},
        {A("%c%C%hc%lc", 'a', u'b', 'c', u'd'), "abcd"},
        {A("%d|%ld %d|%I64d|%u", -3, LONG(-1), 7, -9000000000LL, -1), "-3|-1 7|-9000000000|4294967295"},
        {A("%x|%#x|%p", 255, 255, reinterpret_cast<void *>(0x1F)), "ff|0xff|000000000000001F"},
        {A("%*.*s|%f|%e|%g", 5, 1, "xyz", 1.5, 1.5, 1.5), "    x|1.500000|1.500000e+000|1.5"},
        {A("%%|%s", nullNarrow), "%|(null)"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(Format, BoundedPrintTruncatesAndTerminatesOnlyWithRoom)
{
    struct Row {
        size_t count;
        int result;
        std::u16string stored;   // the buffer afterwards, '#' = untouched
    };
    // The text has three units. A count of 4 leaves room for the terminator; a count of 3 does
    // not, yet the result is 3 as well, so that result alone does not prove a terminated string.
    // With less room the units that fit are stored and the result is -1.
    const Row rows[] = {
        {6, 3, std::u16string(u"abc\0##", 6)},
        {4, 3, std::u16string(u"abc\0##", 6)},
        {3, 3, u"abc###"},   // exactly full: no terminator
        {2, -1, u"ab####"},
        {0, -1, u"######"},
    };
    for (const Row &row : rows) {
        WCHAR buf[6];
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(_snwprintf(buf, row.count, u"%s", u"abc"), row.result) << "count " << row.count;
        // The length is given because the buffer may hold a zero in the middle or no terminator at
        // all.
        EXPECT_EQ(std::u16string(buf, 6), row.stored) << "count " << row.count;
    }
    char narrow[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(_snprintf(narrow, 2, "%d", 123), -1);
    EXPECT_EQ(std::string(narrow, 4), "12##");
}

TEST(Format, WsprintfStopsAtItsBufferLimit)
{
    std::u16string longText(2000, u'x');
    // The limit is 1024 units with the terminator: 1023 letters, then a zero at index 1023. The
    // buffer is larger, so a write past the limit would hit the filler at index 1024.
    std::vector<WCHAR> buf(1100, u'#');
    EXPECT_EQ(wsprintfW(buf.data(), u"%s!", longText.c_str()), 1023);
    EXPECT_EQ(buf[1022], u'x');
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(buf[1024], u'#');

    char narrow[16];
    EXPECT_EQ(wsprintfA(narrow, "%s-%d", "id", 42), 5);
    EXPECT_STREQ(narrow, "id-42");
}

}  // namespace
