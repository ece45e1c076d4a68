// tessaly image properties and image wallpaper: the dialog each file's
// properties open in and what it shows, the details and rights it offers,
// the wallpaper written through the picture preview, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/framework/ResModule.h"
#include "core/settings/Settings.h"
#include "platform/testing.h"
#include "support/MediaFixtures.h"
#include "support/TestDevice.h"
#include "support/ToolCommandTest.h"

namespace {

// Opens files in the properties dialog and the wallpaper preview through the command line and
// compares the complete printout. SetUp makes one file of each kind with a fixed date, and each
// run lists what was opened, the result of each step and how the dialog closed. Steps run in the
// order given, and settings saved by one run are found by the next. Exit code 1 means that the
// file or dialog does not allow the request, 2 that an option has a bad value.
class ImagePropsCommand : public ToolCommandTest {
protected:
    ImagePropsCommand() : ToolCommandTest("tessaly image") {}

    void SetUp() override
    {
        // Sizes are shown in whole KB, rounded up: 3000 bytes appear as 3 KB and the few bytes of
        // still.svg as 1 KB.
        device.WriteFile("My Documents/notes.txt", std::string(3000, 'x'));
        ASSERT_EQ(std::system(("/usr/bin/convert -size 30x20 xc:red " + Host("red.jpg")).c_str()), 0);
        device.WriteFile("My Documents/tone.wav", Wav(1500));
        device.WriteFile("My Documents/clip.3gp", Video3gp(2));
        device.WriteFile("My Documents/still.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='48'>"
                                                   "<rect width='64' height='48' fill='#3060C0'/></svg>");
        // The date is shown in the dialog, so it is fixed. Noon UTC leaves the day at 6 May in
        // nearly every time zone.
        for (const char *name : {"red.jpg", "notes.txt", "tone.wav", "clip.3gp", "still.svg"})
            ASSERT_EQ(std::system(("touch -d '2024-05-06 12:00:00 UTC' " + Host(name)).c_str()), 0);
        WCHAR date[64] = {};
        // The expected text comes from the platform's own formatter, so the tests do not depend on
        // the format of the date. Copying unit by unit into a narrow string works for ASCII text.
        Time_FormatDate(date, 2024, 5, 6);
        m_date = std::string(date, date + std::char_traits<char16_t>::length(date));
    }

    std::string Host(const std::string &name) const { return "'" + device.Host("My Documents/" + name) + "'"; }

    std::string m_date;
};

// Each kind of file in its dialog, with the fields as the dialog shows them.
TEST_F(ImagePropsCommand, PropertiesPrintTheDialogOfEachKindOfFileAndItsFields)
{
    const struct {
        // D stands for the date and S for a size the test does not fix; both are replaced before
        // the comparison.
        std::string args, lines;
    } cases[] = {
        {"red.jpg", "dialog picture template 212\nname: red.jpg\nsize: 1 KB\ndate: D\ndimensions: 30x20\n"},
        {"tone.wav", "dialog sound template 213\nname: tone.wav\nsize: 12 KB\ndate: D\nlength: 2 s\n"},
        {"clip.3gp", "dialog media template 220\nname: clip.3gp\nsize: S\ndate: D\ndimensions: 176x144\n"
                     "length: 2 s\n"},
        {"still.svg", "dialog media template 333\nname: still.svg\nsize: 1 KB\ndate: D\nlength: None\n"},
        {"notes.txt", "dialog object template 338\nname: notes.txt\nsize: 3 KB\ndate: D\n"},
        {"notes.txt --size 5000", "dialog object template 338\nname: notes.txt\nsize: 5 KB\ndate: D\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        // Splits a row at its first space, so that the options land after the closing quote:
        // "notes.txt --size 5000" becomes the quoted path followed by " --size 5000".
        const size_t space = c.args.find(' ');
        const std::string file = c.args.substr(0, space), more = space == std::string::npos ? "" : c.args.substr(space);
        ASSERT_EQ(Run("properties '/My Documents/" + file + "'" + more), 0) << err;
        std::string expected = c.lines;
        expected.replace(expected.find("date: D"), 7, "date: " + m_date);
        // The size line is copied from the output itself. This proves that the line is there and
        // in its place, but not its number.
        if (expected.find("size: S") != std::string::npos) {
            const size_t at = out.find("size: ");
            expected.replace(expected.find("size: S"), 7, out.substr(at, out.find('\n', at) - at));
        }
        // Without a step the run ends the dialog by itself with command 1, and "-" stands for no
        // soft keys.
        EXPECT_EQ(out, expected + "soft-keys: -\nclosed 1\n");
    }
}

// Details shows the camera values and closes them; close ends the dialog
// with its command; rights shows each line of the rights view.
TEST_F(ImagePropsCommand, DetailsRightsAndCloseAreTakenFromTheSoftKeys)
{
    // Needed for the exif command and for the details, since EXIF reading is off by default.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_EXIF, 1, TRUE));
    device.WriteFile("My Documents/camera.jpg", ExifToolJpeg("II"));
    // The values the details show, as image exif prints them.
    ASSERT_EQ(Run("exif '/My Documents/camera.jpg'"), 0) << err;
    std::string shown;
    // Starts after the empty line that separates the raw record from the worded details.
    for (size_t at = out.find("\n\n") + 2; at < out.size(); at = out.find('\n', at) + 1)
        shown += "shown " + out.substr(at, out.find('\n', at) + 1 - at);
    // Guards the comparison below: an empty list of values would otherwise match a dialog that
    // shows none.
    ASSERT_NE(shown.find("shown make: Abc\n"), std::string::npos) << out;
    // Two steps are enough because the details are closed again within the first. The closing
    // command 40639 is the second soft key's own.
    ASSERT_EQ(Run("properties '/My Documents/camera.jpg' --press details --press close"), 0) << err;
    const size_t keys = out.find("soft-keys: ");
    ASSERT_NE(keys, std::string::npos) << out;
    EXPECT_EQ(out.substr(keys), "soft-keys: 41094 40639\n1 press details\n" + shown + "2 press close\nclosed 40639\n");

    // The three numbers come back in the rights view in this order: -1 as unlimited play, 2 as two
    // uses left for display, and 0 as forwarding not allowed.
    Test_MarkDrmFile(u"\\My Documents\\tone.wav", -1, 2, 0);
    ASSERT_EQ(Run("properties '/My Documents/tone.wav' --press rights --press done"), 0) << err;
    EXPECT_NE(out.find("soft-keys: 40638 40639\n"
                       "1 press rights\n"
                       "rights: tone.wav\n"
                       "rights: Play: unlimited\n"
                       "rights: Display: 2 uses left\n"
                       "rights: Forward: not allowed\n"
                       "2 press done\n"
                       "closed 1\n"),
              std::string::npos)
        << out;
}

TEST_F(ImagePropsCommand, PropertiesRefuseWhatTheDialogDoesNotOffer)
{
    // The first three rows are valid requests that this dialog or file cannot meet, with exact
    // messages. A null error marks a value refused by the option parser, where only the words "bad
    // value" are checked.
    const struct {
        std::string args;
        int code;
        const char *error;
    } cases[] = {
        {"'/My Documents/red.jpg' --press details", 1, "image: the dialog offers no details\n"},
        {"'/My Documents/notes.txt' --press close", 1, "image: the dialog offers no close\n"},
        {"'/My Documents/gone.jpg'", 1, "image: no file /My Documents/gone.jpg\n"},
        {"'/My Documents/red.jpg' --press fly", 2, nullptr},
        {"'/My Documents/red.jpg' --size -1", 2, nullptr},
        {"'/My Documents/red.jpg' --input-panel sideways", 2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run("properties " + c.args), c.code);
        if (c.error) {
            EXPECT_EQ(err, c.error);
        } else {
            EXPECT_NE(err.find("bad value"), std::string::npos) << err;
        }
    }
    // The refused step leaves the dialog by Done.
    EXPECT_EQ(Run("properties '/My Documents/red.jpg' --press details --rotate"), 1);
    // The search starts before the final newline and so finds the beginning of the last line.
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "closed 1\n");
}

// The wallpaper from the preview's menu: typed, tapped, confirmed; then
// again for the start screen, replacing the first files.
TEST_F(ImagePropsCommand, WallpaperWritesTheFilesThroughThePreview)
{
    // The picture is larger than the 240x320 screen in both directions, so it has to be reduced
    // for both files.
    ASSERT_EQ(std::system(("/usr/bin/convert -size 480x1000 gradient:red-blue " + Host("pic.jpg")).c_str()), 0);
    const std::string shots = device.Host("shots");
    ASSERT_EQ(Run("wallpaper '/My Documents/pic.jpg' --transparency 40 --tap 120,150 --screenshots '" + shots + "'"),
              0)
        << err;
    // One file is written for each orientation, each 52 pixels lower than its screen: 320 - 52 =
    // 268 and 240 - 52 = 188. The saved transparency is 1 on opening because nothing has been
    // stored yet.
    EXPECT_EQ(out, "opened wallpaper /My Documents/pic.jpg screen 240x320 transparency 1\n"
                   "screenshot " + shots + "/0-opened.png 240x320\n"
                   "1 transparency 40 -> transparency 40\n"
                   "screenshot " + shots + "/1-transparency-40.png 240x320\n"
                   "2 tap 120,150 -> transparency 40\n"
                   "screenshot " + shots + "/2-tap-120,150.png 240x320\n"
                   "wrote \\Windows\\tdywater_240_320.jpg 240x268 JPEG\n"
                   "wrote \\Windows\\tdywater_320_240.jpg 320x188 JPEG\n"
                   "saved transparency 40\n");
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + shots + "/2-tap-120,150.png'"), "PNG 240x320");

    // This value switches the preview to the start screen's files. The next run must then remove
    // the pair written above and write a pair under the other name.
    ASSERT_EQ(RunTool(device.Root(), "tessaly reg set 'HKCU\\Software\\Microsoft\\Today' UseStartImage dword 1"), 0);
    // The preview opens at the 40 saved by the previous run, and one key press moves it by 5 to
    // 45.
    ASSERT_EQ(Run("wallpaper '/My Documents/pic.jpg' --key up"), 0) << err;
    EXPECT_EQ(out, "opened wallpaper /My Documents/pic.jpg screen 240x320 transparency 40\n"
                   "1 key up -> transparency 45\n"
                   "removed \\Windows\\tdywater_240_320.jpg\n"
                   "removed \\Windows\\tdywater_320_240.jpg\n"
                   "wrote \\Windows\\stwater_240_320.jpg 240x268 JPEG\n"
                   "wrote \\Windows\\stwater_320_240.jpg 320x188 JPEG\n"
                   "saved transparency 45\n");

    // The 480 x 800 screen also keeps the picture's name.
    ASSERT_EQ(Run("wallpaper '/My Documents/pic.jpg' --screen 480x800"), 0) << err;
    std::string wall;
    // The stored name has no folder and no extension.
    ASSERT_EQ(RunTool(device.Root(), "tessaly reg get 'HKCU\\Software\\Microsoft\\Today' Wall", &wall), 0);
    EXPECT_EQ(wall, "REG_SZ \"pic\"\n");
}

TEST_F(ImagePropsCommand, WallpaperRefusalsAndACancelSayWhy)
{
    ASSERT_EQ(std::system(("/usr/bin/convert -size 16x16 xc:black " + Host("black.wbmp")).c_str()), 0);
    const struct {
        // A picture of the wrong kind, a cancelled preview and a missing file give code 1 with an
        // exact message. The rows without a message are option values that cannot be parsed: a
        // word for a number, a key other than those accepted, and a tap with one coordinate.
        std::string args;
        int code;
        const char *error;
    } cases[] = {
        {"'/My Documents/black.wbmp'", 1, "image: /My Documents/black.wbmp cannot be used as a wallpaper\n"},
        {"'/My Documents/red.jpg' --transparency 5 --cancel", 1, "image: the wallpaper was not saved\n"},
        {"'/My Documents/gone.jpg'", 1, "image: no file /My Documents/gone.jpg\n"},
        {"'/My Documents/red.jpg' --transparency x", 2, nullptr},
        {"'/My Documents/red.jpg' --key left", 2, nullptr},
        {"'/My Documents/red.jpg' --tap 1", 2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run("wallpaper " + c.args), c.code);
        if (c.error) {
            EXPECT_EQ(err, c.error);
        } else {
            EXPECT_NE(err.find("bad value"), std::string::npos) << err;
        }
    }
    // The earlier row moved the slider to 5 and then cancelled, so the stored value must still be
    // the initial 1.
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_TRANSPARENCY_SAVED), 1u) << "the cancelled 5 was not kept";
}

}  // namespace
