// tessaly image on drawings and videos: their facts, and their first frame
// written as a picture, checked against ImageMagick's reading of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestDevice.h"
#include "support/ToolCommandTest.h"

namespace {

// Checks that drawings and videos yield their size, play time and first frame. The fixture writes
// this SVG, a broken video and one test pattern in three containers; the tests then run info and
// convert on them and compare the pictures with ImageMagick's and ffmpeg's reading. The red square
// moves from x 0 to x 150 in 3 seconds, so its place tells which moment of the drawing was
// rendered.
const char kMovingSquare[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<rect width=\"200\" height=\"100\" fill=\"white\"/>"
    "<rect x=\"0\" y=\"40\" width=\"20\" height=\"20\" fill=\"red\">"
    "<animate attributeName=\"x\" from=\"0\" to=\"150\" dur=\"3s\" fill=\"freeze\"/></rect></svg>";

class ImageMediaCommand : public ToolCommandTest {
protected:
    ImageMediaCommand() : ToolCommandTest("tessaly image") {}

    void SetUp() override
    {
        device.WriteFile("My Documents/moving.svg", kMovingSquare);
        device.WriteFile("My Documents/broken.3gp", "not a video");
        // ffmpeg picks the container from the extension, so the same 2 seconds of 176x144 video
        // are wrapped three ways.
        for (const char *name : {"clip.3gp", "clip.mp4", "clip.3g2"}) {
            const std::string command = "ffmpeg -loglevel error -y -f lavfi -i "
                                        "testsrc=size=176x144:rate=10:duration=2 -c:v mpeg4 " +
                                        Host(name);
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
    }

    std::string Host(const std::string &name) const { return "'" + device.Host("My Documents/" + name) + "'"; }
};

TEST_F(ImageMediaCommand, InfoGivesSizeAndPlayTime)
{
    struct Case {
        const char *file;
        const char *line;
    };
    // The drawing's 3000 ms come from its animation's "3s"; the still parts have no duration.
    const Case cases[] = {
        {"moving.svg", "SVG 200x100 duration=3000ms\n"},
        {"clip.3gp", "3GP 176x144 duration=2000ms\n"},
        {"clip.mp4", "MP4 176x144 duration=2000ms\n"},
        {"clip.3g2", "3G2 176x144 duration=2000ms\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Run(std::string("info '/My Documents/") + c.file + "'"), 0) << err;
        EXPECT_EQ(out, c.line);
    }
    EXPECT_EQ(Run("info '/My Documents/broken.3gp'"), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("cannot read"), std::string::npos);
}

TEST_F(ImageMediaCommand, ConvertWritesTheFirstFrame)
{
    EXPECT_EQ(Run("convert '/My Documents/moving.svg' '/My Documents/moving.png'"), 0) << err;
    EXPECT_EQ(out, "PNG 200x100 24bpp\n");
    // At time 0 the square covers x 0 to 20 and y 40 to 60, so the first point is red and the
    // second white. At the end of the movement both would be white.
    EXPECT_EQ(HostOutput("/usr/bin/convert " + Host("moving.png") +
                         " -format '%[pixel:p{5,45}] %[pixel:p{30,45}]' info:"),
              "srgb(255,0,0) srgb(255,255,255)");

    // Quality 100 keeps the JPEG loss small for the comparison below.
    EXPECT_EQ(Run("convert '/My Documents/clip.3gp' '/My Documents/frame.jpg' 100"), 0) << err;
    EXPECT_EQ(out, "JPEG 176x144 24bpp\n");
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' " + Host("frame.jpg")), "JPEG 176x144");
    // The frame is testsrc's first, not a blank or shifted picture: close to
    // ffmpeg's own first frame (about 25 dB after the colour conversion and
    // JPEG; a white picture scores 3).
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -i " + Host("clip.3gp") + " -frames:v 1 " + Host("ref.png"))
                              .c_str()),
              0);
    // ImageMagick writes the metric to the error stream, so that is redirected into the text that
    // is parsed.
    const std::string psnr =
        HostOutput("/usr/bin/compare -metric PSNR " + Host("frame.jpg") + " " + Host("ref.png") + " null: 2>&1");
    EXPECT_GT(std::atof(psnr.c_str()), 20.0) << psnr;

    EXPECT_EQ(Run("convert '/My Documents/broken.3gp' '/My Documents/none.jpg'"), 1);
    // A drawing can be a source but not a target, which is an argument error and not a failed
    // read.
    EXPECT_EQ(Run("convert '/My Documents/clip.3gp' '/My Documents/frame.svg'"), 2);
}

}  // namespace
