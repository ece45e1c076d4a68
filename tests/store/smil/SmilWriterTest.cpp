// The presentation file as peers receive it: exact lines, the layouts that
// cannot be written, text styles, and file names that must stay valid XML.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ContentBuilder.h"
#include "core/settings/Settings.h"
#include "store/SmilWriter.h"
#include "support/TestDevice.h"

namespace {

// Both constants name one file: the writer takes the device form with a leading backslash, the
// test device's helpers a relative path with forward slashes.
constexpr LPCWSTR kWrittenSmilPath = u"\\My Documents\\parts\\mms.smil";
constexpr const char *kSmilDevicePath = "My Documents/parts/mms.smil";

class SmilWriter : public DeviceTest {
protected:
    // Puts a file into the target folder, so the folder exists before the writer creates the
    // presentation there.
    void SetUp() override { device.WriteFile("My Documents/parts/.keep", ""); }

    BOOL Write() { return Smil_WriteFile(kWrittenSmilPath, &built.content, &built.content.m_slides); }

    // The file's lines; every line must end in CR LF.
    std::vector<std::string> Lines()
    {
        std::string bytes = device.ReadFile(kSmilDevicePath);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "unterminated last line";
            // Leaving here is needed for the loop to end: npos + 2 wraps round to 1, and the
            // search would start again near the beginning for ever.
            if (end == std::string::npos)
                break;
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        // The split was on CR LF, so an LF still inside a line means that some line ended in LF
        // alone.
        for (const std::string &line : lines)
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        return lines;
    }

    // The one text slide of the example, on a single text region.
    MMS_PART *TextSlide()
    {
        // The four numbers are edges in percent, not sizes. Top 50 and bottom 100 are written as
        // top="50%" height="50%", since 100 - 50 = 50.
        built.Layout(176, 144, 0x00FFFFFF, {{MMS_REGION_TEXT, 0, 50, 100, 100, MMS_FIT_MEET}});
        MMS_PART *text = built.Part(u"t.txt", MEDIA_TYPE_TEXT);
        ContentBuilder::Put(built.Slide(5000), SLIDE_SLOT_TEXT, text);
        // The part is returned after it was put on the slide, so a test can change its style flags
        // and write again without building anew.
        return text;
    }

    ContentBuilder built;
};

// The full text for the simplest content. The other tests pick lines by index from this order:
// root layout at 4, first region at 5, and with one region the first medium at 10.
TEST_F(SmilWriter, OneTextSlideGivesTheFourteenLines)
{
    TextSlide();
    ASSERT_TRUE(Write());
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "<smil>",
                           "<head>",
                           "<meta name=\"title\" content=\"mms\"/>",
                           "<layout>",
                           "<root-layout background-color=\"#ffffff\" width=\"176\" height=\"144\" />",
                           "<region id=\"Text\" left=\"0%\" top=\"50%\" width=\"100%\" height=\"50%\" fit=\"meet\" />",
                           "</layout>",
                           "</head>",
                           "<body>",
                           "<par dur=\"5000ms\" >",
                           "<text src=\"t.txt\" region=\"Text\"/>",
                           "</par>",
                           "</body>",
                           "</smil>",
                       }));
}

TEST_F(SmilWriter, RootLayoutLineFollowsTheSetting)
{
    TextSlide();
    // Three different bytes show a swapped order. A COLORREF keeps red in its lowest byte, so this
    // value is 0x0005AB12 as a number, yet the file must say #12ab05.
    built.content.background = RGB(0x12, 0xab, 0x05);
    ASSERT_TRUE(Write());
    EXPECT_EQ(Lines()[4], "<root-layout background-color=\"#12ab05\" width=\"176\" height=\"144\" />");

    // With this setting on, the root-layout line is left out: fourteen lines become thirteen and
    // the region moves up from index 5 to 4.
    ASSERT_TRUE(Config_SetDword(114, 0, TRUE));
    ASSERT_TRUE(Write());
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[3], "<layout>");
    // rfind with position 0 can match only at the start, so this tests the beginning of the line
    // and not the rest.
    EXPECT_EQ(lines[4].rfind("<region id=\"Text\"", 0), 0u) << lines[4];
}

TEST_F(SmilWriter, OnlyOneOrTwoRegionsAreWritten)
{
    TextSlide();
    const MMS_REGION image{MMS_REGION_IMAGE, 0, 0, 100, 50, MMS_FIT_SLICE};
    const MMS_REGION text{MMS_REGION_TEXT, 0, 50, 100, 100, MMS_FIT_SCROLL};

    // The slide from TextSlide stays in the content, so only the number of regions can make the
    // write fail. No file has been written yet, and the empty read shows that a refused write puts
    // no text there.
    built.Layout(176, 144, 0, {});
    EXPECT_FALSE(Write());
    EXPECT_EQ(device.ReadFile(kSmilDevicePath), "");
    built.Layout(176, 144, 0, {image, text, text});
    EXPECT_FALSE(Write());
    EXPECT_EQ(device.ReadFile(kSmilDevicePath), "");

    built.Layout(176, 144, 0, {image, text});
    ASSERT_TRUE(Write());
    std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[5], "<region id=\"Image\" left=\"0%\" top=\"0%\" width=\"100%\" height=\"50%\" fit=\"slice\" />");
    EXPECT_EQ(lines[6], "<region id=\"Text\" left=\"0%\" top=\"50%\" width=\"100%\" height=\"50%\" fit=\"scroll\" />");

    // A layout that cannot be written leaves the file that was there.
    built.Layout(176, 144, 0, {});
    EXPECT_FALSE(Write());
    // Fifteen lines are the fourteen of the one-region file and one more region, so this is still
    // the file from the last successful write.
    EXPECT_EQ(Lines().size(), 15u);
}

TEST_F(SmilWriter, TextStyleAttributesInTheirEightForms)
{
    const COLORREF font = RGB(0xff, 0x00, 0x10);
    const COLORREF back = RGB(0x00, 0x80, 0xfe);
    // The rows count through the three flags in binary, from 000 to 111. The attributes keep one
    // order whatever is set: region, fontcolor, background-color, fontsize.
    const struct {
        BOOL bg, fg, size;
        const char *attributes;
    } cases[] = {
        {0, 0, 0, " region=\"Text\""},
        {0, 0, 1, " region=\"Text\" fontsize=\"12\""},
        {0, 1, 0, " region=\"Text\" fontcolor=\"#ff0010\""},
        {0, 1, 1, " region=\"Text\" fontcolor=\"#ff0010\" fontsize=\"12\""},
        {1, 0, 0, " region=\"Text\" background-color=\"#0080fe\""},
        {1, 0, 1, " region=\"Text\" background-color=\"#0080fe\" fontsize=\"12\""},
        {1, 1, 0, " region=\"Text\" fontcolor=\"#ff0010\" background-color=\"#0080fe\""},
        {1, 1, 1, " region=\"Text\" fontcolor=\"#ff0010\" background-color=\"#0080fe\" fontsize=\"12\""},
    };
    MMS_PART *text = TextSlide();
    // The colours are set once and stay set through all cases. Only the flags change, so a colour
    // whose flag is clear must not reach the file.
    text->fontColor = font;
    text->bgColor = back;
    for (const auto &c : cases) {
        text->hasBgColor = c.bg;
        text->hasFontColor = c.fg;
        text->hasFontSize = c.size;
        ASSERT_TRUE(Write());
        // Index 10 is the text line: nine lines up to the body tag, then the par at index 9.
        EXPECT_EQ(Lines()[10], std::string("<text src=\"t.txt\"") + c.attributes + "/>")
            << c.bg << c.fg << c.size;
    }
}

// The first slide fills all four slots, and only text and video come out, in that order. The
// second has no video, so its picture and sound are written.
TEST_F(SmilWriter, AVideoTakesThePlaceOfPictureAndSound)
{
    built.Layout(176, 144, 0, {{MMS_REGION_IMAGE, 0, 0, 100, 66, MMS_FIT_MEET},
                               {MMS_REGION_TEXT, 0, 66, 100, 100, MMS_FIT_MEET}});
    MMS_SLIDE *full = built.Slide(8000);
    ContentBuilder::Put(full, SLIDE_SLOT_IMAGE, built.Part(u"a.jpg", MEDIA_TYPE_JPEG));
    ContentBuilder::Put(full, SLIDE_SLOT_TEXT, built.Part(u"a.txt", MEDIA_TYPE_TEXT));
    ContentBuilder::Put(full, SLIDE_SLOT_AUDIO, built.Part(u"a.amr", MEDIA_TYPE_AMR));
    ContentBuilder::Put(full, SLIDE_SLOT_VIDEO, built.Part(u"a.3gp", MEDIA_TYPE_3GPP));
    MMS_SLIDE *still = built.Slide(3000);
    // Moves the picture to the second region. Its line must then name "Text", which shows that the
    // region comes from the record's index and not from the kind of medium.
    ContentBuilder::Put(still, SLIDE_SLOT_IMAGE, built.Part(u"b.jpg", MEDIA_TYPE_JPEG))->region = 1;
    ContentBuilder::Put(still, SLIDE_SLOT_AUDIO, built.Part(u"b.amr", MEDIA_TYPE_AMR));
    // A record whose part lost its file is left out, the rest still written.
    ContentBuilder::Put(still, SLIDE_SLOT_TEXT, built.Part(u"b.txt", MEDIA_TYPE_TEXT))->part->fileName.Empty();
    ASSERT_TRUE(Write());
    std::vector<std::string> lines = Lines();
    // With two regions the first par stands at index 10, one later than with a single region. The
    // last two lines, the closing body and smil tags, are cut off.
    std::vector<std::string> body(lines.begin() + 10, lines.end() - 2);
    EXPECT_EQ(body, (std::vector<std::string>{
                        "<par dur=\"8000ms\" >",
                        "<text src=\"a.txt\" region=\"Text\"/>",
                        "<video src=\"a.3gp\" region=\"Image\"/>",
                        "</par>",
                        "<par dur=\"3000ms\" >",
                        "<img src=\"b.jpg\" region=\"Text\"/>",
                        "<audio src=\"b.amr\"/>",
                        "</par>",
                    }));
}

TEST_F(SmilWriter, NamesThatAreNotPlainAsciiStayValidXml)
{
    TextSlide();
    MMS_SLIDE *slide = built.Slide(4000);
    ContentBuilder::Put(slide, SLIDE_SLOT_IMAGE, built.Part(u"Tom & \"Jerry\" <1>.jpg", MEDIA_TYPE_JPEG));
    ContentBuilder::Put(slide, SLIDE_SLOT_AUDIO, built.Part(u"caf\u00e9 \u266b.amr", MEDIA_TYPE_AMR));
    ASSERT_TRUE(Write());
    std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[13], "<img src=\"Tom &amp; &quot;Jerry&quot; &lt;1&gt;.jpg\" region=\"Image\"/>");
    // Characters outside ASCII are written as raw UTF-8 bytes, not as character references: U+00E9
    // becomes C3 A9 and U+266B becomes E2 99 AB.
    EXPECT_EQ(lines[14], "<audio src=\"caf\xc3\xa9 \xe2\x99\xab.amr\"/>");
    std::string command = "xmllint --noout --nonet '" + device.Host(kSmilDevicePath) + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The text returned begins with a blank, ready to follow an element name. On a missing name, a
// missing buffer or one too small, the result is an empty string and not a null pointer, which
// EXPECT_STREQ would tell apart.
TEST(SmilTimeAttr, FormatsOrGivesEmptyText)
{
    char buffer[260];
    EXPECT_STREQ(Smil_AppendTimeAttr(buffer, sizeof buffer, "dur", 5000), " dur=\"5000ms\"");
    EXPECT_STREQ(Smil_AppendTimeAttr(buffer, sizeof buffer, nullptr, 5000), "");
    EXPECT_STREQ(Smil_AppendTimeAttr(nullptr, 0, "dur", 5000), "");
    // The whole attribute needs 13 characters and the terminating zero. Eight bytes cannot hold
    // it, and nothing is returned rather than a cut attribute.
    EXPECT_STREQ(Smil_AppendTimeAttr(buffer, 8, "dur", 5000), "");
}

}  // namespace
