/*
 * Checks the decoding of byte text into a CString and the way back to ANSI. The first test runs
 * the single converters, which share one signature. The next ones go through Text_DecodeBytes,
 * which picks an encoding from a code or from a byte order mark, and the last ones through
 * Text_LoadFile, which does the same for the contents of a file. Output strings mostly start as
 * "old", so that a call that empties the string differs from one that leaves it alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/text/Charset.h"
#include "support/TestDevice.h"
#include "tests/core/text/CharsetTestUtil.h"

namespace {

using Converter = int (*)(CString *, const BYTE *, int);

TEST(ConvertersTest, EachConverter)
{
    // The UCS-2 converters drop an odd last byte and keep NULs as text, while the Latin-1 and ANSI
    // converters stop at the first NUL. Byte 0x80 tells the single-byte sets apart: it is U+0080
    // in Latin-1 but the euro sign in the system code page. The pair D8 3D, DE 00 must stay
    // together as one character beyond the basic plane.
    struct Case {
        const char *name;
        Converter convert;
        std::string bytes;
        int result;
        std::u16string text;
    } cases[] = {
        {"ucs2be", Text_Ucs2BeToString, std::string("\0A\0", 3), 1, u"A"},
        {"ucs2be pair", Text_Ucs2BeToString, std::string("\xD8\x3D\xDE\0", 4), 1, u"\U0001F600"},
        {"ucs2le", Text_Ucs2LeToString, std::string("A\0B", 3), 1, u"A"},
        {"ucs2le keeps NUL", Text_Ucs2LeToString, std::string("A\0\0\0B\0", 6), 1, std::u16string(u"A\0B", 3)},
        {"latin1", Text_Latin1ToString, "caf\xE9\x80", 1, u"caf\u00E9\u0080"},
        {"latin1 NUL", Text_Latin1ToString, std::string("A\0B", 3), 1, u"A"},
        {"cp1250", Text_Cp1250ToString, "\x8A\xE8", 1, u"\u0160\u010D"},
        {"system", Text_SystemCodePageToString, "\x80\xE9", 1, u"\u20AC\u00E9"},
        {"ansi", Text_AnsiToString, "\x80\xE9", 1, u"\u20AC\u00E9"},
        {"ansi NUL", Text_AnsiToString, std::string("A\0B", 3), 1, u"A"},
        // Empty input: an empty string and 1, except for the ANSI converter.
        {"utf8 empty", Text_Utf8ToString, "", 1, u""},
        {"ucs2be empty", Text_Ucs2BeToString, "", 1, u""},
        {"ucs2le one byte", Text_Ucs2LeToString, "A", 1, u""},
        {"latin1 empty", Text_Latin1ToString, "", 1, u""},
        {"cp1250 empty", Text_Cp1250ToString, "", 1, u""},
        {"system empty", Text_SystemCodePageToString, "", 1, u""},
        {"ansi empty", Text_AnsiToString, "", 0, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> bytes = Bytes(c.bytes);
        CString out(u"old");
        EXPECT_EQ(c.convert(&out, bytes.data(), static_cast<int>(bytes.size())), c.result);
        EXPECT_EQ(S(out), c.text);
        CString fromNull(u"old");
        // A null pointer wins over the count: nothing is read, and the old text is still cleared.
        c.convert(&fromNull, nullptr, 4);
        EXPECT_EQ(S(fromNull), u"");
    }
}

TEST(ConvertersTest, DecodeBytesByCode)
{
    // The literals are split after an escape such as \xFE because the following "A" is a hex digit
    // and would be taken into the escape. Where the bytes contain NULs, an explicit count keeps
    // them.
    struct Case {
        const char *name;
        std::string bytes;
        int code;
        int result;
        std::u16string text;
        // Detection writes the code it found back to the caller. An unknown code such as 99 is
        // treated like a request to detect and is overwritten too, while 8 decodes as ANSI and
        // stays 8. Without a mark the system code page is assumed, even for no bytes at all.
        int codeAfter;
    } cases[] = {
        {"detect le", std::string("\xFF\xFE" "A\0", 4), TEXT_CODE_DETECT, 1, u"A", TEXT_CODE_UCS2LE},
        {"detect be", std::string("\xFE\xFF\0A", 4), 99, 1, u"A", TEXT_CODE_UCS2BE},
        {"detect utf8", "\xEF\xBB\xBF" "A", TEXT_CODE_DETECT, 1, u"A", TEXT_CODE_UTF8},
        {"detect ansi", "AB", TEXT_CODE_DETECT, 1, u"AB", TEXT_CODE_SYSTEM},
        // Two bytes are too few for the UTF-8 mark.
        {"detect short mark", "\xEF\xBB", TEXT_CODE_DETECT, 1, u"\u00EF\u00BB", TEXT_CODE_SYSTEM},
        {"detect empty", "", TEXT_CODE_DETECT, 1, u"", TEXT_CODE_SYSTEM},
        {"none", "AB", TEXT_CODE_NONE, 0, u"", TEXT_CODE_NONE},
        {"utf8 mark skipped", "\xEF\xBB\xBF\xC3\xA9", TEXT_CODE_UTF8, 1, u"\u00E9", TEXT_CODE_UTF8},
        {"utf8 unmarked", "\xC3\xA9", TEXT_CODE_UTF8, 1, u"\u00E9", TEXT_CODE_UTF8},
        {"ucs2be mark skipped", std::string("\xFE\xFF\0A", 4), TEXT_CODE_UCS2BE, 1, u"A", TEXT_CODE_UCS2BE},
        {"ucs2le unmarked", std::string("A\0", 2), TEXT_CODE_UCS2LE, 1, u"A", TEXT_CODE_UCS2LE},
        // A mark of the other order is text, not a mark.
        {"ucs2le other mark", std::string("\xFE\xFF" "A\0", 4), TEXT_CODE_UCS2LE, 1, u"\uFFFE" "A",
         TEXT_CODE_UCS2LE},
        {"latin1", "\xE9", TEXT_CODE_LATIN1, 1, u"\u00E9", TEXT_CODE_LATIN1},
        {"cp1250", "\x8A", TEXT_CODE_CP1250, 1, u"\u0160", TEXT_CODE_CP1250},
        {"system", "\x80", TEXT_CODE_SYSTEM, 1, u"\u20AC", TEXT_CODE_SYSTEM},
        {"ansi 7", "\x80", TEXT_CODE_ANSI, 1, u"\u20AC", TEXT_CODE_ANSI},
        {"ansi 8", "\x80", 8, 1, u"\u20AC", 8},
        {"ansi 8 empty", "", 8, 0, u"", 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> bytes = Bytes(c.bytes);
        CString out(u"old");
        // The call may write to the code, so it gets a copy and not the row of the table.
        int code = c.code;
        EXPECT_EQ(Text_DecodeBytes(&out, bytes.data(), static_cast<int>(bytes.size()), &code), c.result);
        EXPECT_EQ(S(out), c.text);
        EXPECT_EQ(code, c.codeAfter);
    }
}

TEST(ConvertersTest, DecodeBytesDetectsWithoutCode)
{
    std::vector<BYTE> bytes = Bytes(std::string("\xFF\xFE" "A\0", 4));
    CString out;
    // A null code pointer also means detect; the code found is then simply not reported.
    EXPECT_EQ(Text_DecodeBytes(&out, bytes.data(), 4, nullptr), 1);
    EXPECT_EQ(S(out), u"A");
}

TEST(ConvertersTest, WideToAnsi)
{
    // The caller owns the returned array and must free it with delete[], which unique_ptr<char[]>
    // does.
    std::unique_ptr<char[]> ansi(Text_WideToAnsi(CString(u"\u00E9\u20AC!")));
    ASSERT_TRUE(ansi);
    EXPECT_STREQ(ansi.get(), "\xE9\x80!");
    // Empty text gives a null pointer and not an empty array, so callers must check before they
    // read.
    EXPECT_EQ(Text_WideToAnsi(CString()), nullptr);
}

TEST(ConvertersTest, AssignAnsiOrEmpty)
{
    CString out(u"old");
    Str_AssignAnsiOrEmpty(&out, "caf\xE9");
    EXPECT_EQ(S(out), u"caf\u00E9");
    // Empty and null text both clear the string, and neither may leave the old text in place.
    Str_AssignAnsiOrEmpty(&out, "");
    EXPECT_EQ(S(out), u"");
    out = u"old";
    Str_AssignAnsiOrEmpty(&out, nullptr);
    EXPECT_EQ(S(out), u"");
}

// TEST_F takes the suite name from the fixture class, so this derived class names the suite while
// DeviceTest supplies the device.
class LoadFileTest : public DeviceTest {};

TEST_F(LoadFileTest, DecodesTheWholeFile)
{
    // The code goes in by value here, so the detected one doesn't come back. Line ends are kept as
    // they are in the file: the 10 bytes of the first row are a 2-byte mark and four units, with
    // "\r\n" intact.
    struct Case {
        const char *name;
        std::string bytes;
        int code;
        int result;
        std::u16string text;
    } cases[] = {
        {"ucs2 marked", std::string("\xFF\xFE" "h\0i\0\r\0\n\0", 10), TEXT_CODE_DETECT, 1, u"hi\r\n"},
        {"utf8 marked", "\xEF\xBB\xBF\xE2\x82\xAC", TEXT_CODE_DETECT, 1, u"\u20AC"},
        {"ansi", "\x80x", TEXT_CODE_DETECT, 1, u"\u20ACx"},
        {"given code", "\xC3\xA9", TEXT_CODE_UTF8, 1, u"\u00E9"},
        {"empty", "", TEXT_CODE_DETECT, 1, u""},
        {"code none", "AB", TEXT_CODE_NONE, 0, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row writes the same path again, so a row sees only its own bytes.
        device.WriteFile("My Documents/t.txt", c.bytes);
        CString out(u"old");
        EXPECT_EQ(Text_LoadFile(&out, u"\\My Documents\\t.txt", c.code), c.result);
        EXPECT_EQ(S(out), c.text);
    }
}

TEST_F(LoadFileTest, MissingFileLeavesStringAlone)
{
    CString out(u"old");
    // If the file can't be opened, the old text survives. That differs from a file read with
    // TEXT_CODE_NONE, which also returns 0 but clears the string.
    EXPECT_EQ(Text_LoadFile(&out, u"\\My Documents\\none.txt", TEXT_CODE_DETECT), 0);
    EXPECT_EQ(S(out), u"old");
    // A directory and a null path fail in the same way as a missing file.
    EXPECT_EQ(Text_LoadFile(&out, u"\\My Documents", TEXT_CODE_DETECT), 0);
    EXPECT_EQ(Text_LoadFile(&out, nullptr, TEXT_CODE_DETECT), 0);
    EXPECT_EQ(S(out), u"old");
}

}  // namespace
