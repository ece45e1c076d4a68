/*
 * Checks the small string helpers and the memory range test with tables of inputs and expected
 * results. Each test stands alone and shares no state with the others. Besides ordinary input, the
 * tables pin down what null, empty and too-long arguments give, because the functions answer these
 * differently: a null or empty substring is found at the start, while a null or empty set matches
 * nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/text/CString.h"
#include "core/text/StringFunctions.h"

namespace {

TEST(StrFind, FindsFirstOccurrence)
{
    LPCWSTR text = u"hello";
    struct Case {
        LPCWSTR sub;
        int at;   // -1: not found
    } cases[] = {
        {u"ll", 2}, {u"l", 2}, {u"lo", 3}, {u"hello", 0}, {u"lox", -1}, {u"helloo", -1}, {u"", 0}, {nullptr, 0},
    };
    for (const Case &c : cases) {
        LPCWSTR found = Str_Find(text, c.sub);
        // The addresses are compared, not the text, so a match must point into the searched string
        // itself.
        EXPECT_EQ(found, c.at < 0 ? nullptr : text + c.at) << (c.sub ? "sub" : "null sub") << " at " << c.at;
    }
    EXPECT_EQ(Str_Find(nullptr, u"a"), nullptr);
    EXPECT_EQ(Str_Find(u"", u"a"), nullptr);
}

TEST(StrFindFirstOf, GivesTheIndexOfTheFirstCharacterInTheSet)
{
    // The position in the text decides, not the order of the set: "a:b?c" with "?:" gives 1, for
    // the colon.
    struct Case {
        LPCWSTR text;
        LPCWSTR set;
        int at;
    } cases[] = {
        {u"a:b?c", u"?:", 1}, {u"abc", u"xyz", -1}, {u"abc", u"", -1}, {u"", u"a", -1},
        {u"ab|", u"|", 2},    {u"\\x", u"/\\", 0}, {nullptr, u"a", -1}, {u"a", nullptr, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Str_FindFirstOf(c.text, c.set), c.at) << c.at;
}

TEST(StrCharType, DigitsAndSpaces)
{
    struct Case {
        WCHAR ch;
        BOOL digit;
        BOOL space;
    } cases[] = {
        {u'5', TRUE, FALSE}, {u'a', FALSE, FALSE}, {u' ', FALSE, TRUE},
        {u'\t', FALSE, TRUE}, {u'\n', FALSE, TRUE}, {u'\0', FALSE, FALSE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Str_IsDigit(c.ch), c.digit) << int(c.ch);
        EXPECT_EQ(Str_IsSpace(c.ch), c.space) << int(c.ch);
    }
}

TEST(StrAnsiToWide, ConvertsWhatFitsAndTerminates)
{
    WCHAR out[8];
    std::fill(std::begin(out), std::end(out), u'#');
    // Byte 0x80 is the euro sign in Windows-1252. The result counts the terminator: three
    // characters and the NUL make 4.
    EXPECT_EQ(Str_AnsiToWide(out, "a\x80z", 8), 4);
    EXPECT_EQ(std::u16string(out), u"a\u20ACz");

    std::fill(std::begin(out), std::end(out), u'#');
    // A capacity of 3 leaves room for two characters and the terminator; the rest is dropped
    // without an error.
    EXPECT_EQ(Str_AnsiToWide(out, "abcdef", 3), 3);
    EXPECT_EQ(std::u16string(out), u"ab");
    // The fill character survives just past the capacity, so nothing was written there.
    EXPECT_EQ(out[3], u'#');

    EXPECT_EQ(Str_AnsiToWide(out, "", 8), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(Str_AnsiToWide(out, "abc", 0), 0);
    EXPECT_EQ(Str_AnsiToWide(out, nullptr, 8), 0);
    EXPECT_EQ(Str_AnsiToWide(nullptr, "abc", 8), 0);
}

TEST(MemIsAccessible, NullAndWrappingRangesAreRefused)
{
    int value = 0;
    EXPECT_TRUE(Mem_IsAccessible(&value, sizeof(value), TRUE));
    EXPECT_TRUE(Mem_IsAccessible(&value, sizeof(value), FALSE));
    EXPECT_FALSE(Mem_IsAccessible(nullptr, 4, FALSE));
    // Adding 16 to this address wraps round to 12, so an end computed by plain addition would lie
    // below the start.
    auto *high = reinterpret_cast<const void *>(UINTPTR_MAX - 3);
    EXPECT_FALSE(Mem_IsAccessible(high, 16, FALSE));
    EXPECT_FALSE(Mem_IsAccessible(high, 16, TRUE));
}

}  // namespace
