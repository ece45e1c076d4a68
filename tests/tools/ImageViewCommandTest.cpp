// tessaly image view: a video, a drawing and a picture in their viewers,
// driven by the steps of the command line; what each step left, the
// questions the viewer asked, what it opened and the screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "support/TestDevice.h"
#include "support/ToolCommandTest.h"

namespace {

// A 200 x 100 drawing whose right half links to the target; on a 240 x 320
// screen it is fitted to the full width and centred in the view, so the
// point (200, 148) lies on the link.
std::string Drawing(const std::string &target)
{
    // Later shapes paint over earlier ones, so the blue link hides the right half of the green
    // square. The target is inserted without escaping into a single-quoted attribute and must
    // therefore contain no quote or ampersand.
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' "
           "height='100'><rect width='200' height='100' fill='#FFFFC0'/>"
           "<rect x='90' y='40' width='20' height='20' fill='#00C000'/>"
           "<a xlink:href='" +
           target + "'><rect x='100' y='0' width='100' height='100' fill='#0000FF'/></a></svg>";
}

// The 200 wide drawing is enlarged by 240/200 = 1.2, so x 200 on the screen is about 167 in the
// drawing, well inside the link that starts at 100.
constexpr char kOnLink[] = "--tap 200,148";

class ImageViewCommand : public ToolCommandTest {
protected:
    ImageViewCommand() : ToolCommandTest("tessaly image view") {}

    void SetUp() override
    {
        // The two drawings differ only in their link: a web address the viewer may open after
        // asking, and a local file it refuses.
        device.WriteFile("My Documents/web.svg", Drawing("http://example.com/page"));
        device.WriteFile("My Documents/local.svg", Drawing("file:///Windows/secret.txt"));
        device.WriteFile("My Documents/notes.txt", "text");
        // The JPEG marker at the start makes the file count as a picture, though nothing in it can
        // be decoded.
        device.WriteFile("My Documents/broken.jpg", "\xFF\xD8\xFF\xE0 cut short");
    }

    std::string Host(const std::string &name) const { return "'" + device.Host("My Documents/" + name) + "'"; }

    // The line of step n of the output.
    std::string StepLine(int n) const
    {
        // The leading newline ties the number to the start of a line, so step 1 is not found
        // inside another number. The result has no newline and is empty if the step printed
        // nothing.
        const std::string lead = "\n" + std::to_string(n) + " ";
        const size_t at = out.find(lead);
        return at == std::string::npos ? "" : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    }
};

TEST_F(ImageViewCommand, VideoPlaysAtOncePausesWithItsTimeAndWritesTheShots)
{
    // The clip carries a sound track as well, which the last check of this test needs.
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=176x144:rate=10:duration=3 "
                           "-f lavfi -i sine=frequency=440:duration=3 -c:v mpeg4 -c:a aac -shortest " +
                           Host("clip.3gp"))
                              .c_str()),
              0);
    const std::string shots = device.Host("shots");
    // There is no play step, so the state after the wait shows that playback began on opening.
    ASSERT_EQ(Run("'/My Documents/clip.3gp' --wait 1000 --press pause --screenshots '" + shots + "'"), 0) << err;
    EXPECT_EQ(out.substr(0, out.find('\n')), "opened video /My Documents/clip.3gp screen 240x320");
    EXPECT_EQ(StepLine(1), "1 wait 1000 -> state=playing time=00:01/00:03 button=pause");
    // Playback may run on between the two steps, so the paused time is allowed a range. The button
    // names what it would do next: pause while playing, play once paused.
    EXPECT_TRUE(std::regex_match(StepLine(2), std::regex("2 press pause -> state=paused time=00:0[1-3]/00:03 "
                                                         "button=play")))
        << out;
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "closed\n");
    // A screenshot is named after its step number and the step's words joined by hyphens; number 0
    // is the view before the first step.
    for (const char *name : {"0-opened.png", "1-wait-1000.png", "2-press-pause.png"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(out.find("screenshot " + shots + "/" + name + " 240x320\n"), std::string::npos) << out;
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + shots + "/" + name + "'"), "PNG 240x320");
    }
    // The sound track played on the device's speaker.
    EXPECT_TRUE(std::filesystem::exists(device.Root() + "/audio/speaker-1.wav"));
}

TEST_F(ImageViewCommand, DrawingZoomsAndItsLinksFollowTheAnswers)
{
    // Each press adds one zoom level, and stopping the animation leaves the zoom as it was.
    ASSERT_EQ(Run("'/My Documents/web.svg' --press zoom-in --press zoom-in --press stop"), 0) << err;
    EXPECT_EQ(out,
              "opened svg /My Documents/web.svg screen 240x320\n"
              "1 press zoom-in -> state=playing zoom=1 pan=off zoom-in=on zoom-out=on\n"
              "2 press zoom-in -> state=playing zoom=2 pan=off zoom-in=on zoom-out=on\n"
              "3 press stop -> state=stopped zoom=2 pan=off zoom-in=on zoom-out=on\n"
              "closed\n");

    // The answer matters only when the viewer asks. For the local file it merely reports the
    // refusal, closed with ok, so the given "yes" opens nothing.
    const struct {
        const char *file, *answer, *lines;
    } links[] = {
        {"web.svg", "yes",
         "message: The drawing links to: http://example.com/page Open it? [yes]\n"
         "opened http://example.com/page\n"},
        {"web.svg", "no", "message: The drawing links to: http://example.com/page Open it? [no]\n"},
        {"local.svg", "yes", "message: This link cannot be opened: file:///Windows/secret.txt [ok]\n"},
    };
    for (const auto &c : links) {
        SCOPED_TRACE(std::string(c.file) + " " + c.answer);
        ASSERT_EQ(Run(std::string("'/My Documents/") + c.file + "' " + kOnLink + " --answer " + c.answer), 0) << err;
        // Cuts out what lies between the opening line and the line of step 1. Messages and opened
        // links appear there because they are printed before the result of the tap that caused
        // them.
        const size_t start = out.find('\n') + 1;
        EXPECT_EQ(out.substr(start, out.find("\n1 ") + 1 - start), c.lines);
    }
}

// A picture opens in its preview: a JPEG's menu offers the wallpaper, a
// WBMP's does not, and one that cannot be decoded shows the placeholder.
TEST_F(ImageViewCommand, APictureOpensInItsPreviewWithTheWallpaperAsItsMenuOffersIt)
{
    // Both files are made in one shell command, and the second runs only if the first succeeded.
    ASSERT_EQ(std::system(("/usr/bin/convert -size 30x20 xc:red " + Host("red.jpg") + " && /usr/bin/convert " +
                           "-size 16x16 xc:black " + Host("black.wbmp"))
                              .c_str()),
              0);
    // The undecodable JPEG still opens and closes normally with exit code 0; only its state says
    // that decoding failed, and the wallpaper is then withheld.
    const struct {
        const char *file, *state;
    } cases[] = {
        {"red.jpg", "state=shown wallpaper=on"},
        {"black.wbmp", "state=shown wallpaper=off"},
        {"broken.jpg", "state=failed wallpaper=off"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(Run(std::string("'/My Documents/") + c.file + "' --wait 100 --press done"), 0) << err;
        EXPECT_EQ(out, std::string("opened picture /My Documents/") + c.file + " screen 240x320\n"
                                                                                "1 wait 100 -> " +
                           c.state + "\n2 press done -> state=closed\nclosed\n");
    }
}

TEST_F(ImageViewCommand, RefusalsSayWhyBeforeAnythingOpens)
{
    // Buttons are checked against the kind of viewer before it opens, so a zoom on a picture is an
    // argument error with code 2. In the last row each step is valid by itself, but the first
    // closes the viewer and leaves none for the second, which gives code 1.
    const struct {
        std::string args;
        int code;
        const char *error;
    } cases[] = {
        {"'/My Documents/missing.svg'", 1, "image: no file /My Documents/missing.svg\n"},
        {"'/My Documents/notes.txt'", 1, "image: /My Documents/notes.txt is not a picture, video or drawing\n"},
        {"'/My Documents/broken.jpg' --press zoom-in", 2, "image: a picture viewer has no zoom-in button\n"},
        {"'/My Documents/broken.jpg' --press play", 2, "image: a picture viewer has no play button\n"},
        {"'/My Documents/web.svg' --press fly", 2, nullptr},
        {"'/My Documents/web.svg' --tap 10", 2, nullptr},
        {"'/My Documents/web.svg' --answer maybe", 2, nullptr},
        {"'/My Documents/web.svg' --screen 10x10", 2, nullptr},
        {"'/My Documents/web.svg' --press done --wait 10", 1, "image: the viewer closed before step 2\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run(c.args), c.code);
        // Rows without a message are values the option parser refuses; their full wording is left
        // open.
        if (c.error) {
            EXPECT_EQ(err, c.error);
        } else {
            EXPECT_NE(err.find("bad value"), std::string::npos) << err;
        }
        // Only the viewer that closed early had opened.
        EXPECT_EQ(out.empty(), c.args.find("done") == std::string::npos) << out;
    }
}

}  // namespace
