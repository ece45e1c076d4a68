// Text helpers of the forms: inserting one character, the tail of a text,
// a search from a start index, and full-width characters folded to ASCII.
#include <gtest/gtest.h>

#include <string>

#include "core/text/CString.h"
#include "forms/toolkit/StringHelpers.h"
#include "support/CStringText.h"

namespace string_helper_tests {

// Indexes past the end count as the end and negative ones as 0, so 100 and 2 both give "abx" and
// -3 gives "xab". The return value is the new length, not the position.
TEST(StringInsertChar, PlacesTheCharacterAtTheClampedIndex)
{
    const struct {
        const char16_t *text;
        int index;
        std::u16string expected;
    } cases[] = {
        {u"ab", 100, u"abx"},
        {u"ab", 2, u"abx"},
        {u"ab", 1, u"axb"},
        {u"ab", 0, u"xab"},
        {u"ab", -3, u"xab"},
        {u"", 5, u"x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " on "
                                        << testing::PrintToString(std::u16string(c.text)));
        CString text(c.text);
        EXPECT_EQ(text.Insert(c.index, u'x'), int(c.expected.size()));
        EXPECT_EQ(S(text), c.expected);
        // The terminator has to move up with the tail, or the text could no longer be passed on as
        // a C string.
        EXPECT_EQ(static_cast<LPCWSTR>(text)[text.GetLength()], u'\0');
    }
}

// A copied CString shares its block with the original, so Insert must take a block of its own
// before it writes; otherwise "abc" would change too.
TEST(StringInsertChar, LeavesASharedCopyAlone)
{
    CString original(u"abc");
    CString copy = original;
    EXPECT_EQ(copy.Insert(1, u'-'), 4);
    EXPECT_EQ(S(copy), u"a-bc");
    EXPECT_EQ(S(original), u"abc");
}

TEST(StringInsertChar, GrowsAFullBlockToExactlyOneMore)
{
    CString text(u"abc");
    // The rest depends on a block that is exactly full: three characters in room for three.
    ASSERT_EQ(text.GetData()->alloc, 3);
    EXPECT_EQ(text.Insert(3, u'd'), 4);
    EXPECT_EQ(text.GetData()->alloc, 4);

    // A block with room keeps its characters where they are.
    text.GetBuffer(10);
    // Taken after GetBuffer, which may itself move the text to a larger block. Five characters
    // then fit in the room for ten, so Insert only shifts them within it.
    LPCWSTR before = text;
    EXPECT_EQ(text.Insert(0, u'_'), 5);
    EXPECT_EQ(static_cast<LPCWSTR>(text), before);
    EXPECT_EQ(S(text), u"_abcd");
}

// A negative index counts as 0. An index equal to the length, here 5, or beyond it gives an empty
// text rather than an error.
TEST(StringMidFrom, GivesTheTailFromAnyFirstIndex)
{
    const struct {
        int first;
        std::u16string expected;
    } cases[] = {
        {-2, u"hello"}, {0, u"hello"}, {2, u"llo"}, {4, u"o"}, {5, u""}, {9, u""},
    };
    const CString text(u"hello");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(S(text.Mid(c.first)), c.expected);
    }
}

// The result counts from the start of the text, not from the start index: "a" searched from 1 in
// "abcda" is found at 4. A negative start counts as 0, a start at or past the end finds nothing,
// and an empty search text is never found.
TEST(StrFindFrom, FindsTheFirstOccurrenceAtOrAfterStart)
{
    const struct {
        const char16_t *text;
        const char16_t *sub;
        int start;
        int expected;
    } cases[] = {
        {u"abcda", u"a", 0, 0},
        {u"abcda", u"a", 1, 4},
        {u"abcda", u"a", 5, -1},
        {u"abcda", u"a", 6, -1},
        {u"abcda", u"cd", 1, 2},
        {u"abcda", u"cd", 3, -1},
        {u"abcda", u"x", 0, -1},
        {u"abcda", u"abcdab", 0, -1},
        {u"abcda", u"a", -4, 0},
        {u"abcda", u"", 0, -1},
        {u"", u"a", 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::u16string(c.sub)) << " from " << c.start
                                        << " in " << testing::PrintToString(std::u16string(c.text)));
        EXPECT_EQ(Str_FindFrom(CString(c.text), CString(c.sub), c.start), c.expected);
    }
}

TEST(StrFullWidth, FoldsEachCharacterOfTheTable)
{
    // Full-width digits and letters lie 0xFEE0 above their ASCII forms: 0xFF10 less 0xFEE0 is
    // 0x30, the digit 0.
    for (WCHAR i = 0; i < 10; ++i)
        EXPECT_EQ(Str_FullWidthCharToAscii(WCHAR(0xFF10 + i)), WCHAR(u'0' + i));
    for (WCHAR i = 0; i < 26; ++i) {
        EXPECT_EQ(Str_FullWidthCharToAscii(WCHAR(0xFF21 + i)), WCHAR(u'A' + i));
        EXPECT_EQ(Str_FullWidthCharToAscii(WCHAR(0xFF41 + i)), WCHAR(u'a' + i));
    }
    // The listed symbols keep the same distance except the ideographic space, 0x3000, which has to
    // be mapped to 0x20 by itself.
    const struct {
        WCHAR fullWidth;
        WCHAR ascii;
    } symbols[] = {
        {0x3000, u' '}, {0xFF03, u'#'}, {0xFF1B, u';'}, {0xFF0B, u'+'}, {0xFF0D, u'-'},
        {0xFF08, u'('}, {0xFF09, u')'}, {0xFF20, u'@'}, {0xFF0E, u'.'}, {0xFF3F, u'_'},
    };
    for (const auto &s : symbols)
        EXPECT_EQ(Str_FullWidthCharToAscii(s.fullWidth), s.ascii) << std::hex << int(s.fullWidth);
}

// Folding goes by the table and not by distance alone. The full-width percent sign 0xFF05 lies
// 0xFEE0 above its ASCII form and still stays. 0xFF0F and 0xFF1A enclose the digits, 0xFF3B
// follows the capital Z, and 0xFF40 and 0xFF5B enclose the small letters.
TEST(StrFullWidth, KeepsEveryOtherCharacter)
{
    // The neighbours of each folded range and symbols outside the table.
    const WCHAR kept[] = {0xFF05, 0xFF01, 0xFF0F, 0xFF1A, 0xFF3B, 0xFF40, 0xFF5B, 0xFF0C,
                          0x3001, 0x2FFF, u'a', u'+', 0xFEE0, 0xFFE5};
    for (WCHAR ch : kept)
        EXPECT_EQ(Str_FullWidthCharToAscii(ch), ch) << std::hex << int(ch);
}

// The result is the index of the last character gone over, whether it was folded or not: eight
// characters give 7, and the kept percent sign at index 1 still gives 1. With nothing to go over
// it is -1.
TEST(StrFullWidth, FoldsATextInPlaceUpToMaxLength)
{
    const struct {
        const char *name;
        std::u16string text;
        int maxLength;
        int result;
        std::u16string expected;
    } cases[] = {
        {"a full-width phone number", u"\uFF0B\uFF14\uFF19\uFF08\uFF10\uFF09\uFF11\uFF12", 20, 7, u"+49(0)12"},
        {"the percent sign stays", u"\uFF15\uFF05", 20, 1, u"5\uFF05"},
        {"only the first maxLength", u"\uFF11\uFF12\uFF13", 2, 1, u"12\uFF13"},
        {"a mixed address", u"a\uFF42\u3000\uFF20\uFF43\uFF0E\uFF44", 7, 6, u"ab @c.d"},
        {"an empty text", u"", 5, -1, u""},
        {"maxLength 0", u"\uFF11", 0, -1, u"\uFF11"},
        {"a negative maxLength", u"\uFF11", -1, -1, u"\uFF11"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Folding writes into the text, so each row works on a copy. The terminator behind data()
        // is what ends the rows whose maxLength exceeds the text.
        std::u16string text = c.text;
        EXPECT_EQ(Str_FullWidthToAscii(text.data(), c.maxLength), c.result);
        EXPECT_EQ(text, c.expected);
    }
    EXPECT_EQ(Str_FullWidthToAscii(nullptr, 5), -1);
}

}  // namespace string_helper_tests
