// The compose frame's slide and media edits: slides inserted and deleted
// around the signature slide, media that fail to go in, slide durations that
// follow the media, the message mode of a CDMA video message, the slide
// layout, the SMS fallback's recipients and text, and the message saved as a
// template.
#include <string>

#include "FrameSlidesFixture.h"
#include "core/files/FileUtils.h"
#include "core/files/RegUtils.h"
#include "forms/compose/ComposeConfig.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposerFrame.h"
#include "forms/compose/TemplateStore.h"
#include "resources/tessaly_res.h"
#include "store/MsgContent.h"
#include "support/MediaFixtures.h"
#include "forms/compose/VoiceMailItem.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "support/AudioSignals.h"

namespace composer_frame_slides_test {

using frame_slides::FrameSlidesTest;
using frame_slides::Ucs2Bytes;

// Lies under HKEY_LOCAL_MACHINE; the duration test changes MaxDuration here, in milliseconds.
constexpr WCHAR kComposeUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";

// Adds helpers that build slides for the frame. AddSlideWith works on the model directly and so
// goes round the frame's own AddMedia, which leaves the frame unaware of what a slide means: tests
// that need a signature slide have to set m_bSignatureLast themselves.
class ComposerFrameSlides : public FrameSlidesTest {
protected:
    // A frame over a fresh draft with one empty slide.
    CSlideModel *FrameWithOneSlide()
    {
        MakeFrame();
        // No signature is set up, so the load adds only the first, empty slide.
        return Load(COMPOSE_MODE_NEW);
    }
    // A slide at the end of the frame's model, holding these files.
    void AddSlideWith(CSlideModel *model, std::initializer_list<std::u16string> files)
    {
        MMS_SLIDE *slide = nullptr;
        // An index of -1 appends. A failed assertion in this helper ends the helper but not the
        // test that called it, so later checks in the test may run on an unfinished slide.
        ASSERT_TRUE(model->InsertSlide(-1, 0, &slide));
        for (const std::u16string &file : files)
            ASSERT_TRUE(model->AddMediaToSlide(slide, file.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, 0, TRUE));
    }
    static BOOL Has(CSlideModel *model, int index, int slot) { return Part(model, index, slot) != nullptr; }
};

TEST_F(ComposerFrameSlides, DeletingTheOnlySlideLeavesItEmptyAndDeletingTheSignatureSlideForgetsIt)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE, 1, FALSE));
    CSlideModel *model = FrameWithOneSlide();
    ASSERT_TRUE(m_frame->AddMedia(0, PartFile("a.txt", Ucs2Bytes(u"a")).c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
    ASSERT_TRUE(m_frame->AddMedia(0, PutInputFile(device, "s.wav", Wav(1000)).c_str(), 0, 0, 0xFFFFFF, 12, nullptr,
                                  TRUE));
    // Both AddMedia calls are edits, so the flag is cleared to let the deletion raise it again.
    model->m_bModified = FALSE;
    EXPECT_TRUE(m_frame->DeleteSlide(0));
    // A message keeps at least one slide: deleting the last one takes its media away and leaves
    // the slide itself in place.
    EXPECT_EQ(model->GetSlideCount(), 1);
    EXPECT_TRUE(model->IsCurrentSlideEmpty());
    EXPECT_TRUE(model->m_bModified);
    EXPECT_EQ(model->GetTotalBytes(), 0) << "the parts' files went with them";

    AddSlideWith(model, {PartFile("sig.txt", Ucs2Bytes(u"Regards"))});
    model->m_nCurrentSlide = 1;
    // Set by hand, because the signature slide went straight into the model. Deleting that slide
    // must clear the flag, or the slide that is last afterwards would be taken for the signature.
    m_frame->m_bSignatureLast = TRUE;
    EXPECT_TRUE(m_frame->DeleteSlide(1));
    EXPECT_EQ(model->GetSlideCount(), 1);
    EXPECT_FALSE(m_frame->m_bSignatureLast);
    // One slide is left, so index 5 is out of range, and the call returns FALSE.
    EXPECT_FALSE(m_frame->DeleteSlide(5)) << "no such slide";
}

TEST_F(ComposerFrameSlides, ANewSlideGoesBeforeTheSignatureSlideAndBecomesCurrent)
{
    struct Case {
        BOOL signatureInLastSlide;
        int current;
        int newIndex;   // where the empty slide lands, and the current index after
    };
    // The new slide normally goes after the current one. Only when the setting is on and the
    // signature slide is itself current does it take that slide's index instead, so a current
    // index of 1 gives 1 with the setting and 2 without it.
    const Case cases[] = {
        {TRUE, 1, 1},    // the signature slide is current and last: the new slide goes in front
        {FALSE, 1, 2},   // without the setting it goes after it
        {TRUE, 0, 1},    // another slide current: after it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.signatureInLastSlide << " current " << c.current);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE, c.signatureInLastSlide, FALSE));
        NewMessage();
        CSlideModel *model = FrameWithOneSlide();
        AddSlideWith(model, {PartFile("sig.txt", Ucs2Bytes(u"Regards"))});
        m_frame->m_bSignatureLast = TRUE;
        model->m_nCurrentSlide = c.current;
        model->m_bModified = FALSE;

        ASSERT_TRUE(m_frame->InsertSlideAfterCurrent());
        EXPECT_EQ(model->GetSlideCount(), 3);
        EXPECT_EQ(model->m_nCurrentSlide, c.newIndex);
        EXPECT_TRUE(model->IsCurrentSlideEmpty());
        // An empty slide has no medium to take its length from, so it starts with the default
        // duration.
        EXPECT_EQ(model->GetCurrentSlide()->duration, int(Smil_GetDefaultSlideDuration()));
        EXPECT_TRUE(model->m_bModified);
        // The signature is found at whichever of the indexes 1 and 2 the new slide did not take.
        // In the third row it moves from 1 to 2 although the new slide went after slide 0.
        EXPECT_EQ(SlideText(model, c.newIndex == 2 ? 1 : 2), u"Regards");
    }
}

TEST_F(ComposerFrameSlides, ASlideLastsAsLongAsItsLongestMediumAndNeverAboveMaxDuration)
{
    CSlideModel *model = FrameWithOneSlide();
    MMS_SLIDE *slide = model->GetSlide(0);
    // Shorter than the sound about to be added, so the 12 seconds have to lengthen the slide.
    slide->duration = 5000;
    const std::u16string sound = PutInputFile(device, "twelve.wav", Wav(12000));
    ASSERT_TRUE(m_frame->AddMedia(0, sound.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
    EXPECT_EQ(slide->duration, 12000);

    ASSERT_TRUE(m_frame->RemoveMediaFromSlide(0, MEDIA_KIND_SOUND, TRUE, TRUE));
    // The slide falls back to the default duration and not to the 5000 it had before the sound, so
    // the earlier value is not remembered.
    EXPECT_EQ(slide->duration, int(Smil_GetDefaultSlideDuration()));

    // A shorter sound leaves a longer slide alone when added.
    slide->duration = 9000;
    ASSERT_TRUE(m_frame->AddMedia(0, PutInputFile(device, "two.wav", Wav(2000)).c_str(), 0, 0, 0xFFFFFF, 12, nullptr,
                                  TRUE));
    EXPECT_EQ(slide->duration, 9000);

    // Removing another medium measures the slide again, within MaxDuration.
    ASSERT_TRUE(m_frame->AddMedia(0, sound.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
    ASSERT_TRUE(m_frame->AddMedia(0, PartJpeg("p.jpg", 32, 32).c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
    // The limit is lowered only after the media are in, so it is the measuring at removal that
    // applies it: the sound lasts 12000, the limit is 8000, and the slide gets 8000.
    ASSERT_TRUE(Reg_WriteDword(kComposeUiKey, u"MaxDuration", 8000, FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(m_frame->RemoveMediaFromSlide(0, MEDIA_KIND_PICTURE, TRUE, TRUE));
    EXPECT_EQ(slide->duration, 8000);
    ASSERT_TRUE(Reg_WriteDword(kComposeUiKey, u"MaxDuration", 60000, FALSE, HKEY_LOCAL_MACHINE));
    // The slide has no video. The call still succeeds and measures the slide again, and with the
    // limit back at 60000 the sound's full 12000 returns.
    ASSERT_TRUE(m_frame->RemoveMediaFromSlide(0, MEDIA_KIND_VIDEO, TRUE, TRUE));
    EXPECT_EQ(slide->duration, 12000);
}

TEST_F(ComposerFrameSlides, AFileThatCannotGoInSaysWhyAndAFailedPickIsForgotten)
{
    struct Case {
        const char *what;
        BOOL longName;
        BOOL diskFull;
        UINT box;   // 0: none
    };
    const Case cases[] = {
        {"file name too long", TRUE, FALSE, IDS_COMPOSE_FILE_NAME_TOO_LONG},
        {"disk full", FALSE, TRUE, IDS_COMPOSE_DISK_FULL},
        {"no such slide", FALSE, FALSE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CSlideModel *model = FrameWithOneSlide();
        // The long name is 230 letters and the extension, 234 characters in all. The other rows
        // use a short name, so the length of the name is the only thing wrong in the first row.
        const std::u16string file =
            PutInputFile(device, c.longName ? std::string(230, 'n') + ".wav" : "tone.wav", Wav(500));
        ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", c.diskFull ? 0 : 1 << 20, FALSE,
                                   HKEY_LOCAL_MACHINE));
        // The row without a box aims at slide 7 of a one-slide model. That failure is silent,
        // while the other two rows use slide 0 and must each show a box.
        const int slide = c.box ? 0 : 7;
        AnswerBoxes(IDOK);
        model->m_bModified = FALSE;
        EXPECT_FALSE(m_frame->AddMedia(slide, file.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
        EXPECT_FALSE(model->m_bModified);
        EXPECT_FALSE(Has(model, 0, SLIDE_SLOT_AUDIO));
        if (c.box) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].text, Text(c.box));
        } else {
            EXPECT_TRUE(m_boxes.empty());
        }

        // In the start-up pick the failure ends the pick instead.
        m_frame->m_bEditMode = FALSE;
        m_frame->m_strPickedPath = file.c_str();
        m_frame->m_nPickedType = MEDIA_TYPE_WAV;
        EXPECT_TRUE(m_frame->AddMedia(slide, file.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
        EXPECT_TRUE(m_frame->m_strPickedPath.IsEmpty());
        EXPECT_EQ(m_frame->m_nPickedType, MEDIA_TYPE_UNKNOWN);
        // The space is restored only after the second call, since both calls in the full-disk row
        // must meet the same failure. Without it the next pass would start on a full store.
        ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 1 << 20, FALSE, HKEY_LOCAL_MACHINE));
    }
}

TEST_F(ComposerFrameSlides, TheMessageModeFollowsTheContentAndTheClass)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, 1, FALSE));
    // The class names are read from the configuration, so the rows stay right if the configured
    // names change.
    CString mmsClass, videoClass;
    Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mmsClass, CONFIG_STRING_CHARS);
    Config_GetString(SETTING_STRING_VIDRA_CLASS_NAME, &videoClass, CONFIG_STRING_CHARS);
    enum { MMS, VIDEO, OTHER };
    struct Case {
        int messageClass;
        const char *files;   // p picture, s sound, v video, one slide each letter group
        int classified;
        int mode;
        BOOL fits;
    };
    // The classification is 3 for no media, 2 for a picture or a sound, 1 for a video alone and 0
    // for a video with a sound. The content picks the mode and the class only has to agree: a
    // video alone in an MMS gives video mode and FALSE. Without media the class decides, and a
    // class that is neither of the two fits nothing.
    const Case cases[] = {
        {MMS, "", 3, MESSAGE_MODE_MMS, TRUE},
        {MMS, "p", 2, MESSAGE_MODE_MMS, TRUE},
        {MMS, "v", 1, MESSAGE_MODE_VIDEO, FALSE},
        {MMS, "vs", 0, MESSAGE_MODE_MMS, TRUE},
        {VIDEO, "", 3, MESSAGE_MODE_VIDEO, TRUE},
        {VIDEO, "v", 1, MESSAGE_MODE_VIDEO, TRUE},
        {VIDEO, "s", 2, MESSAGE_MODE_MMS, FALSE},
        {OTHER, "", 3, MESSAGE_MODE_NEITHER, FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.messageClass << " media '" << c.files << "'");
        NewMessage();
        MakeFrame(1, c.messageClass == MMS ? static_cast<LPCWSTR>(mmsClass)
                     : c.messageClass == VIDEO ? static_cast<LPCWSTR>(videoClass)
                                              : u"IPM.Note");
        CSlideModel *model = Load(COMPOSE_MODE_NEW);
        for (const char *f = c.files; *f; ++f) {
            const std::u16string file = *f == 'p'   ? PartJpeg("p.jpg", 16, 16)
                                        : *f == 's' ? PartFile("s.wav", Wav(100))
                                                    : PartFile("v.3gp", "video");
            // Every letter of a row goes onto slide 0, so "vs" is one slide holding both a video
            // and a sound.
            ASSERT_TRUE(model->AddMediaToSlide(model->GetSlide(0), file.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, 0, TRUE));
        }
        EXPECT_EQ(m_frame->ClassifyContent(model), c.classified);
        EXPECT_EQ(m_frame->ChooseMessageMode(TRUE), c.fits);
        EXPECT_EQ(m_frame->m_nMessageMode, c.mode);
        // The two global flags follow the mode that was chosen and not the message class. In the
        // last row the mode is neither, so both must be off.
        EXPECT_EQ(QVR_Global::GetGlobal()->m_bAllowPicture, c.mode == MESSAGE_MODE_MMS);
        EXPECT_EQ(QVR_Global::GetGlobal()->m_bAllowVideo, c.mode == MESSAGE_MODE_VIDEO);
    }

    // Without content the class alone decides; without CDMA nothing changes.
    m_frame->m_nMessageMode = MESSAGE_MODE_NONE;
    EXPECT_TRUE(m_frame->ChooseMessageMode(FALSE));
    EXPECT_EQ(m_frame->m_nMessageMode, MESSAGE_MODE_NONE) << "the other class keeps the mode";
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, 0, FALSE));
    EXPECT_TRUE(m_frame->ChooseMessageMode(TRUE));
    EXPECT_EQ(m_frame->m_nMessageMode, MESSAGE_MODE_NONE);
    // No model gives -1, which stays apart from the 3 that stands for a model without media.
    EXPECT_EQ(m_frame->ClassifyContent(nullptr), -1);
}

TEST_F(ComposerFrameSlides, MoreSlidesThanAVideoMessageMayHaveMakeAnMms)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, 1, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT, 1, FALSE));
    CString videoClass;
    Config_GetString(SETTING_STRING_VIDRA_CLASS_NAME, &videoClass, CONFIG_STRING_CHARS);
    MakeFrame(1, videoClass);
    CSlideModel *model = Load(COMPOSE_MODE_NEW);
    // The load has already made one empty slide, so this is the second and exceeds the limit of 1.
    // The same single video fits the class when the count allows it, which leaves the slide count
    // as the reason for MMS mode and FALSE.
    AddSlideWith(model, {PartFile("v.3gp", "video")});
    EXPECT_FALSE(m_frame->ChooseMessageMode(TRUE));
    EXPECT_EQ(m_frame->m_nMessageMode, MESSAGE_MODE_MMS);
}

TEST_F(ComposerFrameSlides, LayoutsWithOneRegionDropTheMediaThatHaveNoPlace)
{
    struct Case {
        int layout;
        BOOL visualsStay;
        BOOL textsStay;
    };
    const Case cases[] = {
        {SLIDE_LAYOUT_TEXT_ONLY, FALSE, TRUE},
        {SLIDE_LAYOUT_PICTURE_ONLY, TRUE, FALSE},
        {SLIDE_LAYOUT_TEXT_BELOW, TRUE, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout);
        NewMessage();
        MakeFrame();
        // Loaded with TRUE the model starts without the usual empty slide, so the two slides added
        // next have the indexes 0 and 1 that the checks use.
        CSlideModel *model = Load(COMPOSE_MODE_NEW, TRUE);
        // One slide carries a picture and the other a video, because a layout without a visual
        // region has to drop both kinds, and on every slide rather than only the current one.
        AddSlideWith(model, {PartJpeg("p.jpg", 16, 16), PartFile("a.txt", Ucs2Bytes(u"a"))});
        AddSlideWith(model, {PartFile("v.3gp", "video"), PartFile("b.txt", Ucs2Bytes(u"b"))});
        model->m_bModified = FALSE;
        // Setting the member changes nothing in the slides yet; ApplyLayout carries it out.
        m_frame->m_nLayout = c.layout;

        ASSERT_TRUE(m_frame->ApplyLayout());
        EXPECT_TRUE(model->m_bModified);
        EXPECT_EQ(Has(model, 0, SLIDE_SLOT_IMAGE), c.visualsStay);
        EXPECT_EQ(Has(model, 1, SLIDE_SLOT_VIDEO), c.visualsStay);
        EXPECT_EQ(Has(model, 0, SLIDE_SLOT_TEXT), c.textsStay);
        EXPECT_EQ(Has(model, 1, SLIDE_SLOT_TEXT), c.textsStay);
        // Two regions are left only where both visuals and texts stay. The other two layouts must
        // also lose the region itself, not just the media in it.
        EXPECT_EQ(model->GetContent()->regionCount, c.visualsStay && c.textsStay ? 2 : 1);
    }
}

TEST_F(ComposerFrameSlides, TheSmsFallbackKeepsPhoneNumbersAndJoinsSubjectAndSlideTexts)
{
    struct Case {
        const char16_t *subject;
        std::vector<std::u16string> texts;
        const char16_t *text;
    };
    const Case cases[] = {
        {u"Hi", {u"a", u"b"}, u"Hi a b"},
        {u"", {u"a"}, u"a"},
    };
    for (const Case &c : cases) {
        // Copies each character to a narrow one, which works because the expected texts are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.text, c.text + std::u16string(c.text).size()));
        NewMessage();
        CMsgProps *props = m_message->GetProps();
        // The three lists hold what the fallback has to sort out: a mail address that must
        // disappear, a number wrapped in a display name that must be stripped, and a bare number.
        // The result keeps the order of the lists, so 0003 comes before 0002.
        ASSERT_TRUE(props->SetRecipients(u"+15550001;bob@example.com;", u"\"Ann\"<+15550003>;", u"+15550002;"));
        ASSERT_TRUE(props->SetSubject(c.subject));
        MakeFrame();
        CSlideModel *model = Load(COMPOSE_MODE_NEW, TRUE);
        for (size_t i = 0; i < c.texts.size(); ++i)
            AddSlideWith(model, {PartFile("t" + std::to_string(i) + ".txt", Ucs2Bytes(c.texts[i]))});
        // A slide without text at the end must add nothing to the joined text, not even a space.
        AddSlideWith(model, {PartJpeg("p.jpg", 16, 16)});
        // The header is made once the recipients and the subject are set, and before the fallback
        // is collected.
        ASSERT_TRUE(m_frame->CreateHeader());

        CString recipients, text;
        ASSERT_TRUE(m_frame->CollectSmsFallback(&recipients, &text));
        EXPECT_EQ(std::u16string(recipients), u"+15550001;+15550003;+15550002;");
        // The pieces are joined by one space, so "Hi", "a" and "b" give "Hi a b". An empty subject
        // adds no piece, so the second text does not begin with a space.
        EXPECT_EQ(std::u16string(text), c.text);
    }
}

TEST_F(ComposerFrameSlides, SavingAsATemplateAsksBeforeItReplacesOneOfTheSameName)
{
    FrameWithOneSlide();
    ASSERT_TRUE(m_frame->AddMedia(0, PartJpeg("p.jpg", 24, 24).c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
    // The subject serves as the template's name, which is what the lookup by "Trip" depends on.
    ASSERT_TRUE(m_message->GetProps()->SetSubject(u"Trip"));
    AnswerBoxes(IDOK);
    EXPECT_FALSE(m_frame->SaveAsTemplate(FALSE)) << "not confirmed";
    ASSERT_TRUE(m_frame->SaveAsTemplate(TRUE));
    // One box after two calls: the unconfirmed call showed none and only the save reported.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_COMPOSE_TEMPLATE_SAVED));

    // Opens the store anew on each call, so it sees what was really saved and not a list read
    // earlier. The paths are copied out because the item belongs to the store, which ends with the
    // lambda.
    auto storedPackage = [this](CString *package, CString *preview) {
        CTemplateStore store;
        Template_OpenStore(&store);
        const CTemplateItem *item = store.FindByName(u"Trip");
        if (!item)
            return false;
        *package = item->m_strContentPath;
        *preview = item->m_strPreviewPath;
        return true;
    };
    CString package, preview;
    ASSERT_TRUE(storedPackage(&package, &preview));
    EXPECT_FALSE(preview.IsEmpty()) << "the picture stands for the template";
    const std::string first = DeviceBytes(std::u16string(package));
    ASSERT_FALSE(first.empty());

    // The message grows; No keeps the stored template as it was.
    ASSERT_TRUE(m_frame->SetSlideText(u"more"));
    // Also starts the list of boxes afresh, since the count below is 1 again and covers only the
    // question.
    AnswerQuestions(IDNO);
    EXPECT_FALSE(m_frame->SaveAsTemplate(TRUE));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_COMPOSE_TEMPLATE_EXISTS));
    // The low four bits of the flags hold the button set, so the mask leaves any icon or default
    // button out of the comparison.
    EXPECT_EQ(m_boxes[0].flags & 0xF, UINT(MB_YESNO));
    ASSERT_TRUE(storedPackage(&package, &preview));
    EXPECT_EQ(DeviceBytes(std::u16string(package)), first);

    AnswerQuestions(IDYES);
    ASSERT_TRUE(m_frame->SaveAsTemplate(TRUE));
    // The question comes first and the confirmation second. After No there was only the question.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].text, Text(IDS_COMPOSE_TEMPLATE_SAVED));
    // The paths are fetched again because replacing the template may have given it a different
    // file.
    ASSERT_TRUE(storedPackage(&package, &preview));
    EXPECT_NE(DeviceBytes(std::u16string(package)), first);
}

TEST_F(ComposerFrameSlides, ARecordingIsCommittedOnceAndKeptUnderANameOfItsOwn)
{
    // Puts the test in charge of time, so the recording grows only as the clock is advanced below.
    // In SYSTEMTIME the day of the week stands between month and day.
    Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
    const std::vector<int16_t> microphone = Tone(440, 20000);
    Test_SetMicrophone(microphone.data(), microphone.size());
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 1, TRUE));
    // This setting asks for a copy in the record folder, which the second half of the test looks
    // for.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SAVE_RECORD, 1, FALSE));
    CString voiceClass;
    Config_GetString(SETTING_STRING_VOICEMAIL_CLASS, &voiceClass, CONFIG_STRING_CHARS);
    CComposerFrame *frame = MakeFrame(1, voiceClass);
    // The full LoadMessage is used, and the voice message class makes it build the recording panel
    // that the test works with.
    ASSERT_EQ(frame->LoadMessage(COMPOSE_MODE_NEW, m_message.get()), S_OK);
    CVoiceMailItem *panel = frame->m_pVoiceMailItem;
    ASSERT_NE(panel, nullptr);
    // A commit without a recording must leave the flag clear, or the real commit later would be
    // refused as a second one.
    EXPECT_FALSE(frame->CommitVoiceRecording()) << "nothing recorded yet";
    EXPECT_FALSE(frame->m_bRecordingCommitted);

    // A second of the microphone through the panel's buttons.
    auto tap = [panel](const RECT &button) {
        RECT r = button;
        MapWindowPoints(panel->m_hWnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
        Auto_ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    tap(panel->m_rcRecord);
    ASSERT_EQ(panel->GetState(), VOICE_STATE_RECORDING);
    // Ten steps of 100 ms make the second, so that whatever runs on timers during a recording gets
    // its turn along the way.
    for (int ms = 0; ms < 1000; ms += 100)
        Auto_AdvanceClock(100);
    tap(panel->m_rcStop);
    ASSERT_TRUE(panel->HasRecording());
    CString recording;
    ASSERT_TRUE(panel->GetFilePath(&recording));
    // The bytes are read before the commit, so the kept copy is compared with what the panel
    // recorded, whatever the commit does to the panel's file.
    const std::string recorded = DeviceBytes(std::u16string(recording));
    ASSERT_FALSE(recorded.empty());

    // A keep of an earlier recording under the first free name stays.
    CString folder;
    Config_GetFolder(SETTING_FOLDER_RECORD, &folder);
    // Name 0 is taken, so the commit has to move on to voicemsg_1.amr and must not overwrite this
    // file. The folder is joined without a separator and has to end in one.
    const std::u16string earlier = std::u16string(folder) + u"voicemsg_0.amr";
    device.WriteFile(DeviceBytesPath(earlier), "earlier");

    EXPECT_TRUE(frame->CommitVoiceRecording());
    EXPECT_TRUE(frame->m_bRecordingCommitted);
    EXPECT_EQ(panel->GetState(), VOICE_STATE_STOPPED);
    EXPECT_TRUE(m_message->GetProps()->GetFlags() & MSGFLAG_VOICEMAIL);
    EXPECT_EQ(DeviceBytes(std::u16string(folder) + u"voicemsg_1.amr"), recorded);
    EXPECT_EQ(DeviceBytes(earlier), "earlier");

    // The panel still has its recording, so it is the committed flag that stops this call. Without
    // it a second copy would appear as voicemsg_2.amr.
    EXPECT_FALSE(frame->CommitVoiceRecording()) << "a recording is committed once";
    EXPECT_FALSE(File_Exists((std::u16string(folder) + u"voicemsg_2.amr").c_str()));
}

}  // namespace composer_frame_slides_test
