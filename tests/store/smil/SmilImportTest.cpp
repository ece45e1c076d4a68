// Received presentations turned into slides: the layout in percent, parts
// found by their references, what a par may hold, and the slide durations
// of media that cannot be measured.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "ContentBuilder.h"
#include "core/framework/Global.h"
#include "store/SmilImport.h"
#include "support/TestDevice.h"

namespace {

// Feeds presentations to the importer and reads back the regions, slides and part counts it leaves
// in the content. Import writes the text to one fixed path and runs the importer on it; parts have
// to be added first, because references are looked up in the part list. The content lives as long
// as the test, so tests that need a fresh start clear it between imports, with FALSE where the
// parts must survive for the next body. The last tests cover slides made from parts alone and the
// two colour readers.
constexpr DWORD kDefaultDuration = 2000;

// Head and body go in unescaped, so a case can hold broken or badly nested markup as it stands.
std::string Smil(const std::string &head, const std::string &body)
{
    return "<smil><head>" + head + "</head><body>" + body + "</body></smil>";
}

// Fixes the order in which the expected rows are read: kind, left, top, right, bottom, fit. Right
// and bottom are edges, not sizes, so a region 100 wide from 50 is expected by its end at 150, as
// a percentage.
std::vector<int> Edges(const MMS_REGION &r)
{
    return {r.kind, r.left, r.top, r.right, r.bottom, int(r.fit)};
}

class SmilImport : public DeviceTest {
protected:
    // Measuring a sound or a video brings the engines up in the process's
    // global object; they go with it, as a process's end takes them.
    void TearDown() override
    {
        // The engines are shut down before the global object that holds them is destroyed.
        QVR_Global::UninitAudioInstance();
        QVR_Global::UninitVideoInstance();
        QVR_Global::DestroyGlobal();
    }

    // Each call overwrites the same file. Slides and parts go into the content's own lists, so a
    // later import in the same test sees what an earlier one left unless it is cleared.
    BOOL Import(const std::string &smil, LPCWSTR folder = kFolder)
    {
        device.WriteFile("My Documents/msg/mms.smil", smil);
        CMsgContent &c = built.content;
        return Smil_ImportToSlides(kSmilPath, &c, &c.m_slides, &c.m_parts, &pushMail, folder);
    }

    MMS_PART *Part(LPCWSTR name, MEDIA_TYPE type, LPCWSTR location = nullptr, LPCWSTR contentId = nullptr)
    {
        MMS_PART *part = built.Part(name, type);
        // The location falls back to the file name, so a plain src="a.jpg" finds the part. The
        // Content-ID stays empty unless given, which is itself a case the lookup has to handle.
        part->contentLocation = location ? location : name;
        if (contentId)
            part->contentId = contentId;
        return part;
    }

    // Parts for the common one-slide bodies.
    void CommonParts()
    {
        // The order counts: the test on displaced media reads reference counts by position as jpg,
        // txt, amr, 3gp.
        Part(u"a.jpg", MEDIA_TYPE_JPEG);
        Part(u"a.txt", MEDIA_TYPE_TEXT);
        Part(u"a.amr", MEDIA_TYPE_AMR);
        Part(u"a.3gp", MEDIA_TYPE_3GPP);
    }

    // Gives null past the end. The tests follow the result without a check, so a wrong slide count
    // has to stop them first.
    MMS_SLIDE *SlideAt(int index)
    {
        LIST_NODE *node = built.content.m_slides.FindIndex(index);
        return node ? static_cast<MMS_SLIDE *>(node->data) : nullptr;
    }

    int SlideCount() const { return built.content.m_slides.m_nCount; }

    ContentBuilder built;
    // Starts as neither TRUE nor FALSE, so a FALSE read after an import shows that the importer
    // set it.
    BOOL pushMail = -1;
};

TEST_F(SmilImport, LayoutBecomesPercentOfTheRoot)
{
    // Without a root the layout is 100 by 100, and without regions a picture region down to 66 and
    // a text region below it are made. In the pixel case 50 of 200 gives left 25 and (50 + 100) of
    // 200 gives right 75; 16 of 160 gives top 10 and (16 + 80) of 160 gives bottom 60. A width of
    // 0 reaches to the root's edge. Fit 2 stands where none is named.
    const struct {
        const char *name;
        std::string head;
        int width, height;
        std::vector<std::vector<int>> regions;
    } cases[] = {
        {"nothing", "", 100, 100, {{0, 0, 0, 100, 66, 2}, {1, 0, 66, 100, 100, 2}}},
        {"root only", "<layout><root-layout width=\"176\" height=\"144\"/></layout>", 176, 144,
         {{0, 0, 0, 100, 66, 2}, {1, 0, 66, 100, 100, 2}}},
        {"percent", "<layout><region id=\"Image\" left=\"10%\" top=\"0\" width=\"0\" height=\"50%\"/></layout>", 100,
         100, {{0, 10, 0, 100, 50, 2}}},
        {"percent on a pixel root",
         "<layout><root-layout width=\"176\" height=\"144\"/>"
         "<region id=\"Image\" left=\"0%\" top=\"0%\" width=\"100%\" height=\"70%\" fit=\"fill\"/>"
         "<region id=\"Text\" left=\"0%\" top=\"70%\" width=\"100%\" height=\"30%\" fit=\"scroll\"/></layout>",
         176, 144, {{0, 0, 0, 100, 70, 1}, {1, 0, 70, 100, 100, 4}}},
        {"pixels", "<layout><root-layout width=\"200\" height=\"160\"/>"
                   "<region id=\"Image\" left=\"50\" top=\"16px\" width=\"100px\" height=\"80\" fit=\"slice\"/>"
                   "<region id=\"Text\" left=\"0\" top=\"120\" width=\"200\" height=\"40px\"/></layout>",
         200, 160, {{0, 25, 10, 75, 60, 3}, {1, 0, 75, 100, 100, 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        built.content.Clear(TRUE);
        ASSERT_TRUE(Import(Smil(c.head, "")));
        EXPECT_EQ(built.content.rootWidth, c.width);
        EXPECT_EQ(built.content.rootHeight, c.height);
        ASSERT_EQ(built.content.regionCount, int(c.regions.size()));
        for (size_t i = 0; i < c.regions.size(); i++)
            EXPECT_EQ(Edges(built.content.regions[i]), c.regions[i]) << i;
        // A body without a par is no failure; it gives a layout and no slides.
        EXPECT_EQ(SlideCount(), 0);
        EXPECT_FALSE(pushMail);
    }
}

TEST_F(SmilImport, LayoutsThatCannotBeShownFail)
{
    // Two regions are the limit, and a region needs an id that isn't empty, since media refer to
    // it by that.
    const char *heads[] = {
        "<layout><region id=\"A\"/><region id=\"B\"/><region id=\"C\"/></layout>",
        "<layout><region left=\"0\"/></layout>",
        "<layout><region id=\"\"/></layout>",
    };
    for (const char *head : heads)
        EXPECT_FALSE(Import(Smil(head, ""))) << head;
    // Markup that doesn't close properly and a path without a file both fail, like a bad layout.
    EXPECT_FALSE(Import("<smil><head></smil>"));
    EXPECT_FALSE(Smil_ImportToSlides(u"\\My Documents\\none.smil", &built.content, &built.content.m_slides,
                                     &built.content.m_parts, &pushMail, kFolder));
}

TEST_F(SmilImport, BackgroundAndTextStyle)
{
    Part(u"a.txt", MEDIA_TYPE_TEXT);
    MMS_PART *plain = Part(u"b.txt", MEDIA_TYPE_TEXT);
    // Set beforehand to show that the import takes the flag away when the element has no fontsize.
    plain->hasFontSize = TRUE;
    ASSERT_TRUE(Import(Smil("<layout><root-layout background-color=\"navy\"/></layout>",
                            "<par dur=\"1s\"><text src=\"a.txt\" fontcolor=\"#ff8000\" "
                            "background-color=\"#fff\" fontsize=\"16\"/></par>"
                            "<par dur=\"1s\"><text src=\"b.txt\"/></par>")));
    // The root's background may be a colour name.
    EXPECT_EQ(built.content.background, RGB(0, 0, 0x80));
    const MMS_PART *styled = SlideAt(0)->media[SLIDE_SLOT_TEXT]->part;
    EXPECT_TRUE(styled->hasFontColor);
    EXPECT_EQ(styled->fontColor, RGB(0xff, 0x80, 0x00));
    EXPECT_TRUE(styled->hasBgColor);
    // A text's background is read as hex digits only: "#fff" fills up with zeros to fff000 and is
    // not white.
    EXPECT_EQ(styled->bgColor, RGB(0xff, 0xf0, 0x00));
    EXPECT_TRUE(styled->hasFontSize);
    EXPECT_EQ(styled->fontSize, 16);
    // Without its own background a text takes the root's, unflagged.
    EXPECT_FALSE(plain->hasFontColor);
    EXPECT_FALSE(plain->hasBgColor);
    EXPECT_EQ(plain->bgColor, RGB(0, 0, 0x80));
    EXPECT_FALSE(plain->hasFontSize);
    // The element names no region, so the text gets the text region's number.
    EXPECT_EQ(SlideAt(1)->media[SLIDE_SLOT_TEXT]->region, 1);
}

TEST_F(SmilImport, ReferencesFindTheirParts)
{
    // Each part is reached in its own way. This one goes by Content-ID: "CID:" is accepted in
    // capitals, and the brackets in the part's header are not in the reference.
    MMS_PART *byId = Part(u"x1.jpg", MEDIA_TYPE_JPEG, u"other.jpg", u"<abc>");
    // A path in a reference is matched with its separator turned into an underscore: images/a.jpg
    // finds images_a.jpg. The backslash in the alt text works the same way.
    MMS_PART *flattened = Part(u"images_a.jpg", MEDIA_TYPE_JPEG);
    // A reference ending in .dm finds the part with the same name and another ending.
    MMS_PART *installed = Part(u"photo.jpg", MEDIA_TYPE_JPEG);
    // The location is in brackets and the reference is UTF-8 with its ending in capitals; neither
    // keeps them apart.
    MMS_PART *named = Part(u"caf\u00e9.txt", MEDIA_TYPE_TEXT, u"<caf\u00e9.txt>");
    ASSERT_TRUE(Import(Smil("", "<par dur=\"1s\"><img src=\"CID:abc\"/></par>"
                                "<par dur=\"1s\"><img src=\"images/a.jpg\"/><text src=\"caf\xc3\xa9.TXT\"/></par>"
                                "<par dur=\"1s\"><img src=\"photo.dm\" alt=\"images\\a.jpg\"/></par>")));
    ASSERT_EQ(SlideCount(), 3);
    EXPECT_EQ(SlideAt(0)->media[SLIDE_SLOT_IMAGE]->part, byId);
    EXPECT_EQ(SlideAt(1)->media[SLIDE_SLOT_IMAGE]->part, flattened);
    EXPECT_EQ(SlideAt(1)->media[SLIDE_SLOT_TEXT]->part, named);
    EXPECT_EQ(SlideAt(2)->media[SLIDE_SLOT_IMAGE]->part, installed);
    EXPECT_EQ(SlideAt(2)->media[SLIDE_SLOT_IMAGE]->altPart, flattened);
    EXPECT_EQ(flattened->refCount, 1);   // an alt part is not shown by the slide

    // Asks the lookup directly, outside an import. Only .dm may stand for another ending, so a
    // bare "photo" finds nothing, and neither does an empty reference.
    const struct {
        const char16_t *src;
        MMS_PART *part;
    } lookups[] = {
        {u"cid:<abc>", nullptr},           // the brackets belong to the part's header only
        {u"other.jpg", byId},              // without "cid:" the location counts
        {u"cid:images_a.jpg", flattened},  // a part without a Content-ID is matched by location
        {u"PHOTO.DM", installed},
        {u"photo", nullptr},
        {u"", nullptr},
    };
    for (size_t i = 0; i < std::size(lookups); i++)
        EXPECT_EQ(Smil_FindPart(CString(lookups[i].src), &built.content.m_parts), lookups[i].part) << i;
}

TEST_F(SmilImport, WhatAParMayHold)
{
    CommonParts();
    // A missing part spoils the presentation; an element the slides cannot
    // show, or a src that names nothing, is passed over.
    EXPECT_FALSE(Import(Smil("", "<par dur=\"1s\"><img src=\"a.jpg\"/><text src=\"gone.txt\"/></par>")));
    EXPECT_EQ(SlideCount(), 0);
    for (LIST_NODE *node = built.content.m_parts.m_pHead; node; node = node->pNext)
        EXPECT_EQ(static_cast<MMS_PART *>(node->data)->refCount, 0);

    built.content.Clear(FALSE);
    // None of the three elements gives media, yet the par still becomes a slide, with all its
    // slots empty.
    ASSERT_TRUE(Import(Smil("", "<par dur=\"1s\"><ref src=\"a.jpg\"/><img src=\"\"/><audio/></par>")));
    ASSERT_EQ(SlideCount(), 1);
    for (MMS_SLIDE_MEDIA *media : SlideAt(0)->media)
        EXPECT_EQ(media, nullptr);

    // In order: four media in one par, two pictures in one par, a seq inside a par, media outside
    // a par, and a par inside a seq. Three media with a video among them pass, as the next test
    // shows.
    const char *failing[] = {
        "<par dur=\"1s\"><img src=\"a.jpg\"/><text src=\"a.txt\"/><audio src=\"a.amr\"/><video src=\"a.3gp\"/></par>",
        "<par dur=\"1s\"><img src=\"a.jpg\"/><img src=\"a.jpg\"/></par>",
        "<par dur=\"1s\"><seq><img src=\"a.jpg\"/></seq></par>",
        "<img src=\"a.jpg\"/>",
        "<seq><par><img src=\"a.jpg\"/></par></seq>",
    };
    for (const char *body : failing) {
        built.content.Clear(FALSE);
        EXPECT_FALSE(Import(Smil("", body))) << body;
    }
}

TEST_F(SmilImport, AVideoDisplacesPictureAndSoundIntoAttachments)
{
    CommonParts();
    // The video comes last in the first par and first in the second, so the result can't depend on
    // the order of the elements.
    ASSERT_TRUE(Import(Smil("<layout><region id=\"Image\"/><region id=\"Text\"/></layout>",
                            "<par dur=\"5s\"><img src=\"a.jpg\" region=\"Image\"/><audio src=\"a.amr\"/>"
                            "<video src=\"a.3gp\" region=\"Image\"/></par>"
                            "<par dur=\"5s\"><video src=\"a.3gp\" region=\"Image\"/><img src=\"a.jpg\"/>"
                            "<text src=\"a.txt\" region=\"Text\"/></par>")));
    ASSERT_EQ(SlideCount(), 2);
    for (int i = 0; i < 2; i++) {
        MMS_SLIDE *slide = SlideAt(i);
        EXPECT_EQ(slide->media[SLIDE_SLOT_IMAGE], nullptr) << i;
        EXPECT_EQ(slide->media[SLIDE_SLOT_AUDIO], nullptr) << i;
        ASSERT_NE(slide->media[SLIDE_SLOT_VIDEO], nullptr) << i;
        EXPECT_EQ(slide->media[SLIDE_SLOT_VIDEO]->region, 0);
    }
    // Sized for the four common parts; another part in the list would need a longer array.
    int counts[4];
    int i = 0;
    for (LIST_NODE *node = built.content.m_parts.m_pHead; node; node = node->pNext)
        counts[i++] = static_cast<MMS_PART *>(node->data)->refCount;
    // The picture and the sound stay in the part list with no slide holding them, which is what
    // makes them attachments. The video is held by both slides and the text by one.
    EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{0, 1, 0, 2}));   // jpg txt amr 3gp
}

TEST_F(SmilImport, RegionsTakeTheKindTheirMediaUse)
{
    CommonParts();
    // The ids say nothing about the kind, so it comes from the media that refer to the region, and
    // a reference matches its id whatever the letter case.
    ASSERT_TRUE(Import(Smil("<layout><region id=\"Top\" top=\"0\" height=\"50%\"/>"
                            "<region id=\"Bottom\" top=\"50%\" height=\"50%\"/></layout>",
                            "<par dur=\"1s\"><img src=\"a.jpg\" region=\"bottom\"/>"
                            "<text src=\"a.txt\" region=\"TOP\"/></par>")));
    EXPECT_EQ(built.content.regions[0].kind, MMS_REGION_TEXT);
    EXPECT_EQ(built.content.regions[1].kind, MMS_REGION_IMAGE);
    // The media keep the region's kind, not its place in the list: the picture's region is at
    // index 1, yet the value is 0.
    EXPECT_EQ(SlideAt(0)->media[SLIDE_SLOT_IMAGE]->region, 0);
}

TEST_F(SmilImport, PushMailMarker)
{
    // The marker's name must match in letter case. A complete meta before it does no harm, but one
    // without content keeps the marker from being seen.
    const struct {
        std::string head;
        BOOL pushMail;
    } cases[] = {
        {"<meta name=\"X-Tprn.Message-Ident\" content=\"KXPushMail\"/>", TRUE},
        {"<meta name=\"title\" content=\"mms\"/><meta name=\"X-Tprn.Message-Ident\" content=\"KXPushMail\"/>", TRUE},
        {"<meta name=\"x-tprn.message-ident\" content=\"KXPushMail\"/>", FALSE},
        {"<meta name=\"title\"/><meta name=\"X-Tprn.Message-Ident\" content=\"KXPushMail\"/>", FALSE},
        {"", FALSE},
    };
    for (const auto &c : cases) {
        built.content.Clear(TRUE);
        ASSERT_TRUE(Import(Smil(c.head, ""))) << c.head;
        EXPECT_EQ(pushMail, c.pushMail) << c.head;
    }
}

TEST_F(SmilImport, SlideDurations)
{
    CommonParts();
    Part(u"b.gif", MEDIA_TYPE_GIF);
    // A par's own dur wins, even over a text that ends later. Otherwise the slide lasts until the
    // latest end among its media, or their begin where no end is known, but at least 2000 ms: 500
    // ms gives 2000. In a media element dur beats end, so begin 1s with dur 3s ends at 4000 in
    // spite of end="9s". A text with only a begin keeps 0 as its end.
    const struct {
        const char *par;
        int duration;
        std::vector<int> textTimes;   // begin, end
    } cases[] = {
        {"<par dur=\"7s\"><text src=\"a.txt\" end=\"9s\"/></par>", 7000, {0, 9000}},
        {"<par><text src=\"a.txt\" begin=\"1s\" end=\"9s\" dur=\"3s\"/></par>", 4000, {1000, 4000}},
        {"<par><text src=\"a.txt\" begin=\"6s\"/></par>", 6000, {6000, 0}},
        {"<par><text src=\"a.txt\" dur=\"500ms\"/></par>", int(kDefaultDuration), {0, 500}},
        {"<par><text src=\"a.txt\"/><audio src=\"a.amr\" end=\"12s\"/></par>", 12000, {0, 0}},
        {"<par><img src=\"a.jpg\" begin=\"3s\"/></par>", 3000, {}},
        // Nothing can measure the media, so they last until their begin.
        {"<par><audio src=\"a.amr\" begin=\"2500ms\"/></par>", 2500, {}},
        {"<par><video src=\"a.3gp\"/></par>", int(kDefaultDuration), {}},
        {"<par><img src=\"b.gif\"/></par>", int(kDefaultDuration), {}},
    };
    for (const auto &c : cases) {
        built.content.Clear(FALSE);
        ASSERT_TRUE(Import(Smil("", c.par))) << c.par;
        ASSERT_EQ(SlideCount(), 1);
        EXPECT_EQ(SlideAt(0)->duration, c.duration) << c.par;
        const MMS_SLIDE_MEDIA *text = SlideAt(0)->media[SLIDE_SLOT_TEXT];
        // Rows without text times have no text to look at, so the slot is read only for the
        // others.
        if (!c.textTimes.empty()) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ((std::vector<int>{text->begin, text->end}), c.textTimes) << c.par;
        }
    }
    // Without a part folder only a par that gives its length can be imported.
    built.content.Clear(FALSE);
    // The given length spares the importer from measuring, so the missing folder doesn't matter.
    // The same picture without dur fails.
    EXPECT_TRUE(Import(Smil("", "<par dur=\"1s\"><img src=\"a.jpg\"/></par>"), nullptr));
    built.content.Clear(FALSE);
    EXPECT_FALSE(Import(Smil("", "<par><img src=\"a.jpg\"/></par>"), nullptr));
}

TEST_F(SmilImport, OneSlidePerPartWithoutAPresentation)
{
    CMsgContent &c = built.content;
    // Starts as black so the white seen below must have been set by the call, which sets it even
    // though it fails for want of parts.
    c.background = 0;
    EXPECT_FALSE(Smil_ImportSlides(kFolder, &c, &c.m_slides, &c.m_parts));
    EXPECT_EQ(c.background, 0xFFFFFFu);

    MMS_PART *picture = Part(u"a.gif", MEDIA_TYPE_GIF);
    // The card and the unknown file get no slide. They lie between the others to show that they
    // are skipped without ending the run.
    Part(u"card.vcf", MEDIA_TYPE_VCARD);
    MMS_PART *text = Part(u"a.txt", MEDIA_TYPE_TEXT);
    Part(u"file.bin", MEDIA_TYPE_UNKNOWN);
    MMS_PART *video = Part(u"a.3gp", MEDIA_TYPE_3GPP);
    // An old root size must not survive: the default regions are laid out on 100 by 100.
    c.rootWidth = 176;
    ASSERT_TRUE(Smil_ImportSlides(kFolder, &c, &c.m_slides, &c.m_parts));
    EXPECT_EQ(c.rootWidth, 100);
    EXPECT_EQ(c.rootHeight, 100);
    ASSERT_EQ(c.regionCount, 2);
    EXPECT_EQ(Edges(c.regions[0]), (std::vector<int>{0, 0, 0, 100, 66, 2}));
    EXPECT_EQ(Edges(c.regions[1]), (std::vector<int>{1, 0, 66, 100, 100, 2}));
    // One slide for each part that can be shown, in the order of the part list. The picture and
    // the video share region 0, and the text takes region 1.
    const struct {
        int slot;
        MMS_PART *part;
        int region;
    } slides[] = {{SLIDE_SLOT_IMAGE, picture, 0}, {SLIDE_SLOT_TEXT, text, 1}, {SLIDE_SLOT_VIDEO, video, 0}};
    ASSERT_EQ(SlideCount(), 3);
    for (int i = 0; i < 3; i++) {
        const MMS_SLIDE_MEDIA *media = SlideAt(i)->media[slides[i].slot];
        ASSERT_NE(media, nullptr) << i;
        EXPECT_EQ(media->part, slides[i].part);
        EXPECT_EQ(media->region, slides[i].region);
        EXPECT_EQ(media->part->refCount, 1);
        EXPECT_EQ(media->begin, 0);
        // With no presentation to give times, the media run from 0 for the default duration, and
        // the slide lasts as long.
        EXPECT_EQ(media->end, int(kDefaultDuration));
        EXPECT_EQ(SlideAt(i)->duration, int(kDefaultDuration));
    }
}

TEST(SmilColors, HexAndNames)
{
    // The hex reader drops leading # signs and takes six digits; a character that is no hex digit
    // counts as 0, and so does a missing one. "Fuchsia" thus reads as f0c000 from f, u, c, h, s,
    // i. The name reader accepts six digits after # as well, ignores letter case in names, and
    // answers white for what it can't place, including the short "#fff".
    const struct {
        const char *text;
        COLORREF hex;
        COLORREF named;
    } cases[] = {
        {"#ff8000", RGB(0xff, 0x80, 0x00), RGB(0xff, 0x80, 0x00)},
        {"##0000FF", RGB(0, 0, 0xff), RGB(0, 0, 0xff)},
        {"#fff", RGB(0xff, 0xf0, 0x00), 0xFFFFFF},   // short: the missing digits are 0
        {"#12x456", RGB(0x12, 0x04, 0x56), RGB(0x12, 0x04, 0x56)},
        {"Fuchsia", RGB(0xf0, 0xc0, 0x00), RGB(0xff, 0x00, 0xff)},
        {"teal", RGB(0x0e, 0xa0, 0x00), RGB(0x00, 0x80, 0x80)},
        {"silver", RGB(0x00, 0x00, 0xe0), RGB(0xc0, 0xc0, 0xc0)},
        {"mauve", RGB(0x0a, 0x00, 0xe0), 0xFFFFFF},
        {"#", 0, 0xFFFFFF},
        {"", 0, 0xFFFFFF},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Color_ParseHex(c.text), c.hex) << c.text;
        EXPECT_EQ(Color_FromName(c.text), c.named) << c.text;
    }
    // A missing attribute can be passed on as null and gives white, like an unknown name.
    EXPECT_EQ(Color_FromName(nullptr), 0xFFFFFFu);
}

}  // namespace
