// Free-space checks over the device's reported free space and the reserve,
// the warning to a transport window in another process, content-folder
// housekeeping, and unmounting every open database.
#include <filesystem>
#include <string>

#include "core/files/FileSpace.h"
#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "platform/comref.h"
#include "platform/crossproc/HelperProcess.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// Setting numbers: the first is written through Config_SetDword and holds the reserve in KB, the
// second picks the folder row that Setting_FindFolder returns.
const int kReservedSpace = 137;
const int kContentsPath = 6;

// Sets the free space the checks will see, in KB. ASSERT_TRUE leaves only this helper when it
// fails, so the calling test is marked as failed but runs on.
void SetFreeKb(DWORD kb)
{
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", kb, FALSE, HKEY_LOCAL_MACHINE));
}

// Takes the key path and value name from the settings table row, so the test writes the value that
// row describes. The row must be checked before it is dereferenced.
void SetContentsFolder(LPCWSTR path)
{
    const SETTING_FOLDER *row = Setting_FindFolder(kContentsPath);
    ASSERT_TRUE(row);
    ASSERT_TRUE(Reg_WriteString(Setting_FolderKeyPath(*row), row->valueName, path, FALSE, HKEY_LOCAL_MACHINE));
}

// Takes a path in the form WriteFile uses, with forward slashes and no leading one, and looks on
// the host's file system instead of going through the device's file calls.
bool HostExists(const TestDevice &device, const std::string &devicePath)
{
    return std::filesystem::exists(device.Host(devicePath));
}

class FileSpace : public DeviceTest {};

TEST_F(FileSpace, FreeSpaceMustStayAboveTheReserve)
{
    // Marks the rows that leave the reserve setting alone; it is never written as a reserve.
    const DWORD kDefault = 0xFFFFFFFF;
    struct Case {
        DWORD freeKb;
        DWORD reserveKb;  // kDefault keeps the seeded 1024
        DWORD bytesNeeded;
        BOOL expected;
    } cases[] = {
        {2048, kDefault, 1024 * 1024, FALSE},  // 1024 left is not above 1024
        {2049, kDefault, 1024 * 1024, TRUE},
        {2048, kDefault, 1023, TRUE},           // the need rounds down to 0 KB
        {2048, kDefault, 1024 * 1024 + 1023, FALSE},
        {100, kDefault, 4 * 1024 * 1024, FALSE},  // more needed than free
        {10, 0, 10 * 1024, FALSE},
        {10, 0, 9 * 1024, TRUE},
        {0, 0, 0, FALSE},
    };
    // The rule the rows pin down: free KB minus the need in whole KB must be strictly greater than
    // the reserve. With 2049 free and 1 MB needed, 2049 - 1024 = 1025 is above 1024 and passes;
    // 2048 leaves exactly 1024 and fails. Even a need of 0 fails when both free space and reserve
    // are 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.freeKb << " KB free, reserve " << c.reserveKb << ", need "
                                        << c.bytesNeeded);
        SetFreeKb(c.freeKb);
        // The rows share one device, so a reserve written here stays for the rows after it. Rows
        // with kDefault must therefore come before those that set a reserve.
        if (c.reserveKb != kDefault)
            Config_SetDword(kReservedSpace, c.reserveKb, FALSE);
        EXPECT_EQ(c.expected, File_HasFreeSpace(c.bytesNeeded));
    }
}

TEST_F(FileSpace, ShortageWarnsTheTransportWindowOfAnotherProcess)
{
    // With the seeded reserve of 1024 KB, a need of 1 MB leaves 1024 KB and is a shortage, while a
    // need of 1024 bytes leaves 2047 KB and is none.
    SetFreeKb(2048);
    EXPECT_FALSE(File_CheckFreeSpace(1024 * 1024));  // no transport window: nothing to tell

    // The helper owns a window of the class the check looks for and reports the message it
    // receives as a line of text. The wait below is needed because the process starts in its own
    // time; without it the check could run before there is a window to warn.
    HelperProcess transport(Test_GetDevice(), "Ppc_WndCls_MainFrme", "", WM_MMS_WARNING, 0);
    ASSERT_TRUE(WaitForWindow(u"Ppc_WndCls_MainFrme", nullptr, 10000));
    EXPECT_FALSE(File_CheckFreeSpace(1024 * 1024));
    EXPECT_EQ("1288 0 0", transport.ReadLine(10000));

    EXPECT_TRUE(File_CheckFreeSpace(1024));
    // Silence is the expected result, so a passing run waits out this whole timeout; that is why
    // it is much shorter than the one above.
    EXPECT_EQ("", transport.ReadLine(500));
}

TEST_F(FileSpace, CleaningKeepsTemplatesAndFiles)
{
    device.WriteFile("My Documents/UAContents/TEMPLATES/card.smil", "t");
    device.WriteFile("My Documents/UAContents/keep.txt", "k");
    device.WriteFile("My Documents/UAContents/4711/part1.txt", "p");
    device.WriteFile("My Documents/UAContents/temp/deep/er/x.jpg", "x");
    // Made directly on the host, because WriteFile would leave a file in it and the case is a
    // subfolder with nothing inside.
    std::filesystem::create_directories(device.Host("My Documents/UAContents/empty"));

    File_CleanContentsFolder();

    EXPECT_TRUE(HostExists(device, "My Documents/UAContents/TEMPLATES/card.smil"));
    EXPECT_TRUE(HostExists(device, "My Documents/UAContents/keep.txt"));
    EXPECT_FALSE(HostExists(device, "My Documents/UAContents/4711"));
    EXPECT_FALSE(HostExists(device, "My Documents/UAContents/temp"));
    EXPECT_FALSE(HostExists(device, "My Documents/UAContents/empty"));
}

// A start cleans only while no one else holds the folder, in this process
// or another; a hold that went leaves the folder to the next start.
TEST_F(FileSpace, AStartCleansOnlyWhenNoOneElseHoldsTheFolder)
{
    const std::string work = "My Documents/UAContents/4711/part1.txt";
    device.WriteFile(work, "p");
    CContentsHold sending;
    ASSERT_TRUE(sending.Take(FALSE));
    EXPECT_TRUE(HostExists(device, work)) << "a hold without a clean-up cleans nothing";
    {
        // Take still succeeds while another hold exists, it only skips the clean-up, so its result
        // does not tell whether anything was cleaned. The scope ends this hold before the last one
        // is taken.
        CContentsHold start;
        ASSERT_TRUE(start.Take(TRUE));
        EXPECT_TRUE(HostExists(device, work));
    }
    sending.Release();
    CContentsHold start;
    ASSERT_TRUE(start.Take(TRUE));
    EXPECT_FALSE(HostExists(device, work));
}

TEST_F(FileSpace, TempFolderIsMadeBelowTheContentsFolder)
{
    CString temp;
    EXPECT_TRUE(Path_GetContentTempFolder(&temp));
    EXPECT_EQ(std::u16string(u"\\My Documents\\UAContents\\temp\\"), std::u16string(temp));
    EXPECT_TRUE(std::filesystem::is_directory(device.Host("My Documents/UAContents/temp")));

    // This path has no trailing backslash, yet the result must have exactly one before and one
    // after temp.
    SetContentsFolder(u"\\Data\\Contents");
    EXPECT_TRUE(Path_GetContentTempFolder(&temp));
    EXPECT_EQ(std::u16string(u"\\Data\\Contents\\temp\\"), std::u16string(temp));
    EXPECT_TRUE(std::filesystem::is_directory(device.Host("Data/Contents/temp")));

    // A file where the contents folder should be: no folder can be made.
    device.WriteFile("blocker", "b");
    SetContentsFolder(u"\\blocker\\");
    EXPECT_FALSE(Path_GetContentTempFolder(&temp));
}

// Keeps COM initialised for the length of a test. The ComRef objects are locals of the test body,
// so they release their interfaces before the destructor uninitialises COM.
class Volumes : public DeviceTest {
protected:
    Volumes() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~Volumes() override { CoUninitialize(); }

    // Returns the size of the write-ahead log beside a database. A missing log counts as 0, since
    // flushed and removed mean the same here; the error_code overload keeps a missing file from
    // throwing.
    std::uintmax_t LogSize(const char *database) const
    {
        std::error_code error;
        std::uintmax_t size = std::filesystem::file_size(Test_GetDevice() + "/" + database + "-wal", error);
        return error ? 0 : size;
    }
};

TEST_F(Volumes, UnmountingAllFlushesEveryDatabaseAndEachStaysUsable)
{
    ComRef<IPOutlookApp2> app;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                     app.OutVoid()));
    ASSERT_EQ(S_OK, app->Logon(nullptr));
    ComRef<IDispatch> item;
    ASSERT_EQ(S_OK, app->CreateItem(PIM_ITEM_CONTACT, item.Out()));
    ComRef<IContact> contact = item.As<IContact>(IID_IContact);
    ASSERT_TRUE(contact);
    ASSERT_EQ(S_OK, contact->put_FileAs(Bstr(u"Ana")));
    ASSERT_EQ(S_OK, contact->Save());
    LONG oid = 0;
    ASSERT_EQ(S_OK, contact->get_Oid(&oid));
    ASSERT_TRUE(Reg_WriteDword(u"\\Software\\VolumeTest", u"Value", 5, FALSE, HKEY_LOCAL_MACHINE));
    // Both logs must hold something before the unmount, or the zero sizes checked afterwards would
    // prove nothing.
    ASSERT_GT(LogSize("registry.db"), 0u);
    ASSERT_GT(LogSize("pim.db"), 0u);

    EXPECT_TRUE(Db_UnmountAllVolumes());

    EXPECT_EQ(0u, LogSize("registry.db"));
    EXPECT_EQ(0u, LogSize("pim.db"));
    EXPECT_EQ(5u, Reg_ReadDword(u"\\Software\\VolumeTest", u"Value", 0, HKEY_LOCAL_MACHINE));
    ComRef<IDispatch> again;
    // Goes through the application object created before the unmount, so this also shows that an
    // open session survives it.
    ASSERT_EQ(S_OK, app->GetItemFromOid(oid, again.Out()));
    Bstr fileAs;
    ComRef<IContact> reread = again.As<IContact>(IID_IContact);
    ASSERT_TRUE(reread);
    EXPECT_EQ(S_OK, reread->get_FileAs(fileAs.Out()));
    EXPECT_EQ(u"Ana", fileAs.Text());
}

}  // namespace
