/*
 * Checks how the Windows text calls change the case of UTF-16 units and sort them into character
 * classes. One test maps strings in place and compares the rewritten text; the other reads one
 * flag word per unit and compares it with a table. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/windows.h"

namespace {

TEST(CaseMapping, SimpleMappingPerUnit)
{
    // ß has no single-unit upper case; a surrogate pair is left alone.
    std::u16string text = u"stra\u00DFe \u00FF\u00E9\u0436 \U00010428";
    // The mapping works in place, one unit for one, so the length can't change: ß stays as it is,
    // while ÿ moves from 00FF to 0178 and comes back below.
    CharUpperW(text.data());
    EXPECT_EQ(text, u"STRA\u00DFE \u0178\u00C9\u0416 \U00010428");
    CharLowerW(text.data());
    EXPECT_EQ(text, u"stra\u00DFe \u00FF\u00E9\u0436 \U00010428");

    std::u16string partial = u"\u00E9cole";
    // Only three units are in range, so é, c and o change and "le" stays in lower case.
    EXPECT_EQ(CharUpperBuffW(partial.data(), 3), 3u);
    EXPECT_EQ(partial, u"\u00C9COle");

    // A value below 0x10000 is a character, not a pointer.
    auto single = reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(0x00E9))));
    EXPECT_EQ(single, 0x00C9u);
    EXPECT_EQ(towlower(WCHAR(0x0130)), WCHAR(0x0069));
    EXPECT_EQ(towupper(WCHAR(0x00B5)), WCHAR(0x039C));
}

TEST(CharacterTypes, CtType1Classes)
{
    const std::u16string text = u"A1 \u00E9\t,\u0416\u0663\u00A0";
    const WORD want[] = {
        C1_UPPER | C1_ALPHA | C1_XDIGIT,   // A
        C1_DIGIT | C1_XDIGIT,              // 1
        C1_SPACE | C1_BLANK,               // space
        C1_LOWER | C1_ALPHA,               // é
        C1_SPACE | C1_BLANK | C1_CNTRL,    // tab
        C1_PUNCT,                          // ,
        C1_UPPER | C1_ALPHA,               // Cyrillic Zhe
        C1_DIGIT,                          // Arabic-Indic three
        C1_SPACE | C1_BLANK,               // no-break space
        C1_CNTRL,                          // the terminator, counted with -1
    };
    // C1_DEFINED lies outside this mask and is checked on its own below.
    constexpr WORD kClasses = 0x1FF;
    WORD types[std::size(want) + 1];
    // The spare slot shows a write past the tenth unit, the terminator.
    types[std::size(want)] = 0xBEEF;
    ASSERT_TRUE(GetStringTypeExW(LOCALE_USER_DEFAULT, CT_CTYPE1, text.c_str(), -1, types));
    for (size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(types[i] & kClasses, want[i]) << "unit " << i;
    EXPECT_EQ(types[std::size(want)], 0xBEEF);
    EXPECT_TRUE(types[0] & C1_DEFINED);

    EXPECT_TRUE(iswdigit(u'\u0663'));
    EXPECT_FALSE(iswalpha(u'\u0663'));
    EXPECT_TRUE(iswspace(u'\u00A0'));
    EXPECT_TRUE(iswalnum(u'\u00E9'));

    SetLastError(0);
    EXPECT_FALSE(GetStringTypeW(2, u"a", 1, types));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
    // The code from the failure above differs, so this call must set its own.
    EXPECT_FALSE(GetStringTypeW(CT_CTYPE1, nullptr, 1, types));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
