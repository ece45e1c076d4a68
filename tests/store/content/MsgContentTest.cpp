/*
 * Checks the in-memory content of a multimedia message: its layout regions, its slides and the
 * list of parts the slides point to. The tests build a CMsgContent, change it through its methods
 * or the free functions that take it, and read the public fields back. Slides refer to parts by
 * pointer and their uses are counted in the part's refCount, while the attachment count is kept
 * apart from the length of the part list, so the two can differ. Settings are written before the
 * call that reads them, since they decide durations and the forward lock.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/settings/Settings.h"
#include "store/MsgContent.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

MMS_PART *PartAt(const CMsgContent &content, int index)
{
    LIST_NODE *node = content.m_parts.FindIndex(index);
    return node ? static_cast<MMS_PART *>(node->data) : nullptr;
}

// A slide whose image and text slots use the given parts, counted as the
// content's invariant wants.
MMS_SLIDE *SlideShowing(MMS_PART *image, MMS_PART *text)
{
    // The caller takes over the slide and both media; the parts stay with the content and are only
    // pointed to.
    MMS_SLIDE *slide = MmsSlide_New();
    slide->media[SLIDE_SLOT_IMAGE] = new MMS_SLIDE_MEDIA{0, 0, 0, image, nullptr};
    slide->media[SLIDE_SLOT_TEXT] = new MMS_SLIDE_MEDIA{1, 0, 5000, text, image};
    ++image->refCount;
    ++text->refCount;
    return slide;
}

class MsgContent : public DeviceTest {};

TEST_F(MsgContent, NewContentAndRecordsStartWithTheirDefaults)
{
    // Set before any slide is made, as MmsSlide_New reads the setting at that moment.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SLIDE_DURATION, 500, TRUE));
    CMsgContent content;
    EXPECT_EQ(content.rootWidth, 0);
    EXPECT_EQ(content.rootHeight, 0);
    EXPECT_EQ(content.regionCount, 0);
    EXPECT_EQ(content.regions, nullptr);
    EXPECT_EQ(content.background, 0xFFFFFFu);
    EXPECT_EQ(content.m_slides.m_nCount, 0);
    EXPECT_EQ(content.m_parts.m_nCount, 0);
    EXPECT_EQ(content.m_slides.m_nBlockSize, 10);
    EXPECT_EQ(content.GetAttachmentCount(), 0);

    MMS_PART *part = MmsPart_New();
    EXPECT_EQ(part->type, MEDIA_TYPE_UNKNOWN);
    EXPECT_EQ(part->bgColor, 0xFFFFFFu);
    EXPECT_EQ(part->fontSize, 12);
    EXPECT_EQ(part->refCount, 0);
    EXPECT_TRUE(part->fileName.IsEmpty());
    MmsPart_SetFile(part, MEDIA_TYPE_GIF, u"a.gif");
    EXPECT_EQ(part->type, MEDIA_TYPE_GIF);
    EXPECT_EQ(std::u16string(MmsPart_GetFileName(part)), u"a.gif");
    MmsPart_SetFile(part, MEDIA_TYPE_JPEG, nullptr);
    EXPECT_EQ(std::u16string(MmsPart_GetFileName(part)), u"");
    MmsPart_Delete(part);

    // A new slide takes the setting as it is, below the bounded default.
    MMS_SLIDE *slide = MmsSlide_New();
    EXPECT_EQ(slide->duration, 500);
    EXPECT_EQ(slide->time2, 2000);
    EXPECT_EQ(slide->bgColor, 0xFFFFFFu);
    EXPECT_EQ(slide->fontSize, 12);
    for (MMS_SLIDE_MEDIA *media : slide->media)
        EXPECT_EQ(media, nullptr);
    MmsSlide_Delete(slide);
}

TEST_F(MsgContent, PartsAreCountedAsAttachments)
{
    CMsgContent content;
    EXPECT_EQ(content.AddPart(u"", MEDIA_TYPE_JPEG), nullptr);
    EXPECT_EQ(content.AddPart(nullptr, MEDIA_TYPE_JPEG), nullptr);
    EXPECT_EQ(content.GetAttachmentCount(), 0);

    MMS_PART *first = content.AddPart(u"a.jpg", MEDIA_TYPE_JPEG);
    MMS_PART *second = content.AddPart(u"b.txt", MEDIA_TYPE_TEXT);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(content.GetAttachmentCount(), 2);
    EXPECT_EQ(PartAt(content, 0), first);
    EXPECT_EQ(PartAt(content, 1), second);
    EXPECT_EQ(S(second->fileName), u"b.txt");
    EXPECT_EQ(second->type, MEDIA_TYPE_TEXT);

    // RemovePart wants the list node, not the part. Removing the head moves the second part to
    // position 0; a null node is refused and changes nothing.
    EXPECT_TRUE(content.RemovePart(content.m_parts.m_pHead));
    EXPECT_EQ(content.GetAttachmentCount(), 1);
    EXPECT_EQ(PartAt(content, 0), second);
    EXPECT_FALSE(content.RemovePart(nullptr));
    EXPECT_EQ(content.GetAttachmentCount(), 1);
}

TEST_F(MsgContent, ClearFreesLayoutAndSlidesAndOptionallyParts)
{
    CMsgContent content;
    ASSERT_TRUE(Slide_LayoutRegions(0, 0, 176, 144, &content, SLIDE_LAYOUT_TEXT_BELOW));
    MMS_PART *image = content.AddPart(u"a.jpg", MEDIA_TYPE_JPEG);
    MMS_PART *text = content.AddPart(u"a.txt", MEDIA_TYPE_TEXT);
    // Two slides share the same two parts, so each part reaches a refCount of 2 and must still
    // survive the freeing of the slides.
    content.m_slides.InsertAfter(nullptr, SlideShowing(image, text));
    content.m_slides.InsertAfter(nullptr, SlideShowing(image, text));
    // A value other than 0 shows that Clear(FALSE) leaves this field alone and Clear(TRUE) resets
    // it.
    content.m_nReserved1 = 7;

    content.Clear(FALSE);
    EXPECT_EQ(content.regions, nullptr);
    EXPECT_EQ(content.regionCount, 0);
    EXPECT_EQ(content.rootWidth, 0);
    EXPECT_EQ(content.rootHeight, 0);
    // A cleared content has background 0, unlike a new one, which starts with 0xFFFFFF.
    EXPECT_EQ(content.background, 0u);
    EXPECT_EQ(content.m_slides.m_nCount, 0);
    EXPECT_EQ(content.m_parts.m_nCount, 2);
    EXPECT_EQ(content.m_nReserved1, 7);

    content.Clear(TRUE);
    EXPECT_EQ(content.m_parts.m_nCount, 0);
    EXPECT_EQ(content.m_nReserved1, 0);
    // Only AddPart and RemovePart change the attachment count.
    EXPECT_EQ(content.GetAttachmentCount(), 2);
}

TEST_F(MsgContent, LayoutFunctionsFillTheContent)
{
    CMsgContent content;
    content.background = 0x123456;
    ASSERT_TRUE(Slide_LayoutRegions(0, 0, 176, 144, &content, SLIDE_LAYOUT_TEXT_BELOW));
    EXPECT_EQ(content.rootWidth, 176);
    EXPECT_EQ(content.rootHeight, 144);
    ASSERT_EQ(content.regionCount, 2);
    ASSERT_NE(content.regions, nullptr);
    EXPECT_EQ(content.background, 0x123456u);
    int kinds = 0;
    for (int i = 0; i < content.regionCount; ++i) {
        const MMS_REGION &region = content.regions[i];
        // Each kind sets one bit. Two regions can give 3, bits 0 and 1, only if one of each kind
        // is there; two of the same kind would leave a single bit.
        kinds |= 1 << region.kind;
        EXPECT_GE(region.left, 0);
        // The root is 176 wide, yet no right edge may pass 100, so region edges are not pixels of
        // the root.
        EXPECT_LE(region.right, 100);
        EXPECT_LT(region.top, region.bottom);
        EXPECT_EQ(region.fit, MMS_FIT_MEET);
    }
    EXPECT_EQ(kinds, 3);   // one picture and one text region

    // A second layout replaces the array the content holds.
    ASSERT_TRUE(Slide_LayoutRegions(0, 0, 240, 320, &content, SLIDE_LAYOUT_PICTURE_ONLY));
    EXPECT_EQ(content.regionCount, 1);
    EXPECT_EQ(content.regions[0].kind, MMS_REGION_IMAGE);
}

TEST_F(MsgContent, PartFromMimeRecord)
{
    CMsgContent content;
    MIME_PART_INFO info{"image/gif; name=x", u"\\f\\", u"pic.gif", u"<c1>", u"pic.gif", 1};

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, 0, TRUE));
    // Used in both directions: unknown on entry asks for the type to be worked out and passed
    // back, while a known type is taken as it is, as the third part below shows.
    MEDIA_TYPE type = MEDIA_TYPE_UNKNOWN;
    MMS_PART *part = content.AddPartFromMime(&info, &content.m_parts, &type, CString());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(type, MEDIA_TYPE_GIF);
    EXPECT_EQ(part->type, MEDIA_TYPE_GIF);
    EXPECT_EQ(part->forwardLock, 0);
    EXPECT_EQ(part->refCount, 0);
    EXPECT_EQ(S(part->fileName), u"pic.gif");
    EXPECT_EQ(S(part->contentType), u"image/gif; name=x");
    EXPECT_EQ(S(part->contentId), u"<c1>");
    EXPECT_EQ(S(part->contentLocation), u"pic.gif");
    // LoadPackage counts attachments afterwards.
    EXPECT_EQ(content.GetAttachmentCount(), 0);

    // A given name wins and decides an unlisted type; a known type is kept.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, 1, TRUE));
    // The MIME type no longer helps, and the given name other.png must win over the record's
    // pic.gif, so PNG can only come from that name's ending.
    info.contentType = "application/x-unlisted";
    type = MEDIA_TYPE_UNKNOWN;
    part = content.AddPartFromMime(&info, &content.m_parts, &type, CString(u"other.png"));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(type, MEDIA_TYPE_PNG);
    EXPECT_EQ(S(part->fileName), u"other.png");
    EXPECT_EQ(part->forwardLock, 1);
    type = MEDIA_TYPE_TEXT;
    part = content.AddPartFromMime(&info, &content.m_parts, &type, CString());
    EXPECT_EQ(part->type, MEDIA_TYPE_TEXT);
    EXPECT_EQ(content.m_parts.m_nCount, 3);
    EXPECT_EQ(PartAt(content, 2), part);

    EXPECT_EQ(content.AddPartFromMime(nullptr, &content.m_parts, &type, CString()), nullptr);
}

TEST_F(MsgContent, PartBytesPreferTheReceivedSize)
{
    device.WriteFile("Parts/a.txt", std::string(300, 'x'));
    device.WriteFile("Parts/b.jpg", std::string(1000, 'y'));
    CMsgContent content;
    content.AddPart(u"a.txt", MEDIA_TYPE_TEXT);
    content.AddPart(u"b.jpg", MEDIA_TYPE_JPEG)->originalSize = 40;
    content.AddPart(u"missing.gif", MEDIA_TYPE_GIF);
    // a.txt counts with its 300 bytes on disk, b.jpg with its originalSize of 40 in place of the
    // 1000 on disk, and the missing file with 0: 300 + 40 + 0 = 340.
    EXPECT_EQ(content.GetPartBytes(u"\\Parts\\"), 340u);
}

TEST_F(MsgContent, ApplicationIds)
{
    CMsgContent content;
    EXPECT_TRUE(content.SetApplicationIds(u"app", u"reply"));
    EXPECT_EQ(S(content.m_strApplicationId), u"app");
    EXPECT_EQ(S(content.m_strReplyToApplicationId), u"reply");
    EXPECT_TRUE(content.SetApplicationIds(nullptr, nullptr));
    EXPECT_TRUE(content.m_strApplicationId.IsEmpty());
    EXPECT_TRUE(content.m_strReplyToApplicationId.IsEmpty());
}

TEST_F(MsgContent, DefaultSlideDurationIsBounded)
{
    // A short setting is raised, but the maximum wins over the lower limit: 500 with a maximum of
    // 1000 gives 1000. The maximum is itself cut to 600000, so 900000 against 700000 ends there.
    // Read as signed, the values of the last row would be -1 and could not end at the upper limit.
    struct {
        DWORD slideDuration;
        DWORD maxDuration;
        DWORD result;
    } cases[] = {
        {500, 1000, 1000},
        {3000, 700000, 3000},
        {900000, 700000, 600000},
        {5000, 4000, 4000},
        {0xFFFFFFFF, 0xFFFFFFFF, 600000},   // compared unsigned
    };
    for (const auto &c : cases) {
        // c is a reference into the array, so subtracting the array gives the row number; a copy
        // of the row would break this.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SLIDE_DURATION, c.slideDuration, TRUE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MAX_DURATION, c.maxDuration, TRUE));
        EXPECT_EQ(Smil_GetDefaultSlideDuration(), c.result);
    }
}

TEST_F(MsgContent, PimPartsAndTheTotalDuration)
{
    CMsgContent content;
    EXPECT_EQ(Slide_GetTotalDuration(&content), 0);
    EXPECT_EQ(Slide_GetTotalDuration(nullptr), 0);
    for (int ms : {5000, 2500, 12000}) {
        MMS_SLIDE *slide = MmsSlide_New();
        slide->duration = ms;
        content.m_slides.InsertAfter(nullptr, slide);
    }
    // An entry without a slide must be passed over: 5000 + 2500 + 12000 = 19500.
    content.m_slides.InsertAfter(nullptr, nullptr);
    EXPECT_EQ(Slide_GetTotalDuration(&content), 19500);
    content.m_slides.RemoveAt(content.m_slides.m_pTail);

    // The expected type is 0x50000 plus the subtype: 1 gives 0x50001 and 2 gives 0x50002. Without
    // a name nothing is added.
    const struct {
        LPCWSTR name;
        int subtype;
        BOOL added;
        MEDIA_TYPE type;
    } cases[] = {
        {u"vCard.vcf", 1, TRUE, 0x50001},
        {u"vCalendar.vcs", 2, TRUE, 0x50002},
        {u"", 1, FALSE, 0},
        {nullptr, 2, FALSE, 0},
    };
    for (const auto &c : cases) {
        const int before = content.GetAttachmentCount();
        LIST_NODE *node = nullptr;
        EXPECT_EQ(Content_AddPimPart(&content, c.name, c.subtype, &node), c.added) << c.subtype;
        EXPECT_EQ(content.GetAttachmentCount(), before + (c.added ? 1 : 0));
        // A refused part has no node to look at.
        if (!c.added)
            continue;
        ASSERT_EQ(node, content.m_parts.m_pTail);
        const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
        EXPECT_EQ(part->type, c.type);
        EXPECT_EQ(S(part->fileName), c.name);
    }
    // The node pointer is optional, the content is not.
    EXPECT_TRUE(Content_AddPimPart(&content, u"more.vcf", 1, nullptr));
    EXPECT_FALSE(Content_AddPimPart(nullptr, u"x.vcf", 1, nullptr));
}

}  // namespace
