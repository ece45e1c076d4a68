/*
 * Checks conversion between UTF-16 and several code pages: the ANSI and OEM defaults, other
 * single-byte pages and UTF-8. ToWide and ToNarrow measure first and then fill a buffer of exactly
 * that size, so a length that differs between the two passes fails the test using them. Calls
 * about small buffers, wrong arguments and terminators go to the API directly, because the
 * wrappers always pass an explicit length and a fitting buffer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/windows.h"

namespace {

std::u16string ToWide(UINT codePage, const std::string &bytes, DWORD flags = 0)
{
    // The length comes from the string object, so zero bytes inside the input are converted like
    // others.
    int n = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(size_t(std::max(n, 0)), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), out.data(), n), n);
    }
    return out;
}

std::string ToNarrow(UINT codePage, const std::u16string &text, LPCSTR defaultChar = nullptr,
                     LPBOOL usedDefault = nullptr)
{
    int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, defaultChar, usedDefault);
    std::string out(size_t(std::max(n, 0)), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), out.data(), n, defaultChar,
                                      usedDefault),
                  n);
    }
    return out;
}

TEST(CodePage, AnsiIs1252AndItsUndefinedBytesKeepTheirValue)
{
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(ToWide(CP_ACP, "\x80\x81\x8D\xFF"), u"\u20AC\u0081\u008D\u00FF");
    // Set to TRUE first, so the check below fails if the call leaves the flag alone.
    BOOL used = TRUE;
    EXPECT_EQ(ToNarrow(1252, u"\u20AC\u0081", nullptr, &used), "\x80\x81");
    EXPECT_FALSE(used);

    // Holds each byte value once, zero included. The round trip proves that no two bytes share a
    // character and none is lost.
    std::string every(256, '\0');
    for (int b = 0; b < 256; ++b)
        every[size_t(b)] = char(b);
    EXPECT_EQ(ToNarrow(CP_ACP, ToWide(CP_ACP, every)), every);
}

TEST(CodePage, SingleByteCodePages)
{
    struct Row {
        UINT codePage;
        std::string bytes;
        std::u16string text;
    };
    // The OEM row shows that CP_OEMCP isn't the ANSI page: in 1252 the same two bytes would be €
    // and Û.
    const Row rows[] = {
        {1250, "\x8A\xB9\xE8\x81", u"\u0160\u0105\u010D\u0081"},
        {1251, "\xC0\xFF", u"\u0410\u044F"},
        {1253, "\xC1", u"\u0391"},
        {874, "\xA1\x80", u"\u0E01\u20AC"},
        {CP_OEMCP, "\x80\xDB", u"\u00C7\u2588"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(ToWide(row.codePage, row.bytes), row.text) << "code page " << row.codePage;
        EXPECT_EQ(ToNarrow(row.codePage, row.text), row.bytes) << "code page " << row.codePage;
    }
}

TEST(CodePage, Utf8CarriesSurrogatePairsAndReplacesBadInput)
{
    // Four UTF-8 bytes become two UTF-16 units here, and the pair must become the same four bytes
    // on the way back.
    EXPECT_EQ(ToWide(CP_UTF8, "a\xF0\x9F\x98\x80\xC3\xA9"), u"a\U0001F600\u00E9");
    EXPECT_EQ(ToNarrow(CP_UTF8, u"a\U0001F600\u00E9"), "a\xF0\x9F\x98\x80\xC3\xA9");

    // A truncated sequence, an overlong form and an encoded surrogate.
    EXPECT_EQ(ToWide(CP_UTF8, "\xE2\x82|\xC0\xAF|\xED\xA0\x80"), u"\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD");
    SetLastError(0);
    // The strict flag makes even the measuring call fail, although "ok" before the cut sequence is
    // valid.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "ok\xC3", 3, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    // The lone high surrogate is replaced by U+FFFD in UTF-8 and must not swallow the x after it.
    EXPECT_EQ(ToNarrow(CP_UTF8, std::u16string(1, WCHAR(0xD800)) + u"x"), "\xEF\xBF\xBDx");

    BOOL used = FALSE;
    SetLastError(0);
    // For UTF-8 a used-default pointer is itself an error, even though the text converts without a
    // default.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, UnmappableCharactersTakeTheDefault)
{
    BOOL used = FALSE;
    EXPECT_EQ(ToNarrow(CP_ACP, u"a\u4E00b\U0001F600", nullptr, &used), "a?b?");
    EXPECT_TRUE(used);
    used = FALSE;
    // Code page 1250 has both é and ő, so the given default stays unused; it has no æ, which makes
    // the next call use it.
    EXPECT_EQ(ToNarrow(1250, u"\u00E9\u0151", "*", &used), "\xE9\xF5");
    EXPECT_FALSE(used);
    EXPECT_EQ(ToNarrow(1250, u"\u00E6", "*", &used), "*");
    EXPECT_TRUE(used);
}

TEST(CodePage, BufferRulesAndErrors)
{
    WCHAR wide[8];
    // -1 counts the terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "abc", -1, wide, 8), 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    char narrow[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, narrow, 8, nullptr, nullptr), 3);
    EXPECT_STREQ(narrow, "\xC3\xA9");

    struct Row {
        const char *what;
        // The call is kept as a function so that it runs in the loop, just after the last error is
        // cleared.
        std::function<int()> call;
        DWORD error;
    };
    // "abc" with its terminator needs 4 units and gets 3; é needs 2 bytes and gets 1.
    const Row rows[] = {
        {"too small", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 3); }, ERROR_INSUFFICIENT_BUFFER},
        {"too small narrow",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", 1, narrow, 1, nullptr, nullptr); },
         ERROR_INSUFFICIENT_BUFFER},
        {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "a", 1, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"empty input", [&] { return MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 8); }, ERROR_INVALID_PARAMETER},
        {"null input", [&] { return WideCharToMultiByte(CP_ACP, 0, nullptr, 1, narrow, 8, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"null output", [&] { return MultiByteToWideChar(CP_ACP, 0, "a", 1, nullptr, 8); }, ERROR_INVALID_PARAMETER},
    };
    for (const Row &row : rows) {
        // Without this a row could pass on the code left by the row before.
        SetLastError(0);
        EXPECT_EQ(row.call(), 0) << row.what;
        EXPECT_EQ(GetLastError(), row.error) << row.what;
    }
}

}  // namespace
