// The compose frame loading a stored message into its slides and writing
// them back: the first and the signature slide of a new message, when a
// message counts as modified, the finish step of a forward stub, slide texts
// with their recorded size, an HTML text rewritten whole or not at all, and
// templates checked against the message mode.
#include <string>

#include "FrameSlidesFixture.h"
#include "core/files/FileUtils.h"
#include "core/files/RegUtils.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposerFrame.h"
#include "platform/files.h"
#include "resources/tessaly_res.h"
#include "store/MsgContent.h"

namespace composer_frame_load_test {

using frame_slides::FrameSlidesTest;
using frame_slides::Ucs2Bytes;

// Adds nothing to the shared fixture and gives these tests their suite name. They rely on its
// inherited m_message, m_model, m_frame, m_core and m_boxes, and keep one order: settings and
// message content first, then MakeFrame, then a load, because the load judges what it finds at
// that moment.
class ComposerFrameLoad : public FrameSlidesTest {};

TEST_F(ComposerFrameLoad, ANewMessageGetsItsSignatureSlideAndCountsAsModifiedOnlyWithRecipientsOrAsAReply)
{
    struct Case {
        int action;
        const char16_t *to;
        BOOL onReply;
        int slides;
        BOOL modified;
    };
    // The signature is given either for new messages or for replies, and onReply says which. The
    // plain reply has it off and keeps one slide, while the reply to all has it on and gets two.
    // Both replies count as modified without any recipient.
    const Case cases[] = {
        {COMPOSE_MODE_NEW, u"", FALSE, 2, FALSE},
        {COMPOSE_MODE_NEW, u"+15550002", FALSE, 2, TRUE},
        {COMPOSE_MODE_REPLY, u"", FALSE, 1, TRUE},
        {COMPOSE_MODE_REPLY_ALL, u"", TRUE, 2, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << (*c.to ? " with" : " without") << " recipients");
        NewMessage();
        // Recipients go in before the frame loads, since they alone separate the first two rows:
        // an empty string leaves the new message unmodified, a number makes it modified.
        ASSERT_TRUE(m_message->GetProps()->SetRecipients(c.to, u"", u""));
        UseSignature(u"Regards, A", c.onReply);
        MakeFrame();
        CSlideModel *model = Load(c.action);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetSlideCount(), c.slides);
        EXPECT_EQ(model->m_nCurrentSlide, 0);
        // The signature goes into slide 1, so slide 0 stays free for the person's own text and is
        // also the current slide.
        EXPECT_EQ(SlideText(model, 0), u"") << "the first slide is empty";
        if (c.slides == 2) {
            EXPECT_EQ(SlideText(model, 1), u"Regards, A");
        }
        EXPECT_EQ(model->m_bModified, c.modified);
        EXPECT_TRUE(m_core->m_bTemplatePending);
        // Cleared so that the next pass has to see the flag raised afresh rather than left over
        // from this one.
        m_core->m_bTemplatePending = FALSE;
    }
}

TEST_F(ComposerFrameLoad, LoadingAFreshMessageBuildsAndShowsTheFrame)
{
    UseSignature(u"Regards, A", FALSE);
    CComposerFrame *frame = MakeFrame();
    EXPECT_FALSE(IsWindowVisible(frame->GetHwnd())) << "hidden until the panels exist";
    // LoadMessage is called directly here because the test needs its result code and the window's
    // state on both sides of the call.
    ASSERT_EQ(frame->LoadMessage(COMPOSE_MODE_NEW, m_message.get()), S_OK);
    EXPECT_TRUE(IsWindowVisible(frame->GetHwnd()));
    ASSERT_NE(frame->m_pSlideModel, nullptr);
    EXPECT_EQ(frame->m_pSlideModel->GetSlideCount(), 2);
    EXPECT_FALSE(frame->m_pSlideModel->m_bModified);
    // The refusal is the bare Win32 code cast to HRESULT, so the test compares the exact value. It
    // comes after a good load on purpose: the next check shows that a refused null also drops the
    // message held from before.
    EXPECT_EQ(frame->LoadMessage(COMPOSE_MODE_NEW, nullptr), HRESULT(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(frame->m_pMessage, nullptr);
}

TEST_F(ComposerFrameLoad, AResumedDraftTakesItsSignatureMarkAndGetsNoSecondSignature)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE, 1, FALSE));
    UseSignature(u"Regards, A", TRUE);
    // A draft saved with its signature as the last slide.
    AddSlide();
    // The first slide stays empty and the second takes the signature text, which gives the draft
    // the same shape a new message has after its first load.
    AddSlide();
    Put(m_model->GetSlide(1), PartFile("sig.txt", Ucs2Bytes(u"Regards, A")));
    // The slides must reach the message's package before the frame exists, because the frame
    // decodes them from there and not from the fixture's model.
    SaveFixtureSlides();
    // The extra flag is the stored mark that the last slide is a signature. The load turns it into
    // m_bSignatureLast, and that keeps the two slides from growing to three.
    ASSERT_TRUE(m_message->GetProps()->SetExtraFlag(TRUE));

    MakeFrame();
    CSlideModel *model = Load(COMPOSE_MODE_EDIT);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetSlideCount(), 2);
    EXPECT_TRUE(m_frame->m_bSignatureLast);
    EXPECT_FALSE(model->m_bModified);

    // A handed-over attachment waiting makes the signature a new slide.
    QVR_Global::GetGlobal()->m_strFormsText = u"\\My Documents\\in\\a.jpg";
    // The same frame loads the same draft again, so the waiting path is the only difference. It
    // accounts for both the third slide and the modified flag, which the first load left clear.
    model = Load(COMPOSE_MODE_EDIT);
    EXPECT_EQ(model->GetSlideCount(), 3);
    EXPECT_TRUE(model->m_bModified);
}

TEST_F(ComposerFrameLoad, AForwardStubClosedWithSaveKeepsStateSixAndWritesNoSlides)
{
    AddSlide();
    Put(m_model->GetSlide(0), PartFile("t.txt", Ucs2Bytes(u"body")));
    SaveFixtureSlides();
    CString package;
    m_message->GetPackagePath(&package);
    const std::string before = DeviceBytes(std::u16string(package));
    // An empty string here would let the comparison at the end pass with no package at all.
    ASSERT_FALSE(before.empty());

    CComposerFrame *frame = MakeFrame(6);
    // The action is set by hand because IsForwardWithoutDownload is asked before the load. State 6
    // together with the forward action is what makes this message a stub.
    frame->m_nComposeAction = COMPOSE_MODE_FORWARD;
    ASSERT_TRUE(frame->IsForwardWithoutDownload());
    CSlideModel *model = Load(COMPOSE_MODE_FORWARD, TRUE);
    EXPECT_EQ(model->GetSlideCount(), 1) << "no slide is added to a stub";
    // The flag is raised by hand to give the finish step a reason to write. The package must stay
    // byte for byte the same even so, which shows that the stub rule wins over the modified flag.
    model->m_bModified = TRUE;

    EXPECT_TRUE(frame->FinishEditing(TRUE, FALSE));
    // The frame has let go of its slides after a finish that returns TRUE, so the test does not
    // touch model from here on.
    EXPECT_EQ(frame->m_pSlideModel, nullptr);
    EXPECT_EQ(m_message->GetProps()->GetState(), 6);
    EXPECT_EQ(DeviceBytes(std::u16string(package)), before);
}

TEST_F(ComposerFrameLoad, FinishingAModifiedMessageWritesItsSlidesBackAndClearsTheFlag)
{
    MakeFrame();
    CSlideModel *model = Load(COMPOSE_MODE_REPLY);
    ASSERT_TRUE(m_frame->SetSlideText(u"hello"));
    ASSERT_TRUE(model->m_bModified);
    // This writes the slides without ending the edit: the frame keeps its model, and only the
    // modified flag is cleared.
    ASSERT_TRUE(m_frame->WriteBackSlides(TRUE, FALSE, FALSE));
    EXPECT_FALSE(model->m_bModified);
    // The message has no signature slide, so the stored mark must be off. A mark left on would
    // make the next load take the last slide for a signature.
    EXPECT_FALSE(m_message->GetProps()->GetExtraFlag());

    // The package holds the text: a fresh decode finds it.
    m_message->FreeContent();
    // The frame's pointer is cleared before the model is deleted, so that the coming load does not
    // meet a model that no longer exists.
    m_frame->m_pSlideModel = nullptr;
    delete model;
    model = Load(COMPOSE_MODE_EDIT);
    EXPECT_EQ(SlideText(model, 0), u"hello");
    EXPECT_TRUE(m_frame->FinishEditing(TRUE, FALSE));
    EXPECT_EQ(m_frame->m_pSlideModel, nullptr);
}

TEST_F(ComposerFrameLoad, TheFinishStepTellsTheFormWhatBecameOfTheMessage)
{
    struct Case {
        const char *what;
        BOOL discard;
        BOOL quiet;
        BOOL edited;
        BOOL result;
        DWORD closeAction;
        bool written;
    };
    // A discard is the one row that returns FALSE. A quiet finish still writes the package but
    // leaves the form's close action at nothing, the same value an untouched message gives, so the
    // action alone does not tell whether anything was written.
    const Case cases[] = {
        {"discarded", TRUE, FALSE, TRUE, FALSE, COMPOSE_CLOSE_DISCARD, false},
        {"edited", FALSE, FALSE, TRUE, TRUE, COMPOSE_CLOSE_SAVED, true},
        {"edited, quietly", FALSE, TRUE, TRUE, TRUE, COMPOSE_CLOSE_NOTHING, true},
        {"untouched", FALSE, FALSE, FALSE, TRUE, COMPOSE_CLOSE_NOTHING, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewMessage();
        CComposeForm form(nullptr);
        MakeFrame();
        m_frame->m_pForm = &form;
        CSlideModel *model = Load(COMPOSE_MODE_NEW);
        if (c.edited) {
            ASSERT_TRUE(m_frame->SetSlideText(u"x"));
        }
        m_frame->m_bDiscardOnClose = c.discard;
        CString package;
        m_message->GetPackagePath(&package);
        // No package may exist yet, otherwise finding one after the finish would not show that the
        // finish wrote it.
        ASSERT_FALSE(File_Exists(package));

        EXPECT_EQ(m_frame->FinishEditing(TRUE, c.quiet), c.result);
        EXPECT_EQ(form.m_nCloseAction, c.closeAction);
        EXPECT_EQ(bool(File_Exists(package)), c.written);
        EXPECT_EQ(m_frame->m_pSlideModel, c.result ? nullptr : model) << "a kept message keeps its slides";
        // The frame holds a pointer to form, which is local to this pass, while m_frame belongs to
        // the fixture. The frame therefore has to go before form does.
        m_frame.reset();
    }
}

TEST_F(ComposerFrameLoad, ASlideTextRecordsItsUtf8SizeAndAnEmptyTextRemovesThePart)
{
    MakeFrame();
    CSlideModel *model = Load(COMPOSE_MODE_NEW);
    // Sizes are compared as differences from this value, so the test does not depend on what an
    // empty slide counts for.
    const int before = model->GetTotalBytes();

    ASSERT_TRUE(m_frame->SetSlideText(u"abc"));
    MMS_PART *part = Part(model, 0, SLIDE_SLOT_TEXT);
    ASSERT_NE(part, nullptr);
    // Three characters, the terminating zero and the three bytes of the mark.
    EXPECT_EQ(part->originalSize, 7);
    EXPECT_EQ(model->GetTotalBytes() - before, 7);
    EXPECT_EQ(SlideText(model, 0), u"abc");
    EXPECT_EQ(m_frame->GetSlideTextUtf8Size(0), 7);

    // The same text again changes nothing.
    model->m_bModified = FALSE;
    // FALSE here means that nothing had to change. A text that could not be stored gives the same
    // result, so the return value alone does not tell the two apart.
    EXPECT_FALSE(m_frame->SetSlideText(u"abc"));
    EXPECT_FALSE(model->m_bModified);

    // A longer text replaces the part; the size follows it.
    ASSERT_TRUE(m_frame->SetSlideText(u"\u00e9t\u00e9"));
    // The accented letter takes two bytes in UTF-8, so the text is 2 + 1 + 2 = 5 bytes, and the
    // zero and the mark bring it to 9. The characters number three, as in "abc", so counting
    // characters would give 7 again.
    EXPECT_EQ(Part(model, 0, SLIDE_SLOT_TEXT)->originalSize, 5 + 1 + 3);
    EXPECT_EQ(model->GetTotalBytes() - before, 9);

    ASSERT_TRUE(m_frame->SetSlideText(u""));
    EXPECT_EQ(Part(model, 0, SLIDE_SLOT_TEXT), nullptr);
    EXPECT_TRUE(model->m_bModified);
    EXPECT_EQ(model->GetTotalBytes(), before);
}

TEST_F(ComposerFrameLoad, ATextThatCannotBeStoredLeavesTheOldOneWithItsStyle)
{
    MakeFrame();
    CSlideModel *model = Load(COMPOSE_MODE_NEW);
    ASSERT_TRUE(m_frame->SetSlideText(u"old"));
    // Colour and flag are set on the old text so that the end of the test can tell whether a
    // replacement part inherits them.
    model->SetSlideTextColor(0, RGB(0xC0, 0, 0));
    model->SetSlideTextColorFlag(0, TRUE);
    MMS_PART *old = Part(model, 0, SLIDE_SLOT_TEXT);
    ASSERT_NE(old, nullptr);
    // The path is copied now because the part is replaced later and its file name is then out of
    // reach. Folder and name are joined without a separator, so m_folder has to end in one.
    const std::u16string oldPath = std::u16string(m_folder) + std::u16string(old->fileName);
    const int bytes = model->GetTotalBytes();
    const int parts = model->GetPartCount();

    // The store is full: the new part's copy is refused and the person told.
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 0, FALSE, HKEY_LOCAL_MACHINE));
    AnswerBoxes(IDOK);
    model->m_bModified = FALSE;
    EXPECT_FALSE(m_frame->SetSlideText(u"new"));
    // The same pointer, not merely the same text: the old part must still be in its slot when the
    // new one fails, so it cannot be removed until the copy has succeeded.
    EXPECT_EQ(Part(model, 0, SLIDE_SLOT_TEXT), old);
    EXPECT_EQ(SlideText(model, 0), u"old");
    EXPECT_EQ(model->GetTotalBytes(), bytes);
    EXPECT_EQ(model->GetPartCount(), parts);
    EXPECT_FALSE(model->m_bModified);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_COMPOSE_DISK_FULL));

    // With room again the new text takes the old one's place and style, and
    // the old part's file goes.
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 1 << 20, FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(m_frame->SetSlideText(u"new!"));
    EXPECT_EQ(SlideText(model, 0), u"new!");
    EXPECT_EQ(model->GetPartCount(), parts);
    // One character more than "old": 4 + 1 + 3 = 8 bytes against 3 + 1 + 3 = 7. A larger
    // difference would mean that the old part is still counted.
    EXPECT_EQ(model->GetTotalBytes(), bytes + 1);
    EXPECT_FALSE(File_Exists(oldPath.c_str()));
    EXPECT_EQ(model->GetSlideTextColor(0), RGB(0xC0, 0, 0));
    EXPECT_TRUE(Part(model, 0, SLIDE_SLOT_TEXT)->hasFontColor);
}

TEST_F(ComposerFrameLoad, AnHtmlTextIsRewrittenInPlaceAndSurvivesAFailedRewrite)
{
    MakeFrame();
    CSlideModel *model = Load(COMPOSE_MODE_NEW);
    ASSERT_TRUE(m_frame->AddMedia(0, PartFile("page.htm", Ucs2Bytes(u"<p>old</p>")).c_str(), MEDIA_TYPE_HTML, 0,
                                  0xFFFFFF, 12, nullptr, TRUE));
    // An HTML file sits in the text slot, which is why SetSlideText reaches it as it does a plain
    // text.
    MMS_PART *part = Part(model, 0, SLIDE_SLOT_TEXT);
    ASSERT_NE(part, nullptr);
    const std::u16string name(part->fileName);
    const std::u16string path = std::u16string(m_folder) + name;
    const std::string old = DeviceBytes(path);

    // A part file that cannot be replaced stays as it was, and nothing of
    // the attempt is left in the part folder.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(m_frame->SetSlideText(u"<p>new</p>"));
    EXPECT_EQ(DeviceBytes(path), old);
    EXPECT_EQ(Part(model, 0, SLIDE_SLOT_TEXT), part);
    EXPECT_FALSE(File_Exists((path + u".new").c_str()));

    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    // Adding the page was itself an edit, so the flag is cleared to show that the rewrite raises
    // it.
    model->m_bModified = FALSE;
    ASSERT_TRUE(m_frame->SetSlideText(u"<p>new</p>"));
    // Unlike a plain text, the part object and its file name stay the same here and only the bytes
    // of the file change.
    EXPECT_EQ(Part(model, 0, SLIDE_SLOT_TEXT), part);
    EXPECT_EQ(std::u16string(part->fileName), name);
    EXPECT_EQ(DeviceBytes(path), Ucs2Bytes(u"<p>new</p>"));
    EXPECT_TRUE(model->m_bModified) << "the package must take the new text at close";
}

TEST_F(ComposerFrameLoad, ContentThatDoesNotFitTheClassIsRefusedAtLoad)
{
    // The check of content against message class depends on this setting; with it off, the mode is
    // left alone and the content is accepted.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, 1, FALSE));
    AddSlide();
    // The bytes are no video, yet the message is classed as one, so the load does not depend on
    // decoding the clip.
    Put(m_model->GetSlide(0), PartFile("clip.3gp", "not really a video"));
    SaveFixtureSlides();
    AnswerBoxes(IDOK);

    CComposerFrame *frame = MakeFrame();
    EXPECT_EQ(frame->LoadMessage(COMPOSE_MODE_FORWARD, m_message.get()), E_FAIL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_COMPOSE_CONTENT_NOT_CLASS));
    // The mode is already set to what the content calls for when the load is refused, so a caller
    // must go by the result code and not by the mode.
    EXPECT_EQ(frame->m_nMessageMode, MESSAGE_MODE_VIDEO);
    EXPECT_FALSE(IsWindowVisible(frame->GetHwnd()));
}

TEST_F(ComposerFrameLoad, ATemplateIsCheckedAgainstTheMessageMode)
{
    struct Case {
        const char *file;  // the template's one medium, or none
        int mode;
        BOOL accepted;
        UINT box;
    };
    // Only a medium of the wrong kind is refused: a video for an MMS, a sound for a video message.
    // Text alone suits either mode, and with no mode chosen the sound is accepted too.
    const Case cases[] = {
        {"clip.3gp", MESSAGE_MODE_MMS, FALSE, IDS_COMPOSE_TEMPLATE_NOT_MMS},
        {"tone.wav", MESSAGE_MODE_VIDEO, FALSE, IDS_COMPOSE_TEMPLATE_NOT_VIDEO},
        {"clip.3gp", MESSAGE_MODE_VIDEO, TRUE, 0},
        {nullptr, MESSAGE_MODE_MMS, TRUE, 0},
        {nullptr, MESSAGE_MODE_VIDEO, TRUE, 0},
        {"tone.wav", MESSAGE_MODE_NONE, TRUE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.file ? c.file : "no media") << " in mode " << c.mode);
        NewMessage();
        AddSlide();
        Put(m_model->GetSlide(0), PartFile("t.txt", Ucs2Bytes(u"template text")));
        // The first letter tells tone.wav from clip.3gp and picks a few bytes of content to go
        // with the name.
        if (c.file)
            Put(m_model->GetSlide(0), PartFile(c.file, c.file[0] == 't' ? "RIFF" : "video"));
        SaveFixtureSlides();
        // The fixture's own model goes once its slides are saved, leaving the frame to decode the
        // package for itself.
        m_model.reset();

        MakeFrame();
        Load(COMPOSE_MODE_NEW);
        // The mode is set after the load so that the row's value is the one the template meets,
        // whatever the load chose.
        m_frame->m_nMessageMode = c.mode;
        m_core->m_bTemplatePending = TRUE;
        m_core->m_bTemplateChange = TRUE;
        AnswerBoxes(IDOK);
        EXPECT_EQ(m_frame->ReloadAfterTemplate(TRUE), c.accepted);
        // This holds for refused templates as well, so a caller must not keep using a model
        // pointer taken before the call.
        EXPECT_EQ(m_frame->m_pSlideModel, nullptr) << "the old model went with the old content";
        if (c.box) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].text, Text(c.box));
            EXPECT_FALSE(m_core->m_bTemplatePending) << "a refused change offers no template again";
        } else {
            EXPECT_TRUE(m_boxes.empty());
        }
    }
}

TEST_F(ComposerFrameLoad, NoTemplateIsTakenOnceNoneIsPending)
{
    AddSlide();
    SaveFixtureSlides();
    MakeFrame();
    Load(COMPOSE_MODE_NEW);
    m_core->m_bTemplatePending = FALSE;
    // With nothing pending the call returns FALSE. The second call differs only in the flag, so
    // the flag alone decides between the two results.
    EXPECT_FALSE(m_frame->ReloadAfterTemplate(FALSE));
    m_core->m_bTemplatePending = TRUE;
    EXPECT_TRUE(m_frame->ReloadAfterTemplate(FALSE));
}

}  // namespace composer_frame_load_test
