/*
 * Pins down what the Win32 and C runtime wide-string calls return for fixed input, with 16-bit
 * units as characters. Each test stands alone: it passes literals or a small local buffer to the
 * calls and compares the results, the units left in memory and, for failures, the error code.
 * Where a call takes a length or a limit, the buffer is often prefilled so that a unit too many or
 * too few shows up. The expected values assume a 32-bit long.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/windows.h"

namespace {

TEST(CaseMapping, SimpleMappingPerUnit)
{
    // ß has no single-unit upper case; a surrogate pair is left alone.
    std::u16string text = u"stra\u00DFe \u00FF\u00E9\u0436 \U00010428";
    // The mapping works in place and keeps the length, so it can run on the string's own storage.
    // U+00FF leaves Latin-1 here: its upper case is U+0178.
    CharUpperW(text.data());
    EXPECT_EQ(text, u"STRA\u00DFE \u0178\u00C9\u0416 \U00010428");
    CharLowerW(text.data());
    EXPECT_EQ(text, u"stra\u00DFe \u00FF\u00E9\u0436 \U00010428");

    std::u16string partial = u"\u00E9cole";
    // The count covers only é, c and o, so the last two letters stay lower case. The result is the
    // number of units processed.
    EXPECT_EQ(CharUpperBuffW(partial.data(), 3), 3u);
    EXPECT_EQ(partial, u"\u00C9COle");

    // A value below 0x10000 is a character, not a pointer.
    auto single = reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(0x00E9))));
    // The mapped character comes back in the pointer value itself, so nothing is dereferenced.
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
    // Keeps the class bits up to C1_ALPHA (0x100) and drops C1_DEFINED (0x200), which is checked
    // on its own below.
    constexpr WORD kClasses = 0x1FF;
    // One slot more than the ten results (nine units and the terminator). Its 0xBEEF must survive,
    // which shows that a length of -1 writes no eleventh entry.
    WORD types[std::size(want) + 1];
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
    // The last error tells the two refusals apart: an unsupported information type is a flags
    // error, a null source a parameter error.
    EXPECT_FALSE(GetStringTypeW(2, u"a", 1, types));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
    EXPECT_FALSE(GetStringTypeW(CT_CTYPE1, nullptr, 1, types));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(WideStrings, WindowsFunctions)
{
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u"abc"), 3);
    // The filler shows how far lstrcpynW writes. A limit of 4 counts the terminator: a, b, c and
    // NUL go in, and buf[4] is still '#'.
    WCHAR buf[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(lstrcpynW(buf, u"abcdef", 4), buf);
    EXPECT_EQ(std::u16string(buf, 5), std::u16string(u"abc\0#", 5));
    EXPECT_EQ(lstrcatW(buf, u"xy"), buf);
    EXPECT_EQ(std::u16string(buf), u"abcxy");
    EXPECT_EQ(lstrcpyW(buf, nullptr), nullptr);

    // lstrcmp returns the sign only; case is folded to lower case, so '_'
    // sorts before the letters.
    EXPECT_EQ(lstrcmpW(u"abc", u"abd"), -1);
    EXPECT_EQ(lstrcmpW(u"b", u"a"), 1);
    EXPECT_EQ(lstrcmpiW(u"\u00C9mile", u"\u00E9MILE"), 0);
    // '_' is 0x5F, between 'A' (0x41) and 'a' (0x61), so folding to upper case would turn this
    // result around.
    EXPECT_EQ(lstrcmpiW(u"_", u"A"), -1);
    EXPECT_EQ(lstrcmpiW(u"ab", u"ABC"), -1);
    // A null string sorts before even an empty one, and equals another null.
    EXPECT_EQ(lstrcmpW(nullptr, u""), -1);
    EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);

    LPCWSTR s = u"ab";
    EXPECT_EQ(CharNextW(s), s + 1);
    // Stepping stops at both ends: at the terminator going forward, at the start going back.
    EXPECT_EQ(CharNextW(s + 2), s + 2);
    EXPECT_EQ(CharPrevW(s, s + 1), s);
    EXPECT_EQ(CharPrevW(s, s), s);
}

TEST(WideStrings, CrtFunctions)
{
    const WCHAR *path = u"a/b/c";
    EXPECT_EQ(wcslen(path), 5u);
    EXPECT_EQ(wcschr(path, u'/'), path + 1);
    EXPECT_EQ(wcsrchr(path, u'/'), path + 3);
    // The terminator counts as part of the string, so searching for it finds the end.
    EXPECT_EQ(wcschr(path, u'\0'), path + 5);
    EXPECT_EQ(wcschr(path, u'x'), nullptr);
    EXPECT_EQ(wcsstr(path, u"b/"), path + 2);
    EXPECT_EQ(wcsstr(path, u""), path);
    EXPECT_EQ(wcsstr(path, u"c/"), nullptr);

    EXPECT_LT(wcscmp(u"a", u"b"), 0);
    EXPECT_EQ(wcsncmp(u"abX", u"abY", 2), 0);
    EXPECT_EQ(_wcsicmp(u"\u0416A", u"\u0436a"), 0);
    EXPECT_GT(_wcsnicmp(u"abd", u"ABC", 3), 0);

    WCHAR buf[6];
    // wcsncpy pads with NULs up to the count, which is why all six units can be compared.
    wcsncpy(buf, u"ab", 6);
    EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"ab\0\0\0\0", 6));
    // The count limits the characters taken, and a terminator is added after them: four letters
    // and a NUL fit in six units.
    wcsncat(buf, u"cdef", 2);
    EXPECT_EQ(std::u16string(buf), u"abcd");
    // The copy is the caller's to free. The two case calls below change it in place and return the
    // same pointer.
    WCHAR *copy = _wcsdup(u"Mixed");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(_wcsupr(copy)), u"MIXED");
    EXPECT_EQ(std::u16string(_wcslwr(copy)), u"mixed");
    free(copy);
}

TEST(WideStrings, NumberText)
{
    struct Row {
        const WCHAR *text;
        int base;
        long value;
        size_t consumed;
    };
    // Base 0 picks the base from the prefix: 0x gives 16, a leading 0 gives 8 (017 is 15). In base
    // 36, zz is 35 * 36 + 35 = 1295. When nothing converts, or the base is invalid, the end
    // pointer goes back to the start, before any blanks or prefix.
    const Row rows[] = {
        {u"  -123abc", 10, -123, 6},
        {u"+0x1F", 0, 31, 5},
        {u"0x1f", 16, 31, 4},
        {u"017", 0, 15, 3},
        {u"zz", 36, 1295, 2},
        {u"0x", 16, 0, 0},
        {u"abc", 10, 0, 0},
        {u"12", 1, 0, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        WCHAR *end = nullptr;
        EXPECT_EQ(wcstol(rows[i].text, &end, rows[i].base), rows[i].value) << "row " << i;
        EXPECT_EQ(size_t(end - rows[i].text), rows[i].consumed) << "row " << i;
    }
    // Cleared first, because a successful conversion leaves errno as it was and an old ERANGE
    // would pass for a new one.
    errno = 0;
    EXPECT_EQ(wcstol(u"99999999999", nullptr, 10), 2147483647L);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(wcstol(u"-2147483648", nullptr, 10), -2147483648L);
    EXPECT_EQ(wcstol(u"-2147483649", nullptr, 10), -2147483648L);
    // A minus sign negates in unsigned arithmetic, so -1 wraps to the maximum. The next value,
    // 2^32, is out of range and is clamped to the same number.
    EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 4294967295UL);
    EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 4294967295UL);
    EXPECT_EQ(_wtoi(u" 42abc"), 42);
    EXPECT_EQ(_wtol(u"-7"), -7);

    // Room for the longest 32-bit result, 32 binary digits and a terminator.
    WCHAR buf[40];
    EXPECT_EQ(std::u16string(_itow(-5, buf, 10)), u"-5");
    // Only base 10 writes a minus sign; in base 16 the value is printed as its 32-bit pattern.
    EXPECT_EQ(std::u16string(_itow(-1, buf, 16)), u"ffffffff");
    EXPECT_EQ(std::u16string(_ltow(0, buf, 8)), u"0");
    EXPECT_EQ(std::u16string(_ultow(4294967295u, buf, 10)), u"4294967295");
    EXPECT_EQ(std::u16string(_ultow(5, buf, 2)), u"101");
}

}  // namespace
