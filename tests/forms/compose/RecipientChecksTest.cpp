// The phone-number rule where the forms apply it, and address lists turned
// into {display text, address} records with the names the device's
// contacts give them.
#include <string>
#include <utility>
#include <vector>

#include "ComposeContacts.h"
#include "core/address/AddressCheck.h"
#include "core/address/BlackList.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/RecipientChecks.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace recipient_checks_test {

using Record = std::pair<std::u16string, std::u16string>;  // display text, address

// The records of the list, which are then freed.
std::vector<Record> Records(const char16_t *list)
{
    CPointerList pairs;
    Addr_CheckPhoneList(list, &pairs);
    std::vector<Record> records;
    while (pairs.m_nCount > 0) {
        auto *entry = static_cast<BLACKLIST_ENTRY *>(pairs.RemoveHead());
        records.emplace_back(S(entry->name), S(entry->address));
        delete entry;
    }
    return records;
}

class RecipientChecksTest : public DeviceTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(m_people.Open()); }
    void TearDown() override
    {
        m_people.Close();
        QVR_Global::DestroyGlobal();
    }

    ComposeContacts m_people;
};

TEST_F(RecipientChecksTest, PhoneRuleAtTheConfiguredLengths)
{
    struct Case {
        const char16_t *number;
        BOOL valid;
    };
    const Case defaults[] = {
        {u"+(49)171-23456", TRUE},
        {u"+123", FALSE},  // a leading '+' needs five characters without formatting
        {u"12-", FALSE},
        {u"-12", FALSE},
        {u"(12)(34)56", TRUE},
        {u"(1234", TRUE},  // a group left open
        {u"1 234", FALSE},  // the blank, though four characters remain without it
        {u"12", FALSE},     // below MinPhoneChars 3
    };
    for (const Case &c : defaults)
        EXPECT_EQ(Addr_IsValidPhoneNumber(c.number, TRUE, -1, -1), c.valid) << Narrow(c.number);

    // The shortest number is two characters, however low the setting.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MIN_PHONE_CHARS, 1, FALSE));
    EXPECT_TRUE(Addr_IsValidPhoneNumber(u"12", TRUE, -1, -1));
    EXPECT_FALSE(Addr_IsValidPhoneNumber(u"1", TRUE, -1, -1));
}

TEST_F(RecipientChecksTest, EveryNonEmptyEntryGivesOneRecordInOrder)
{
    ASSERT_NO_FATAL_FAILURE(m_people.StartFinder());
    EXPECT_EQ(Records(u"+(49)171-23456;;a@b.com;"),
              (std::vector<Record>{{u"+(49)171-23456", u"+(49)171-23456"}, {u"a@b.com", u"a@b.com"}}));
    // Invalid entries are kept as they are; a list without separators is one entry.
    EXPECT_EQ(Records(u";;12-;x"), (std::vector<Record>{{u"12-", u"12-"}, {u"x", u"x"}}));
    EXPECT_EQ(Records(u"5550001"), (std::vector<Record>{{u"5550001", u"5550001"}}));
    EXPECT_TRUE(Records(u";;").empty());
    EXPECT_TRUE(Records(u"").empty());
}

TEST_F(RecipientChecksTest, ContactsNameValidNumbersAndTheirAddresses)
{
    ASSERT_NE(m_people.Add({.fileAs = u"Ann", .mobile = u"+1 (555) 000-1234", .email1 = u"ann@example.com"}), 0);
    ASSERT_NE(m_people.Add({.fileAs = u"Carl", .mobile = u"5550001111", .home = u"5550002222"}), 0);
    ASSERT_NE(m_people.Add({.mobile = u"5550003333"}), 0);  // no name
    ASSERT_NO_FATAL_FAILURE(m_people.StartFinder());

    struct Case {
        const char16_t *entry;
        Record record;
    };
    const Case cases[] = {
        // The number as the contact stores it, without its formatting.
        {u"5550001234", {u"Ann(+15550001234)", u"+15550001234"}},
        {u"ann@example.com", {u"Ann(ann@example.com)", u"ann@example.com"}},
        // Found through another of the contact's numbers: the entry stays the
        // address, not swapped for the mobile number.
        {u"5550002222", {u"Carl(5550002222)", u"5550002222"}},
        // Not a valid number (the blanks), so not looked up as one.
        {u"+1 555 000 1234", {u"+1 555 000 1234", u"+1 555 000 1234"}},
        {u"zed@example.com", {u"zed@example.com", u"zed@example.com"}},
        {u"5550003333", {u"5550003333", u"5550003333"}},
    };
    std::u16string list;
    std::vector<Record> expected;
    for (const Case &c : cases) {
        EXPECT_EQ(Records(c.entry), std::vector<Record>{c.record}) << Narrow(c.entry);
        list += std::u16string(c.entry) + u";";
        expected.push_back(c.record);
    }
    EXPECT_EQ(Records(list.c_str()), expected);
}

}  // namespace recipient_checks_test
