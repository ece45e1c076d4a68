// The presentation's size as the compose side counts it before anything is
// written: the estimate must be the writer's bytes, line for line.
#include <gtest/gtest.h>

#include <string>

#include "ContentBuilder.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/SmilWriter.h"
#include "support/TestDevice.h"

namespace smil_estimate_test {
namespace {

// Counts the bytes a presentation will take and compares them with expected lines and with the
// file the writer really produces. Each test fills one content by hand through the builder,
// estimates it, and may then write the same content and read the file's size back. Lines are added
// up with their CR LF, so a change in the writer's spacing, escaping or number format has to be
// made in the estimate too. The layout alone comes to 256 bytes for one full-size text region on a
// 176 by 144 root, and the other sums build on that.
constexpr LPCWSTR kEstimatePath = u"\\My Documents\\est\\mms.smil";
constexpr const char *kEstimateDevicePath = "My Documents/est/mms.smil";
// The four numbers are edges, left, top, right and bottom, so 100 and 100 span the whole root.
constexpr MMS_REGION kWholeText{MMS_REGION_TEXT, 0, 0, 100, 100, MMS_FIT_MEET};

// Bytes of a line as the file holds it, CR LF ended.
int LineBytes(const std::string &line)
{
    return int(line.size()) + 2;
}

class SmilEstimate : public DeviceTest {
protected:
    // Writing a placeholder brings the folder into being before the writer opens its file there.
    void SetUp() override { device.WriteFile("My Documents/est/.keep", ""); }

    // Runs the real writer on the same content and measures the file, so both sides see the same
    // slides and settings.
    int WrittenBytes()
    {
        EXPECT_TRUE(Smil_WriteFile(kEstimatePath, &built.content, &built.content.m_slides));
        return int(device.ReadFile(kEstimateDevicePath).size());
    }

    ContentBuilder built;
};

TEST_F(SmilEstimate, LayoutsAndSlidesCountTheirLines)
{
    // Head 62 + root layout 69 + region 79 + 28 + 18.
    built.Layout(176, 144, 0xFFFFFF, {kWholeText});
    EXPECT_EQ(Smil_EstimateSize(&built.content), 256);

    // A video takes the picture's and the sound's place in the count too.
    MMS_SLIDE *slide = built.Slide(5000);
    ContentBuilder::Put(slide, SLIDE_SLOT_IMAGE, built.Part(u"a.jpg", MEDIA_TYPE_JPEG));
    ContentBuilder::Put(slide, SLIDE_SLOT_TEXT, built.Part(u"a.txt", MEDIA_TYPE_TEXT));
    ContentBuilder::Put(slide, SLIDE_SLOT_AUDIO, built.Part(u"a.amr", MEDIA_TYPE_AMR));
    ContentBuilder::Put(slide, SLIDE_SLOT_VIDEO, built.Part(u"a.3gp", MEDIA_TYPE_3GPP));
    // 21 + 35 + 37 + 8 = 101 bytes. The picture and the sound are in their slots but add no line.
    const int slideBytes = LineBytes("<par dur=\"5000ms\" >") + LineBytes("<text src=\"a.txt\" region=\"Text\"/>") +
                           LineBytes("<video src=\"a.3gp\" region=\"Image\"/>") + LineBytes("</par>");
    EXPECT_EQ(Smil_EstimateSize(&built.content), 256 + slideBytes);

    // An empty list entry is skipped, as the writer skips it.
    built.content.m_slides.InsertAfter(nullptr, nullptr);
    EXPECT_EQ(Smil_EstimateSize(&built.content), 256 + slideBytes);
    // The empty entry was appended, so taking the tail removes just that one and leaves the real
    // slide in the list.
    built.content.m_slides.RemoveAt(built.content.m_slides.m_pTail);
}

TEST_F(SmilEstimate, OnlyOneOrTwoRegionsGiveASize)
{
    const MMS_REGION image{MMS_REGION_IMAGE, 0, 0, 100, 50, MMS_FIT_SLICE};
    // No region and three regions both give 0, not a partial count, and so does a null content.
    // Callers can't take 0 for a small presentation.
    built.Layout(176, 144, 0xFFFFFF, {});
    EXPECT_EQ(Smil_EstimateSize(&built.content), 0);
    built.Layout(176, 144, 0xFFFFFF, {image, kWholeText, kWholeText});
    EXPECT_EQ(Smil_EstimateSize(&built.content), 0);
    EXPECT_EQ(Smil_EstimateSize(nullptr), 0);
    built.Layout(176, 144, 0xFFFFFF, {image, kWholeText});
    // A second region costs exactly its own line; the rest of the 256 stays the same.
    EXPECT_EQ(Smil_EstimateSize(&built.content),
              256 + LineBytes("<region id=\"Image\" left=\"0%\" top=\"0%\" width=\"100%\" height=\"50%\" fit=\"slice\" />"));

    // Edges are percent already: a root without width divides nothing.
    built.Layout(0, 0, 0xFFFFFF, {kWholeText});
    // "176" and "144" each shrink to "0", two characters less apiece.
    EXPECT_EQ(Smil_EstimateSize(&built.content), 256 - 4);
}

TEST_F(SmilEstimate, EqualsTheBytesTheWriterWrites)
{
    built.Layout(176, 144, RGB(0x10, 0x20, 0x30),
                 {{MMS_REGION_IMAGE, 0, 0, 100, 66, MMS_FIT_FILL}, {MMS_REGION_TEXT, 0, 66, 100, 100, MMS_FIT_SCROLL}});
    MMS_SLIDE *first = built.Slide(4000);
    MMS_PART *text = ContentBuilder::Put(first, SLIDE_SLOT_TEXT, built.Part(u"t.txt", MEDIA_TYPE_TEXT))->part;
    text->fontColor = RGB(0xff, 0, 0x10);
    text->hasFontColor = TRUE;
    text->bgColor = RGB(0, 0x80, 0xfe);
    text->hasBgColor = TRUE;
    text->fontSize = 18;
    text->hasFontSize = TRUE;
    // The name has 9 characters but takes 14 bytes in the file: the ampersand becomes "&amp;" and
    // the accented letter two UTF-8 bytes. A count of characters would fall short.
    ContentBuilder::Put(first, SLIDE_SLOT_IMAGE, built.Part(u"a&b \u00e9.jpg", MEDIA_TYPE_JPEG));
    ContentBuilder::Put(first, SLIDE_SLOT_AUDIO, built.Part(u"tune.amr", MEDIA_TYPE_AMR));
    // Five digits against the first slide's four, so the length of the duration has to be counted
    // too.
    MMS_SLIDE *second = built.Slide(12000);
    ContentBuilder::Put(second, SLIDE_SLOT_VIDEO, built.Part(u"clip.3gp", MEDIA_TYPE_3GPP));

    // The writer leaves out the root-layout line unless this is set, and the sizes agree only with
    // that line in the file.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_NEED_INSERT_ROOT_LAYOUT, 1, TRUE));
    const int estimate = Smil_EstimateSize(&built.content);
    EXPECT_EQ(estimate, WrittenBytes());

    // Without the root-layout line in the file the estimate keeps counting it.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_NEED_INSERT_ROOT_LAYOUT, 0, TRUE));
    EXPECT_EQ(Smil_EstimateSize(&built.content), estimate);
    // The gap is that one line, 67 characters and CR LF, 69 bytes.
    EXPECT_EQ(estimate - WrittenBytes(),
              LineBytes("<root-layout background-color=\"#102030\" width=\"176\" height=\"144\" />"));
}

TEST_F(SmilEstimate, MediaLineLengthIsTheElementLine)
{
    // The layout names only a text region, yet the picture's line below says "Image": the region
    // name follows the element and not the layout.
    built.Layout(176, 144, 0xFFFFFF, {kWholeText});
    MMS_SLIDE *slide = built.Slide(5000);
    MMS_SLIDE_MEDIA *picture = ContentBuilder::Put(slide, SLIDE_SLOT_IMAGE, built.Part(u"a&b \u00e9.jpg", 0x10001));
    MMS_SLIDE_MEDIA *text = ContentBuilder::Put(slide, SLIDE_SLOT_TEXT, built.Part(u"t.txt", MEDIA_TYPE_TEXT));
    text->part->fontSize = 12;
    text->part->hasFontSize = TRUE;
    MMS_SLIDE_MEDIA *sound = ContentBuilder::Put(slide, SLIDE_SLOT_AUDIO, built.Part(u"s.amr", MEDIA_TYPE_AMR));
    MMS_SLIDE_MEDIA nameless{0, 0, 0, built.Part(u"x.jpg", MEDIA_TYPE_JPEG), nullptr};
    // The part is added under a name and emptied afterwards, giving a part that exists but can't
    // be referred to.
    nameless.part->fileName.Empty();
    MMS_SLIDE_MEDIA partless{0, 0, 0, nullptr, nullptr};

    // The kind argument picks the element, not the part's type: the same picture gives an img or a
    // video line. Kinds 0 and 4 give none.
    const struct {
        const MMS_SLIDE_MEDIA *media;
        int kind;
        std::string line;   // empty: no line, length 0
    } cases[] = {
        {picture, SMIL_LINE_IMAGE, "<img src=\"a&amp;b \xc3\xa9.jpg\" region=\"Image\"/>"},
        {picture, SMIL_LINE_VIDEO, "<video src=\"a&amp;b \xc3\xa9.jpg\" region=\"Image\"/>"},
        {text, SMIL_LINE_TEXT, "<text src=\"t.txt\" region=\"Text\" fontsize=\"12\"/>"},
        {sound, SMIL_LINE_AUDIO, "<audio src=\"s.amr\"/>"},
        {picture, 4, ""},
        {picture, 0, ""},
        {&nameless, SMIL_LINE_IMAGE, ""},
        {&partless, SMIL_LINE_IMAGE, ""},
        {nullptr, SMIL_LINE_IMAGE, ""},
    };
    // A line that isn't written has length 0, not the 2 bytes of its CR LF.
    for (const auto &c : cases)
        EXPECT_EQ(Smil_MediaLineLength(c.media, c.kind), c.line.empty() ? 0 : LineBytes(c.line)) << c.line;

    // The writer's lines are the same ones.
    const int frame = 256 + LineBytes("<par dur=\"5000ms\" >") + LineBytes("</par>");
    EXPECT_EQ(Smil_EstimateSize(&built.content), frame + Smil_MediaLineLength(picture, SMIL_LINE_IMAGE) +
                                                     Smil_MediaLineLength(text, SMIL_LINE_TEXT) +
                                                     Smil_MediaLineLength(sound, SMIL_LINE_AUDIO));
}

}  // namespace
}  // namespace smil_estimate_test
