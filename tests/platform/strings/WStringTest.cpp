/*
 * Checks the wide string functions: the Windows calls, the device's sort order, the C runtime's
 * searches, copies and case changes, and the conversions between text and numbers. The tests pass
 * in literals and compare the returned pointers, values and buffer contents. Some buffers carry
 * their text from one call to the next, so the order of those lines matters.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/windows.h"

namespace {

TEST(WideStrings, WindowsFunctions)
{
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u"abc"), 3);
    WCHAR buf[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    // The count of 4 includes the terminator, so three letters are copied and index 4 keeps its
    // filler.
    EXPECT_EQ(lstrcpynW(buf, u"abcdef", 4), buf);
    EXPECT_EQ(std::u16string(buf, 5), std::u16string(u"abc\0#", 5));
    EXPECT_EQ(lstrcatW(buf, u"xy"), buf);
    EXPECT_EQ(std::u16string(buf), u"abcxy");
    EXPECT_EQ(lstrcpyW(buf, nullptr), nullptr);

    // lstrcmp returns the sign only; case is folded to lower case, so '_'
    // sorts before the letters.
    EXPECT_EQ(lstrcmpiW(u"\u00C9mile", u"\u00E9MILE"), 0);
    EXPECT_EQ(lstrcmpiW(u"_", u"A"), -1);
    EXPECT_EQ(lstrcmpiW(u"ab", u"ABC"), -1);
    // A null string ranks below an empty one, and two nulls are equal.
    EXPECT_EQ(lstrcmpW(nullptr, u""), -1);
    EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);

    LPCWSTR s = u"ab";
    EXPECT_EQ(CharNextW(s), s + 1);
    EXPECT_EQ(CharNextW(s + 2), s + 2);
    EXPECT_EQ(CharPrevW(s, s + 1), s);
    EXPECT_EQ(CharPrevW(s, s), s);
}

// The device's order: without case first, then the first unit that differs,
// lower case first; equal only when identical.
TEST(WideStrings, CaseSensitiveCompareFollowsTheDeviceOrder)
{
    const struct {
        const char16_t *a;
        const char16_t *b;
        int order;
    } cases[] = {
        {u"abc", u"abd", -1},
        {u"apple", u"Banana", -1},
        {u"Banana", u"cherry", -1},
        {u"Zoo", u"apple", 1},
        {u"a", u"A", -1},
        {u"A", u"b", -1},
        {u"aB", u"Ab", -1},
        {u"ab", u"aB", -1},
        {u"Ab", u"ABC", -1},
        {u"_", u"A", -1},
        {u"\u00E9t\u00E9", u"\u00C9t\u00E9", -1},
        {u"same", u"same", 0},
        {u"", u"", 0},
        {u"", u"a", -1},
    };
    for (const auto &c : cases) {
        std::u16string a(c.a), b(c.b);
        // The label narrows each unit to a char, which garbles accented letters, but it only names
        // the failing pair.
        SCOPED_TRACE(std::string(a.begin(), a.end()) + " / " + std::string(b.begin(), b.end()));
        EXPECT_EQ(lstrcmpW(c.a, c.b), c.order);
        // The swapped call must give the opposite sign, or a sort built on this order could
        // contradict itself.
        EXPECT_EQ(lstrcmpW(c.b, c.a), -c.order);
    }
}

TEST(WideStrings, CrtFunctions)
{
    const WCHAR *path = u"a/b/c";
    EXPECT_EQ(wcslen(path), 5u);
    EXPECT_EQ(wcschr(path, u'/'), path + 1);
    EXPECT_EQ(wcsrchr(path, u'/'), path + 3);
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
    wcsncpy(buf, u"ab", 6);
    EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"ab\0\0\0\0", 6));
    // The count limits the units appended, not the buffer, and a terminator is added on top: 2 + 2
    // + 1 = 5 of the 6 places.
    wcsncat(buf, u"cdef", 2);
    EXPECT_EQ(std::u16string(buf), u"abcd");
    // The case functions change their argument in place, so they need a writable copy and not a
    // literal. The copy is allocated and has to be freed.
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
    // The consumed length includes spaces, sign and prefix: 2 + 1 + 3 = 6 in the first row. Base 0
    // reads the base from the prefix, so "0x1F" is 16 + 15 = 31 and "017" is 8 + 7 = 15; "zz" in
    // base 36 is 35 * 36 + 35 = 1295. A prefix without digits, text without digits and the invalid
    // base 1 consume nothing.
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
    // A successful conversion does not reset errno, so it is cleared first to tie ERANGE to the
    // next call.
    errno = 0;
    EXPECT_EQ(wcstol(u"99999999999", nullptr, 10), 2147483647L);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(wcstol(u"-2147483648", nullptr, 10), -2147483648L);
    EXPECT_EQ(wcstol(u"-2147483649", nullptr, 10), -2147483648L);
    // The minus sign is applied in unsigned 32-bit arithmetic, giving 4294967296 - 1. The line
    // after reaches the same value by clamping an overflow.
    EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 4294967295UL);
    EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 4294967295UL);
    EXPECT_EQ(_wtoi(u" 42abc"), 42);
    EXPECT_EQ(_wtol(u"-7"), -7);

    WCHAR buf[40];
    EXPECT_EQ(std::u16string(_itow(-5, buf, 10)), u"-5");
    // Only base 10 gives a minus sign; base 16 prints the 32 bits as an unsigned number.
    EXPECT_EQ(std::u16string(_itow(-1, buf, 16)), u"ffffffff");
    EXPECT_EQ(std::u16string(_ltow(0, buf, 8)), u"0");
    EXPECT_EQ(std::u16string(_ultow(4294967295u, buf, 10)), u"4294967295");
    EXPECT_EQ(std::u16string(_ultow(5, buf, 2)), u"101");
}

}  // namespace
