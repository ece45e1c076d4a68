// The special-folder query, called by name and as programs bind it: by
// ordinal from "coredll.dll".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/loader.h"
#include "platform/shell.h"
#include "platform/user.h"
#include "support/TestDevice.h"

namespace {

enum class WindowsEntry { None, Folder, File };

// Clears \Windows and puts there what the case wants. ASSERT macros return only from the function
// they stand in, so this one must be void, and a failure here does not by itself stop the calling
// test.
void PlaceWindowsEntry(WindowsEntry entry)
{
    // Each call removes one kind of entry and fails on the other, so both run and their results
    // are ignored. An entry left by the case before would otherwise spoil this one.
    RemoveDirectoryW(u"\\Windows");
    DeleteFileW(u"\\Windows");
    if (entry == WindowsEntry::Folder) {
        ASSERT_TRUE(CreateDirectoryW(u"\\Windows", nullptr));
    }
    if (entry == WindowsEntry::File) {
        // CREATE_NEW fails if the name is still taken, so a removal that did not work shows up
        // here.
        HANDLE file = CreateFileW(u"\\Windows", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
}

bool WindowsIsFolder()
{
    // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit included, so a missing path
    // must be ruled out before that bit is tested.
    DWORD attributes = GetFileAttributesW(u"\\Windows");
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class SpecialFolderTest : public DeviceTest {};

TEST_F(SpecialFolderTest, TheWindowsFolderByNameAndByOrdinal)
{
    HMODULE core = LoadLibraryW(u"coredll.dll");
    ASSERT_NE(core, nullptr);
    auto byOrdinal = ProcAs<PFN_SHGetSpecialFolderPathW>(
        GetProcAddressW(core, MAKEINTRESOURCEW(COREDLL_ORDINAL_SHGETSPECIALFOLDERPATH)));
    ASSERT_EQ(byOrdinal, &SHGetSpecialFolderPathW);

    struct Case {
        const char *what;
        int folder;
        BOOL create;
        WindowsEntry before;
        BOOL result;
        std::u16string path;
        DWORD error;   // checked on failure
        bool folderAfter;
    };
    const std::vector<Case> cases = {
        {"missing, not made", CSIDL_WINDOWS, FALSE, WindowsEntry::None, TRUE, u"\\Windows", 0, false},
        {"missing, made", CSIDL_WINDOWS, TRUE, WindowsEntry::None, TRUE, u"\\Windows", 0, true},
        {"there already", CSIDL_WINDOWS, TRUE, WindowsEntry::Folder, TRUE, u"\\Windows", 0, true},
        {"a file in the way", CSIDL_WINDOWS, TRUE, WindowsEntry::File, FALSE, u"", ERROR_ALREADY_EXISTS, false},
        {"an unknown id", 0x0005, TRUE, WindowsEntry::None, FALSE, u"", ERROR_INVALID_PARAMETER, false},
        {"a flag is no id", CSIDL_WINDOWS | 0x8000, TRUE, WindowsEntry::None, FALSE, u"", ERROR_INVALID_PARAMETER,
         false},
    };
    for (PFN_SHGetSpecialFolderPathW call : {byOrdinal, PFN_SHGetSpecialFolderPathW(&SHGetSpecialFolderPathW)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            PlaceWindowsEntry(c.before);
            // The old text shows that the call writes the buffer in every case: the folder on
            // success, an empty string on failure.
            WCHAR path[MAX_PATH] = u"stale";
            SetLastError(0);
            EXPECT_EQ(call(nullptr, path, c.folder, c.create), c.result);
            EXPECT_EQ(std::u16string(path), c.path);
            if (!c.result) {
                EXPECT_EQ(GetLastError(), c.error);
            }
            EXPECT_EQ(WindowsIsFolder(), c.folderAfter);
        }
    }
    SetLastError(0);
    // The last case left no \Windows behind, so the folder check below shows that a null buffer is
    // refused without making the folder, although creation was asked for.
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, nullptr, CSIDL_WINDOWS, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(WindowsIsFolder());
    FreeLibrary(core);
}

}  // namespace
