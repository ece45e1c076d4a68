// Counting recipient entries and the own alpha tag, and taking a number out
// of a list as a reply to all does.
#include <string>

#include "core/address/Address.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace recipient_counts_test {

TEST(RecipientCounts, EverySeparatorClosesAnEntry)
{
    const struct {
        const char16_t *list;
        int count;
    } cases[] = {
        {u"", 0},
        {u"5551234", 1},
        {u"5551234;", 1},
        {u"5551234;a@b.example", 2},
        {u";5551234", 2},                        // the empty entry before it counts
        {u"5551234;;a@b.example", 3},            // and so does one between two
        {u"\"Ann\"<5551234>;\"Bo\"<5550000>;", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Addr_CountRecipients(CString(c.list)), c.count) << S(CString(c.list)).size() << " chars";
}

class OwnNumberInList : public DeviceTest {
protected:
    // The Pexton edition would put the own number before the tag, so it is switched off to compare
    // entries with the tag alone.
    void SetUp() override { ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_PEXTON_VERSION, 0, FALSE)); }
    static void SetTag(LPCWSTR tag) { ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG, tag, FALSE)); }
};

// The call also rewrites its list so that it begins and ends with a semicolon, adding one just
// where it is missing. In ";123;123;" both entries count although they share the middle semicolon,
// and an empty list becomes a single one.
TEST_F(OwnNumberInList, CountsWholeEntriesEqualToTheTagAndFramesTheList)
{
    SetTag(u"123");
    const struct {
        const char16_t *list;
        int count;
        const char16_t *after;
    } cases[] = {
        {u"123;5550000", 1, u";123;5550000;"},
        {u";5550000;123;", 1, u";5550000;123;"},
        {u"123;123", 2, u";123;123;"},
        {u"1234;0123", 0, u";1234;0123;"},       // the tag inside another entry is not it
        {u"", 0, u";"},
    };
    for (const auto &c : cases) {
        CString list(c.list);
        EXPECT_EQ(Addr_CountOwnNumber(&list), c.count) << S(CString(c.list)).size();
        EXPECT_EQ(S(list), c.after);
    }
}

TEST_F(OwnNumberInList, WithoutATagNothingIsCountedOrChanged)
{
    SetTag(u"");
    CString list(u"123;5550000");
    EXPECT_EQ(Addr_CountOwnNumber(&list), 0);
    // With an empty tag the list does not get its framing semicolons either.
    EXPECT_EQ(S(list), u"123;5550000");
    EXPECT_EQ(Addr_CountOwnNumber(nullptr), 0);
}

using NumberRemoval = DeviceTest;

// The number loses its formatting before the comparison, so "(12) 345" is looked for as 12345. For
// 5551234567 the tail is 234567: 4441234567 goes and 1234560 stays.
TEST_F(NumberRemoval, ShortNumbersMatchWholeEntriesLongOnesTheirLastSixDigits)
{
    // Switched off so that the digits alone decide what matches.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE, 0, FALSE));
    const struct {
        const char16_t *number;
        const char16_t *list;
        const char16_t *after;
    } cases[] = {
        // A long number takes every entry ending in its last six digits,
        // another number sharing them too.
        {u"5551234567", u"4441234567;5550000", u"5550000;"},
        {u"555-123-4567", u"5550000;5551234567;7771234567;", u"5550000;"},
        {u"5551234567", u"1234567;5550000;234567", u"5550000;"},
        {u"5551234567", u"5550000;1234560", u"5550000;1234560;"},
        // A short one only entries equal to it.
        {u"12345", u"912345;12345", u"912345;"},
        {u"(12) 345", u"12345;123456;;12345;", u"123456;;"},
        {u"12345", u"a@b.example", u"a@b.example;"},
    };
    for (const auto &c : cases) {
        CString list(c.list);
        EXPECT_TRUE(Addr_RemoveNumberFromList(CString(c.number), &list));
        EXPECT_EQ(S(list), c.after) << "from " << S(CString(c.list)).size() << " chars";
    }
}

TEST_F(NumberRemoval, CountryCodesGoFirstWhenConfigured)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE, 1, FALSE));
    // 12345 is short and needs a whole match, which +4412345 gives only once its +44 is gone.
    CString list(u"+4412345;5550000");
    EXPECT_TRUE(Addr_RemoveNumberFromList(CString(u"12345"), &list));
    EXPECT_EQ(S(list), u"5550000;");
}

TEST_F(NumberRemoval, AnEmptyNumberOrListChangesNothing)
{
    CString list(u"12345");
    // FALSE leaves the list exactly as it was, without a closing semicolon.
    EXPECT_FALSE(Addr_RemoveNumberFromList(CString(), &list));
    EXPECT_EQ(S(list), u"12345");
    CString empty;
    EXPECT_FALSE(Addr_RemoveNumberFromList(CString(u"12345"), &empty));
    EXPECT_EQ(S(empty), u"");
}

}  // namespace recipient_counts_test
