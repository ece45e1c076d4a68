// The black list file, its lookup rules and its editors' save, and the e-mail
// rules the lookup relies on.
#include <filesystem>
#include <string>

#include "core/address/AddressCheck.h"
#include "core/address/BlackList.h"
#include "core/framework/Global.h"
#include "core/settings/Settings.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

// The tests build the list file as raw bytes, let a QVR_BlackList load or save it, and compare
// entries or bytes. A file is one marker byte followed by entries, each an address and a name
// stored as a 32-bit length and UTF-16 text without a terminator. The small helpers produce these
// pieces in the host's byte order, so the same functions serve as input for loading and as the
// expected result of saving. Lookups also depend on the configured match length, and the last test
// covers the e-mail rules, which read a setting as well.
std::string U32(uint32_t n)
{
    return std::string(reinterpret_cast<const char *>(&n), 4);
}

std::string Utf16(const std::u16string &text)
{
    // The string constructor counts bytes, hence twice the number of UTF-16 units.
    return std::string(reinterpret_cast<const char *>(text.data()), text.size() * 2);
}

std::string Entry(const std::u16string &address, const std::u16string &name)
{
    // The lengths count characters, not bytes: an entry with address "777" and no name takes 4 + 6
    // + 4 + 0 = 14 bytes.
    return U32(uint32_t(address.size())) + Utf16(address) + U32(uint32_t(name.size())) + Utf16(name);
}

class BlackList : public DeviceTest {
protected:
    // The path as the list code is given it; the device helpers reach the same file as "list.bin".
    static constexpr const char16_t *kPath = u"\\list.bin";

    void WriteList(const std::string &bytes) { device.WriteFile("list.bin", bytes); }

    // Copies the entries in list order, so a comparison also catches a changed order. The nodes
    // hold untyped pointers and the list keeps its entries.
    std::vector<std::pair<std::u16string, std::u16string>> Entries(const QVR_BlackList &list)
    {
        std::vector<std::pair<std::u16string, std::u16string>> out;
        for (LIST_NODE *node = list.m_entries.m_pHead; node; node = node->pNext) {
            auto *e = static_cast<BLACKLIST_ENTRY *>(node->data);
            out.emplace_back(S(e->address), S(e->name));
        }
        return out;
    }
};

TEST_F(BlackList, LoadsWholeFilesAndKeepsWhatCameBeforeDamage)
{
    std::string two = std::string(1, '\xEE') + Entry(u"+4930123456789", u"Ann") + Entry(u"spam@example.com", u"\r\n");
    struct Case {
        const char *name;
        std::string bytes;
        // 1 just for a file read through to its end. A result of 0 can still leave entries behind,
        // which is why the count is checked apart from it.
        int result;
        size_t entries;
    } cases[] = {
        {"marker only", "\xEE", 1, 0},
        {"two entries", two, 1, 2},
        {"other marker", "\xEF" + two.substr(1), 0, 0},
        {"empty file", "", 0, 0},
        {"name length past the end", two + U32(3) + Utf16(u"123") + U32(1000), 0, 2},
        {"address length past the end", two + U32(0x7FFFFFFF), 0, 2},
        {"empty address", two + Entry(u"", u"x"), 0, 2},
        {"truncated length", two + "\x01\x00", 0, 2},
    };
    // Each row gets a new list object, so no entry of an earlier file is counted. In the "name
    // length" row the third address is readable, but the name is said to have 1000 characters that
    // are not there; the half-read entry is dropped and two remain.
    for (const Case &c : cases) {
        WriteList(c.bytes);
        QVR_BlackList list(kPath);
        EXPECT_EQ(list.Load(), c.result) << c.name;
        EXPECT_EQ(size_t(list.m_entries.m_nCount), c.entries) << c.name;
    }

    WriteList(two);
    QVR_BlackList list(kPath);
    ASSERT_EQ(list.Load(), 1);
    using P = std::pair<std::u16string, std::u16string>;
    // The second entry's name is stored as CR LF and loads as an empty name.
    EXPECT_EQ(Entries(list), (std::vector<P>{{u"+4930123456789", u"Ann"}, {u"spam@example.com", u""}}));
}

TEST_F(BlackList, AMissingFileIsCreatedEmpty)
{
    QVR_BlackList list(kPath);
    // The first load reports 0 although it creates the file, so a caller cannot take 0 to mean
    // that no file exists afterwards.
    EXPECT_EQ(list.Load(), 0);
    EXPECT_TRUE(std::filesystem::exists(device.Host("list.bin")));
    EXPECT_EQ(QVR_BlackList(nullptr).Load(), 0);
}

TEST_F(BlackList, LongNumbersMatchByTheirEndShortOnesAndEmailExactly)
{
    // One stored number is shorter than the match length of nine and one is longer, so both rules
    // are tried against the same list.
    WriteList(std::string(1, '\xEE') + Entry(u"1234567", u"") + Entry(u"0301234567", u"") +
              Entry(u"Spam@Example.com", u""));
    QVR_BlackList list(kPath);
    ASSERT_EQ(list.Load(), 1);
    // The expected results below hold only for this length, so a changed default stops the test
    // here.
    ASSERT_EQ(Config_GetDword(SETTING_DWORD_TEL_MATCH_LENGTH), 9u);
    struct Case {
        const char16_t *sender;
        int listed;
    } cases[] = {
        {u"1234567", 1},        {u"01234567", 0},        {u"+49301234567", 1}, {u"301234567", 1},
        {u"30123456", 0},       {u"+49301234568", 0},    {u"Spam@Example.com", 1},
        {u"spam@example.com", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list.Contains(CString(c.sender)), c.listed) << std::string(c.sender, c.sender + 12);
}

TEST_F(BlackList, SaveWritesTheFormatAndReplacesTheFileOnlyWhenComplete)
{
    QVR_BlackList list(kPath);
    auto *a = new BLACKLIST_ENTRY;
    a->address = u"555123";
    auto *b = new BLACKLIST_ENTRY;
    b->address = u"x@y.zz";
    b->name = u"Spammer";
    auto *empty = new BLACKLIST_ENTRY;
    EXPECT_EQ(list.AddEntry(a), 1);
    EXPECT_EQ(list.AddEntry(b), 1);
    // An entry without an address is accepted into the list, yet saving leaves it out.
    EXPECT_EQ(list.AddEntry(empty), 1);
    BLACKLIST_ENTRY again;
    again.address = u"555123";
    // The repeated address is refused with 0. The list must not hold on to this entry, which lives
    // on the stack.
    EXPECT_EQ(list.AddEntry(&again), 0);
    ASSERT_EQ(list.Save(), 1);
    // The missing name of the first entry is written as CR LF, the form that loading turns back
    // into an empty name.
    EXPECT_EQ(device.ReadFile("list.bin"),
              std::string(1, '\xEE') + Entry(u"555123", u"\r\n") + Entry(u"x@y.zz", u"Spammer"));
    // Saving goes through this second file, and after a success it must be gone.
    EXPECT_FALSE(std::filesystem::exists(device.Host("list.bin.new")));

    // A save that cannot complete leaves the old list.
    std::filesystem::create_directories(device.Host("list.bin.new"));
    auto *c = new BLACKLIST_ENTRY;
    c->address = u"777";
    ASSERT_EQ(list.AddEntry(c), 1);
    // A directory now has the name of the second file, so that file cannot be opened for writing
    // and the save fails before it touches the old list.
    EXPECT_EQ(list.Save(), 0);
    QVR_BlackList reread(kPath);
    EXPECT_EQ(reread.Load(), 1);
    // Still the two entries of the first save: "777" reached the list in memory but not the file.
    EXPECT_EQ(reread.m_entries.m_nCount, 2);
    EXPECT_EQ(QVR_BlackList(nullptr).Save(), 0);
}

TEST_F(BlackList, TheGlobalListLoadsFromTheSettingsPath)
{
    // Drops a global list that an earlier test may have loaded, so that the next request reads the
    // file written below.
    QVR_Global::DestroyGlobal();
    device.WriteFile("My Documents/UAContents/Blacklist.txt", std::string(1, '\xEE') + Entry(u"0301234567", u""));
    QVR_BlackList *list = QVR_Global::GetBlackList();
    ASSERT_NE(list, nullptr);
    // A second request returns the same object instead of loading again.
    EXPECT_EQ(list, QVR_Global::GetBlackList());
    EXPECT_EQ(list->Contains(CString(u"+49301234567")), 1);
    QVR_Global::DestroyGlobal();
}

TEST_F(BlackList, EntriesAreReachedByPlaceThoseWithoutAnAddressIncluded)
{
    QVR_BlackList list(kPath);
    // The middle entry has no address but still takes index 1 and counts, so the third one is
    // reached by index 2.
    for (const auto &[address, name] : {std::pair<LPCWSTR, LPCWSTR>{u"+1", u"A"}, {u"", u""}, {u"+3", u"C"}}) {
        auto *entry = new BLACKLIST_ENTRY;
        entry->address = address;
        entry->name = name;
        ASSERT_TRUE(list.AddEntry(entry));
    }
    EXPECT_EQ(list.GetCount(), 3);

    BLACKLIST_ENTRY copy;
    ASSERT_TRUE(list.GetEntry(2, &copy));
    EXPECT_EQ(S(copy.address), u"+3");
    EXPECT_FALSE(list.GetEntry(3, &copy));
    EXPECT_FALSE(list.GetEntry(0, nullptr));

    // Changing the copy does not change the list; SetEntry has to write it back.
    copy.address = u"+33";
    copy.name = u"Cy";
    EXPECT_TRUE(list.SetEntry(2, &copy));
    EXPECT_FALSE(list.SetEntry(5, &copy));

    // Address and name must both match, by case too.
    BLACKLIST_ENTRY probe;
    probe.address = u"+1";
    probe.name = u"a";
    EXPECT_FALSE(list.RemoveEntry(&probe));
    probe.name = u"A";
    EXPECT_TRUE(list.RemoveEntry(&probe));
    // Later entries move down after a removal: the one without an address is now at index 0, which
    // is the one RemoveAt(0) takes below.
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::u16string, std::u16string>>{{u"", u""}, {u"+33", u"Cy"}}));

    EXPECT_TRUE(list.RemoveAt(7)) << "nothing there is no failure";
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::u16string, std::u16string>>{{u"+33", u"Cy"}}));
}

TEST(EmailRules, ValidationAndRecognition)
{
    // The e-mail rules read the length limit from the settings, so this plain TEST needs a device
    // of its own.
    TestDevice device;
    std::u16string local65(65, u'a');
    // 37 + 12 = 49 characters, one more than the maximum of 48.
    std::u16string long49 = std::u16string(37, u'b') + u"@example.com";
    ASSERT_EQ(long49.size(), 49u);
    struct Case {
        std::u16string text;
        // Applies to validation alone. Recognition has no such switch and refuses "a@bc" in both
        // rows.
        BOOL checkLength;
        BOOL valid;
        BOOL email;
    } cases[] = {
        {u"a@b.c", TRUE, TRUE, TRUE},
        {u"a@bc", TRUE, FALSE, FALSE},  // 4 characters: below the minimum of 5
        {u"a@bc", FALSE, TRUE, FALSE},
        {long49, TRUE, FALSE, FALSE},   // MaxEmailChars 48
        {u"ab@c@d.e", TRUE, FALSE, FALSE},
        {u"ab.@cd.e", TRUE, FALSE, FALSE},
        {u"ab@.cd.e", TRUE, FALSE, FALSE},
        {u".ab@cd.e", TRUE, FALSE, FALSE},
        {u"ab@cd.e.", TRUE, FALSE, FALSE},
        {u"ab@cd..e", TRUE, FALSE, FALSE},
        {u"@abcd.ef", TRUE, FALSE, FALSE},
        {u"abcdef@", TRUE, FALSE, FALSE},
        {u"a b@cd.e", TRUE, FALSE, TRUE},  // characters matter only to validation
        {u"a(b@cd.e", TRUE, FALSE, TRUE},
        {u"ab\u00E9@cd.e", TRUE, FALSE, TRUE},
        {u"abcdefgh", TRUE, FALSE, FALSE},  // no at sign
        {local65 + u"@b.cd", FALSE, TRUE, FALSE},
        {local65 + u"@b.cd", TRUE, FALSE, FALSE},
    };
    for (const Case &c : cases) {
        CString text(c.text.c_str());
        std::string shown(c.text.begin(), c.text.end());
        // With -1 for both bounds the limits come from the defaults and the settings.
        EXPECT_EQ(Addr_IsValidEmail(text, c.checkLength, -1, -1), c.valid) << shown;
        EXPECT_EQ(Addr_IsEmail(text), c.email) << shown;
    }
    // A raised maximum lets the 49 characters through; explicit bounds win.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MAX_EMAIL_CHARS, 60, TRUE));
    EXPECT_TRUE(Addr_IsValidEmail(CString(long49.c_str()), TRUE, -1, -1));
    // The setting now allows 60, but the explicit maximum of 40 still refuses the 49 characters.
    EXPECT_FALSE(Addr_IsValidEmail(CString(long49.c_str()), TRUE, 5, 40));
}

}  // namespace
