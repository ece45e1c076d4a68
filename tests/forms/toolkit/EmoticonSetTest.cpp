// The emoticon set: where its ini file is looked for, how it loads and
// fails, the pictures' frame size and how codes match text.
#include <filesystem>
#include <string>

#include "ToolkitFixtures.h"
#include "forms/toolkit/EmoticonSet.h"
#include "forms/toolkit/FrameworkExt.h"
#include "support/CStringText.h"

using namespace toolkit_fixtures;

namespace {

// Each test writes a set to the test device, loads it through a fresh CEmoticonSet and reads it
// back through the set's own accessors.
class EmoticonSet : public ToolkitTest {
protected:
    std::string Gif() const { return SolidGif(20, 20, 0xFF0000); }

    // The codes of the loaded set, in order, "|"-separated.
    static std::string Codes(CEmoticonSet &set)
    {
        std::string codes;
        for (int i = 0; i < set.GetCount(); ++i) {
            const BYTE *code = nullptr;
            set.GetCode(i, &code);
            // A code of four characters fills its four bytes and leaves no room for a terminator,
            // so the length is bounded by 4 instead of being searched for.
            codes += std::string(reinterpret_cast<const char *>(code), strnlen(reinterpret_cast<const char *>(code), 4));
            codes += "|";
        }
        return codes;
    }
};

// Turning the screen does not change the class: 320 x 240 and 240 x 320 both give 0. Class 0 is
// also the answer for sizes without a class of their own, such as 600 x 1024.
TEST_F(EmoticonSet, TheScreenLayoutClassFollowsTheScreen)
{
    const struct {
        int width, height, layoutClass;
    } screens[] = {{240, 320, 0}, {320, 240, 0}, {240, 400, 0}, {480, 640, 1}, {640, 480, 1}, {240, 240, 2},
                   {480, 480, 2}, {320, 320, 3}, {176, 220, 4}, {480, 800, 5}, {800, 480, 5}, {600, 1024, 0}};
    for (const auto &s : screens) {
        Auto_SetScreen(s.width, s.height, 96);
        EXPECT_EQ(Ui_GetScreenLayoutClass(), s.layoutClass) << s.width << " x " << s.height;
    }
}

// An ini file directly in the folder wins over a sub-folder that also exists. Otherwise the
// sub-folder named after the current screen is used, and a sub-folder for another screen is
// ignored in favour of the folder itself.
TEST_F(EmoticonSet, TheFolderIsChosenByTheIniFileAndTheScreen)
{
    const struct {
        const char *name;
        int width, height;
        // The files named "x" are there just to make their sub-folder exist; they are written
        // empty.
        std::vector<std::string> files;  // below the emoticon folder
        std::u16string expected;         // below the emoticon folder
    } cases[] = {
        {"the folder's own ini wins", 480, 640, {"Emoticon_480x640.ini", "Emoticon_480x640/x"}, u""},
        {"the screen's sub-folder", 480, 640, {"Emoticon_480x640/x"}, u"Emoticon_480x640\\"},
        {"no sub-folder: the folder itself", 480, 640, {"Emoticon_240x320/x"}, u""},
        {"class 4 has no sub-folder", 176, 220, {"Emoticon_240x320/x", "Emoticon_176x220/x"}, u""},
        {"a square screen", 240, 240, {"Emoticon_240x240/x"}, u"Emoticon_240x240\\"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A device per case keeps the files of one case from deciding the next.
        TestDevice fresh;
        Auto_SetScreen(c.width, c.height, 96);
        for (const std::string &file : c.files)
            fresh.WriteFile(std::string(kEmoticonFolder) + file, "");
        CEmoticonSet set;
        // Passed without a closing backslash; a chosen sub-folder comes back with one, so that a
        // file name can be appended directly.
        CString folder(u"\\My Documents\\UAContents\\Emoticon");
        EXPECT_TRUE(set.ResolveFolder(&folder));
        EXPECT_EQ(S(folder), kEmoticonFolderPath + c.expected);
    }
    // The devices made in the loop are gone by now, so file access is pointed back at the
    // fixture's own before going on.
    Test_SetDevice(device.Root().c_str());
    CEmoticonSet set;
    CString empty;
    EXPECT_FALSE(set.ResolveFolder(&empty));
}

// The files are written with a host-style path and forward slashes, while the picture paths read
// back are device paths with backslashes. They must name the sub-folder, not the folder given to
// Load.
TEST_F(EmoticonSet, LoadsFromTheScreenSubFolder)
{
    Auto_SetScreen(480, 640, 96);
    std::string sub = std::string(kEmoticonFolder) + "Emoticon_480x640/";
    WriteEmoticonSet(device, sub, {{":)", "smile.gif"}, {";)", "wink.gif"}}, Gif(), "Emoticon_480x640.ini");
    CEmoticonSet set;
    ASSERT_TRUE(set.Load(kEmoticonFolderPath));
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(std::u16string(set.GetPicturePath(1)), std::u16string(kEmoticonFolderPath) + u"Emoticon_480x640\\wink.gif");
    EXPECT_EQ(Codes(set), ":)|;)|");
    // Codes sit in fixed four-byte elements, which is the bound Codes relies on.
    EXPECT_EQ(set.GetCodeTable().GetElementSize(), 4);
    // The grid of the picker shows the set as its file list: thumbnail
    // items of GIF pictures.
    CFileList &files = set;
    for (int i = 0; i < files.GetCount(); ++i) {
        auto *item = dynamic_cast<CThumbItem *>(files.GetItem(i));
        // An assertion rather than an expectation, because the item is dereferenced right after
        // it.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_nType, MEDIA_TYPE_GIF);
        EXPECT_TRUE(Dib_IsUsable(item->GetThumbnail(10, 10)));
    }
}

// The middle entry has no picture name. That fails the whole load, and the good first entry is not
// kept either: the count is 0, and a capacity of 0 shows that the table's storage was given up as
// well. A named picture whose file is missing is treated more mildly, as the next test shows.
TEST_F(EmoticonSet, AnEntryWithoutItsPictureKeyFailsTheLoad)
{
    WriteEmoticonSet(device, kEmoticonFolder, {{":)", "a.gif"}, {":(", ""}, {";)", "c.gif"}}, Gif());
    CEmoticonSet set;
    EXPECT_FALSE(set.Load(kEmoticonFolderPath));
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.GetCodeTable().GetCount(), 0);
    EXPECT_EQ(set.GetCodeTable().GetCapacity(), 0);
}

TEST_F(EmoticonSet, MissingPicturesAreDroppedInOrder)
{
    WriteEmoticonSet(device, kEmoticonFolder,
                     {{":)", "a.gif"}, {":(", "b.gif"}, {";)", "c.gif"}, {":D", "..\\d.gif"}}, Gif());
    // The file goes after the ini was written, so the ini still names it and just this entry loses
    // its picture.
    std::filesystem::remove(device.Host(std::string(kEmoticonFolder) + "b.gif"));
    CEmoticonSet set;
    ASSERT_TRUE(set.Load(kEmoticonFolderPath));
    // The entry whose name leads out of the folder is dropped along with the missing one.
    EXPECT_EQ(Codes(set), ":)|;)|");
    int length = 0;
    EXPECT_EQ(set.MatchCode(u":(", 2, &length), -1);
    // The third entry has moved up to index 1. Indexes close up after a drop, so an index from the
    // ini file cannot be used as an index into the set.
    EXPECT_EQ(set.MatchCode(u";)", 2, &length), 1);
}

// A frame of 60 is reported as 44 and one of 8 as 12, while 20 passes unchanged. A set that was
// never loaded has no size and reports failure.
TEST_F(EmoticonSet, FrameSizesAreHeldBetween12And44)
{
    const struct {
        int side, expected;
    } cases[] = {{60, 44}, {8, 12}, {20, 20}};
    for (const auto &c : cases) {
        WriteEmoticonSet(device, kEmoticonFolder, {{":)", "a.gif"}}, SolidGif(c.side, c.side, 0x00FF00));
        CEmoticonSet set;
        ASSERT_TRUE(set.Load(kEmoticonFolderPath));
        SIZE size{};
        ASSERT_TRUE(set.GetFrameSize(&size));
        EXPECT_EQ(size.cx, c.expected);
        EXPECT_EQ(size.cy, c.expected);
    }
    CEmoticonSet empty;
    SIZE size{};
    EXPECT_FALSE(empty.GetFrameSize(&size));
}

// The first entry that matches wins, so the order in the ini file matters: ":" stands last and
// does not hide ":)" or ":-)". For ":-) hi" entry 0 fails at the second character and entry 1
// matches with length 3. "LONG" never matches although it keeps its place, as ":" still has index
// 4.
TEST_F(EmoticonSet, CodesMatchInTableOrder)
{
    WriteEmoticonSet(device, kEmoticonFolder,
                     {{":)", "a.gif"}, {":-)", "b.gif"}, {"<3", "c.gif"}, {"LONG", "d.gif"}, {":", "e.gif"}}, Gif());
    CEmoticonSet set;
    ASSERT_TRUE(set.Load(kEmoticonFolderPath));
    const struct {
        std::u16string text;
        int index, length;
    } cases[] = {{u":-) hi", 1, 3}, {u":)", 0, 2}, {u"<3", 2, 2}, {u"LONG", -1, 0}, {u":x", 4, 1}, {u"<", -1, 0}};
    for (const auto &c : cases) {
        int length = 0;
        EXPECT_EQ(set.MatchCode(c.text.c_str(), int(c.text.size()), &length), c.index) << testing::PrintToString(c.text);
        EXPECT_EQ(length, c.length) << testing::PrintToString(c.text);
    }
    // A code is tried only against as many characters as it has.
    int length = 0;
    // With two characters allowed, ":-)" needs one too many and ":)" differs, so the lone ":" at
    // index 4 is what matches.
    EXPECT_EQ(set.MatchCode(u":-)", 2, &length), 4);
}

TEST_F(EmoticonSet, AFolderNameOutsideAsciiRoundTrips)
{
    std::string folder = "My Documents/Emoticôn é/";
    WriteEmoticonSet(device, folder, {{":)", "a.gif"}}, Gif());
    CEmoticonSet set;
    // The same folder as above, this time as a device path in UTF-16 and without a closing
    // backslash, which Load accepts.
    ASSERT_TRUE(set.Load(u"\\My Documents\\Emotic\u00F4n \u00E9"));
    EXPECT_EQ(set.GetCount(), 1);
    // A character without an ANSI form names no folder that could be read.
    EXPECT_FALSE(set.Load(u"\\My Documents\\\u4E2D"));
}

TEST_F(EmoticonSet, LoadingFromAnEmptyFolderCreatesNothing)
{
    std::filesystem::create_directories(device.Host(kEmoticonFolder));
    CEmoticonSet set;
    EXPECT_FALSE(set.Load(kEmoticonFolderPath));
    // A failed load must not leave an ini file or sub-folder behind, as that would change which
    // folder is chosen later.
    EXPECT_TRUE(std::filesystem::is_empty(device.Host(kEmoticonFolder)));
    // The screen's sub-folder installed later is used.
    WriteEmoticonSet(device, std::string(kEmoticonFolder) + "Emoticon_240x320/", {{":)", "a.gif"}}, Gif());
    // The same object is loaded again, so an earlier failure must not stick. No screen is set
    // here: the test leans on the fixture's starting screen leading to the 240 x 320 sub-folder.
    ASSERT_TRUE(set.Load(kEmoticonFolderPath));
    EXPECT_EQ(set.GetCount(), 1);
}

}  // namespace
