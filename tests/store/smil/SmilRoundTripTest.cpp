// A content written as a presentation and imported back, as a message saved
// and opened again: the same layout, slides, parts and text styles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ContentBuilder.h"
#include "store/SmilImport.h"
#include "store/SmilWriter.h"
#include "support/TestDevice.h"

namespace {

// The order matters, because the test picks parts by index: 0 to 2 go on the first slide, 3 and 4
// on the second. The names carry the XML special characters &, ", < and > and one letter outside
// ASCII, so a round trip succeeds only if the writer's escaping and encoding are undone by the
// import.
const struct {
    LPCWSTR name;
    MEDIA_TYPE type;
} kParts[] = {
    {u"Tom & \"Jerry\".jpg", MEDIA_TYPE_JPEG},
    {u"caf\u00e9.txt", MEDIA_TYPE_TEXT},
    {u"tune <1>.amr", MEDIA_TYPE_AMR},
    {u"clip.3gp", MEDIA_TYPE_3GPP},
    {u"note.txt", MEDIA_TYPE_TEXT},
};

// The parts as the package reader gives them: located by their file names.
void AddParts(ContentBuilder *built, std::vector<MMS_PART *> *parts)
{
    for (const auto &p : kParts) {
        MMS_PART *part = built->Part(p.name, p.type);
        part->contentLocation = p.name;
        parts->push_back(part);
    }
}

// A slide reduced to plain values. Two contents hold different part objects, so slides are
// compared by file name and region index, never by pointer.
struct SlideView {
    int duration;
    std::vector<std::u16string> files;   // per slot, empty when the slot is
    std::vector<int> regions;
    bool operator==(const SlideView &) const = default;
};

std::vector<SlideView> Slides(const CMsgContent &content)
{
    std::vector<SlideView> views;
    for (LIST_NODE *node = content.m_slides.m_pHead; node; node = node->pNext) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        SlideView view{slide->duration, {}, {}};
        for (const MMS_SLIDE_MEDIA *media : slide->media) {
            // An empty slot still adds an entry, "" and -1, so that index i means the same slot in
            // both vectors and a medium that comes back in the wrong slot shows as a difference.
            view.files.push_back(media ? std::u16string(MmsPart_GetFileName(media->part)) : u"");
            view.regions.push_back(media ? media->region : -1);
        }
        views.push_back(view);
    }
    return views;
}

class SmilRoundTrip : public DeviceTest {};

TEST_F(SmilRoundTrip, WrittenContentImportsBackUnchanged)
{
    ContentBuilder written;
    std::vector<MMS_PART *> parts;
    AddParts(&written, &parts);
    // Text above the picture, so that the regions' kinds must come back from
    // the media that use them, not from their order.
    written.Layout(176, 144, RGB(0x10, 0x20, 0x30),
                   {{MMS_REGION_TEXT, 0, 0, 100, 30, MMS_FIT_SCROLL}, {MMS_REGION_IMAGE, 0, 30, 100, 100, MMS_FIT_SLICE}});
    MMS_SLIDE *first = written.Slide(6000);
    ContentBuilder::Put(first, SLIDE_SLOT_IMAGE, parts[0]);
    ContentBuilder::Put(first, SLIDE_SLOT_TEXT, parts[1]);
    ContentBuilder::Put(first, SLIDE_SLOT_AUDIO, parts[2]);
    MMS_SLIDE *second = written.Slide(9000);
    ContentBuilder::Put(second, SLIDE_SLOT_VIDEO, parts[3]);
    ContentBuilder::Put(second, SLIDE_SLOT_TEXT, parts[4]);
    // Between them the two text parts have each style flag once set and once clear: part 1 has
    // font colour and size but no background, part 4 has only a background.
    parts[1]->fontColor = RGB(0xff, 0, 0);
    parts[1]->hasFontColor = TRUE;
    parts[1]->fontSize = 20;
    parts[1]->hasFontSize = TRUE;
    parts[4]->bgColor = RGB(0, 0xff, 0x80);
    parts[4]->hasBgColor = TRUE;
    device.WriteFile("My Documents/msg/.keep", "");
    ASSERT_TRUE(Smil_WriteFile(kSmilPath, &written.content, &written.content.m_slides));
    // xmllint exits with 0 only when the text is well formed. The quotes keep a path with blanks,
    // such as this one, a single shell argument.
    std::string command = "xmllint --noout --nonet '" + device.Host("My Documents/msg/mms.smil") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << device.ReadFile("My Documents/msg/mms.smil");

    ContentBuilder read;
    std::vector<MMS_PART *> readParts;
    // The second content gets its own new parts, without styles or places on slides, so what
    // matches below must have come from the file.
    AddParts(&read, &readParts);
    // Starts as TRUE, so that the check for FALSE shows that the import sets it.
    BOOL pushMail = TRUE;
    CMsgContent &c = read.content;
    ASSERT_TRUE(Smil_ImportToSlides(kSmilPath, &c, &c.m_slides, &c.m_parts, &pushMail, kFolder));

    EXPECT_FALSE(pushMail);
    EXPECT_EQ(c.rootWidth, 176);
    EXPECT_EQ(c.rootHeight, 144);
    EXPECT_EQ(c.background, written.content.background);
    // An ASSERT, since the loop below indexes both regions.
    ASSERT_EQ(c.regionCount, 2);
    for (int i = 0; i < 2; i++) {
        const MMS_REGION &a = written.content.regions[i];
        const MMS_REGION &b = c.regions[i];
        EXPECT_EQ((std::vector<int>{b.kind, b.left, b.top, b.right, b.bottom, int(b.fit)}),
                  (std::vector<int>{a.kind, a.left, a.top, a.right, a.bottom, int(a.fit)}))
            << i;
    }
    EXPECT_EQ(Slides(c), Slides(written.content));
    for (size_t i = 0; i < parts.size(); i++) {
        const MMS_PART *a = parts[i];
        const MMS_PART *b = readParts[i];
        // Equal counts show that the import placed each part on slides as often as the builder
        // did.
        EXPECT_EQ(b->refCount, a->refCount) << i;
        if (Media_Kind(a->type) != MEDIA_KIND_TEXT)
            continue;
        EXPECT_EQ((std::vector<int>{b->hasFontColor, b->hasBgColor, b->hasFontSize}),
                  (std::vector<int>{a->hasFontColor, a->hasBgColor, a->hasFontSize}))
            << i;
        // The value is compared only where its flag is set; without the flag nothing was written
        // that could be read back.
        if (a->hasFontColor) {
            EXPECT_EQ(b->fontColor, a->fontColor) << i;
        }
        if (a->hasBgColor) {
            EXPECT_EQ(b->bgColor, a->bgColor) << i;
        }
        if (a->hasFontSize) {
            EXPECT_EQ(b->fontSize, a->fontSize) << i;
        }
    }
}

}  // namespace
