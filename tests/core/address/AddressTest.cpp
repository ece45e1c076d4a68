// Recipient-list handling: normalising, counting, splitting and joining
// lists, the country-code table and the match key numbers are compared by.
#include <string>

#include "core/address/Address.h"
#include "core/files/FileUtils.h"
#include "core/settings/Settings.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

// Most tests here are tables: each row is copied into a CString, a function of the address module
// rewrites that string in place, and the result is compared with the expected text. The list tests
// fix how separators and empty entries are treated, and the number tests fix which characters and
// country codes are dropped. The last tests build on both: a match key strips and shortens a
// number according to two settings, so their fixture stores these settings before a key is
// computed.
TEST(AddressList, NormalizeFoldsAndTrimsSeparators)
{
    struct Case {
        const char16_t *in;
        BOOL endWithSeparator;
        const char16_t *out;
    } cases[] = {
        {u";;alice;;;bob", TRUE, u"alice;bob;"},
        {u";;alice;;;bob", FALSE, u"alice;bob"},
        {u"alice;bob;", TRUE, u"alice;bob;"},
        {u"alice", TRUE, u"alice;"},
        {u"", TRUE, u""},
    };
    for (const Case &c : cases) {
        CString list = c.in;
        Addr_NormalizeList(&list, c.endWithSeparator);
        EXPECT_EQ(S(list), c.out) << S(CString(c.in)).size() << " chars in, end " << c.endWithSeparator;
    }
}

TEST(AddressList, CountsEntriesWithOrWithoutTrailingSeparator)
{
    // Just the non-empty entries count: ";;;" gives 0 and ";;a;;;b" gives 2, while "a" and "a;"
    // both give 1.
    struct Case {
        const char16_t *list;
        int count;
    } cases[] = {
        {u"", 0}, {u";;;", 0}, {u"a", 1}, {u"a;", 1}, {u";;a;;;b", 2}, {u"a;b;c;", 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Addr_CountList(c.list), c.count) << std::string(S(CString(c.list)).begin(), S(CString(c.list)).end());
}

TEST(AddressList, SplitToArrayCopiesTheFirstEntries)
{
    WCHAR **array = nullptr;
    // The leading and the doubled separator yield no entry, so the two slots hold "a" and "bb".
    // "ccc" is left out because only two entries were asked for, and having more than that is no
    // failure.
    ASSERT_TRUE(Addr_SplitToArray(&array, u";a;;bb;ccc", 2));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(std::u16string(array[0]), u"a");
    EXPECT_EQ(std::u16string(array[1]), u"bb");
    // The caller owns the array and gives it back with the count it asked for.
    Mem_FreePtrArray(array, 2);
}

TEST(AddressList, SplitToArrayAskingForMoreEntriesFailsWithoutLeaking)
{
    // Under ASan the leak checker fails the program if the partial array or
    // its two copies survive.
    WCHAR **array = reinterpret_cast<WCHAR **>(&array);
    // Two entries cannot fill three slots, so the whole call fails instead of handing out a
    // shorter array. The pointer starts non-null, which makes the null check below prove that the
    // function cleared it.
    EXPECT_FALSE(Addr_SplitToArray(&array, u"one;two", 3));
    EXPECT_EQ(array, nullptr);

    // An empty list or a count of zero succeeds with a null array. A caller has to test the
    // pointer as well as the result before reading entries.
    EXPECT_TRUE(Addr_SplitToArray(&array, u"", 3));
    EXPECT_EQ(array, nullptr);
    EXPECT_TRUE(Addr_SplitToArray(&array, u"one;two", 0));
    EXPECT_EQ(array, nullptr);
    EXPECT_FALSE(Addr_SplitToArray(nullptr, u"one", 1));
}

TEST(AddressNumbers, StripCountryCodeTakesTheFirstCodeOfTheTableFound)
{
    struct Case {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        // 421, 40, 41, 420 and 43 come first among the '4' codes but are absent.
        {u"+447700900123", u"7700900123"},
        // 886 is tried before 86.
        {u"+8613812345678", u"13812345678"},
        {u"+88623456789", u"23456789"},
        {u"+12025550123", u"2025550123"},
        // No '9' code begins with 99: the number keeps its '+'.
        {u"+99912345", u"+99912345"},
        {u"0123456789", u"0123456789"},
        {u"123+", u"123+"},
        // The code may sit anywhere; every '+' goes once a code matched.
        {u"00+44 20 +1", u"00 20 1"},
        // A list is taken number by number: another country's number keeps
        // its '+', whichever comes first.
        {u"+447700900123;+99912345;", u"7700900123;+99912345;"},
        {u"+99912345;+12025550123", u"+99912345;2025550123"},
        {u"\"Ann\"<+12025550123>;;+8613812345678", u"\"Ann\"<2025550123>;;13812345678"},
    };
    for (const Case &c : cases) {
        CString number = c.in;
        // One code is removed per number. In "00+44 20 +1" the 44 goes with its '+', and the later
        // '+' is dropped too, but its 1 stays: "00 20 1".
        Addr_StripCountryCode(&number);
        EXPECT_EQ(S(number), c.out);
    }
}

TEST(AddressNumbers, KeepDialDigitsKeepsOnlyALeadingPlusAndDigits)
{
    // What decides about the '+' is the first character after leading blanks, not the first one
    // kept: "  +1..." keeps it, while "x+12" loses it although nothing before it survives.
    struct Case {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"  +1 (555) 123-4567", u"+15551234567"},
        {u"12+34#*", u"1234"},
        {u"x+12", u"12"},
        {u"abc", u""},
    };
    for (const Case &c : cases) {
        CString number = c.in;
        // TRUE does not mean that digits are left: "abc" succeeds and becomes empty.
        EXPECT_TRUE(Addr_KeepDialDigits(&number));
        EXPECT_EQ(S(number), c.out);
    }
}

TEST(AddressList, CombinePairsNamesWithAddresses)
{
    // Names are paired by position, and an empty entry holds its place. In "111;;222" with
    // "Ann;Bob;Cid" the missing address uses up Bob, so 222 gets Cid. Addresses beyond the last
    // name, or with an empty one, stay bare.
    struct Case {
        const char16_t *addresses;
        const char16_t *names;
        const char16_t *out;
    } cases[] = {
        {u"111;222;333", u"Ann", u"\"Ann\"<111>;222;333;"},
        {u"111;222;", u";Bob;", u"111;\"Bob\"<222>;"},
        {u"111;;222", u"Ann;Bob;Cid", u"\"Ann\"<111>;\"Cid\"<222>;"},
        {u"", u"Ann", u""},
    };
    for (const Case &c : cases) {
        CString addresses = c.addresses;
        Addr_CombineNamesAndAddresses(&addresses, c.names);
        EXPECT_EQ(S(addresses), c.out);
    }
}

class MatchKey : public DeviceTest {
protected:
    // A failed ASSERT in here returns from this helper only; the calling test runs on with the
    // settings it has.
    void Configure(DWORD removeCountryCode, DWORD matchLength)
    {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE, removeCountryCode, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_TEL_MATCH_LENGTH, matchLength, FALSE));
    }

    static std::u16string Key(const char16_t *address)
    {
        // The key replaces the text it is made from, so each call works on its own copy.
        CString text = address;
        Addr_GetMatchKey(&text);
        return S(text);
    }
};

TEST_F(MatchKey, NumbersLoseCountryCodeAndKeepTheirLastDigits)
{
    // "+8613812345678;" loses its separator and code, leaving the 11 digits 13812345678, of which
    // the last nine are 812345678. "+4412345" leaves five digits, fewer than nine, so they stay
    // whole.
    Configure(1, 9);
    EXPECT_EQ(Key(u"+8613812345678;"), u"812345678");
    EXPECT_EQ(Key(u"+4412345"), u"12345");
    // With code removal off the '+' counts as a character: "+4412345" has eight and is kept whole.
    // The long number still ends in the same nine digits, so its key does not change.
    Configure(0, 9);
    EXPECT_EQ(Key(u"+4412345;"), u"+4412345");
    EXPECT_EQ(Key(u"+8613812345678"), u"812345678");
    // A match length of 0 means no shortening, not an empty key.
    Configure(0, 0);
    EXPECT_EQ(Key(u"+8613812345678"), u"+8613812345678");
}

TEST_F(MatchKey, OnlyValidEmailAddressesStayWhole)
{
    Configure(1, 9);
    EXPECT_EQ(Key(u"someone@example.com;"), u"someone@example.com");
    // The address has 19 characters, so a maximum of 10 makes it invalid. It is then shortened
    // like a number, to its last nine characters.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MAX_EMAIL_CHARS, 10, FALSE));
    EXPECT_EQ(Key(u"someone@example.com"), u"ample.com");
}

TEST_F(MatchKey, FindInListComparesMatchKeysIgnoringCase)
{
    Configure(1, 9);
    const CString list = u"+441234567890;Bob@Example.com;tail";
    struct Case {
        const char16_t *key;
        // After a miss this is the number of entries looked at, here 2, so the index alone does
        // not tell a hit from a miss; found does.
        int index;
        int found;
    } cases[] = {
        {u"234567890", 0, 1},
        {u"bob@example.COM", 1, 1},
        // "tail" has no ';' after it and is never looked at.
        {u"tail", 2, 0},
    };
    for (const Case &c : cases) {
        int found = 0;
        EXPECT_EQ(Addr_FindInList(c.key, list, &found), c.index) << S(CString(c.key)).size();
        EXPECT_EQ(found, c.found);
    }
}

}  // namespace
