// tessaly package: a folder packed, listed and unpacked again.
#include <gtest/gtest.h>

#include <string>

#include "support/TestDevice.h"
#include "support/ToolCommandTest.h"

namespace {

// The length is given because the bytes include NULs, at which a plain literal would end. The CR
// LF inside would also show up any text conversion applied to the image.
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\r\n\xFF\xD9", 16);

// Two slides: a picture with text for 5000 ms, then audio alone for 3000 ms. card.vcf is in the
// folder but not named here, so it has to come out as the attachment.
const char *const kPresentation =
    "<smil><head><layout><root-layout width=\"176\" height=\"144\"/>\n"
    "<region id=\"Image\" left=\"0\" top=\"0\" width=\"176\" height=\"100\"/>\n"
    "<region id=\"Text\" left=\"0\" top=\"100\" width=\"176\" height=\"44\"/></layout></head>\n"
    "<body><par dur=\"5000ms\"><img src=\"a.jpg\" region=\"Image\"/><text src=\"a.txt\" region=\"Text\"/></par>\n"
    "<par dur=\"3000ms\"><audio src=\"b.amr\"/></par></body></smil>\n";

class PackageCommand : public ToolCommandTest {
protected:
    PackageCommand() : ToolCommandTest("tessaly package") {}

    void SetUp() override
    {
        device.WriteFile("Msg/src/a.jpg", kJpeg);
        device.WriteFile("Msg/src/a.txt", "Hello \xC3\xA9\n");
        device.WriteFile("Msg/src/b.amr", "#!AMR\n");
        device.WriteFile("Msg/src/card.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
        device.WriteFile("Msg/src/mms.smil", kPresentation);
    }
};

TEST_F(PackageCommand, PackListAndUnpackGiveTheSameMessage)
{
    ASSERT_EQ(Run("pack /Msg/src /Msg/1.dat --appid com.example.app"), 0) << err;
    EXPECT_EQ(out, "packed 4 parts, 2 slides into /Msg/1.dat\n");
    // The text was made UTF-16 in place, and is again after the save.
    EXPECT_EQ(device.ReadFile("Msg/src/a.txt"), std::string("\xFF\xFEH\0e\0l\0l\0o\0 \0\xE9\0\r\0\n\0", 20));

    // Read from disk after the pack instead of taken from kPresentation, so the expected size is
    // that of the file as the pack left it.
    const std::string smilSize = std::to_string(device.ReadFile("Msg/src/mms.smil").size());
    ASSERT_EQ(Run("list /Msg/1.dat"), 0) << err;
    // A dash stands for a value the package does not have. The text part's 13 bytes match neither
    // the 9 bytes first written nor the 20 now on disk, since the package holds a form of its own.
    EXPECT_EQ(out, "appid: com.example.app\n"
                   "reply-appid: -\n"
                   "content-type: application/vnd.wap.multipart.related; type=application/smil; start=<mms.smil>\n"
                   "root\tapplication/smil\t<mms.smil>\tmms.smil\t0\t" + smilSize + "\tmms.smil\n"
                   "part 0\timage/jpeg\t-\ta.jpg\t0\t16\ta.jpg\n"
                   "part 1\ttext/plain;charset=utf_8\t-\ta.txt\t0\t13\ta.txt\n"
                   "part 2\taudio/amr\t-\tb.amr\t0\t6\tb.amr\n"
                   "part 3\ttext/x-vcard\t-\tcard.vcf\t0\t24\tcard.vcf\n");

    ASSERT_EQ(Run("unpack /Msg/1.dat /Msg/out"), 0) << err;
    // The last column is 1 for the three parts the slides use and 0 for card.vcf, the one counted
    // under attachments.
    EXPECT_EQ(out, "part 0\ta.jpg\t0x00010001\timage/jpeg\t0\t1\n"
                   "part 1\ta.txt\t0x00030001\ttext/plain;charset=utf_8\t13\t1\n"
                   "part 2\tb.amr\t0x00020003\taudio/amr\t0\t1\n"
                   "part 3\tcard.vcf\t0x00050001\ttext/x-vcard\t0\t0\n"
                   "slide 0\t5000ms\timage=a.jpg\ttext=a.txt\taudio=-\tvideo=-\n"
                   "slide 1\t3000ms\timage=-\ttext=-\taudio=b.amr\tvideo=-\n"
                   "attachments: 1\n"
                   "push-mail: no\n");
    // The source files are read as they stand after packing, so a.txt is compared in its UTF-16
    // form on both sides.
    for (const char *name : {"a.jpg", "a.txt", "b.amr", "card.vcf"})
        EXPECT_EQ(device.ReadFile(std::string("Msg/out/") + name), device.ReadFile(std::string("Msg/src/") + name))
            << name;

    // The presentations of both folders give the same layout and slides.
    ASSERT_EQ(RunTool(device.Root(), "tessaly smil /Msg/src/mms.smil", &out, &err), 0) << err;
    // Copied because the next command writes its output into the same string.
    const std::string packed = out;
    ASSERT_EQ(RunTool(device.Root(), "tessaly smil /Msg/out/mms.smil", &out, &err), 0) << err;
    EXPECT_EQ(out, packed);
}

TEST_F(PackageCommand, FolderWithoutPresentationGetsASlidePerPart)
{
    // A separate folder, since SetUp puts a presentation into Msg/src. A card makes no slide, so
    // the result is one part, no slides, no root line and a mixed instead of a related content
    // type.
    device.WriteFile("Msg/cards/card.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
    ASSERT_EQ(Run("pack /Msg/cards /Msg/2.dat"), 0) << err;
    EXPECT_EQ(out, "packed 1 parts, 0 slides into /Msg/2.dat\n");
    ASSERT_EQ(Run("list /Msg/2.dat"), 0) << err;
    EXPECT_EQ(out, "appid: -\n"
                   "reply-appid: -\n"
                   "content-type: application/vnd.wap.multipart.mixed\n"
                   "part 0\ttext/x-vcard\t-\tcard.vcf\t0\t24\tcard.vcf\n");
}

// Public conformance messages put an img straight into the body, outside any
// par: such a presentation is left out as unpacking leaves it out.
TEST_F(PackageCommand, PresentationThatCannotBeImportedGivesASlidePerPartInANewFolder)
{
    // Replaces the presentation from SetUp. Its img stands directly in the body, which rules out
    // the whole presentation, including the valid par after it.
    device.WriteFile("Msg/src/mms.smil", "<smil><head><layout><root-layout width=\"176\" height=\"144\"/>"
                                         "<region id=\"Image\" left=\"0\" top=\"0\" width=\"176\" height=\"144\"/>"
                                         "</layout></head><body><img src=\"a.jpg\" region=\"Image\"/>"
                                         "<par dur=\"3000ms\"><audio src=\"b.amr\"/></par></body></smil>\n");
    ASSERT_EQ(Run("pack /Msg/src /Msg/new/deeper/4.dat"), 0) << err;
    EXPECT_EQ(out, "packed 4 parts, 3 slides into /Msg/new/deeper/4.dat\n");
    // The rejected presentation is only a notice on standard error; the command still exits with 0
    // and writes the package into folders that did not exist before.
    EXPECT_EQ(err, "package: \\Msg\\src\\mms.smil not used: one slide per part\n");

    ASSERT_EQ(Run("unpack /Msg/new/deeper/4.dat /Msg/out"), 0) << err;
    // Picture, text and audio get a slide each, while the card stays an attachment: four parts,
    // three slides. The 2000 ms is the fallback's own time; the 3000 ms of the rejected par is not
    // carried over.
    EXPECT_EQ(out, "part 0\ta.jpg\t0x00010001\timage/jpeg\t0\t1\n"
                   "part 1\ta.txt\t0x00030001\ttext/plain;charset=utf_8\t13\t1\n"
                   "part 2\tb.amr\t0x00020003\taudio/amr\t0\t1\n"
                   "part 3\tcard.vcf\t0x00050001\ttext/x-vcard\t0\t0\n"
                   "slide 0\t2000ms\timage=a.jpg\ttext=-\taudio=-\tvideo=-\n"
                   "slide 1\t2000ms\timage=-\ttext=a.txt\taudio=-\tvideo=-\n"
                   "slide 2\t2000ms\timage=-\ttext=-\taudio=b.amr\tvideo=-\n"
                   "attachments: 1\n"
                   "push-mail: no\n");
}

TEST_F(PackageCommand, FailuresAreReportedWithTheirExitCodes)
{
    device.WriteFile("Msg/junk.dat", "TSPK\x01 junk");
    EXPECT_EQ(Run("list /Msg/junk.dat"), 1);
    EXPECT_EQ(err, "package: cannot read /Msg/junk.dat\n");
    EXPECT_EQ(Run("list /Msg/none.dat"), 1);
    EXPECT_EQ(Run("unpack /Msg/junk.dat /Msg/out"), 1);
    EXPECT_EQ(err, "unpack failed\n");
    // The folder holds a presentation but none of the files it names, so the pack fails instead of
    // falling back to a slide per part.
    device.WriteFile("Msg/empty/mms.smil", kPresentation);
    EXPECT_EQ(Run("pack /Msg/empty /Msg/3.dat"), 1);
    EXPECT_EQ(err, "pack failed\n");
    EXPECT_EQ(out, "");

    // Exit code 2 is kept for usage errors, such as a missing argument, an option without its
    // value or an unknown option; the failures above, met while working on files, give 1.
    EXPECT_EQ(Run(""), 2);
    EXPECT_EQ(Run("list"), 2);
    EXPECT_EQ(Run("pack /Msg/src /Msg/1.dat --appid"), 2);
    EXPECT_EQ(Run("pack /Msg/src /Msg/1.dat --colour red"), 2);
}

}  // namespace
