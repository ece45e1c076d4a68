/*
 * Exercises how device paths are turned into host paths: letter case, separators, missing parts,
 * dot components and host symbolic links. The fixture tests build a host tree through device, call
 * the file functions with device paths, and then check the error and what happened on the host.
 * Host() names a place inside the device's file system, while Root() is the folder above it, so a
 * file put straight into Root() is one that no device path may reach.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Handles.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace fs = std::filesystem;

using DevicePathTest = DeviceTest;

TEST_F(DevicePathTest, NamesMatchInAnyLetterCaseAndSeparatorForm)
{
    device.WriteFile("My Documents/a.txt", "hello");
    for (LPCWSTR path : {u"\\my documents\\A.TXT", u"\\MY DOCUMENTS\\a.txt", u"my documents/a.txt",
                         u"\\\\My Documents//\\a.txt"}) {
        ScopedHandle file(OpenForRead(path));
        ASSERT_TRUE(file.Valid()) << Narrow(path) << " error " << GetLastError();
        EXPECT_EQ(ReadAll(file.Get()), "hello") << Narrow(path);
    }
}

TEST_F(DevicePathTest, NewNameKeepsItsCaseInsideExistingFolder)
{
    device.WriteFile("My Documents/a.txt", "");
    // The folder is found under its existing spelling, and only the new last component takes its
    // letter case from the caller.
    ScopedHandle file(CreateFileW(u"\\MY DOCUMENTS\\New.Txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file.Valid());
    EXPECT_TRUE(fs::exists(device.Host("My Documents/New.Txt")));
    EXPECT_FALSE(fs::exists(device.Host("MY DOCUMENTS")));
}

TEST_F(DevicePathTest, MissingFolderAndMissingFileAreTold)
{
    device.WriteFile("Docs/a.txt", "");
    // A missing last component gives ERROR_FILE_NOT_FOUND, but a parent that is missing or is a
    // file gives ERROR_PATH_NOT_FOUND, even when the disposition could create the file. The empty
    // path counts as a missing path.
    struct Case {
        LPCWSTR path;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {u"\\Docs\\b.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {u"\\Nowhere\\b.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"\\Nowhere\\b.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"\\Docs\\a.txt\\b.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
    };
    for (const Case &c : cases) {
        ScopedHandle file(CreateFileW(c.path, GENERIC_READ, 0, nullptr, c.disposition, 0, nullptr));
        EXPECT_FALSE(file.Valid()) << Narrow(c.path);
        EXPECT_EQ(GetLastError(), c.error) << Narrow(c.path);
    }
}

TEST_F(DevicePathTest, DotComponentsAreRefusedAndNothingLeavesTheFileSystem)
{
    device.WriteFile("Docs/a.txt", "inside");
    std::string outside = device.Root() + "/outside.txt";
    // Two of these, \Docs\.\a.txt and \Docs\.., would not leave the file system at all. They are
    // refused too, so the rule depends on the component itself and not on where the path would
    // end.
    for (LPCWSTR path : {u"\\..\\outside.txt", u"..\\outside.txt", u"\\Docs\\..\\..\\outside.txt",
                         u"\\Docs\\.\\a.txt", u"/../outside.txt", u"\\Docs\\.."}) {
        ScopedHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        EXPECT_FALSE(file.Valid()) << Narrow(path);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME)) << Narrow(path);
        EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES) << Narrow(path);
        EXPECT_FALSE(CreateDirectoryW(path, nullptr)) << Narrow(path);
    }
    EXPECT_FALSE(fs::exists(outside));
    WIN32_FIND_DATAW data;
    // A search is refused with the same error when the dots stand in its folder part.
    EXPECT_EQ(FindFirstFileW(u"\\..\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
}

TEST_F(DevicePathTest, HostSymlinksAreNeverFollowed)
{
    device.WriteFile("Docs/a.txt", "");
    std::string secret = device.Root() + "/secret.txt";
    {
        std::FILE *f = std::fopen(secret.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("keep", f);
        std::fclose(f);
    }
    // One link is a folder in the middle of a path and the other a file at its end. Since out
    // points to Root(), following it would make \out\secret.txt the secret file.
    fs::create_directory_symlink(device.Root(), device.Host("out"));
    fs::create_symlink(secret, device.Host("Docs/link.txt"));

    for (LPCWSTR path : {u"\\out\\secret.txt", u"\\Docs\\link.txt", u"\\OUT\\secret.txt"}) {
        ScopedHandle read(OpenForRead(path));
        EXPECT_FALSE(read.Valid()) << Narrow(path);
        // CREATE_ALWAYS would empty the secret if the link were followed, and the read at the end
        // of the test would show it.
        ScopedHandle write(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        EXPECT_FALSE(write.Valid()) << Narrow(path);
        EXPECT_FALSE(DeleteFileW(path)) << Narrow(path);
    }
    EXPECT_EQ(GetFileAttributesW(u"\\out"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(CopyFileW(u"\\Docs\\link.txt", u"\\Docs\\copy.txt", FALSE));
    EXPECT_FALSE(MoveFileW(u"\\Docs\\a.txt", u"\\out\\moved.txt"));

    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(u"\\out\\*", &data), INVALID_HANDLE_VALUE);
    ScopedHandle find(FindFirstFileW(u"\\Docs\\*", &data));
    ASSERT_TRUE(find.Valid());
    // The names are joined into one string, so a single comparison also catches a listed link or a
    // leftover copy.
    std::u16string names = data.cFileName;
    while (FindNextFileW(find.Get(), &data))
        names += std::u16string(u"|") + data.cFileName;
    EXPECT_EQ(Narrow(names), "a.txt");

    std::FILE *f = std::fopen(secret.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof(buf), f), 4u);
    std::fclose(f);
    EXPECT_STREQ(buf, "keep");
    EXPECT_TRUE(fs::exists(secret));
    EXPECT_FALSE(fs::exists(device.Root() + "/moved.txt"));
}

TEST(DeviceFolder, IsMadeOnFirstUse)
{
    // The holder only lends its root. The device is then set to a folder two levels below it that
    // does not exist yet; setting it makes nothing, and the first file call creates the whole
    // chain down to fs.
    TestDevice holder;
    std::string root = holder.Root() + "/later/device";
    Test_SetDevice(root.c_str());
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(GetFileAttributesW(u"\\"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(fs::is_directory(root + "/fs"));
    EXPECT_EQ(Test_GetDevice(), root);
}
