/*
 * Checks the conversion between CString and the encoded strings of the protocol library, which
 * carry their bytes, a length and a charset number. One direction is Text_ToMm1String, where a
 * kind selects the encoding; the other is Text_FromMm1String, where the charset stored in the
 * value does. The round trip joins both, and the table of charsets builds values from raw bytes to
 * reach encodings that the first direction doesn't produce. Mm1String owns the values, so they are
 * freed even when an assertion ends a test early.
 */
#include <gtest/gtest.h>

#include "core/net/Mm1Library.h"
#include "core/text/Charset.h"
#include "tests/core/text/CharsetTestUtil.h"

namespace {

// An encoded string of the protocol library, freed with its owner.
class Mm1String {
public:
    // Takes over a value made elsewhere, which may be null when the conversion made nothing. The
    // destructor passes that null on, so Mm1_FreeString has to accept it.
    explicit Mm1String(void *value) : m_value(value) {}
    Mm1String(const std::string &bytes, int mibenum)
        : m_value(Mm1_NewString(reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<int>(bytes.size()),
                                mibenum))
    {
    }
    ~Mm1String() { Mm1_FreeString(m_value); }
    // A copy would hold the same pointer, and the value would be freed twice.
    Mm1String(const Mm1String &) = delete;
    Mm1String &operator=(const Mm1String &) = delete;

    void *Get() const { return m_value; }
    // Reads by the stored length, so NUL bytes inside UCS-2 text are kept. The tests call it only
    // after checking that the value is not null.
    std::string Bytes() const { return AsString(Mm1_StringBytes(m_value), Mm1_StringLength(m_value)); }

private:
    void *m_value;
};

TEST(Mm1StringTest, RoundTripEachKind)
{
    // Kind 1 and TEXT_CODE_UCS2LE both give little-endian UCS-2: U+4F60 is stored as 60 4F, and
    // U+1F600 as the pair 3D D8, 00 DE. Text in the system code page is labelled as ASCII although
    // it may hold bytes above 0x7F, such as 0x80 for the euro sign.
    struct Case {
        int kind;
        std::u16string text;
        int mibenum;
        std::string bytes;
    } cases[] = {
        {TEXT_CODE_UTF8, u"Gr\u00FC\u00DFe \u20AC", MM1_MIB_UTF8, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
        {TEXT_CODE_UTF8, u"\U0001F600", MM1_MIB_UTF8, "\xF0\x9F\x98\x80"},
        {1, u"G\u00FC\u4F60", MM1_MIB_UCS2, std::string("G\0\xFC\0\x60\x4F", 6)},
        {TEXT_CODE_UCS2LE, u"\U0001F600", MM1_MIB_UCS2, std::string("\x3D\xD8\0\xDE", 4)},
        {TEXT_CODE_SYSTEM, u"Gr\u00FC\u00DFe \u20AC", MM1_MIB_ASCII, "Gr\xFC\xDF" "e \x80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        Mm1String value(Text_ToMm1String(CString(c.text.c_str()), c.kind));
        ASSERT_NE(value.Get(), nullptr);
        EXPECT_EQ(Mm1_StringCharset(value.Get()), c.mibenum);
        // The comparison covers the full length, so it also shows that no terminator is counted as
        // part of the string.
        EXPECT_EQ(value.Bytes(), c.bytes);
        CString back(u"old");
        EXPECT_EQ(Text_FromMm1String(value.Get(), &back), 1);
        EXPECT_EQ(S(back), c.text);
    }
}

TEST(Mm1StringTest, NothingForEmptyTextOrOtherKinds)
{
    Mm1String made(Text_ToMm1String(CString(u"a"), TEXT_CODE_UTF8));
    ASSERT_NE(made.Get(), nullptr);
    // Runs one step below and above the range 0 to 7, so kinds outside it are covered too.
    for (int kind = -1; kind <= 8; ++kind) {
        SCOPED_TRACE(kind);
        Mm1String empty(Text_ToMm1String(CString(), kind));
        EXPECT_EQ(empty.Get(), nullptr);
        // Only these four kinds make a value from text. Empty text makes none, whatever the kind.
        bool known = kind == 0 || kind == 1 || kind == 3 || kind == 6;
        Mm1String text(Text_ToMm1String(CString(u"a"), kind));
        EXPECT_EQ(text.Get() != nullptr, known);
    }
}

TEST(Mm1StringTest, FromEachCharset)
{
    // The count limits the reading when there is no NUL, and a NUL ends the text before it, even
    // in UCS-2. UTF-16 without a mark is read as big-endian, while a mark sets the order and is
    // dropped. In GB2312 a bad byte becomes U+FFFD and decoding goes on, but a lead byte cut off
    // at the end gives nothing.
    struct Case {
        const char *name;
        std::string bytes;
        int mibenum;
        std::u16string text;
    } cases[] = {
        {"utf8 unterminated", "caf\xC3\xA9", MM1_MIB_UTF8, u"caf\u00E9"},
        {"ascii unterminated", "AB", MM1_MIB_ASCII, u"AB"},
        {"ascii NUL", std::string("A\0B", 3), MM1_MIB_ASCII, u"A"},
        {"ascii code page", "\x80", MM1_MIB_ASCII, u"\u20AC"},
        // An odd last byte is not half of a unit to complete with what lies
        // beyond the count.
        {"ucs2 odd count", std::string("A\0B", 3), MM1_MIB_UCS2, u"A"},
        {"ucs2 NUL", std::string("A\0\0\0B\0", 6), MM1_MIB_UCS2, u"A"},
        {"latin1", "caf\xE9", MIB_ISO_8859_1, u"caf\u00E9"},
        {"latin2", "\xA9", MIB_ISO_8859_2, u"\u0160"},
        {"shift_jis", "\x82\xA0", MIB_SHIFT_JIS, u"\u3042"},
        {"euc-jp", "\xA4\xA2", MIB_EUC_JP, u"\u3042"},
        {"euc-kr", "\xB0\xA1", MIB_EUC_KR, u"\uAC00"},
        {"gbk", "\x81\x40", MIB_GBK, u"\u4E02"},
        {"gb18030 beyond the basic plane", "\x94\x39\xFC\x36", MIB_GB18030, u"\U0001F600"},
        {"gb2312", "\xC4\xE3\xBA\xC3", MIB_GB2312, u"\u4F60\u597D"},
        {"gb2312 bad byte", "\xC4\xE3\xFF" "A", MIB_GB2312, u"\u4F60\uFFFD" "A"},
        {"gb2312 cut off", "\xC4\xE3\xC4", MIB_GB2312, u"\u4F60"},
        {"gb2312 NUL", std::string("\xC4\xE3\0A", 4), MIB_GB2312, u"\u4F60"},
        {"big5", "\xA4\xA4", MIB_BIG5, u"\u4E2D"},
        {"utf-16be", std::string("\0A", 2), MIB_UTF16BE, u"A"},
        {"utf-16le", std::string("A\0", 2), MIB_UTF16LE, u"A"},
        {"utf-16 unmarked", std::string("\0A\0B", 4), MIB_UTF16, u"AB"},
        {"utf-16 le mark", std::string("\xFF\xFE" "A\0", 4), MIB_UTF16, u"A"},
        {"utf-16 be mark", std::string("\xFE\xFF\0A", 4), MIB_UTF16, u"A"},
        {"windows-1250", "\x8A", MIB_WINDOWS_1250, u"\u0160"},
        {"windows-1251", "\xC0", 2251, u"\u0410"},
        {"windows-1258", "\x80", MIB_WINDOWS_1258, u"\u20AC"},
        {"unknown", "AB", 9999, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mm1String value(c.bytes, c.mibenum);
        ASSERT_NE(value.Get(), nullptr);
        CString out(u"old");
        // The result is 1 even for the unknown charset 9999, where the old text is only cleared.
        // So 1 doesn't mean that any text was decoded.
        EXPECT_EQ(Text_FromMm1String(value.Get(), &out), 1);
        EXPECT_EQ(S(out), c.text);
    }
}

TEST(Mm1StringTest, FromNothing)
{
    CString out(u"old");
    // Without a value the result is 0, but the output is cleared all the same.
    EXPECT_EQ(Text_FromMm1String(nullptr, &out), 0);
    EXPECT_EQ(S(out), u"");

    // A value without bytes does exist in the library, so it needs a check of its own: it is not
    // null, yet it converts like null, to 0 and an empty string.
    Mm1String empty("", MM1_MIB_UTF8);
    ASSERT_NE(empty.Get(), nullptr);
    out = u"old";
    EXPECT_EQ(Text_FromMm1String(empty.Get(), &out), 0);
    EXPECT_EQ(S(out), u"");
}

}  // namespace
