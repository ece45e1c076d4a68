/*
 * Checks how paths are taken apart, how a module's folder is found, and how folder trees and
 * unused file names are made. Splitting works on text alone and uses plain TEST, while the others
 * need the device's file system and the fixture. The tables record exact results for unusual paths
 * as well, so a change in the splitting rules shows up here, and also in the file name that
 * Path_SplitDirAndFile puts together from the same parts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/files/PathUtils.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

class PathUtilsTest : public DeviceTest {};

// The check for the invalid value must stay: it has all bits set, so a missing path would
// otherwise pass the directory test.
bool IsFolder(LPCWSTR path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(PathSplit, Table)
{
    struct Case {
        LPCWSTR path;
        std::u16string folder, name, extension;
    } cases[] = {
        {u"\\My Documents\\pic.jpg", u"\\My Documents\\", u"pic", u".jpg"},
        {u"\\a\\b.c\\file", u"\\a\\", u"b", u".c\\file"},   // the last dot lies in a folder name
        {u"\\a\\archive.tar.gz", u"\\a\\", u"archive.tar", u".gz"},
        {u"\\a\\noext", u"\\a\\", u"noext", u""},
        {u"\\a\\b\\", u"\\a\\b\\", u"", u""},
        {u"name.txt", u"name", u"", u".txt"},             // no backslash: no name
        {u"\\.profile", u"\\", u"", u".profile"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CString folder, name, extension;
        ASSERT_TRUE(Path_Split(cases[i].path, &folder, &name, &extension));
        EXPECT_EQ(S(folder), cases[i].folder);
        EXPECT_EQ(S(name), cases[i].name);
        EXPECT_EQ(S(extension), cases[i].extension);
    }
}

TEST(PathSplit, OutPointersAreOptionalAndEmptyPathsFail)
{
    CString extension;
    EXPECT_TRUE(Path_Split(u"\\x\\y.txt", nullptr, nullptr, &extension));
    EXPECT_EQ(S(extension), u".txt");

    // Preset to show that a failed split does not touch its outputs.
    CString folder(u"untouched");
    EXPECT_FALSE(Path_Split(u"", &folder, nullptr, nullptr));
    EXPECT_FALSE(Path_Split(nullptr, &folder, nullptr, nullptr));
    EXPECT_EQ(S(folder), u"untouched");
}

TEST(PathSplitDirAndFile, FileNameIsNamePlusExtension)
{
    CString folder, file;
    ASSERT_TRUE(Path_SplitDirAndFile(u"\\My Documents\\pic.jpg", &folder, &file));
    EXPECT_EQ(S(folder), u"\\My Documents\\");
    EXPECT_EQ(S(file), u"pic.jpg");

    // The name b and the extension .c\file are joined again, so folder plus file still gives the
    // full path.
    ASSERT_TRUE(Path_SplitDirAndFile(u"\\a\\b.c\\file", &folder, &file));
    EXPECT_EQ(S(folder), u"\\a\\");
    EXPECT_EQ(S(file), u"b.c\\file");

    EXPECT_FALSE(Path_SplitDirAndFile(u"", &folder, &file));
}

TEST_F(PathUtilsTest, ModuleFolder)
{
    // Loading a library gives a module handle whose folder is known in advance, and the reference
    // must be given back with FreeLibrary.
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    CString folder;
    EXPECT_TRUE(Path_GetModuleFolder(shell, &folder));
    EXPECT_EQ(S(folder), u"\\Windows\\");
    FreeLibrary(shell);

    CString program;
    ASSERT_TRUE(Path_GetModuleFolder(nullptr, &program));
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    // The program's own folder depends on where the test runs, so it is compared with the start of
    // the module path instead of a fixed text.
    EXPECT_EQ(std::u16string(path).substr(0, program.GetLength()), S(program));
    EXPECT_EQ(program[program.GetLength() - 1], u'\\');
}

TEST_F(PathUtilsTest, CreateDirectoryTreeMakesEveryLevel)
{
    EXPECT_TRUE(Path_CreateDirectoryTree(u"\\a\\b\\c"));
    EXPECT_TRUE(IsFolder(u"\\a\\b\\c"));
    // Levels that already exist are no failure.
    EXPECT_TRUE(Path_CreateDirectoryTree(u"\\a\\b\\c\\"));
    // \A must match the existing \a regardless of case, so only d is new.
    EXPECT_TRUE(Path_CreateDirectoryTree(u"\\A\\b\\d\\"));
    EXPECT_TRUE(IsFolder(u"\\a\\b\\d"));
    EXPECT_TRUE(Path_CreateDirectoryTree(u"\\p\\\\q"));
    EXPECT_TRUE(IsFolder(u"\\p\\q"));
    // The root has no level to make, and that counts as success.
    EXPECT_TRUE(Path_CreateDirectoryTree(u"\\"));
}

TEST_F(PathUtilsTest, CreateDirectoryTreeFailsWhenALevelCannotBeMade)
{
    // A file stands where a folder is needed. A level that already exists may therefore pass only
    // if it is a folder, whether it is in the middle of the path or at its end.
    device.WriteFile("a/file", "I am no folder");
    EXPECT_FALSE(Path_CreateDirectoryTree(u"\\a\\file\\sub"));
    EXPECT_FALSE(Path_CreateDirectoryTree(u"\\a\\file"));
    EXPECT_FALSE(IsFolder(u"\\a\\file\\sub"));

    EXPECT_FALSE(Path_CreateDirectoryTree(u""));
    EXPECT_FALSE(Path_CreateDirectoryTree(nullptr));
    // A path without a leading backslash is refused, and must not be created below the root
    // instead.
    EXPECT_FALSE(Path_CreateDirectoryTree(u"relative\\x"));
    EXPECT_FALSE(IsFolder(u"\\relative"));
}

TEST_F(PathUtilsTest, MakeUniqueFileNameNeverUsesTheGivenName)
{
    device.WriteFile("My Documents/readme.txt", "x");
    CString path(u"\\My Documents\\pic.jpg");
    ASSERT_TRUE(Path_MakeUniqueFileName(&path));
    // The number is added although pic.jpg itself does not exist.
    EXPECT_EQ(S(path), u"\\My Documents\\pic_0.jpg");

    device.WriteFile("My Documents/pic_0.jpg", "x");
    device.WriteFile("My Documents/PIC_1.JPG", "x");
    // The call overwrote the path with its result, so the original name has to be set again.
    // PIC_1.JPG blocks pic_1.jpg despite its case, which leaves 2 as the first free number.
    path = u"\\My Documents\\pic.jpg";
    ASSERT_TRUE(Path_MakeUniqueFileName(&path));
    EXPECT_EQ(S(path), u"\\My Documents\\pic_2.jpg");
}

TEST_F(PathUtilsTest, MakeUniqueFileNameCreatesTheFolder)
{
    // Neither folder level exists yet; both must be there afterwards, so that the caller can
    // create the file straight away.
    CString path(u"\\New\\Sub\\clip.amr");
    ASSERT_TRUE(Path_MakeUniqueFileName(&path));
    EXPECT_EQ(S(path), u"\\New\\Sub\\clip_0.amr");
    EXPECT_TRUE(IsFolder(u"\\New\\Sub"));

    EXPECT_FALSE(Path_MakeUniqueFileName(nullptr));
}

}  // namespace
