// Encoded-string values to UTF-8: the charsets a centre may use, the
// byte orders of UCS-2 and UTF-16, and what becomes of octets a charset
// does not allow.
#include <gtest/gtest.h>

#include "MmsText.h"

namespace {

// One conversion checked in both bad-octet modes. The escaped and replaced texts differ only in
// rows holding octets the charset does not allow; a charset of nullopt means that the value came
// without one.
struct TextCase {
    const char *name;
    std::string bytes;
    std::optional<uint32_t> charset;
    const char *escaped;
    const char *replaced;
};

TEST(PduText, CharsetsConvertToUtf8)
{
    // Values with a zero octet give their length, because a plain literal would end at the first
    // NUL. A bad octet yields one mark each, not one per character: E2 82 cut short becomes two
    // U+FFFD, and so does the lone surrogate DC 00, after which 00 41 still reads as A. The pair
    // D8 3D DE 00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    const TextCase cases[] = {
        {"plain ASCII", "Hello", std::nullopt, "Hello", "Hello"},
        {"plain UTF-8", "\xC3\xA9t\xC3\xA9", std::nullopt, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"plain, not UTF-8: Latin-1", "caf\xE9", std::nullopt, "caf\xC3\xA9", "caf\xC3\xA9"},
        {"UTF-8", "\xE2\x82\xAC", 106, "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"UTF-8 with a bad octet", "a\xFF" "b", 106, "a\\xffb", "a\xEF\xBF\xBD" "b"},
        {"UTF-8 cut short", "a\xE2\x82", 106, "a\\xe2\\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"US-ASCII with an octet above 0x7F", "a\xE9", 3, "a\\xe9", "a\xEF\xBF\xBD"},
        {"ISO-8859-1", "\xE9", 4, "\xC3\xA9", "\xC3\xA9"},
        {"Shift_JIS", "\x82\xA0", 17, "\xE3\x81\x82", "\xE3\x81\x82"},
        {"UCS-2 big-endian by default", std::string("\x00\xE9\x20\xAC", 4), 1000, "\xC3\xA9\xE2\x82\xAC",
         "\xC3\xA9\xE2\x82\xAC"},
        {"UCS-2 with a little-endian mark", std::string("\xFF\xFE\xE9\x00", 4), 1000, "\xC3\xA9", "\xC3\xA9"},
        {"UTF-16 with a big-endian mark", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), 1015, "\xF0\x9F\x98\x80",
         "\xF0\x9F\x98\x80"},
        {"UTF-16 lone surrogate", std::string("\xDC\x00\x00\x41", 4), 1013, "\\xdc\\x00A",
         "\xEF\xBF\xBD\xEF\xBF\xBD" "A"},
        {"UTF-16LE odd octet", std::string("\x41\x00\x42", 3), 1014, "A\\x42", "A\xEF\xBF\xBD"},
        {"unknown charset, valid UTF-8", "\xC3\xA9", 9999, "\xC3\xA9", "\xC3\xA9"},
        {"unknown charset, not UTF-8", "\xE9", 9999, "\xC3\xA9", "\xC3\xA9"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        const mms::EncodedText text{c.bytes, c.charset};
        EXPECT_EQ(mms::ToUtf8(text, mms::BadOctet::Escape), c.escaped);
        EXPECT_EQ(mms::ToUtf8(text, mms::BadOctet::Replace), c.replaced);
    }
}

TEST(PduText, OutgoingTextIsPlainOnlyWhenAscii)
{
    EXPECT_EQ(mms::Utf8Text("Hello"), (mms::EncodedText{"Hello", std::nullopt}));
    // One octet above 0x7F is enough to make the writer name charset 106; pure ASCII goes out
    // without a charset.
    EXPECT_EQ(mms::Utf8Text("\xC3\xA9"), (mms::EncodedText{"\xC3\xA9", 106}));
}

}  // namespace
