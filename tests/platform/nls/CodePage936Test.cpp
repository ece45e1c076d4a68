/*
 * Checks conversion between UTF-16 and code page 936, where a character takes one or two bytes.
 * Decode and Encode first ask for the length and then convert into a buffer of exactly that size,
 * so the tests that use them also check that both passes agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/windows.h"

namespace {

constexpr UINT kChinese = 936;

std::u16string Decode(const std::string &bytes, DWORD flags = 0)
{
    // A null buffer of size 0 only measures. A failed call gives 0 and so an empty string.
    int n = MultiByteToWideChar(kChinese, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(size_t(std::max(n, 0)), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(kChinese, flags, bytes.data(), int(bytes.size()), out.data(), n), n);
    }
    return out;
}

std::string Encode(const std::u16string &text, LPCSTR defaultChar = nullptr, BOOL *usedDefault = nullptr)
{
    int n = WideCharToMultiByte(kChinese, 0, text.data(), int(text.size()), nullptr, 0, defaultChar, usedDefault);
    std::string out(size_t(std::max(n, 0)), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(kChinese, 0, text.data(), int(text.size()), out.data(), n, defaultChar,
                                      usedDefault),
                  n);
    }
    return out;
}

TEST(CodePage936, DoubleAndSingleByteCharactersBothWays)
{
    struct Row {
        std::string bytes;
        std::u16string text;
    } rows[] = {
        {"\xC4\xE3\xBA\xC3", u"\u4F60\u597D"},
        {"a\xD6\xD0" "b", u"a\u4E2Db"},
        {"\x81\x40", u"\u4E02"},  // beyond GB2312
        {"\x80", u"\u20AC"},
        {"\xA1\xA3", u"\u3002"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(Decode(row.bytes), row.text);
        // Starting from TRUE proves that the call itself writes FALSE.
        BOOL used = TRUE;
        EXPECT_EQ(Encode(row.text, nullptr, &used), row.bytes);
        EXPECT_FALSE(used);
    }
}

TEST(CodePage936, BadInputAndUnmappableCharacters)
{
    // A lead byte cut off by the end, a byte that starts nothing.
    EXPECT_EQ(Decode("a\xC4"), u"a?");
    // The literal is split because "\xFFb" would be read as one longer hex escape.
    EXPECT_EQ(Decode("\xFF" "b"), u"?b");
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(kChinese, MB_ERR_INVALID_CHARS, "a\xC4", 2, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));

    BOOL used = FALSE;
    // The emoji is two units but one character, so it gives one default: two bytes for U+4F60, one
    // * each for U+0E01 and the emoji, then x.
    EXPECT_EQ(Encode(u"\u4F60\u0E01\U0001F600x", "*", &used), "\xC4\xE3**x");
    EXPECT_TRUE(used);
    EXPECT_EQ(Encode(u"\u00E5"), "?");
    // The terminator counts when the length is -1.
    char out[8];
    // Two bytes for the character and one for the terminator.
    EXPECT_EQ(WideCharToMultiByte(kChinese, 0, u"\u4F60", -1, out, 8, nullptr, nullptr), 3);
    EXPECT_STREQ(out, "\xC4\xE3");
}

}  // namespace
