// Where a new recording goes, by EnableSaveRecord, RecordType and the two
// folders, and the size limit a sound's room gives a recording.
#include <climits>
#include <filesystem>
#include <string>

#include "core/files/PathUtils.h"
#include "core/files/RecordFiles.h"
#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

// The asserts sit in a void helper, where a failing one returns only from the helper itself;
// callers therefore wrap the call in ASSERT_NO_FATAL_FAILURE to stop too. Key path and value name
// both come from the folder's table row, so the test repeats neither.
void SetFolderValue(int id, LPCWSTR path)
{
    const SETTING_FOLDER *row = Setting_FindFolder(id);
    ASSERT_TRUE(row);
    ASSERT_TRUE(Reg_WriteString(Setting_FolderKeyPath(*row), row->valueName, path, FALSE, HKEY_LOCAL_MACHINE));
}

// A device path of plain ASCII as the host names it.
std::string HostName(const CString &path)
{
    // Each UTF-16 unit is cut down to one char, so a character beyond ASCII would come out as a
    // wrong host name.
    std::string name;
    for (int i = 0; i < path.GetLength(); ++i)
        name += char(path[i]);
    return name;
}

// Derives from the plain gtest fixture, not DeviceTest, because the tests make their own
// TestDevice, one of them a new one for each table row.
class RecordFiles : public ::testing::Test {};

// With saving off the name is fixed and an existing file does not change it. With saving on a
// number is added and a taken one is passed over, so record_0.amr on the device leads to
// record_1.amr. Type 0 gives .qcp and type 1 gives .amr either way.
TEST_F(RecordFiles, TheNextRecordingsNameFollowsTheSettings)
{
    constexpr WCHAR kTemp[] = u"\\My Documents\\UAContents\\temp\\";
    constexpr WCHAR kRecords[] = u"\\My Documents\\My Records\\";
    constexpr WCHAR kSounds[] = u"\\My Documents\\My Sounds\\";
    struct Case {
        const char *what;
        DWORD save;
        DWORD type;
        const char16_t *recordPath;  // null: the value is not written
        const char16_t *soundPath;
        const char *existing;        // a file there already, or null
        BOOL result;
        std::u16string expected;
    };
    const Case cases[] = {
        {"kept off: the fixed AMR name, even when it exists", 0, 1, nullptr, nullptr,
         "My Documents/UAContents/temp/record.amr", TRUE, std::u16string(kTemp) + u"record.amr"},
        {"kept off, QCELP", 0, 0, nullptr, nullptr, nullptr, TRUE, std::u16string(kTemp) + u"record.qcp"},
        {"kept: the first number of the records folder", 1, 1, nullptr, nullptr, nullptr, TRUE,
         std::u16string(kRecords) + u"record_0.amr"},
        {"kept: record_0 taken gives record_1", 1, 1, nullptr, nullptr, "My Documents/My Records/record_0.amr",
         TRUE, std::u16string(kRecords) + u"record_1.amr"},
        {"kept, QCELP", 1, 0, nullptr, nullptr, nullptr, TRUE, std::u16string(kRecords) + u"record_0.qcp"},
        {"a folder written without its backslash", 1, 1, u"\\Voice", nullptr, nullptr, TRUE,
         u"\\Voice\\record_0.amr"},
        {"a blank records folder falls back to the sounds folder", 1, 1, u"", nullptr, nullptr, TRUE,
         std::u16string(kSounds) + u"record_0.amr"},
        {"both blank: nowhere", 1, 1, u"", u"", nullptr, FALSE, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop so that each row starts without the settings, folder values and
        // recordings of the row before; a left-over record_0.amr would shift the expected number.
        TestDevice fresh;
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SAVE_RECORD, c.save, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, c.type, FALSE));
        // Null and blank are different inputs: null writes nothing and leaves the folder value as
        // the device has it, while a blank text is written and makes the name fall back to the
        // next folder.
        if (c.recordPath) {
            ASSERT_NO_FATAL_FAILURE(SetFolderValue(SETTING_FOLDER_RECORD, c.recordPath));
        }
        if (c.soundPath) {
            ASSERT_NO_FATAL_FAILURE(SetFolderValue(SETTING_FOLDER_SOUND, c.soundPath));
        }
        if (c.existing)
            fresh.WriteFile(c.existing, "an earlier recording");
        // The old text must be replaced in every row, also in the one where the call answers
        // FALSE.
        CString path = u"stale";
        EXPECT_EQ(Record_MakeNewFileName(&path), c.result);
        EXPECT_EQ(S(path), c.expected);
        if (c.result) {
            // The folder is there to record into; the file is not made.
            CString folder;
            ASSERT_TRUE(Path_SplitDirAndFile(path, &folder, nullptr));
            EXPECT_TRUE(std::filesystem::is_directory(fresh.Host(HostName(folder))));
        }
    }
}

TEST_F(RecordFiles, TheTemporaryNameFollowsTheRecordType)
{
    TestDevice device;
    // Only type 0 selects QCELP; 7 stands for any other number and gets the AMR name, as 1 does.
    for (DWORD type : {0u, 1u, 7u}) {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, type, FALSE));
        CString path;
        ASSERT_TRUE(Record_GetTempFileName(&path));
        EXPECT_EQ(S(path), type ? u"\\My Documents\\UAContents\\temp\\record.amr"
                                   : u"\\My Documents\\UAContents\\temp\\record.qcp");
    }
    EXPECT_FALSE(Record_GetTempFileName(nullptr));
    EXPECT_FALSE(Record_MakeNewFileName(nullptr));
}

// The ratio is a percentage of what is left after the header. For type 0 and a budget of 729 that
// is (729 - 229) * 80 / 100 = 400; type 1 takes no header off, so 729 * 80 / 100 = 583.2 is cut to
// 583. A budget of 100 minus 229 would wrap in unsigned arithmetic, hence the rows that expect 0.
TEST_F(RecordFiles, TheSizeLimitTakesTheHeaderAndTheRatio)
{
    TestDevice device;
    struct Case {
        DWORD budget;
        DWORD type;
        DWORD ratio;  // 0xFFFFFFFF keeps the default 80
        int limit;
    };
    constexpr DWORD kDefault = 0xFFFFFFFF;
    const Case cases[] = {
        {729, 0, kDefault, 400},
        {729, 1, kDefault, 583},
        // Less room than the header: nothing, not a wrapped huge limit.
        {100, 0, kDefault, 0},
        {229, 0, kDefault, 0},
        {0, 1, kDefault, 0},
        {1000, 1, 0, 0},
        {1000, 1, 100, 1000},
        {0xFFFFFFFF, 1, kDefault, INT_MAX},
        // The largest factors stay defined and are held to INT_MAX.
        {0xFFFFFFFF, 1, 0xFFFFFFFE, INT_MAX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.budget << " type " << c.type << " ratio " << c.ratio);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, c.type, FALSE));
        // One device serves all the rows, so a ratio once written stays for the rows after it; the
        // marker value only means that this row writes none.
        if (c.ratio != kDefault) {
            ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_RATIO, c.ratio, FALSE));
        }
        EXPECT_EQ(Record_GetSizeLimit(c.budget), c.limit);
    }
}

}  // namespace
