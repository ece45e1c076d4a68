/*
 * Checks the file functions against a device folder on the host: opening, sharing, attributes,
 * moving, copying, folders, free space and the temporary folder. The tests act through device
 * paths and compare the result and GetLastError with the host's view of the same files. Sharing
 * rules apply between handles of the same process, so a handle that would disturb the next step is
 * closed first.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>

#include "Handles.h"
#include "support/TestDevice.h"

namespace fs = std::filesystem;

using FileTest = DeviceTest;

TEST_F(FileTest, DispositionsAndTheAlreadyExistsRule)
{
    // A null content means that no file may exist after the call. CREATE_ALWAYS and OPEN_ALWAYS
    // succeed on an existing file and still set ERROR_ALREADY_EXISTS, which tells the caller that
    // the file was not new; CREATE_NEW fails instead, with ERROR_FILE_EXISTS.
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        const char *content;  // the file afterwards
    } cases[] = {
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
        std::error_code ec;
        // Every case sets up its own start: the file left by the case before is removed and
        // written again only if the case wants one. With ec a failed removal does not throw.
        fs::remove(device.Host("f.txt"), ec);
        if (c.exists)
            device.WriteFile("f.txt", "old");
        // The junk value shows that a successful open sets the last error itself. A row expecting
        // ERROR_SUCCESS fails if 12345 is still there.
        SetLastError(12345);
        ScopedHandle file(CreateFileW(u"\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr));
        EXPECT_EQ(file.Valid(), c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        // The last error is checked before this close, because closing is a call of its own and
        // could change it.
        file.Close();
        EXPECT_EQ(fs::exists(device.Host("f.txt")), c.content != nullptr);
        if (c.content) {
            EXPECT_EQ(device.ReadFile("f.txt"), c.content);
        }
    }
}

TEST_F(FileTest, FoldersAreNotOpenedAsFiles)
{
    fs::create_directories(device.Host("Docs"));
    // The folder is found in another letter case, so the answer is access denied and not a missing
    // file.
    ScopedHandle file(OpenForRead(u"\\docs"));
    EXPECT_FALSE(file.Valid());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(FileTest, ReadWriteSeekAndSize)
{
    ScopedHandle file(CreateFileW(u"\\f.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file.Valid());
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(file.Get(), "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);

    // Ten bytes less three is position 7, so the read of 8 bytes below gets only the three that
    // remain.
    EXPECT_EQ(SetFilePointer(file.Get(), -3, nullptr, FILE_END), 7u);
    char buf[8] = {};
    ASSERT_TRUE(ReadFile(file.Get(), buf, 8, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "789");
    // At the end of the file a read succeeds with a count of zero. ReadAll relies on this to stop.
    ASSERT_TRUE(ReadFile(file.Get(), buf, 8, &n, nullptr));
    EXPECT_EQ(n, 0u);

    // A seek before the start fails and leaves the position.
    EXPECT_EQ(SetFilePointer(file.Get(), -11, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    // The position was 10, so moving by -11 would land on -1.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(file.Get(), 0, nullptr, FILE_CURRENT), 10u);

    // With the high part the position is 64 bits wide.
    LONG high = 1;
    // High part 1 and low part 5 make the position 2^32 + 5, far past the ten bytes written.
    // Seeking there does not make the file longer.
    EXPECT_EQ(SetFilePointer(file.Get(), 5, &high, FILE_BEGIN), 5u);
    EXPECT_EQ(high, 1);
    // With a high part, 0xFFFFFFFF can be a valid low part, so a caller needs ERROR_SUCCESS here
    // to tell such a position from a failure.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    high = -1;
    // The high part is both input and output. High -1 with low -2 is the 64-bit distance -2, so
    // the position goes from 2^32 + 5 to 2^32 + 3, and high comes back as 1.
    EXPECT_EQ(SetFilePointer(file.Get(), -2, &high, FILE_CURRENT), 3u);
    EXPECT_EQ(high, 1);

    // SetEndOfFile cuts the file at the current position, so this seek has to come first. The four
    // bytes "0123" remain.
    EXPECT_EQ(SetFilePointer(file.Get(), 4, nullptr, FILE_BEGIN), 4u);
    ASSERT_TRUE(SetEndOfFile(file.Get()));
    // Starting from 7 shows that the high part is written even when it is zero.
    DWORD sizeHigh = 7;
    EXPECT_EQ(GetFileSize(file.Get(), &sizeHigh), 4u);
    EXPECT_EQ(sizeHigh, 0u);
    EXPECT_TRUE(FlushFileBuffers(file.Get()));

    // The access time is not asked for; a null pointer is accepted in its place.
    FILETIME created{}, written{};
    ASSERT_TRUE(GetFileTime(file.Get(), &created, nullptr, &written));
    EXPECT_GT(written.dwHighDateTime, 0x01D00000u);  // after 2014
    EXPECT_GT(created.dwHighDateTime, 0x01D00000u);
    file.Close();
    EXPECT_EQ(device.ReadFile("f.bin"), "0123");
}

TEST_F(FileTest, HandlesOnlyDoWhatTheyWereOpenedFor)
{
    device.WriteFile("f.txt", "abc");
    // Both opens share reading and writing, so the two handles can exist side by side, and the
    // failures below come from each handle's own access and not from a sharing conflict.
    ScopedHandle reader(OpenForRead(u"\\f.txt", FILE_SHARE_READ | FILE_SHARE_WRITE));
    ScopedHandle writer(CreateFileW(u"\\f.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader.Valid() && writer.Valid());
    DWORD n = 0;
    char buf[4];
    EXPECT_FALSE(WriteFile(reader.Get(), "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Moving the end of the file changes the file, so it needs write access just as WriteFile
    // does.
    EXPECT_FALSE(SetEndOfFile(reader.Get()));
    EXPECT_FALSE(ReadFile(writer.Get(), buf, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(ReadFile(nullptr, buf, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(FileTest, SharingModesHoldBetweenHandlesOfOneFile)
{
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    // Sharing is checked in both directions: the first handle's share mode must cover the second's
    // access, and the second's share mode the first's access. In {W, SR, R, SR | SW} the first
    // shares reading, which covers R, and the second shares writing, which covers W, so both may
    // be open.
    struct Case {
        DWORD access1, share1, access2, share2;
        bool allowed;
    } cases[] = {
        {R, SR, R, SR, true},
        {R, SR, W, SR, false},      // the first does not share writing
        {R, SR | SW, W, SR, true},
        {R, SR | SW, W, SW, false},  // the second does not share the first's reading
        {R, SR | SW, W, SR | SW, true},
        {W, SR, R, SR, false},  // the second does not share the first's writing
        {W, SR, R, SR | SW, true},
        {R, 0, R, SR | SW, false},
        {0, 0, R | W, 0, true},  // an open without access conflicts with nothing
    };
    device.WriteFile("f.txt", "data");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.access1 << "/" << c.share1 << " then " << c.access2 << "/"
                                        << c.share2);
        ScopedHandle first(CreateFileW(u"\\f.txt", c.access1, c.share1, nullptr, OPEN_EXISTING, 0, nullptr));
        // The first handle must stay open while the second open is tried. Both are closed at the
        // end of the round, so the next case starts with no handle on the file.
        ASSERT_TRUE(first.Valid());
        // Another spelling of the same file meets the same sharing.
        ScopedHandle second(CreateFileW(u"\\F.txt", c.access2, c.share2, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_EQ(second.Valid(), c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        }
    }
}

TEST_F(FileTest, RefusedOpenLeavesTheFileAndClosingReleasesIt)
{
    device.WriteFile("f.txt", "data");
    ScopedHandle reader(OpenForRead(u"\\f.txt", FILE_SHARE_READ));
    ASSERT_TRUE(reader.Valid());
    // CREATE_ALWAYS would empty the file, so the sharing check has to come before the truncation.
    // The content read back below shows that the refused open changed nothing.
    ScopedHandle writer(CreateFileW(u"\\f.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    EXPECT_FALSE(writer.Valid());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(device.ReadFile("f.txt"), "data");
    // An open handle stops deletion as well, even one that only reads.
    EXPECT_FALSE(DeleteFileW(u"\\f.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));

    reader.Close();
    // This is the same open that was refused above. It passes now because closing the reader gave
    // up its hold on the file.
    ScopedHandle again(CreateFileW(u"\\f.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    EXPECT_TRUE(again.Valid());
    // The writer has to go too, or its own handle would stop the deletion.
    again.Close();
    EXPECT_TRUE(DeleteFileW(u"\\f.txt"));
}

TEST_F(FileTest, ReadOnlyFileRefusesWritesAndDeletion)
{
    device.WriteFile("ro.txt", "keep");
    // The archive attribute is accepted but not reported back, so only the read-only one is seen
    // afterwards.
    ASSERT_TRUE(SetFileAttributesW(u"\\RO.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesW(u"\\ro.txt"), DWORD(FILE_ATTRIBUTE_READONLY));

    // CREATE_NEW is left out, since it fails on any existing file. The others are refused before
    // they touch the content, including the two that would empty it.
    for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        ScopedHandle file(CreateFileW(u"\\ro.txt", GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr));
        EXPECT_FALSE(file.Valid()) << disposition;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << disposition;
    }
    EXPECT_FALSE(DeleteFileW(u"\\ro.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(MoveFileExW(u"\\other.txt", u"\\ro.txt", MOVEFILE_REPLACE_EXISTING));
    {
        // Reading is still allowed. The block closes the reader, which would otherwise stand in
        // the way of the deletion at the end.
        ScopedHandle reader(OpenForRead(u"\\ro.txt"));
        ASSERT_TRUE(reader.Valid());
        EXPECT_EQ(ReadAll(reader.Get()), "keep");
    }
    EXPECT_EQ(device.ReadFile("ro.txt"), "keep");

    // Read-only has to be cleared before the file can be deleted. FILE_ATTRIBUTE_NORMAL means that
    // no other attribute is set, and it is also what is read back then.
    ASSERT_TRUE(SetFileAttributesW(u"\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"\\ro.txt"), DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(u"\\ro.txt"));
}

TEST_F(FileTest, HiddenAndSystemAreKeptWithTheFileAndItsMoves)
{
    device.WriteFile("h.txt", "x");
    ASSERT_TRUE(CreateDirectoryW(u"\\d", nullptr));
    // The rows for h.txt run in order on one file, so each starts from the attributes the row
    // before left. A folder reports FILE_ATTRIBUTE_DIRECTORY beside whatever was set.
    struct Case {
        LPCWSTR path;
        DWORD set;
        DWORD read;
    } cases[] = {
        {u"\\h.txt", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
        {u"\\h.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY,
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY},
        // A read-only file takes a change of its other attributes too.
        {u"\\h.txt", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY,
         FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY},
        {u"\\h.txt", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {u"\\h.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
        {u"\\d", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.set);
        ASSERT_TRUE(SetFileAttributesW(c.path, c.set));
        EXPECT_EQ(GetFileAttributesW(c.path), c.read);
    }
    // The last row for h.txt left it hidden. The search record at the new place must still say so,
    // which shows that the attribute travels with the file.
    ASSERT_TRUE(MoveFileW(u"\\h.txt", u"\\d\\moved.txt"));
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(u"\\d\\*", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(found.cFileName), u"moved.txt");
    EXPECT_EQ(found.dwFileAttributes, DWORD(FILE_ATTRIBUTE_HIDDEN));
    FindClose(find);
}

TEST_F(FileTest, FileCreatedReadOnlyIsWritableThroughItsOwnHandleOnly)
{
    // The attribute applies to later opens. The handle that creates the file may still write
    // through it.
    ScopedHandle file(CreateFileW(u"\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY,
                                  nullptr));
    ASSERT_TRUE(file.Valid());
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(file.Get(), "ab", 2, &n, nullptr));
    // This handle shares nothing, so it must be closed before the second open. Otherwise that open
    // could fail for sharing and prove nothing about the attribute.
    file.Close();
    EXPECT_EQ(GetFileAttributesW(u"\\new.txt"), DWORD(FILE_ATTRIBUTE_READONLY));
    ScopedHandle again(CreateFileW(u"\\new.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(again.Valid());
}

TEST_F(FileTest, MoveFileExReplacesInOneStep)
{
    device.WriteFile("new.txt", "new");
    device.WriteFile("Docs/target.txt", "old");
    // Without MOVEFILE_REPLACE_EXISTING a target that exists stops the move, and it is recognised
    // in any letter case.
    EXPECT_FALSE(MoveFileW(u"\\new.txt", u"\\docs\\TARGET.TXT"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(MoveFileExW(u"\\new.txt", u"\\docs\\target.txt", 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    {
        // A target held open in this process is not replaced under its reader.
        ScopedHandle reader(OpenForRead(u"\\docs\\target.txt"));
        EXPECT_FALSE(MoveFileExW(u"\\new.txt", u"\\docs\\target.txt", MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(device.ReadFile("Docs/target.txt"), "old");

    // A replaced target keeps its spelling on the host: the move names TARGET.TXT, but the new
    // content is found in target.txt.
    ASSERT_TRUE(MoveFileExW(u"\\new.txt", u"\\docs\\TARGET.TXT", MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
    EXPECT_FALSE(fs::exists(device.Host("new.txt")));
    EXPECT_EQ(device.ReadFile("Docs/target.txt"), "new");
    // An unsupported flag is refused and not ignored, although the source exists and the new name
    // is free.
    EXPECT_FALSE(MoveFileExW(u"\\docs\\target.txt", u"\\x.txt", 0x80));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(FileTest, MoveRenamesFilesAndFolders)
{
    device.WriteFile("Docs/a.txt", "a");
    // Both paths lead to the same file here, so the check for an existing target must let this
    // move through while the host name still changes.
    ASSERT_TRUE(MoveFileW(u"\\docs\\a.txt", u"\\Docs\\A.TXT"));  // only the letter case changes
    EXPECT_TRUE(fs::exists(device.Host("Docs/A.TXT")));
    EXPECT_FALSE(fs::exists(device.Host("Docs/a.txt")));

    ASSERT_TRUE(MoveFileW(u"\\Docs", u"\\Archive"));
    EXPECT_EQ(device.ReadFile("Archive/A.TXT"), "a");
    fs::create_directories(device.Host("Other"));
    // MOVEFILE_REPLACE_EXISTING does not replace a folder, not even an empty one like this.
    EXPECT_FALSE(MoveFileExW(u"\\Archive", u"\\Other", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(MoveFileW(u"\\Missing.txt", u"\\b.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // The source exists this time, so the error tells of the missing target folder.
    EXPECT_FALSE(MoveFileW(u"\\Archive\\A.TXT", u"\\Nowhere\\b.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileTest, CopyFileKeepsContentAndReadOnlyAndProtectsTheSource)
{
    device.WriteFile("a.txt", "content");
    device.WriteFile("b.txt", "other");
    // With TRUE an existing target is refused. The error is ERROR_FILE_EXISTS, where a move gives
    // ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CopyFileW(u"\\a.txt", u"\\b.txt", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    ASSERT_TRUE(CopyFileW(u"\\a.txt", u"\\B.TXT", FALSE));
    EXPECT_EQ(device.ReadFile("b.txt"), "content");

    // One file under two spellings: the copy fails and the source stays whole.
    EXPECT_FALSE(CopyFileW(u"\\a.txt", u"\\A.TXT", FALSE));
    // If the copy emptied its target before noticing that it was also the source, this would read
    // back as an empty file.
    EXPECT_EQ(device.ReadFile("a.txt"), "content");

    ASSERT_TRUE(SetFileAttributesW(u"\\a.txt", FILE_ATTRIBUTE_READONLY));
    // The copy takes the read-only attribute along, so c.txt then refuses to be overwritten by the
    // next copy even though FALSE allows replacing.
    ASSERT_TRUE(CopyFileW(u"\\a.txt", u"\\c.txt", TRUE));
    EXPECT_EQ(GetFileAttributesW(u"\\c.txt"), DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(CopyFileW(u"\\b.txt", u"\\c.txt", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(FileTest, FoldersAreMadeAndRemovedByTheRules)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\Docs", nullptr));
    EXPECT_EQ(GetFileAttributesW(u"\\DOCS"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(CreateDirectoryW(u"\\docs", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(u"\\Missing\\Sub", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    device.WriteFile("Docs/a.txt", "");
    EXPECT_FALSE(RemoveDirectoryW(u"\\Docs"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    // Each function removes only its own kind, and each has its own error: ERROR_DIRECTORY for a
    // file given to RemoveDirectoryW, ERROR_ACCESS_DENIED for a folder given to DeleteFileW.
    EXPECT_FALSE(RemoveDirectoryW(u"\\Docs\\a.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    EXPECT_FALSE(DeleteFileW(u"\\Docs"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // The root of the device cannot be removed.
    EXPECT_FALSE(RemoveDirectoryW(u"\\"));
    ASSERT_TRUE(DeleteFileW(u"\\docs\\A.txt"));
    EXPECT_TRUE(RemoveDirectoryW(u"\\docs"));
    EXPECT_FALSE(fs::exists(device.Host("Docs")));
}

TEST_F(FileTest, FreeSpaceComesFromTheHostUnlessTheDeviceSetsIt)
{
    ULARGE_INTEGER available{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(nullptr, &available, &total, &free));
    struct statvfs vfs;
    ASSERT_EQ(statvfs((device.Root() + "/fs").c_str(), &vfs), 0);
    // The total is fixed, so it must equal the host's figure exactly; f_blocks is widened before
    // the multiplication so that large disks do not overflow. Free space can change between the
    // two calls and is only checked loosely.
    EXPECT_EQ(total.QuadPart, ULONGLONG(vfs.f_blocks) * vfs.f_frsize);
    EXPECT_GT(free.QuadPart, 0u);
    EXPECT_LE(available.QuadPart, free.QuadPart);

    HKEY key = nullptr;
    // A FreeKB value under this key replaces the host's free space. The next call sees it, with
    // nothing to restart or reload.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Platform\\Storage", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    DWORD kb = 300;
    ASSERT_EQ(RegSetValueExW(key, u"FreeKB", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&kb), sizeof(kb)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\", &available, &total, &free));
    // The registry value counts units of 1024 bytes, so 300 becomes 307200 bytes.
    EXPECT_EQ(available.QuadPart, 300u * 1024u);
    EXPECT_EQ(free.QuadPart, 300u * 1024u);
    EXPECT_GE(total.QuadPart, free.QuadPart);
    EXPECT_FALSE(GetDiskFreeSpaceExW(u"\\Missing", &available, &total, &free));
}

TEST_F(FileTest, TheTemporaryFolderIsMadeWhenAskedFor)
{
    ASSERT_FALSE(fs::exists(device.Host("Temp")));
    WCHAR path[MAX_PATH] = {};
    SetLastError(12345);
    EXPECT_EQ(GetTempPathW(MAX_PATH, path), 6u);
    EXPECT_EQ(std::u16string(path), u"\\Temp\\");
    EXPECT_TRUE(fs::is_directory(device.Host("Temp")));
    EXPECT_EQ(GetLastError(), 12345u) << "success keeps the last error";

    // The folder and what it holds stay; a short buffer is told the room
    // it needs, NUL included, and is left as it was.
    device.WriteFile("Temp/kept.txt", "x");
    WCHAR shortBuffer[6] = {u'?', 0};
    // Six places cannot hold six characters and the NUL, so the answer is 7. A caller sees that
    // the path did not fit because the result is larger than the buffer.
    EXPECT_EQ(GetTempPathW(6, shortBuffer), 7u);
    EXPECT_EQ(shortBuffer[0], u'?');
    EXPECT_EQ(GetTempPathW(0, nullptr), 7u);
    EXPECT_EQ(device.ReadFile("Temp/kept.txt"), "x");

    // A file in the folder's place is no folder to give.
    fs::remove_all(device.Host("Temp"));
    device.WriteFile("Temp", "not a folder");
    EXPECT_EQ(GetTempPathW(MAX_PATH, path), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
}
