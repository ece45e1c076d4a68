// Classes and subjects worked out from a message's slides: voice mail,
// video messages on CDMA devices, and a subject taken from the text.
#include "SlideFixture.h"

#include <vector>

#include "core/files/RegUtils.h"
#include "core/media/SlideLayout.h"
#include "core/settings/Settings.h"
#include "store/MessageKinds.h"

namespace slide_test {
namespace {

// These settings are addressed by bare numbers, which must stay in step with the numbering in the
// settings.
constexpr int kVoiceMailClassName = 37;
constexpr int kVideoClassName = 42;
constexpr int kVoiceMailSupportText = 172;
constexpr int kSupportCdma = 192;
// One bit of the message flags; the tests mask it out, so other flags may be set without affecting
// them.
constexpr DWORD kVoiceMailFlag = 0x1000;

// The length is given because the text contains zero bytes: 2 for the byte order mark plus 9
// characters of 2 bytes make 20. The literal is split before each "e", as that letter is a hex
// digit and would join the \x00 escape.
const std::string kUcs2Text("\xFF\xFEH\x00i\x00\r\x00\n\x00t\x00h\x00""e\x00r\x00""e\x00", 20);

// What each slide holds: source file names, put in by extension.
using Slides = std::vector<std::vector<std::string>>;

// Builds a message from lists of file names and then drops the model, so the functions under test
// have to read the slides from the message itself.
class MessageKindsTest : public SlideTest {
protected:
    // Fills the message and writes its package; the decoded body and its
    // part folder stay, as the message builders hand a message over.
    void Compose(const Slides &slides, const std::vector<std::string> &attachments = {})
    {
        for (const std::vector<std::string> &files : slides) {
            MMS_SLIDE *slide = nullptr;
            ASSERT_EQ(1, m_model->InsertSlide(-1, 0, &slide));
            for (const std::string &file : files)
                ASSERT_EQ(1, m_model->AddMediaToSlide(slide, FileFor(file).c_str(), 0, 0, 0, 12, nullptr, 0, TRUE))
                    << file;
        }
        for (const std::string &file : attachments)
            ASSERT_NE(nullptr, m_model->AddFile(FileFor(file).c_str(), MEDIA_TYPE_TEXT)) << file;
        // A package is written with a picture and a text region.
        ASSERT_TRUE(Slide_LayoutRegions(0, 0, 176, 144, m_model->GetContent(), 3));
        ASSERT_TRUE(m_message->SaveContent());
        // The model goes before the message is handed on, while the part folder must remain. Its
        // later presence or absence shows whether the tested function let go of the body.
        m_model.reset();
        ASSERT_TRUE(PartFolderExists());
    }

    // Pictures are written straight into the part folder, other files into the source folder. The
    // extension picks the content: text files get the UTF-16 sample, pictures just the JPEG start
    // and end markers, the rest a line with their name.
    std::u16string FileFor(const std::string &name)
    {
        if (name.ends_with(".jpg"))
            return InPartFolder(name, "\xFF\xD8\xFF\xD9");
        return Source(name, name.ends_with(".txt") ? kUcs2Text : "media bytes of " + name);
    }

    std::u16string MessageClass()
    {
        CString out;
        return S(*m_message->GetProps()->GetMessageClass(&out));
    }
    std::u16string Subject()
    {
        CString out;
        return S(*m_message->GetProps()->GetSubject(&out));
    }
    bool PartFolderExists() { return HostExists(m_folder); }

    // Registration has two halves that must agree: the class name in the settings, and a registry
    // key whose path follows the parts of that name, IPM then VoiceMail.
    static void RegisterVoiceMailClass()
    {
        ASSERT_TRUE(Config_SetString(kVoiceMailClassName, u"IPM.VoiceMail", FALSE));
        ASSERT_TRUE(Reg_WriteString(u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail", u"Name",
                                    u"Voice Mail", FALSE, HKEY_CURRENT_USER));
        // A setting that isn't written here must read 1, so the test stops if the starting state
        // differs.
        ASSERT_EQ(1u, Config_GetDword(167));
    }
};

// RecordType selects the sound that counts, 0 for QCELP and 1 for AMR. Text beside the sound is
// accepted only with the text setting on, while a picture, a video or a second slide rules voice
// mail out.
TEST_F(MessageKindsTest, VoiceMailNeedsOneSlideWithOnlyTheRecordedKindOfSound)
{
    struct Case {
        const char *what;
        DWORD recordType;
        DWORD supportText;
        Slides slides;
        bool voiceMail;
    } cases[] = {
        {"QCELP sound, RecordType 0", 0, 0, {{"v.qcp"}}, true},
        {"QCELP sound, RecordType 1", 1, 0, {{"v.qcp"}}, false},
        {"AMR sound, RecordType 1", 1, 0, {{"v.amr"}}, true},
        {"AMR sound, RecordType 0", 0, 0, {{"v.amr"}}, false},
        {"sound and text, texts not allowed", 0, 0, {{"v.qcp", "t.txt"}}, false},
        {"sound and text, texts allowed", 0, 1, {{"v.qcp", "t.txt"}}, true},
        {"sound and picture", 0, 1, {{"v.qcp", "p.jpg"}}, false},
        {"sound and video", 0, 1, {{"v.qcp", "m.3gp"}}, false},
        {"text only", 0, 1, {{"t.txt"}}, false},
        {"two slides", 0, 0, {{"v.qcp"}, {"v.qcp"}}, false},
    };
    RegisterVoiceMailClass();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new message for each case keeps the class and flag set by a successful case out of the
        // next one.
        StartNewMessage();
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, c.recordType, FALSE));
        ASSERT_TRUE(Config_SetDword(kVoiceMailSupportText, c.supportText, FALSE));
        Compose(c.slides);
        // Kept so that a refused case can be shown to leave the class as it was, whatever the
        // default class is.
        const std::u16string classBefore = MessageClass();

        EXPECT_EQ(c.voiceMail, bool(Msg_ApplyVoiceMailClass(m_message.get())));
        EXPECT_EQ(c.voiceMail ? u"IPM.VoiceMail" : classBefore, MessageClass());
        EXPECT_EQ(c.voiceMail, (m_message->GetProps()->GetFlags() & kVoiceMailFlag) != 0);
        // The body is let go of for both outcomes, since the slides had to be read to decide.
        EXPECT_FALSE(PartFolderExists());
    }
}

// The sound alone would qualify, as the first case of the previous test shows; only
// RegisterVoiceMailClass is left out.
TEST_F(MessageKindsTest, VoiceMailNeedsTheClassRegistered)
{
    Compose({{"v.qcp"}});
    const std::u16string classBefore = MessageClass();
    EXPECT_FALSE(Msg_ApplyVoiceMailClass(m_message.get()));
    EXPECT_FALSE(Msg_ApplyVoiceMailClass(nullptr));
    EXPECT_EQ(classBefore, MessageClass());
    EXPECT_EQ(0u, m_message->GetProps()->GetFlags() & kVoiceMailFlag);
    // The refusal comes before the body is looked at, so the part folder is still there.
    EXPECT_TRUE(PartFolderExists());
}

// Text may stand beside the video on any slide, but one sound or picture anywhere in the message
// rules the video class out. Without CDMA the slides are not examined.
TEST_F(MessageKindsTest, OnCdmaAVideoOnlyMessageGetsTheVideoClass)
{
    struct Case {
        const char *what;
        DWORD cdma;
        Slides slides;
        bool videoClass;
    } cases[] = {
        {"video and text over two slides", 1, {{"m.3gp", "t.txt"}, {"t.txt"}}, true},
        {"video without CDMA", 0, {{"m.3gp"}}, false},
        {"video and a sound elsewhere", 1, {{"m.3gp"}, {"v.amr"}}, false},
        {"video and a picture elsewhere", 1, {{"p.jpg"}, {"m.3gp"}}, false},
        {"no video", 1, {{"t.txt"}}, false},
    };
    ASSERT_TRUE(Config_SetString(kVideoClassName, u"IPM.MMS.Video", FALSE));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StartNewMessage();
        ASSERT_TRUE(Config_SetDword(kSupportCdma, c.cdma, FALSE));
        Compose(c.slides);
        const std::u16string classBefore = MessageClass();

        EXPECT_EQ(c.videoClass, bool(Msg_ApplyVideoMessageClass(m_message.get())));
        EXPECT_EQ(c.videoClass ? u"IPM.MMS.Video" : classBefore, MessageClass());
        EXPECT_EQ(c.cdma == 0, PartFolderExists()) << "the body is let go of only when it was looked at";
    }
}

TEST_F(MessageKindsTest, AutoFillTakesTheFirstSlideTextWhenTheSubjectIsEmpty)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_AUTO_APPEND_SUBJECT, 1, FALSE));
    // The first slide has a picture and no text, so the subject has to come from the second one.
    Compose({{"p.jpg"}, {"t.txt"}});
    EXPECT_TRUE(Msg_AutoFillSubject(m_message.get()));
    // The sample holds a line break between the two words, which becomes a single space because a
    // subject is one line.
    EXPECT_EQ(u"Hi there", Subject());
    EXPECT_FALSE(PartFolderExists());

    // A subject already there stays, and the result says it was not empty.
    ASSERT_TRUE(m_message->GetProps()->SetSubject(u"Kept"));
    EXPECT_FALSE(Msg_AutoFillSubject(m_message.get()));
    EXPECT_EQ(u"Kept", Subject());
    EXPECT_FALSE(Msg_AutoFillSubject(nullptr));
}

// The setting isn't turned on here, so the function must stop before it reads the body: the
// subject stays empty and the part folder remains.
TEST_F(MessageKindsTest, AutoFillIsOffWithoutTheSetting)
{
    Compose({{"t.txt"}});
    EXPECT_FALSE(Msg_AutoFillSubject(m_message.get()));
    EXPECT_EQ(u"", Subject());
    EXPECT_TRUE(PartFolderExists());
}

TEST_F(MessageKindsTest, ASubjectComesFromATextAttachmentWhenNoSlideHasText)
{
    // The text file is an attachment and belongs to no slide; the only slide holds a sound.
    Compose({{"v.amr"}}, {"t.txt"});
    CSlideModel model(m_message.get(), FALSE);
    CString subject;
    EXPECT_TRUE(Msg_SubjectFromText(&model, &subject));
    EXPECT_EQ(u"Hi there", S(subject));

    // A given subject is kept and the result is still TRUE, since there is a subject to use.
    // Msg_AutoFillSubject returns FALSE in the same situation.
    subject = u"given";
    EXPECT_TRUE(Msg_SubjectFromText(&model, &subject));
    EXPECT_EQ(u"given", S(subject));
    EXPECT_FALSE(Msg_SubjectFromText(nullptr, &subject));
}

TEST_F(MessageKindsTest, NoTextGivesNoSubject)
{
    Compose({{"v.amr"}});
    CSlideModel model(m_message.get(), FALSE);
    CString subject;
    EXPECT_FALSE(Msg_SubjectFromText(&model, &subject));
    EXPECT_TRUE(subject.IsEmpty());
}

}  // namespace
}  // namespace slide_test
