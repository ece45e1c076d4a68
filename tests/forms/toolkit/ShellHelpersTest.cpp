// Files the forms open with the shell or rewrite: the temporary copy the
// shell opens, never of a program, a file's size, the slide text's temporary file and a text
// rewritten as UTF-8 with its mark.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FormsUiFixtures.h"
#include "core/files/FileUtils.h"
#include "forms/toolkit/ShellHelpers.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace shell_helpers_test {

namespace fs = std::filesystem;

using ShellHelpersTest = DeviceTest;

// Gives the bare names of the direct entries of a host folder, subfolders included, without
// descending into them. The iterator has no fixed order, so the tests compare folders of at most
// one entry. It throws when the folder does not exist, so the folder has to be there before the
// call.
std::vector<std::string> FilesIn(const std::string &hostFolder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(hostFolder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Each copy has to clear the folder first. The leftover subfolder would be listed as "sub", so
// expecting just "a.jpg" also proves that whole folders are removed and not only loose files.
TEST_F(ShellHelpersTest, TheTemporaryFolderOnlyEverHoldsTheNewestCopyTheShellOpened)
{
    device.WriteFile("My Documents/a.jpg", "first");
    device.WriteFile("My Documents/Notes/b.txt", "second");
    // Left over from an earlier run, copies and all.
    device.WriteFile("Temp/UATemp/old.txt", "stale");
    device.WriteFile("Temp/UATemp/sub/older.txt", "stale");

    ASSERT_TRUE(Shell_OpenTempCopy(u"\\My Documents\\a.jpg", nullptr));
    EXPECT_EQ(FilesIn(device.Host("Temp/UATemp")), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(device.ReadFile("Temp/UATemp/a.jpg"), "first");

    ASSERT_TRUE(Shell_OpenTempCopy(u"\\My Documents\\Notes\\b.txt", nullptr));
    EXPECT_EQ(FilesIn(device.Host("Temp/UATemp")), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(device.ReadFile("My Documents/a.jpg"), "first") << "the source stays";

    std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    // An assertion, because the lines below index both entries.
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].program, "\\Temp\\UATemp\\a.jpg");
    EXPECT_EQ(launches[1].program, "\\Temp\\UATemp\\b.txt");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // What follows the prefix is left open and is printed on failure.
    EXPECT_EQ(launches[1].args.rfind("verb=open; show=1;", 0), 0u) << launches[1].args;
    EXPECT_EQ(launches[1].outcome, "shell");

    // A missing file is copied as nothing, and the shell says so.
    EXPECT_FALSE(Shell_OpenTempCopy(u"\\My Documents\\gone.jpg", nullptr));
    // The folder is emptied before the copy is tried: b.txt is gone although nothing took its
    // place. The folder itself remains, or listing it would throw.
    EXPECT_TRUE(FilesIn(device.Host("Temp/UATemp")).empty());
    EXPECT_FALSE(Shell_OpenTempCopy(u"", nullptr));
    // Still the two launches from above, so neither the missing file nor the empty path was
    // recorded as one.
    EXPECT_EQ(Test_ReadLaunchJournal().size(), 2u);
}

// With the forms' strings, for what the user is told.
class ShellRefusals : public FormsResourcesTest {
protected:
    // Clearing the journal lets the test count messages from zero. The responder presses OK on the
    // message a refusal shows, so the test needs no user.
    void SetUp() override
    {
        FormsResourcesTest::SetUp();
        Auto_ClearModalJournal();
        Auto_AddResponder(Auto_PressButton(IDOK));
    }
};

// The last extension decides, whatever its case: notes.exe.txt opens and Help.LNK does not. It
// must match as a whole, so page.jsp is not taken for .js, and a plain "exe" has no extension.
// Windows drops dots and spaces at the end of a name, which is why "trick.exe. ." still counts as
// a program.
TEST_F(ShellRefusals, ProgramsShortcutsAndScriptsAreNeverCopiedOrOpened)
{
    // Gives the refused names, which come first in the table, something to leave alone. An empty
    // folder could not show that a refusal skips the clearing.
    device.WriteFile("Temp/UATemp/old.txt", "an earlier copy");
    const struct {
        const char *name;
        bool opens;
    } cases[] = {
        {"setup.exe", false}, {"Help.LNK", false},       {"tool.Dll", false},     {"run.js", false},
        {"auto.BAT", false},  {"trick.exe. .", false},   {"notes.exe.txt", true}, {"page.jsp", true},
        {"exe", true},        {"archive.cab.jpg", true},
    };
    // Running totals, since both journals keep growing through the loop. At the end they stand at
    // 4 launches and 6 refusals.
    size_t launches = 0;
    size_t refusals = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.WriteFile(std::string("My Documents/") + c.name, "received");
        // Widens the name one char at a time, which is right only for ASCII names.
        const std::u16string path = u"\\My Documents\\" + std::u16string(c.name, c.name + strlen(c.name));
        const std::vector<std::string> before = FilesIn(device.Host("Temp/UATemp"));
        EXPECT_EQ(Shell_OpenTempCopy(path.c_str(), nullptr), c.opens);
        if (c.opens) {
            EXPECT_EQ(FilesIn(device.Host("Temp/UATemp")), std::vector<std::string>{c.name});
            ++launches;
        } else {
            EXPECT_EQ(FilesIn(device.Host("Temp/UATemp")), before) << "the folder is left as it was";
            ++refusals;
        }
        EXPECT_EQ(Test_ReadLaunchJournal().size(), launches);
        const std::vector<AUTO_MODAL_EVENT> shown = Auto_ReadModalJournal();
        // Checked for opened files too, which must add no message. It has to stop the test on a
        // mismatch, because back() on an empty list is undefined.
        ASSERT_EQ(shown.size(), refusals);
        if (!c.opens) {
            EXPECT_EQ(shown.back().text, u"Files of this type cannot be opened.");
        }
    }
}

// Zero stands for an empty file as well as for a missing file, an empty path and a null path, so a
// caller cannot tell these apart by the size.
TEST_F(ShellHelpersTest, AFilesSizeIsZeroWhenItCannotBeRead)
{
    device.WriteFile("five.bin", "12345");
    device.WriteFile("empty.bin", "");
    const struct {
        LPCWSTR path;
        DWORD size;
    } cases[] = {{u"\\five.bin", 5}, {u"\\empty.bin", 0}, {u"\\missing.bin", 0}, {u"", 0}, {nullptr, 0}};
    for (const auto &c : cases) {
        // A std::string must not be built from a null pointer, so the null case gets a label of
        // its own.
        SCOPED_TRACE(c.path ? std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)) : "null");
        EXPECT_EQ(File_QuerySize(c.path), c.size);
    }
}

TEST_F(ShellHelpersTest, TheSlideTextGoesToTheContentsTemporaryFolder)
{
    CString path;
    Path_GetTempTextFile(&path);
    EXPECT_EQ(S(path), u"\\My Documents\\UAContents\\temp\\Temp.txt");
    // The folder must exist once the path has been handed out, so that a file can be created there
    // directly.
    EXPECT_TRUE(fs::is_directory(device.Host("My Documents/UAContents/temp")));
}

TEST_F(ShellHelpersTest, ATextIsRewrittenAsUtf8AfterItsMark)
{
    const std::string utf8Text = "H\xC3\xA9 \xE2\x82\xAC!";  // "Hé €!"
    const struct {
        const char *name;
        // The UTF-16 sources hold zero bytes, which would end a plain literal early, so their
        // length is given: 2 bytes of mark and 5 characters of 2 bytes make 12. The ANSI source
        // relies on code page 1252, where 0x80 is the euro sign.
        std::string source;
    } cases[] = {
        {"UTF-16 little-endian", std::string("\xFF\xFEH\0\xE9\0 \0\xAC\x20!\0", 12)},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0H\0\xE9\0 \x20\xAC\0!", 12)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8Text},
        {"ANSI", "H\xE9 \x80!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.WriteFile("in.txt", c.source);
        // The old text has 24 bytes and the new one 11, 3 of mark and 8 of text, so a file that
        // was not cut short would show its old tail.
        device.WriteFile("out.txt", "an older and longer text");
        ASSERT_TRUE(File_WriteUtf8Text(u"\\in.txt", u"\\out.txt"));
        EXPECT_EQ(device.ReadFile("out.txt"), "\xEF\xBB\xBF" + utf8Text);
    }

    device.WriteFile("empty.txt", "");
    device.WriteFile("mark-only.txt", "\xFF\xFE");
    // Without any text after the mark there is nothing to write, and the target must not even be
    // created. All three share one target name, which works because none of them may leave it
    // behind.
    for (LPCWSTR empty : {u"\\empty.txt", u"\\mark-only.txt", u"\\missing.txt"}) {
        EXPECT_FALSE(File_WriteUtf8Text(empty, u"\\none.txt"));
        EXPECT_FALSE(fs::exists(device.Host("none.txt")));
    }
    // A readable source, so that the missing target folder is the only reason left to fail.
    device.WriteFile("in.txt", "text");
    EXPECT_FALSE(File_WriteUtf8Text(u"\\in.txt", u"\\No Such Folder\\out.txt"));
}

}  // namespace shell_helpers_test
