// What the compose side asks of the slide model: the message size, parts
// outside the slides, where a slide's colours and font size live, moving and
// detaching slides, and the tests behind the slide commands.
#include "SlideFixture.h"

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/SmilWriter.h"

namespace slide_test {
namespace {

// Differs from the white default 0xFFFFFF, so a test can tell the message's own background from
// the fallback.
constexpr COLORREF kMessageBackground = RGB(0x20, 0x30, 0x40);

// Works directly on the content records, so style, order and size rules can be tested without real
// media files behind each slot.
class SlideEditTest : public SlideTest {
protected:
    CMsgContent &Content() { return *m_model->GetContent(); }

    // Position -1 appends, so the slides have the indexes 0, 1, 2 in the order of the calls.
    MMS_SLIDE *AppendSlide()
    {
        MMS_SLIDE *slide = nullptr;
        EXPECT_EQ(1, m_model->InsertSlide(-1, 0, &slide));
        return slide;
    }
    // A slot holding a new part of the content, without a file.
    MMS_PART *Fill(MMS_SLIDE *slide, int slot, LPCWSTR name, MEDIA_TYPE type)
    {
        MMS_PART *part = Content().AddPart(name, type);
        slide->media[slot] = new MMS_SLIDE_MEDIA{slot == SLIDE_SLOT_TEXT ? 1 : 0, 0, 0, part, nullptr};
        // The slide record now refers to the part, and the part's count must say so. Code that
        // takes the record away again has to lower it.
        ++part->refCount;
        return part;
    }
    // Replaces the regions with a single text region in a root of 176 by 144, so the estimated
    // presentation size doesn't depend on an earlier layout. The old array is freed first, and
    // regionCount must match the new one.
    void OneTextRegion()
    {
        delete[] Content().regions;
        Content().regions = new MMS_REGION[1]{{MMS_REGION_TEXT, 0, 0, 100, 100, MMS_FIT_MEET}};
        Content().regionCount = 1;
        Content().rootWidth = 176;
        Content().rootHeight = 144;
        Content().background = 0xFFFFFF;
    }
};

TEST_F(SlideEditTest, MessageSizeIsPartsPlusPresentationPlusHeaders)
{
    // A model without a message has no content, so its size is 0 without even the fixed
    // allowances, and it accepts no parts.
    CSlideModel empty(nullptr, FALSE);
    EXPECT_EQ(0, empty.GetMessageSize());
    EXPECT_EQ(0, empty.AddPimPart(u"\\Src\\a.vcf", 1));

    OneTextRegion();
    // With no parts and no slides, what remains is 256 bytes for the bare presentation and 256 for
    // the headers, 512 together.
    EXPECT_EQ(256 + 256, m_model->GetMessageSize());

    MMS_SLIDE *slide = AppendSlide();
    slide->duration = 5000;
    ASSERT_EQ(1, m_model->AddMediaToSlide(slide, Source("tune.amr", std::string(300, 's')).c_str(), 0, 0,
                                          0xFFFFFF, 12, nullptr, 0, TRUE));
    const std::u16string card = InPartFolder("card.vcf", std::string(120, 'v'));
    LIST_NODE *node = nullptr;
    ASSERT_EQ(1, m_model->AddPimPart(card.c_str(), 1, &node));
    // 300 bytes of sound and 120 of the card. The card counts although no slide shows it.
    EXPECT_EQ(420, CountedBytes());
    EXPECT_EQ(CountedBytes(), m_model->GetTotalBytes());
    const int estimate = Smil_EstimateSize(&Content());
    // The text that the slide adds to the presentation, 54 bytes. The card isn't in it, so the
    // estimate is 256 + 54 = 310 and the whole message 420 + 310 + 256 = 986.
    const std::string slideLines = "<par dur=\"5000ms\" >\r\n<audio src=\"tune.amr\"/>\r\n</par>\r\n";
    EXPECT_EQ(256 + int(slideLines.size()), estimate);
    EXPECT_EQ(420 + estimate + 256, m_model->GetMessageSize());
}

TEST_F(SlideEditTest, PimPartsStayOutsideTheSlides)
{
    const std::u16string calendar = InPartFolder("vCalendar.vcs", "BEGIN:VCALENDAR");
    const int attachments = m_model->GetPartCount();
    LIST_NODE *node = nullptr;
    ASSERT_EQ(1, m_model->AddPimPart(calendar.c_str(), 2, &node));
    ASSERT_NE(nullptr, node);
    const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
    // The kind passed to AddPimPart, here 2, ends up in the low digits of the part type.
    EXPECT_EQ(MEDIA_TYPE(0x50002), part->type);
    EXPECT_EQ(u"vCalendar.vcs", S(part->fileName));
    // No slide refers to the part, so its reference count stays 0; it belongs to the message as an
    // attachment.
    EXPECT_EQ(0, part->refCount);
    EXPECT_EQ(attachments + 1, m_model->GetPartCount());
    // The 15 characters of BEGIN:VCALENDAR, one byte each.
    EXPECT_EQ(15, m_model->GetTotalBytes());

    // A missing file and a null path are both refused before the counts change. The second call
    // also passes no place for the node.
    EXPECT_EQ(0, m_model->AddPimPart((m_folder + u"missing.vcf").c_str(), 1, &node));
    EXPECT_EQ(0, m_model->AddPimPart(nullptr, 1, nullptr));
    EXPECT_EQ(attachments + 1, m_model->GetPartCount());
    EXPECT_EQ(15, m_model->GetTotalBytes());
}

// A slide's style has one home: the text part if the slide has one, otherwise the slide record.
// Values are written to and read from that home, while the flags are set on both records.
TEST_F(SlideEditTest, TextStyleLivesInTheTextPartWhenThereIsOne)
{
    MMS_SLIDE *plain = AppendSlide();
    MMS_SLIDE *texted = AppendSlide();
    MMS_PART *text = Fill(texted, SLIDE_SLOT_TEXT, u"t.txt", MEDIA_TYPE_TEXT);
    Content().background = kMessageBackground;

    // Slide 0 gets colour (1, 2, 3) and size 20, slide 1 gets (1, 2, 4) and size 21, so a value
    // written to the wrong slide would show.
    for (int i : {0, 1}) {
        m_model->SetSlideTextColor(i, RGB(1, 2, 3 + i));
        m_model->SetSlideFontSize(i, 20 + i);
        m_model->SetSlideTextColorFlag(i, TRUE);
        m_model->SetSlideFontSizeFlag(i, TRUE);
        m_model->SetSlideBackgroundFlag(i, TRUE);
    }
    EXPECT_EQ(RGB(1, 2, 3), plain->fontColor);
    EXPECT_EQ(20, plain->fontSize);
    EXPECT_EQ(RGB(1, 2, 4), text->fontColor);
    EXPECT_EQ(21, text->fontSize);
    EXPECT_NE(RGB(1, 2, 4), texted->fontColor) << "values go to the home only";
    // The slide record keeps the default size 12, because 21 went to the text part.
    EXPECT_EQ(12, texted->fontSize);
    EXPECT_TRUE(text->hasFontColor && text->hasFontSize && text->hasBgColor);
    EXPECT_TRUE(texted->hasFontColor && texted->hasFontSize && texted->hasBgColor) << "flags go to both";
    EXPECT_EQ(RGB(1, 2, 4), m_model->GetSlideTextColor(1));
    EXPECT_EQ(21, m_model->GetSlideFontSize(1));

    // Missing slides give the defaults and take nothing.
    m_model->SetSlideFontSize(7, 30);
    m_model->SetSlideBackgroundFlag(-1, FALSE);
    EXPECT_EQ(COLORREF(0), m_model->GetSlideTextColor(7));
    EXPECT_EQ(12, m_model->GetSlideFontSize(7));
    EXPECT_EQ(COLORREF(0xFFFFFF), m_model->GetSlideBackgroundColor(7));
    // Without a message the getters still answer, with white and size 12, so callers need no check
    // of their own.
    CSlideModel empty(nullptr, FALSE);
    EXPECT_EQ(COLORREF(0xFFFFFF), empty.GetBackgroundColor());
    EXPECT_EQ(12, empty.GetSlideFontSize(0));
}

TEST_F(SlideEditTest, BackgroundsFallBackToTheMessageAndKeepWhatIsSet)
{
    m_model->SetBackgroundColor(kMessageBackground);
    EXPECT_EQ(kMessageBackground, m_model->GetBackgroundColor());
    MMS_SLIDE *plain = AppendSlide();
    MMS_SLIDE *texted = AppendSlide();
    MMS_PART *text = Fill(texted, SLIDE_SLOT_TEXT, u"t.txt", MEDIA_TYPE_TEXT);

    // The slide record's own colour does not count once a text part is there.
    texted->bgColor = RGB(9, 9, 9);
    texted->hasBgColor = TRUE;
    // Slide 1 has a colour in its own record, but the text part is its home and has none set, so
    // the message background applies.
    EXPECT_EQ(kMessageBackground, m_model->GetSlideBackgroundColor(1));
    EXPECT_EQ(kMessageBackground, m_model->GetSlideBackgroundColor(0));

    plain->bgColor = RGB(5, 5, 5);
    plain->hasBgColor = TRUE;
    text->bgColor = RGB(6, 6, 6);
    text->hasBgColor = TRUE;
    // With TRUE as the last argument a background already set wins, so (7, 7, 7) is ignored on
    // both slides.
    m_model->SetSlideBackgroundColor(0, RGB(7, 7, 7), TRUE);
    m_model->SetSlideBackgroundColor(1, RGB(7, 7, 7), TRUE);
    EXPECT_EQ(RGB(5, 5, 5), m_model->GetSlideBackgroundColor(0));
    EXPECT_EQ(RGB(6, 6, 6), m_model->GetSlideBackgroundColor(1));

    // With FALSE the new colour replaces the one that is set, again in the home only: slide 1's
    // own record keeps (9, 9, 9).
    m_model->SetSlideBackgroundColor(0, RGB(7, 7, 7), FALSE);
    m_model->SetSlideBackgroundColor(1, RGB(8, 8, 8), FALSE);
    EXPECT_EQ(RGB(7, 7, 7), plain->bgColor);
    EXPECT_EQ(RGB(8, 8, 8), text->bgColor);
    EXPECT_EQ(RGB(9, 9, 9), texted->bgColor);

    // Freezing writes each slide's effective background into its home.
    plain->hasBgColor = FALSE;
    text->hasBgColor = FALSE;
    m_model->FreezeSlideBackgrounds();
    EXPECT_EQ(kMessageBackground, plain->bgColor);
    EXPECT_EQ(kMessageBackground, text->bgColor);
    EXPECT_EQ(RGB(9, 9, 9), texted->bgColor);
}

TEST_F(SlideEditTest, SourcesFollowARenamedFile)
{
    const std::u16string sound = Source("rec.amr", "sound");
    const std::u16string clip = Source("clip.3gp", "video");
    MMS_SLIDE *slide = AppendSlide();
    ASSERT_EQ(1, m_model->AddMediaToSlide(slide, sound.c_str(), 0, 0, 0, 0, nullptr, 0, TRUE));
    ASSERT_EQ(1, m_model->AddMediaToSlide(slide, clip.c_str(), 0, 0, 0, 0, nullptr, 0, TRUE));
    CString name;
    // The lookup ignores letter case, in keeping with Windows file names. It returns the part's
    // name in the message, not the source path.
    m_model->GetPartNameOfSource(u"\\SRC\\REC.AMR", name);
    EXPECT_EQ(u"rec.amr", S(name));
    // A null source empties the output, so the name from the previous lookup can't be mistaken for
    // a result.
    m_model->GetPartNameOfSource(nullptr, name);
    EXPECT_EQ(u"", S(name));

    // Not yet there: nothing changes.
    EXPECT_EQ(0, m_model->RenameSource(MEDIA_TYPE_AMR, sound.c_str(), u"\\Src\\voice.amr"));
    m_model->GetPartNameOfSource(u"\\Src\\voice.amr", name);
    EXPECT_EQ(u"", S(name));

    // The file is moved first because RenameSource only accepts a new path that exists.
    ASSERT_TRUE(MoveFileW(sound.c_str(), u"\\Src\\voice.amr"));
    // Another type's entries stay as they are.
    EXPECT_EQ(0, m_model->RenameSource(MEDIA_TYPE_3GPP, sound.c_str(), u"\\Src\\voice.amr"));
    m_model->GetPartNameOfSource(u"\\Src\\voice.amr", name);
    EXPECT_EQ(u"", S(name));
    // The old path matches in any letter case. Only the remembered source changes; the part keeps
    // its name rec.amr.
    EXPECT_EQ(0, m_model->RenameSource(MEDIA_TYPE_AMR, u"\\src\\Rec.amr", u"\\Src\\voice.amr"));
    m_model->GetPartNameOfSource(u"\\Src\\voice.amr", name);
    EXPECT_EQ(u"rec.amr", S(name));
    m_model->GetPartNameOfSource(sound.c_str(), name);
    EXPECT_EQ(u"", S(name));
    // The other source was not involved and must still lead to its own part.
    m_model->GetPartNameOfSource(clip.c_str(), name);
    EXPECT_EQ(u"clip.3gp", S(name));
}

TEST_F(SlideEditTest, SwapAndDetachMoveSlideRecords)
{
    MMS_SLIDE *a = AppendSlide();
    MMS_SLIDE *b = AppendSlide();
    MMS_SLIDE *c = AppendSlide();
    const struct {
        int first, second, result;
    } cases[] = {{0, 5, 0}, {-1, 1, 0}, {2, 3, 0}};
    // One bad index, too high or negative, is enough to refuse the swap, and the order stays as it
    // was.
    for (const auto &k : cases)
        EXPECT_EQ(k.result, m_model->SwapSlides(k.first, k.second)) << k.first << "," << k.second;
    EXPECT_EQ(a, m_model->GetSlide(0));
    EXPECT_EQ(c, m_model->GetSlide(2));

    // Swapping 0 and 2 turns a, b, c into c, b, a; the records themselves stay at their addresses.
    EXPECT_EQ(1, m_model->SwapSlides(0, 2));
    EXPECT_EQ(c, m_model->GetSlide(0));
    EXPECT_EQ(b, m_model->GetSlide(1));
    EXPECT_EQ(a, m_model->GetSlide(2));

    EXPECT_EQ(nullptr, m_model->DetachSlide(3));
    // Detaching takes the slide out without destroying it, so the caller owns it and has to delete
    // it. The slides behind it move up: a goes from index 2 to 1.
    EXPECT_EQ(b, m_model->DetachSlide(1));
    EXPECT_EQ(2, m_model->GetSlideCount());
    EXPECT_EQ(a, m_model->GetSlide(1));
    MmsSlide_Delete(b);

    CSlideModel empty(nullptr, FALSE);
    EXPECT_EQ(0, empty.SwapSlides(0, 0));
    EXPECT_EQ(nullptr, empty.DetachSlide(0));
}

TEST_F(SlideEditTest, TextPartSizeCorrectsTheTotal)
{
    MMS_SLIDE *plain = AppendSlide();
    MMS_SLIDE *texted = AppendSlide();
    (void)plain;
    MMS_PART *text = Fill(texted, SLIDE_SLOT_TEXT, u"t.txt", MEDIA_TYPE_TEXT);
    const int before = m_model->GetTotalBytes();

    // The part had no size yet, so the total grows by the full 40.
    m_model->UpdateTextPartSize(1, 40, 40);
    EXPECT_EQ(before + 40, m_model->GetTotalBytes());
    EXPECT_EQ(40, text->originalSize);
    // An edit from 40 to 25 bytes, the new text added without its size.
    m_model->UpdateTextPartSize(1, 25, 25);
    EXPECT_EQ(before + 25, m_model->GetTotalBytes());
    m_model->UpdateTextPartSize(1, 0, 0);
    EXPECT_EQ(before, m_model->GetTotalBytes());

    m_model->UpdateTextPartSize(0, 99, 99);   // no text part
    m_model->UpdateTextPartSize(5, 99, 99);
    EXPECT_EQ(before, m_model->GetTotalBytes());
}

TEST_F(SlideEditTest, SlideTestsOfTheCommands)
{
    EXPECT_FALSE(m_model->HasMedia(FALSE));
    // With no slides there is no current slide, and that counts as empty.
    EXPECT_TRUE(m_model->IsCurrentSlideEmpty());
    MMS_SLIDE *first = AppendSlide();
    MMS_SLIDE *middle = AppendSlide();
    MMS_SLIDE *last = AppendSlide();
    (void)middle;
    Fill(first, SLIDE_SLOT_TEXT, u"t.txt", MEDIA_TYPE_TEXT);
    EXPECT_TRUE(m_model->HasMedia(FALSE));
    // Text alone satisfies HasMedia(FALSE) but not HasMedia(TRUE), which changes once a slide has
    // a video.
    EXPECT_FALSE(m_model->HasMedia(TRUE));
    Fill(last, SLIDE_SLOT_VIDEO, u"v.3gp", MEDIA_TYPE_3GPP);
    EXPECT_TRUE(m_model->HasMedia(TRUE));

    // A slot whose record has no part counts as empty.
    first->media[SLIDE_SLOT_IMAGE] = new MMS_SLIDE_MEDIA{0, 0, 0, nullptr, nullptr};
    Fill(first, SLIDE_SLOT_AUDIO, u"a.amr", MEDIA_TYPE_AMR);
    m_model->m_nCurrentSlide = 0;
    // A null argument asks about the current slide; a given slide, such as the last one further
    // down, is tested whichever slide is current.
    EXPECT_FALSE(m_model->HasImage(nullptr));
    EXPECT_TRUE(m_model->HasAudio(nullptr));
    EXPECT_FALSE(m_model->HasVideo(nullptr));
    EXPECT_TRUE(m_model->HasVideo(last));
    // Index 5 is beyond the three slides. The tests treat it as a slide with nothing in it and
    // don't read past the list.
    m_model->m_nCurrentSlide = 5;
    EXPECT_FALSE(m_model->HasAudio(nullptr));
    EXPECT_TRUE(m_model->IsCurrentSlideEmpty());

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MAX_SLIDES, 9, TRUE));
    // Three slides: the empty middle and the empty last one, and full ones.
    last->media[SLIDE_SLOT_VIDEO]->part->refCount--;
    delete last->media[SLIDE_SLOT_VIDEO];
    last->media[SLIDE_SLOT_VIDEO] = nullptr;
    const struct {
        int current;
        BOOL empty, isLast, canAdd;
    } cases[] = {
        {2, TRUE, TRUE, FALSE},   // empty and last: the new slide is already there
        {1, TRUE, FALSE, TRUE},
        {0, FALSE, FALSE, TRUE},
    };
    for (const auto &c : cases) {
        m_model->m_nCurrentSlide = c.current;
        EXPECT_EQ(c.empty, m_model->IsCurrentSlideEmpty()) << c.current;
        EXPECT_EQ(c.isLast, m_model->IsLastSlide()) << c.current;
        EXPECT_EQ(c.canAdd, m_model->CanAddSlide()) << c.current;
    }
    m_model->m_nCurrentSlide = 0;
    // Slide 0 is current and has media, so only the limit of 9 can be the reason for the refusal
    // that follows.
    while (m_model->GetSlideCount() < 9)
        AppendSlide();
    EXPECT_FALSE(m_model->CanAddSlide());
    // Raising the limit to 10 allows one more slide at once, so the setting is read at each call.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MAX_SLIDES, 10, TRUE));
    EXPECT_TRUE(m_model->CanAddSlide());

    CSlideModel empty(nullptr, FALSE);
    // With no slides the last index is 0 - 1 = -1, which equals the current one, so IsLastSlide
    // holds for an empty model.
    empty.m_nCurrentSlide = -1;
    EXPECT_TRUE(empty.IsLastSlide());
    EXPECT_FALSE(empty.HasMedia(FALSE));
}

}  // namespace
}  // namespace slide_test
