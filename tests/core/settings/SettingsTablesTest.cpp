/*
 * Checks that the setting tables lead each id to the intended registry value. The ids are first
 * compared as whole sequences. The spot checks then write straight to registry places spelled out
 * here and read through the accessors, so a wrong row cannot confirm itself. The last test writes
 * and reads through the accessors alone, which uncovers rows that share a value by accident.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsTestUtil.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "support/TestDevice.h"

namespace {

class SettingsTablesTest : public DeviceTest {};

// Keeps the table's own order, so one comparison with Indices catches a missing, repeated or
// misplaced row as well as a wrong count.
template <typename Row>
std::vector<int> Ids(std::span<const Row> rows)
{
    std::vector<int> ids;
    for (const Row &row : rows)
        ids.push_back(row.id);
    return ids;
}

std::vector<int> Indices(int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(i);
    return ids;
}

constexpr WCHAR kConfig[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config";

// The text below must bring its own leading backslash, since nothing is put between the two parts.
std::u16string ConfigKey(const std::u16string &below)
{
    return kConfig + below;
}

TEST(SettingsTables, RowCountsAndIds)
{
    EXPECT_EQ(Ids(Setting_DwordTable()), Indices(214));
    EXPECT_EQ(Ids(Setting_StringTable()), Indices(55));
    EXPECT_EQ(Ids(Setting_FolderTable()), Indices(19));
    EXPECT_EQ(Ids(Setting_NumberedListTable()), Indices(7));
    EXPECT_EQ(Ids(Setting_CurrentFolderTable()), Indices(5));
    EXPECT_EQ(Ids(Setting_SizeNameTable()), Indices(6));
    // This table is not sorted by id: position 3 holds id 4 and position 4 holds id 3. Looking up
    // id 3 therefore tells a search by id from plain indexing.
    EXPECT_EQ(Ids(Setting_CustomKeyTable()), (std::vector<int>{0, 1, 2, 4, 3, 6, 5, 8, 7, 10, 9}));

    // Customization keys are found by id, not by position.
    ASSERT_NE(Setting_FindCustomKey(3), nullptr);
    EXPECT_EQ(std::u16string(Setting_FindCustomKey(3)->keyPath),
              u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CapturePicture");
    EXPECT_EQ(Setting_FindCustomKey(11), nullptr);
    EXPECT_EQ(Setting_FindDword(214), nullptr);
    EXPECT_EQ(Setting_FindDword(-1), nullptr);
    EXPECT_EQ(Setting_FindSizeName(6), nullptr);
}

// One row's expected place in the registry, with the value the accessor must give while nothing is
// stored there.
struct DwordSpot {
    int id;
    HKEY root;
    std::u16string key;
    LPCWSTR value;
    DWORD builtIn;
};

TEST_F(SettingsTablesTest, DwordSpotChecks)
{
    const DwordSpot spots[] = {
        {0, HKEY_LOCAL_MACHINE, ConfigKey(u"\\EntryID"), u"Inbox", 0},
        {196, HKEY_LOCAL_MACHINE, ConfigKey(u"\\EntryID"), u"VoiceMail", 0},
        {39, HKEY_LOCAL_MACHINE, ConfigKey(u"\\mm1"), u"EnableDebug", 4},
        {60, HKEY_LOCAL_MACHINE, ConfigKey(u"\\UI"), u"TransportReadyTimeOut", 60000},
        {161, HKEY_LOCAL_MACHINE, ConfigKey(u"\\UI"), u"Transparency", 1},
        {162, HKEY_LOCAL_MACHINE, ConfigKey(u"\\UI"), u"Transparency", 1},
        {199, HKEY_LOCAL_MACHINE, u"System\\State", u"Lock", 0},
        {211, HKEY_LOCAL_MACHINE, ConfigKey(u"\\UI"), u"SentBoxMenuControl", 268566785},
        {180, HKEY_LOCAL_MACHINE, u"\\Comm\\Cellular\\Ril", u"NetworkContexts", 0xFFFFFFFFu},
        {150, HKEY_CURRENT_USER, u"\\ControlPanel\\Sounds\\RingTone0", u"Sound", 0},
        {163, HKEY_CURRENT_USER, u"\\System\\State\\Messages\\MMS\\Unread", u"Count", 0},
        {213, HKEY_LOCAL_MACHINE, u"\\Drivers\\BuiltIn\\Camera", u"SensorType", 1},
    };
    // Built-in defaults first, while the registry holds none of the values.
    for (const DwordSpot &spot : spots)
        EXPECT_EQ(Config_GetDword(spot.id), spot.builtIn) << spot.id;
    for (const DwordSpot &spot : spots) {
        // The id is part of the stored number, so a read that lands on another spot's value shows
        // up: 196 stores 0x5A0000C4. Rows 161 and 162 share one value, which works here because
        // each is read back right after its own write.
        DWORD stored = 0x5A000000u + DWORD(spot.id);
        SetDword(spot.root, spot.key.c_str(), spot.value, stored);
        EXPECT_EQ(Config_GetDword(spot.id), stored) << spot.id;
    }
    // The two rows of one value, and setting 196 leaves the Inbox's entry id alone.
    EXPECT_EQ(Config_GetDword(161), Config_GetDword(162));
    EXPECT_EQ(Config_GetDword(0), 0x5A000000u);
}

TEST_F(SettingsTablesTest, StringAndFolderSpotChecks)
{
    struct Spot {
        int id;
        HKEY root;
        std::u16string key;
        LPCWSTR value;
    } strings[] = {
        {28, HKEY_LOCAL_MACHINE, ConfigKey(u"\\mm1\\WspHeader"), u"X-Nvx-MDN"},
        {50, HKEY_LOCAL_MACHINE, ConfigKey(u"\\mm1\\WspHeader2"), u"X-MDN"},
        {8, HKEY_LOCAL_MACHINE, ConfigKey(u"\\UI"), u"MMSClassName"},
        {30, HKEY_LOCAL_MACHINE, u"\\System\\State\\Phone", u"Current Operator Name"},
        {36, HKEY_CURRENT_USER, u"\\ControlPanel\\Home", u"CurBgImageName"},
    };
    for (const Spot &spot : strings) {
        // The text carries the value's name, so that a read from a different value cannot match.
        std::u16string stored = u"text of " + std::u16string(spot.value);
        SetText(spot.root, spot.key.c_str(), spot.value, stored);
        CString out;
        EXPECT_EQ(S(*Config_GetString(spot.id, &out, CONFIG_STRING_CHARS)), stored) << spot.id;
    }

    // Folder 17 reads under mm1; a value of the same name under Folder is not it.
    SetText(HKEY_LOCAL_MACHINE, ConfigKey(u"\\Folder").c_str(), u"DebugPath", u"\\Wrong");
    SetText(HKEY_LOCAL_MACHINE, ConfigKey(u"\\mm1").c_str(), u"DebugPath", u"\\Logs");
    SetText(HKEY_LOCAL_MACHINE, ConfigKey(u"\\Folder").c_str(), u"CannedtextFile", u"\\Texts\\canned.bin");
    CString folder;
    // Folder 17 gains a closing backslash, while folder 7 names a file and comes back exactly as
    // stored.
    EXPECT_EQ(S(*Config_GetFolder(17, &folder)), u"\\Logs\\");
    EXPECT_EQ(S(*Config_GetFolder(7, &folder)), u"\\Texts\\canned.bin");
}

// Writing every setting a value of its own and reading them all back shows
// that no two rows share a registry value by mistake, and that writes land
// where reads look.
TEST_F(SettingsTablesTest, EveryRowHasItsOwnValue)
{
    // All writes finish before the first read. Were each row read straight after its write, a
    // later row overwriting an earlier one would go unnoticed.
    for (const SETTING_DWORD &row : Setting_DwordTable()) {
        if (row.id != SETTING_DWORD_VOICEMAIL_REGISTERED) {
            ASSERT_TRUE(Config_SetDword(row.id, 7000 + DWORD(row.id), FALSE)) << row.id;
        }
    }
    for (const SETTING_DWORD &row : Setting_DwordTable()) {
        if (row.id == SETTING_DWORD_VOICEMAIL_REGISTERED)
            continue;
        // Rows 161 and 162 both stand for Transparency. The table runs in id order, so 162 is
        // written last and both rows read back 7162.
        int owner = row.id == 161 ? 162 : row.id;
        EXPECT_EQ(Config_GetDword(row.id), 7000 + DWORD(owner)) << row.id;
    }

    // Gives each string id a text of its own by its last character: id 0 gives "value A" and id 54
    // gives "value w".
    auto stringOf = [](int id) { return u"value " + std::u16string(1, char16_t(u'A' + id)); };
    for (const SETTING_STRING &row : Setting_StringTable()) {
        if (row.id != SETTING_STRING_VOICEMAIL_NAME) {
            ASSERT_TRUE(Config_SetString(row.id, stringOf(row.id).c_str(), TRUE)) << row.id;
        }
    }
    for (const SETTING_STRING &row : Setting_StringTable()) {
        if (row.id == SETTING_STRING_VOICEMAIL_NAME)
            continue;
        CString out;
        EXPECT_EQ(S(*Config_GetString(row.id, &out, CONFIG_STRING_CHARS)), stringOf(row.id)) << row.id;
    }

    // String 26 and folder 17 are one value, as are string 29 and folder 7.
    ASSERT_TRUE(Config_SetString(26, u"\\Debug here", FALSE));
    ASSERT_TRUE(Config_SetString(29, u"\\canned.bin", FALSE));
    CString folder;
    EXPECT_EQ(S(*Config_GetFolder(17, &folder)), u"\\Debug here\\");
    EXPECT_EQ(S(*Config_GetFolder(7, &folder)), u"\\canned.bin");
}

}  // namespace
