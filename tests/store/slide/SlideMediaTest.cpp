// Media put into slide slots and taken out again: shared parts, replaced
// media, inserted slides, text style, the byte total and failed copies.
#include "SlideFixture.h"

#include "core/files/RegUtils.h"

namespace slide_test {
namespace {

const MMS_PART *SlotPart(const MMS_SLIDE *slide, int slot)
{
    return slide->media[slot] ? slide->media[slot]->part : nullptr;
}

class SlideMediaTest : public SlideTest {
protected:
    // Index -1 with flag 0 appends, on an empty list too. A failed insert is only recorded here,
    // because the fatal form needs a void function, and the caller then gets null.
    MMS_SLIDE *NewSlide()
    {
        MMS_SLIDE *slide = nullptr;
        EXPECT_EQ(1, m_model->InsertSlide(-1, 0, &slide));
        return slide;
    }
    // Type 0 leaves the model to find the media type from the source: tune.amr becomes
    // MEDIA_TYPE_AMR. The last TRUE makes the copy count in the total; the null is the compare
    // path.
    int Add(MMS_SLIDE *slide, const std::u16string &source, MEDIA_TYPE type = 0)
    {
        return m_model->AddMediaToSlide(slide, source.c_str(), type, 0, 0xFFFFFF, 12, nullptr, 0, TRUE);
    }
};

TEST_F(SlideMediaTest, InsertSlidePlacesBeforeOrAfterAndRefusesMissingSlides)
{
    MMS_SLIDE *a = NewSlide();
    MMS_SLIDE *b = NewSlide();
    MMS_SLIDE *c = NewSlide();
    // A non-null start value, so the null seen after the refused insert proves that the call
    // cleared it.
    MMS_SLIDE *outSlide = reinterpret_cast<MMS_SLIDE *>(1);
    EXPECT_EQ(0, m_model->InsertSlide(5, 1, &outSlide));
    EXPECT_EQ(nullptr, outSlide);
    // 3 is the first index past the three slides and -2 the first below the append index. The out
    // pointer may be null.
    EXPECT_EQ(0, m_model->InsertSlide(3, 0, nullptr));
    EXPECT_EQ(0, m_model->InsertSlide(-2, 0, nullptr));
    ASSERT_EQ(3, m_model->GetSlideCount());

    MMS_SLIDE *before = nullptr, *after = nullptr;
    // Flag 1 inserts before the index, flag 0 after it. The first call turns a b c into a, before,
    // b, c; index 2 is then b, so the second slide lands between b and c.
    ASSERT_EQ(1, m_model->InsertSlide(1, 1, &before));
    ASSERT_EQ(1, m_model->InsertSlide(2, 0, &after));
    const MMS_SLIDE *expected[] = {a, before, b, after, c};
    ASSERT_EQ(5, m_model->GetSlideCount());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], m_model->GetSlide(i)) << i;
    EXPECT_EQ(nullptr, m_model->GetSlide(5));
    m_model->m_nCurrentSlide = 3;
    EXPECT_EQ(after, m_model->GetCurrentSlide());
    EXPECT_FALSE(m_model->IsEmpty());
}

TEST_F(SlideMediaTest, OneSoundOnTwoSlidesSharesOnePart)
{
    const std::u16string sound = Source("tune.amr", std::string(300, 's'));
    MMS_SLIDE *first = NewSlide();
    MMS_SLIDE *second = NewSlide();
    ASSERT_EQ(1, Add(first, sound));
    ASSERT_EQ(1, Add(second, sound));
    const MMS_PART *part = SlotPart(first, SLIDE_SLOT_AUDIO);
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(part, SlotPart(second, SLIDE_SLOT_AUDIO));
    // One reference for each slide showing the sound, while the file counts once: 300 bytes, not
    // 600.
    EXPECT_EQ(2, part->refCount);
    EXPECT_EQ(MEDIA_TYPE_AMR, part->type);
    EXPECT_EQ(1, m_model->GetContent()->m_parts.m_nCount);
    // This count stays 0 although the content's list holds the sound, so it can't stand in for the
    // list's length.
    EXPECT_EQ(0, m_model->GetPartCount());
    EXPECT_EQ(300, m_model->GetTotalBytes());

    EXPECT_EQ(1, m_model->RemoveMediaFromSlide(first, MEDIA_KIND_SOUND, TRUE, TRUE));
    EXPECT_EQ(nullptr, first->media[SLIDE_SLOT_AUDIO]);
    // The second slide still holds the part, so the pointer may be read here. After the next
    // removal it must not be.
    EXPECT_EQ(1, part->refCount);
    EXPECT_TRUE(PartFileExists(u"tune.amr"));
    EXPECT_EQ(300, m_model->GetTotalBytes());

    EXPECT_EQ(1, m_model->RemoveMediaFromSlide(second, MEDIA_KIND_SOUND, TRUE, TRUE));
    EXPECT_FALSE(PartFileExists(u"tune.amr"));
    EXPECT_EQ(0, m_model->GetContent()->m_parts.m_nCount);
    EXPECT_EQ(0, m_model->GetTotalBytes());

    // The source entry went with the part: the next use copies again.
    ASSERT_EQ(1, Add(first, sound));
    EXPECT_TRUE(PartFileExists(u"tune.amr"));
    EXPECT_EQ(300, m_model->GetTotalBytes());
}

TEST_F(SlideMediaTest, AReplacedPictureLetsGoOfItsPart)
{
    const std::u16string one = InPartFolder("one.jpg", std::string(50, '1'));
    const std::u16string two = InPartFolder("two.jpg", std::string(70, '2'));
    MMS_SLIDE *slide = NewSlide();
    ASSERT_EQ(1, Add(slide, one));
    const MMS_PART *old = SlotPart(slide, SLIDE_SLOT_IMAGE);
    ASSERT_NE(nullptr, old);
    EXPECT_EQ(50, m_model->GetTotalBytes());

    ASSERT_EQ(1, Add(slide, two));
    EXPECT_EQ(u"two.jpg", S(SlotPart(slide, SLIDE_SLOT_IMAGE)->fileName));
    // A replaced picture's part drops to 0 references but stays in the list with its file, which
    // is why the old pointer can still be read. Both files go on counting: 50 + 70 = 120.
    EXPECT_EQ(0, old->refCount);
    EXPECT_EQ(2, m_model->GetContent()->m_parts.m_nCount);
    EXPECT_TRUE(PartFileExists(u"one.jpg"));
    EXPECT_EQ(120, m_model->GetTotalBytes());
    EXPECT_EQ(CountedBytes(), m_model->GetTotalBytes());
}

TEST_F(SlideMediaTest, PicturesAreTakenFromThePartFolderOnly)
{
    const std::u16string outside = Source("pic.jpg", "picture");
    MMS_SLIDE *slide = NewSlide();
    // The same kind of source that works for a sound is refused for a picture, and no part or file
    // is left from the attempt.
    EXPECT_EQ(0, Add(slide, outside));
    EXPECT_EQ(nullptr, slide->media[SLIDE_SLOT_IMAGE]);
    EXPECT_EQ(0, m_model->GetContent()->m_parts.m_nCount);
    EXPECT_FALSE(PartFileExists(u"pic.jpg"));
}

TEST_F(SlideMediaTest, TextTakesTheStyleAndGivesItBackToTheSlide)
{
    // The length is given because the UTF-16 text holds zero bytes; without it the string would
    // end after three of its six bytes.
    const std::u16string text = Source("t.txt", std::string("\xFF\xFEh\x00i\x00", 6));
    MMS_SLIDE *slide = NewSlide();
    // Only these two flags are set on the slide, so the part gets the background's value with its
    // flag off.
    slide->hasFontColor = TRUE;
    slide->hasFontSize = TRUE;
    ASSERT_EQ(1, m_model->AddMediaToSlide(slide, text.c_str(), 0, 0x0000FF, 0x00FF00, 20, nullptr, 0, TRUE));
    MMS_SLIDE_MEDIA *media = slide->media[SLIDE_SLOT_TEXT];
    ASSERT_NE(nullptr, media);
    EXPECT_EQ(1, media->region);
    const MMS_PART &part = *media->part;
    EXPECT_EQ(MEDIA_TYPE_TEXT, part.type);
    EXPECT_EQ(COLORREF(0x0000FF), part.fontColor);
    EXPECT_EQ(COLORREF(0x00FF00), part.bgColor);
    EXPECT_EQ(20, part.fontSize);
    EXPECT_TRUE(part.hasFontColor);
    EXPECT_FALSE(part.hasBgColor);
    EXPECT_TRUE(part.hasFontSize);

    // Texts are never shared: the same file again makes a second part.
    MMS_SLIDE *other = NewSlide();
    ASSERT_EQ(1, Add(other, text));
    EXPECT_NE(&part, SlotPart(other, SLIDE_SLOT_TEXT));

    // Spoils the slide's own values, so that what is read after the removal can only have come
    // back from the part.
    slide->fontSize = 1;
    slide->hasFontColor = FALSE;
    EXPECT_EQ(1, m_model->RemoveMediaFromSlide(slide, MEDIA_KIND_TEXT, TRUE, TRUE));
    EXPECT_EQ(COLORREF(0x0000FF), slide->fontColor);
    EXPECT_EQ(COLORREF(0x00FF00), slide->bgColor);
    EXPECT_EQ(20, slide->fontSize);
    EXPECT_TRUE(slide->hasFontColor);
    EXPECT_FALSE(slide->hasBgColor);
    // Two copies of 6 bytes made 12; one removal leaves the other text's 6.
    EXPECT_EQ(6, m_model->GetTotalBytes());
}

TEST_F(SlideMediaTest, ASoundEqualToTheComparePathIsNotShared)
{
    const std::u16string sound = Source("rec.amr", "sound");
    MMS_SLIDE *first = NewSlide();
    MMS_SLIDE *second = NewSlide();
    // The compare path matches the source apart from letter case. The second add therefore finds
    // nothing to share and copies again, as rec_0.amr because rec.amr is taken.
    ASSERT_EQ(1, m_model->AddMediaToSlide(first, sound.c_str(), 0, 0, 0, 0, u"\\SRC\\REC.AMR", 0, FALSE));
    ASSERT_EQ(1, m_model->AddMediaToSlide(second, sound.c_str(), 0, 0, 0, 0, nullptr, 0, FALSE));
    EXPECT_NE(SlotPart(first, SLIDE_SLOT_AUDIO), SlotPart(second, SLIDE_SLOT_AUDIO));
    EXPECT_TRUE(PartFileExists(u"rec_0.amr"));
    // Without addSize the total does not move.
    EXPECT_EQ(0, m_model->GetTotalBytes());
}

TEST_F(SlideMediaTest, RefusalsLeaveNothingBehindAndKeepTheCopyError)
{
    MMS_SLIDE *slide = NewSlide();
    const std::u16string other = Source("data.zzz", "data");
    struct Case {
        const char *what;
        MMS_SLIDE *slide;
        LPCWSTR source;
    } cases[] = {
        {"no slide", nullptr, other.c_str()},
        {"missing source", slide, u"\\Src\\missing.amr"},
        {"a kind without a slot", slide, other.c_str()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(0, m_model->AddMediaToSlide(c.slide, c.source, 0, 0, 0, 0, nullptr, 0, TRUE)) << c.what;
    EXPECT_EQ(0, m_model->RemoveMediaFromSlide(slide, 5, TRUE, TRUE));
    EXPECT_EQ(0, m_model->RemoveMediaFromSlide(nullptr, MEDIA_KIND_SOUND, TRUE, TRUE));

    const std::u16string big = Source("big.amr", std::string(4096, 'b'));
    // Leaves 2 KB, 2048 bytes, for a source of 4096, so the copy has to fail.
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 2, FALSE, HKEY_LOCAL_MACHINE));
    // Cleared first, so a disk-full code can only come from this add. It is read straight after
    // the call, before anything else can change it.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, Add(slide, big));
    EXPECT_EQ(DWORD(ERROR_DISK_FULL), GetLastError());
    EXPECT_EQ(0, m_model->GetContent()->m_parts.m_nCount);
    EXPECT_FALSE(PartFileExists(u"big.amr"));
    EXPECT_EQ(0, m_model->GetTotalBytes());
}

}  // namespace
}  // namespace slide_test
