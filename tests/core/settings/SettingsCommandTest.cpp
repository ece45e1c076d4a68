// tessaly settings against the accessors: the command runs first, on a device
// whose keys and folders the values name do not exist, and must leave it as
// it was; the accessors then give the same values in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SettingsTestUtil.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace {

class SettingsCommandTest : public DeviceTest {};


std::vector<std::string> Fields(const std::string &line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::set<std::string> Tree(const std::string &root)
{
    std::set<std::string> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
        paths.insert(entry.path().string() + (entry.is_directory() ? "/" : ""));
    return paths;
}

// Values that need more than the defaults: a negative integer, the HKCU
// side, a worked-out setting, a client list longer than 260 characters,
// text outside ASCII, and folders that do not exist yet.
void Seed()
{
    SetDword(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\Capture", u"PhotoLandscape", DWORD(-5));
    SetDword(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1", u"EnableDebug", 0);
    SetDword(HKEY_CURRENT_USER, u"\\ControlPanel\\Sounds\\RingTone0", u"Sound", 3);
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"MMSClassName", u"IPM.MMS");
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"VoiceMailClassName", u"IPM.VoiceMail");
    SetText(HKEY_CURRENT_USER, u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail", u"Name", u"Voice Mail");
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"JSRClientInfo", std::u16string(300, u'c'));
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"Domain", u"caf\u00e9.example");
    SetText(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\Folder", u"PicturePath", u"\\Pics");
}

std::string DwordText(DWORD value)
{
    return std::to_string(int32_t(value));
}

TEST_F(SettingsCommandTest, PrintsTheAccessorsValuesAndChangesNothing)
{
    Seed();
    std::set<std::string> treeBefore = Tree(device.Root());
    ULONGLONG counterBefore = Reg_GetChangeCounter();

    std::string out, err;
    ASSERT_EQ(RunTool(device.Root(), "tessaly settings", &out, &err), 0) << err;
    EXPECT_EQ(Reg_GetChangeCounter(), counterBefore);
    EXPECT_EQ(Tree(device.Root()), treeBefore);

    std::vector<std::string> lines = OutputLines(out);
    ASSERT_EQ(lines.size(), 1u + 214 + 55 + 19);
    EXPECT_EQ(lines[0], "kind\tid\tname\tvalue\tdefault\troot\tkey");

    // The accessors in the command's order: reading string 39 makes the
    // message type's key, which integer 167 looks for.
    size_t line = 1;
    auto check = [&](const char *kind, int id, const std::string &value) {
        std::vector<std::string> fields = Fields(lines[line++]);
        ASSERT_EQ(fields.size(), 7u) << kind << " " << id;
        EXPECT_EQ(fields[0], kind);
        EXPECT_EQ(fields[1], std::to_string(id));
        EXPECT_EQ(fields[3], value) << kind << " " << id;
    };
    for (const SETTING_DWORD &row : Setting_DwordTable())
        check("dword", row.id, DwordText(Config_GetDword(row.id)));
    for (const SETTING_STRING &row : Setting_StringTable()) {
        CString value;
        check("string", row.id, Utf8(*Config_GetString(row.id, &value, Config_StringCapacity(row.id))));
    }
    for (const SETTING_FOLDER &row : Setting_FolderTable()) {
        CString value;
        check("folder", row.id, Utf8(*Config_GetFolder(row.id, &value)));
    }

    // The seeded values came through, and the accessors did make the folders.
    EXPECT_EQ(lines[1 + 6], "dword\t6\tPhotoLandscape\t-5\t-1\tHKLM\t\\SOFTWARE\\Velmora\\Tessaly\\Config\\Capture");
    // The installation's seed makes a fresh device record AMR; the built-in
    // default stays QCELP.
    EXPECT_EQ(lines[1 + 104], "dword\t104\tRecordType\t1\t0\tHKLM\t\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI");
    EXPECT_EQ(lines[1 + 150], "dword\t150\tSound\t3\t0\tHKCU\t\\ControlPanel\\Sounds\\RingTone0");
    EXPECT_EQ(lines[1 + 167], "dword\t167\tIPM.VoiceMail\t1\t0\t(computed)\t(computed)");
    EXPECT_EQ(lines[1 + 214 + 39], "string\t39\tName\tVoice Mail\t\t(computed)\t(computed)");
    EXPECT_EQ(lines[1 + 214 + 20], "string\t20\tDomain\tcaf\xc3\xa9.example\t\tHKLM\t\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI");
    EXPECT_EQ(Fields(lines[1 + 214 + 47])[3], std::string(300, 'c'));
    EXPECT_EQ(lines[1 + 214 + 55 + 0], "folder\t0\tPicturePath\t\\Pics\\\t\\My Documents\\My Pictures\\\tHKLM\t"
                                       "\\SOFTWARE\\Velmora\\Tessaly\\Config\\Folder");
    EXPECT_EQ(lines[1 + 214 + 55 + 17], "folder\t17\tDebugPath\t\\My Documents\\UAContents\\MMS Log\\\t"
                                        "\\My Documents\\UAContents\\MMS Log\\\tHKLM\t"
                                        "\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1");
    EXPECT_TRUE(PathExists(u"\\Pics"));
    EXPECT_TRUE(PathExists(u"\\My Documents\\UAContents\\MMS Log"));
}

}  // namespace
