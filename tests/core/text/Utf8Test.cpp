/*
 * Checks the UTF-8 conversions from single characters up to whole strings, in both directions. The
 * single-character functions report bytes used or written, and the tables fix how they differ on
 * bad input: the decoder gives -1 for a byte that cannot start a sequence and 0 for a sequence cut
 * short. The string functions treat the same faults differently: conversion to a CString skips
 * stray bytes and drops a cut-off end, while conversion to a fixed buffer fails. Output is filled
 * with marker values beforehand where the test must show what was or was not written.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/text/Charset.h"
#include "tests/core/text/CharsetTestUtil.h"

namespace {

TEST(Utf8Test, DecodeOneSequence)
{
    // For C3 29 the lead byte gives 3 << 6 = 0xC0 and the low six bits of 0x29 add 0x29, which
    // makes 0xE9. Overlong forms pass too: the six-byte sequence ending in 81 decodes to 1.
    struct Case {
        std::string bytes;
        // Separate from the length of bytes, so that a complete sequence can be offered only in
        // part: E2 82 AC with a count of 2 gives 0.
        int count;  // bytes the decoder may read
        int result;
        WCHAR unit;
    } cases[] = {
        {"A", 1, 1, u'A'},
        {"\xC3\xA9", 2, 2, 0xE9},
        {"\xE2\x82\xAC", 3, 3, 0x20AC},
        // Following bytes give their low six bits unchecked.
        {"\xC3\x29", 2, 2, 0xE9},
        // Beyond the basic plane one unit cannot hold the value.
        {"\xF0\x9F\x98\x80", 4, 4, 0xFFFD},
        {"\xF8\x88\x80\x80\x80", 5, 5, 0xFFFD},
        {"\xFC\x80\x80\x80\x80\x81", 6, 6, 0x0001},
        {"\x80", 1, -1, 0},
        {"\xBF", 1, -1, 0},
        {"\xFE", 1, -1, 0},
        {"\xFF", 1, -1, 0},
        // Cut off by the byte count or by a NUL: nothing.
        {"\xE2\x82", 2, 0, 0},
        {"\xE2\x82\xAC", 2, 0, 0},
        {std::string("\xC3\0", 2), 2, 0, 0},
        {std::string("\xF0\x9F\0\x80", 4), 4, 0, 0},
        {"A", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::vector<BYTE> bytes = Bytes(c.bytes);
        // The marker must survive whenever the result is 0 or -1: the unit is written only on
        // success.
        WCHAR unit = 0x5A5A;
        EXPECT_EQ(Text_DecodeUtf8Char(&unit, bytes.data(), c.count), c.result);
        EXPECT_EQ(unit, c.result > 0 ? c.unit : WCHAR{0x5A5A});
    }
    WCHAR unit = 0;
    EXPECT_EQ(Text_DecodeUtf8Char(&unit, nullptr, 4), -1);
}

TEST(Utf8Test, EncodeOneUnit)
{
    // 0x7FF is the last value to fit two bytes: five bits 11111 give DF and six bits 111111 give
    // BF. A surrogate such as 0xD83D gets three bytes, since a single unit says nothing of its
    // partner.
    struct Case {
        WCHAR unit;
        std::string bytes;
    } cases[] = {
        {u'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0xD83D, "\xED\xA0\xBD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        BYTE out[3] = {};
        int written = Text_EncodeUtf8Char(out, c.unit);
        ASSERT_GT(written, 0);
        EXPECT_EQ(AsString(out, written), c.bytes);
    }
    BYTE out[3] = {};
    // A NUL is refused instead of being written as a zero byte.
    EXPECT_EQ(Text_EncodeUtf8Char(out, 0), -1);
}

TEST(Utf8Test, EncodeText)
{
    struct Case {
        std::u16string text;
        // The capacity must be three bytes for each unit, whatever the text really needs: "abc"
        // fails with 8 although it fills only 3, and a surrogate pair asks for 6 to write 4.
        int capacity;
        int result;
        std::string bytes;  // all capacity bytes when result >= 0
    } cases[] = {
        {u"\u00E9", 3, 2, std::string("\xC3\xA9\0", 3)},
        {u"\u00E9", 2, -1, ""},
        {u"abc", 9, 3, std::string("abc\0\0\0\0\0\0", 9)},
        {u"abc", 8, -1, ""},
        {u"", 16, -1, ""},
        // A pair is one 4-byte sequence; a lone half keeps its 3 bytes.
        {u"\U0001F600", 6, 4, std::string("\xF0\x9F\x98\x80\0\0", 6)},
        {u"\xD83D" u"A", 6, 4, std::string("\xED\xA0\xBD" "A\0\0", 6)},
        {u"\xDE00\xD83D", 6, 6, "\xED\xB8\x80\xED\xA0\xBD"},
        // The text ends at its first NUL.
        {std::u16string(u"a\0b", 3), 9, 1, std::string("a\0\0\0\0\0\0\0\0", 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // The 0xCC fill shows that a successful call zeroes the rest of the buffer.
        std::vector<BYTE> buffer(static_cast<size_t>(c.capacity), 0xCC);
        CString text(c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(Text_EncodeUtf8(text, buffer.data(), c.capacity), c.result);
        if (c.result >= 0) {
            EXPECT_EQ(AsString(buffer.data(), c.capacity), c.bytes);
        }
    }
    EXPECT_EQ(Text_EncodeUtf8(CString(u"a"), nullptr, 16), -1);
}

TEST(Utf8Test, BytesToString)
{
    struct Case {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"A\x80" "B", u"AB"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        // Beyond the last code point there is no pair to make.
        {"\xF8\x88\x80\x80\x80" "A", u"\uFFFD" "A"},
        {"\xFE\xFF" "A", u"A"},
        {std::string("A\0B", 3), u"A"},
        // A sequence cut off at the end or by a NUL yields nothing.
        {"A\xE2\x82", u"A"},
        {"AB\xF0\x9F\x98", u"AB"},
        {std::string("A\xE2\0B", 4), u"A"},
        {"", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::vector<BYTE> bytes = Bytes(c.bytes);
        // The old content must be gone afterwards, even when the bytes yield no text.
        CString out(u"old");
        EXPECT_EQ(Text_Utf8ToString(&out, bytes.data(), static_cast<int>(bytes.size())), 1);
        EXPECT_EQ(S(out), c.text);
    }
}

TEST(Utf8Test, ToWideBuffer)
{
    struct Case {
        const char *utf8;
        int capacity;
        // Units written without the terminator, for which the capacity must still have room. 0
        // means either that the text did not fit or that it was empty; -1 means bytes that are
        // malformed or need more than one unit.
        int result;
        std::u16string text;  // with its terminator, when one is written
    } cases[] = {
        {"abc", 3, 0, u""},
        {"abc", 4, 3, std::u16string(u"abc\0", 4)},
        {"\xC3\xA9\xE2\x82\xAC", 3, 2, std::u16string(u"\u00E9\u20AC\0", 3)},
        {"\xC3\xA9\xE2\x82\xAC", 2, 0, u""},
        {"", 1, 0, std::u16string(u"\0", 1)},
        {"a\x80", 8, -1, u""},
        {"a\xF0\x9F\x98\x80", 8, -1, u""},
        // The terminator inside a sequence.
        {"a\xE2\x82", 8, -1, u""},
        {"a\xC3", 8, -1, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
        std::vector<WCHAR> out(static_cast<size_t>(c.capacity), 0x5A5A);
        EXPECT_EQ(Text_Utf8ToWide(c.utf8, out.data(), c.capacity), c.result);
        // An empty text here means that the buffer is not compared. The empty input is still
        // checked, because its expected text holds one NUL.
        if (!c.text.empty()) {
            EXPECT_EQ(std::u16string(out.data(), c.text.size()), c.text);
        }
    }
    WCHAR out[4];
    EXPECT_EQ(Text_Utf8ToWide(nullptr, out, 4), -1);
    EXPECT_EQ(Text_Utf8ToWide("a", out, 0), 0);
}

}  // namespace
