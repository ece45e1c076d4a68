// The attachment and the body a compose request hands over: where each kind
// lands in the new message, and that the handed-over files are gone after.
#include <gtest/gtest.h>

#include "ComposeWindowFixture.h"
#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "forms/compose/ComposeMessages.h"

namespace compose_startup_test {

using compose_window_fixture::ComposeWindowTest;

// Leaves a file's path in the global m_strFormsText, opens a compose form and reads from the slide
// model where the content went. OpenForm runs the message loop until idle, so the hand-over is
// finished when it returns; a path therefore has to be set before the call. The sound test goes
// the other way: it opens an empty form first, prepares the slide, and then sends
// WM_MMS_STARTUP_ATTACHMENT itself.
class ComposeStartupTest : public ComposeWindowTest {
protected:
    // The attachment the compose request leaves for the window.
    std::u16string HandOver(const std::string &name, const std::string &bytes)
    {
        const std::u16string path = PutInputFile(device, name, bytes);
        QVR_Global::GetGlobal()->m_strFormsText = path.c_str();
        return path;
    }
    std::u16string FirstSlideText()
    {
        // ReadCurrentSlideText works on the current slide, so the model is moved to slide 0 first
        // and stays there afterwards.
        Window()->m_pSlideModel->m_nCurrentSlide = 0;
        WCHAR *text = Window()->ReadCurrentSlideText(nullptr);
        std::u16string out = text ? std::u16string(text) : std::u16string();
        // The text comes as an array the caller must free; null, which stands for no text here, is
        // harmless to delete.
        delete[] text;
        return out;
    }
    std::string PartBytes(const MMS_PART *part)
    {
        CString folder;
        // Folder and file name are joined with nothing between them, so the folder has to end in
        // its separator.
        Window()->m_pSlideModel->GetPartFolder(folder);
        return DeviceBytes(std::u16string(folder) + std::u16string(part->fileName));
    }
};

TEST_F(ComposeStartupTest, TheBodyBecomesTheFirstSlidesText)
{
    OpenForm(COMPOSE_MODE_NEW, u"See you at eight");
    EXPECT_EQ(FirstSlideText(), u"See you at eight");
    EXPECT_FALSE(Window()->m_bStartupAttachment);
}

TEST_F(ComposeStartupTest, APictureLandsInThePictureSlotUnchanged)
{
    const std::u16string picture = Jpeg("handed.jpg", 64, 48);
    // Read before the form opens, because the form deletes the picture and nothing would be left
    // to compare with.
    const std::string bytes = DeviceBytes(picture);
    QVR_Global::GetGlobal()->m_strFormsText = picture.c_str();
    // Neither of these two is named in m_strFormsText; they show that leftovers under these fixed
    // names go too.
    device.WriteFile("Temp/vCard.vcf", "BEGIN:VCARD");
    device.WriteFile("Temp/vCalendar.vcs", "BEGIN:VCALENDAR");
    OpenForm();

    const MMS_PART *part = Part(Window()->m_pSlideModel, 0, SLIDE_SLOT_IMAGE);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(PartBytes(part), bytes);
    EXPECT_TRUE(Window()->m_bStartupAttachment);
    EXPECT_TRUE(Window()->m_pSlideModel->m_bModified);
    // The handed-over files are gone once looked at.
    EXPECT_TRUE(QVR_Global::GetGlobal()->m_strFormsText.IsEmpty());
    EXPECT_FALSE(File_Exists(picture.c_str()));
    EXPECT_FALSE(File_Exists(u"\\Temp\\vCard.vcf"));
    EXPECT_FALSE(File_Exists(u"\\Temp\\vCalendar.vcs"));
}

TEST_F(ComposeStartupTest, AMarkedTextBecomesTheSlidesTextCutAt9998Bytes)
{
    std::u16string longText;
    for (int i = 0; i < 5999; ++i)  // 2 + 11998 = 12000 bytes
        longText += char16_t(u'a' + i % 26);
    // The limit counts the file's bytes, the two-byte mark included: 9998 - 2 leaves 9996, which
    // is 4998 of the 5999 characters at two bytes each. The short note passes whole.
    const struct {
        std::u16string written, expected;
    } cases[] = {
        {u"Short note", u"Short note"},
        {longText, longText.substr(0, (9998 - 2) / 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written.size());
        const std::u16string path = HandOver("note.txt", frame_slides::Ucs2Bytes(c.written));
        OpenForm();
        EXPECT_EQ(FirstSlideText(), c.expected);
        EXPECT_FALSE(File_Exists(path.c_str()));
    }
}

// Any other file is copied into the content temporary folder first; a text
// without a byte-order mark goes as an attachment, not as the slide's text.
TEST_F(ComposeStartupTest, OtherKindsGoThroughATemporaryCopy)
{
    const struct {
        std::string name, bytes;
    } cases[] = {
        {"plain.txt", "no mark here"},
        {"card.vcf", "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n"},
    };
    CString temp;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = HandOver(c.name, c.bytes);
        OpenForm();
        ASSERT_TRUE(Path_GetContentTempFolder(&temp));
        EXPECT_EQ(DeviceBytes(std::u16string(temp) + std::u16string(c.name.begin(), c.name.end())), c.bytes);
        // Both checks are needed: one part and an empty first slide together say that the file was
        // attached and not read in as text.
        EXPECT_EQ(Window()->m_pSlideModel->GetPartCount(), 1);
        EXPECT_TRUE(FirstSlideText().empty());
        EXPECT_FALSE(File_Exists(path.c_str()));
    }
}

TEST_F(ComposeStartupTest, AVideoOntoASlideWithASoundAsksFirst)
{
    // Opened with nothing handed over, so that the slide can get its sound before the video
    // arrives.
    OpenForm();
    const std::u16string sound = PutInputFile(device, "tune.amr", "#!AMR\n");
    ASSERT_TRUE(Window()->AddMedia(0, sound.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
    ASSERT_TRUE(Window()->m_pSlideModel->HasAudio(nullptr));
    HandOver("clip.3gp", "not really a video");
    // The answer has to be in place before the message is sent, since the question comes up while
    // it is handled. No keeps the sound and drops the video.
    AnswerBoxes(IDNO);
    SendMessageW(Window()->m_hWnd, WM_MMS_STARTUP_ATTACHMENT, 0, 0);
    Auto_RunUntilIdle();
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_COMPOSE_VIDEO_REPLACES_SOUND)});
    EXPECT_TRUE(Window()->m_pSlideModel->HasAudio(nullptr));
    EXPECT_FALSE(Window()->m_pSlideModel->HasVideo(nullptr));
}

}  // namespace compose_startup_test
