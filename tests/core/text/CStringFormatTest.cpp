/*
 * Checks how CString formats text in two steps: it measures how much room the result may need,
 * then prints into a block with at least that room. The measure shows in the block's alloc field,
 * so the first tests compare alloc and the later ones compare the printed text. A measure may be
 * generous but must not be too small. The last test covers when Format stays in its block and when
 * it has to leave that block to another owner.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "StringTestUtil.h"
#include "core/text/CString.h"

namespace {

TEST(CStringFormat, StringWithWidthAndPrecisionIsMeasuredExactly)
{
    // The precision cuts the six letters to 3, then the width raises the count to 10: max(min(6,
    // 3), 10). The text is 7 blanks and "abc".
    CString s;
    s.Format(u"%10.3s", u"abcdef");
    EXPECT_EQ(s.GetData()->alloc, 10);
    EXPECT_EQ(S(s), u"       abc");
}

TEST(CStringFormat, MeasureFollowsTheRulesForLiteralsAndConversions)
{
    // A null string counts 6, the length of "(null)", and an empty one still counts 1. For strings
    // a width is a lower bound and a precision an upper one: 12 beats the 2 letters of "ab", and 2
    // cuts "abcdef". An integer counts 32 unless its width is larger, as with 40.
    struct Case {
        const char *name;
        // The argument types differ from row to row, so a row holds a captureless lambda, which
        // converts to a plain function pointer.
        CString (*format)();
        int alloc;
    } cases[] = {
        // Each literal counts the rest of the format: 4 + 3, then 32 for %d.
        {"literals", [] { CString s; s.Format(u"ab%d", 7); return s; }, 39},
        {"%% counts like a literal", [] { CString s; s.Format(u"%%x"); return s; }, 3 + 1},
        {"'#' adds 2", [] { CString s; s.Format(u"%#x", 255); return s; }, 34},
        {"narrow string", [] { CString s; s.Format(u"%S", "abcd"); return s; }, 4},
        {"null string", [] { CString s; s.Format(u"%s", static_cast<LPCWSTR>(nullptr)); return s; }, 6},
        {"empty string", [] { CString s; s.Format(u"%s|", u""); return s; }, 1 + 1},
        {"width from argument", [] { CString s; s.Format(u"%*s", 12, u"ab"); return s; }, 12},
        {"precision from argument", [] { CString s; s.Format(u"%.*s", 2, u"abcdef"); return s; }, 2},
        {"double", [] { CString s; s.Format(u"%e", 1.5); return s; }, 128},
        {"wide width", [] { CString s; s.Format(u"%40d", 5); return s; }, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The returned string lives only until the end of this expression, so alloc has to be read
        // here and not through a saved pointer.
        EXPECT_EQ(c.format().GetData()->alloc, c.alloc);
    }
}

// Whatever the measure, the printed text must never be cut.
TEST(CStringFormat, OutputIsNeverTruncated)
{
    // Two rows use the string's own old text as an argument or as the format, so Format must keep
    // the old block readable until it has printed. In these wide formats %s and %c take wide
    // arguments, while %hs and %C take narrow ones. With "%.40d", -1 prints 41 characters: the
    // sign, 39 zeros and the 1.
    struct Case {
        const char *name;
        CString (*format)();
        std::u16string text;
    } cases[] = {
        {"%#x with width", [] { CString s; s.Format(u"%#40x", 0xabc); return s; },
         std::u16string(35, u' ') + u"0xabc"},
        {"smallest 64-bit", [] { CString s; s.Format(u"%I64d", INT64_MIN); return s; }, u"-9223372036854775808"},
        {"precision beyond 32", [] { CString s; s.Format(u"%.40d", -1); return s; },
         u"-" + std::u16string(39, u'0') + u"1"},
        {"pointer-sized", [] { CString s; s.Format(u"%Id|%d", static_cast<intptr_t>(-2), 3); return s; }, u"-2|3"},
        {"explicit 32 bits", [] { CString s; s.Format(u"%I32d|%s", 5, u"abc"); return s; }, u"5|abc"},
        {"argument inside the string", [] { CString s(u"folder"); s.Format(u"%s\\%s", (LPCWSTR)s, u"name"); return s; },
         u"folder\\name"},
        {"format inside the string", [] { CString s(u"<%d>"); s.Format(s, 7); return s; }, u"<7>"},
        {"long is 32 bits", [] { CString s; s.Format(u"%ld %lu", -1, 4000000000u); return s; }, u"-1 4000000000"},
        {"fixed", [] { CString s; s.Format(u"%.2f|%f", 3.14159, 0.5); return s; }, u"3.14|0.500000"},
        {"character with precision", [] { CString s; s.Format(u"%.0c%C", u'x', 'y'); return s; }, u"xy"},
        {"mixed", [] { CString s; s.Format(u"%s=%hs (%c%%)", u"key", "val", u'!'); return s; },
         u"key=val (!%)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CString s = c.format();
        EXPECT_EQ(S(s), c.text);
        EXPECT_GE(s.GetData()->alloc, s.GetLength());
    }
}

// Doubles print their exact binary value, so only the start and the length
// are certain.
TEST(CStringFormat, LongNumbersAreNeverTruncated)
{
    struct Case {
        const char *name;
        CString (*format)();
        std::u16string start;
        int length;
    } cases[] = {
        {"largest double fixed", [] { CString s; s.Format(u"%.0f", 1e308); return s; }, u"10000000000000000", 309},
        // Sign, digit, point, 130 digits and "e+300": past 128 with no width.
        {"long exponent", [] { CString s; s.Format(u"%.130e", -1e300); return s; }, u"-1.000000000000000", 138},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CString s = c.format();
        EXPECT_EQ(s.GetLength(), c.length);
        EXPECT_EQ(S(s).substr(0, c.start.size()), c.start);
    }
}

TEST(CStringFormat, ReusesRoomAndLeavesSharersAlone)
{
    CString s;
    // An integer measures 32 although only five characters are printed, and this spare room is
    // what the next call reuses.
    s.Format(u"%d", 12345);
    EXPECT_EQ(s.GetData()->alloc, 32);
    CSTRING_DATA *block = s.GetData();
    s.Format(u"%s", u"abc");
    EXPECT_EQ(s.GetData(), block);   // 32 characters of room outlast the shorter text
    EXPECT_EQ(S(s), u"abc");

    // With a second owner Format must move to another block, or shared would read "9" as well.
    CString shared(s);
    s.Format(u"%d", 9);
    EXPECT_EQ(S(s), u"9");
    EXPECT_EQ(S(shared), u"abc");

    CString empty;
    empty.Format(u"");
    EXPECT_EQ(empty.GetData(), SharedEmptyBlock());
}

}  // namespace
