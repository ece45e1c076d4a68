// tessaly smil on a message folder: the layout and slides its presentation
// gives, and how a presentation that cannot be imported is reported.
#include <gtest/gtest.h>

#include <string>

#include "support/TestDevice.h"

namespace {

// Feeds presentations from a message folder to the tool's smil command and checks the printed
// layout, slides and attachments, or the error and exit code. SetUp puts the media files in place,
// each test then writes its own mms.smil beside them, and Run keeps the latest output and error in
// the fixture's out and err.
const char *const kPresentation =
    "<smil><head><meta name=\"X-Tprn.Message-Ident\" content=\"KXPushMail\"/>\n"
    "<layout><root-layout width=\"176\" height=\"144\" background-color=\"#ffffff\"/>\n"
    "<region id=\"Image\" left=\"0\" top=\"0\" width=\"176\" height=\"96\" fit=\"meet\"/>\n"
    "<region id=\"Text\" left=\"0%\" top=\"70%\" width=\"100%\" height=\"30%\" fit=\"scroll\"/></layout></head>\n"
    "<body>\n"
    "<par dur=\"5000ms\"><img src=\"a.jpg\" region=\"Image\" alt=\"b.txt\"/>"
    "<text src=\"a.txt\" region=\"Text\" fontcolor=\"#ff0000\" fontsize=\"14\"/></par>\n"
    "<par><audio src=\"b.amr\" begin=\"1s\" end=\"4s\"/>"
    "<text src=\"b.txt\" region=\"Text\" background-color=\"#00ff00\"/></par>\n"
    "</body></smil>\n";

class SmilCommand : public DeviceTest {
protected:
    void SetUp() override
    {
        // The presentation names the first four files; card.vcf is left out of it, so it must be
        // listed as an attachment.
        for (const char *name : {"a.jpg", "a.txt", "b.txt", "b.amr", "card.vcf"})
            device.WriteFile(std::string("My Documents/msg/") + name, "x");
    }

    int Run(const std::string &args)
    {
        // Emptied first, so that what a test compares comes from the latest run.
        out.clear();
        err.clear();
        return RunTool(device.Root(), "tessaly smil " + args, &out, &err);
    }

    std::string out, err;
};

TEST_F(SmilCommand, PrintsLayoutSlidesAndAttachments)
{
    device.WriteFile("My Documents/msg/mms.smil", kPresentation);
    ASSERT_EQ(Run("'\\My Documents\\msg\\mms.smil'"), 0) << err;
    // Region edges are whole percentages of the root: a height of 96 in 144 gives bottom=66, and
    // top 70% plus height 30% gives bottom=100. The second par has no dur, so its 4000ms come from
    // the audio's end at 4s; the audio names no region and prints region=0.
    EXPECT_EQ(out, "root 176x144 background #ffffff\n"
                   "region 0 Image left=0 top=0 right=100 bottom=66 fit=meet\n"
                   "region 1 Text left=0 top=70 right=100 bottom=100 fit=scroll\n"
                   "push-mail yes\n"
                   "slide 0 duration=5000ms\n"
                   "  image a.jpg region=0 begin=0 end=0 alt=b.txt\n"
                   "  text a.txt region=1 begin=0 end=0 fontcolor=#ff0000 fontsize=14\n"
                   "slide 1 duration=4000ms\n"
                   "  text b.txt region=1 begin=0 end=0 background-color=#00ff00\n"
                   "  audio b.amr region=0 begin=1000 end=4000\n"
                   "attachment card.vcf\n");
    EXPECT_EQ(err, "");
    // Forward slashes name the same file.
    std::string first = out;
    // Run clears out, so the first output has to be copied before this call.
    ASSERT_EQ(Run("'/My Documents/msg/mms.smil'"), 0) << err;
    EXPECT_EQ(out, first);
}

TEST_F(SmilCommand, FailuresAreReportedWithTheirExitCodes)
{
    // The layout element is still open when head closes, so this is not well-formed.
    device.WriteFile("My Documents/msg/mms.smil", "<smil><head><layout></head></smil>");
    EXPECT_EQ(Run("'\\My Documents\\msg\\mms.smil'"), 1);
    EXPECT_EQ(err, "smil: import failed\n");
    EXPECT_EQ(out, "");

    // Parseable, but a par may hold no more than three media.
    device.WriteFile("My Documents/msg/mms.smil",
                     "<smil><body><par dur=\"1s\"><img src=\"a.jpg\"/><text src=\"a.txt\"/>"
                     "<audio src=\"b.amr\"/><text src=\"b.txt\"/></par></body></smil>");
    EXPECT_EQ(Run("'\\My Documents\\msg\\mms.smil'"), 1);
    EXPECT_EQ(err, "smil: import failed\n");

    // A missing file, a folder and an empty command line end with 2; a file that is there but
    // cannot be imported ends with 1.
    EXPECT_EQ(Run("'\\My Documents\\msg\\none.smil'"), 2);
    EXPECT_EQ(Run("'\\My Documents\\msg'"), 2);
    EXPECT_EQ(Run(""), 2);
}

}  // namespace
