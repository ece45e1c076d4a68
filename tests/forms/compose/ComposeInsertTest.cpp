// The compose window's insert commands as a person uses them: the soft-key
// menu, the picker and the camera, with the creation mode and the room in
// the message deciding what goes in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ComposeContacts.h"
#include "ComposeWindowFixture.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/files/RecordFiles.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/TextItem.h"
#include "forms/compose/TextSlideDlg.h"
#include "forms/compose/VisualItem.h"
#include "forms/picker/RecordToolbar.h"
#include "forms/toolkit/EmoticonSet.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/ToolkitFixtures.h"
#include "platform/automation.h"
#include "core/files/RegUtils.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/SlideModel.h"
#include "support/AudioSignals.h"
#include "support/FavoritesDriver.h"
#include "support/PickerDriver.h"

namespace compose_insert_test {

using compose_window_fixture::ComposeWindowTest;

// Index passed to Config_GetCurrentFolder. The tests expect a successful insert to leave the
// folder of the inserted file in this slot, and a cancelled sound pick to leave the sound slot
// below as it was.
constexpr int kVisualFolderIndex = 3;
constexpr int kSoundFolderIndex = 2;

// A test opens the form, sets up answers with PickerAnswers or its own responders, runs a command
// with Choose, and then reads the outcome from the slide model, the part folder and the noted
// boxes. Responders stay installed after a command, so one PickerAnswers can serve several Choose
// calls. They are asked in the order they were added until one does not pass, which is why the
// order of the Auto_AddResponder calls matters throughout.
class ComposeInsertTest : public ComposeWindowTest {
protected:
    void TearDown() override
    {
        // The responders hold this fixture, and some hold locals of the test body, so they are
        // dropped before the base class takes the window down.
        Auto_ClearResponders();
        ComposeWindowTest::TearDown();
    }

    // The picker answered with the path (cancelled when empty), or with a
    // capture that gave the path (flag 1: Take photo gave it, 2: Record
    // video did); every message box with boxAnswer and its text noted, and
    // what each picker showed in m_pickers.
    void PickerAnswers(const std::u16string &path, DWORD flag = 0, int boxAnswer = IDOK)
    {
        // An answer left from an earlier call would be asked first and would win over the new one,
        // so each call starts with no responders and an empty box list.
        Auto_ClearResponders();
        m_boxes.clear();
        // Must come before the answering responder: it passes on whatever it sees, whereas one
        // added after the answer would not be asked about a picker already answered.
        NotePickers();
        if (flag) {
            // An ASSERT in a helper returns from the helper alone. The calling test goes on with
            // the failure recorded, unless it wraps the call in ASSERT_NO_FATAL_FAILURE as the
            // tests do for OpenForm.
            ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, FALSE));
            // The simulated camera reads the path to hand back from the registry value of its
            // mode, so the value written here has to match the capture chosen just below: flag 1
            // goes with Still, flag 2 with Video.
            ASSERT_TRUE(Reg_WriteString(CAMERA_STATE_KEY, flag == 1 ? u"Still" : u"Video", path.c_str(), FALSE,
                                        HKEY_LOCAL_MACHINE));
            Auto_AddResponder(Picker_Capture(flag == 2));
        } else {
            Auto_AddResponder(path.empty() ? Picker_Cancel() : Picker_Pick(path));
        }
        NoteBoxes(boxAnswer);
    }
    // What a picker showed when it opened: the strip's title, the budget it
    // offers captures from and the recording limit it gave the toolbar.
    struct PICKER_SEEN {
        std::u16string title;
        DWORD budget;
        // Copied from a global, so it tells something about this picker only because it is read
        // while the picker is open.
        int recordLimit;
    };
    // Adds an observer that records each picker and answers none. It also empties m_pickers, so
    // the list covers the time since the latest PickerAnswers call.
    void NotePickers()
    {
        m_pickers.clear();
        Auto_AddResponder([this](const AUTO_MODAL &modal) {
            // A responder can be asked about the same open dialog many times. Comparing with the
            // last noted window keeps one picker to one entry.
            if (modal.kind == AUTO_MODAL_DIALOG && Picker_IsPicker(modal.hwnd) && m_noted != modal.hwnd) {
                m_noted = modal.hwnd;
                m_pickers.push_back(
                    PICKER_SEEN{Picker_StripTitle(modal.hwnd), Picker_Object(modal.hwnd)->m_dwSizeBudget,
                                g_nRecordSizeLimit});
            }
            // Passing leaves the picker to the responder that was added to answer it.
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
    }
    std::vector<PICKER_SEEN> m_pickers;
    HWND m_noted = nullptr;
    // Adds a responder that closes message boxes and keeps them in m_boxes. It does not empty the
    // list, so a test that calls it directly clears m_boxes itself when earlier boxes must not
    // count.
    void NoteBoxes(int answer)
    {
        Auto_AddResponder([this, answer](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MESSAGEBOX)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            m_boxes.push_back(modal);
            // The low four bits of the flags hold the button set. A yes/no box with a question
            // icon has 0x24, which masks to 4, MB_YESNO, and gets the wanted answer. An error box
            // with 0x10 masks to 0 and gets OK, since it has no Yes or No to press.
            return AUTO_ANSWER{AUTO_REPLY::Answered, (modal.flags & 0xF) == MB_YESNO ? answer : IDOK};
        });
    }
    // The driven clock and a 440 Hz microphone, once the form is open (its
    // focus hand-back runs on the real clock).
    static void RecordOnTheClock()
    {
        Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
        const std::vector<int16_t> microphone = Tone(440, 30000);
        Test_SetMicrophone(microphone.data(), microphone.size());
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 1, TRUE));
    }
    // The command chosen from the soft-key menu.
    void Choose(int command)
    {
        ASSERT_TRUE(Auto_ChooseSoftKeyCommand(Window()->m_hWnd, command)) << command;
        // Lets the work that the command left in the message queue finish, so that the checks
        // after Choose see the final state of the slide.
        Auto_RunUntilIdle();
    }
    // Fetched from the window at each use, because several tests call OpenForm more than once and
    // a model kept from an earlier form would be the wrong one.
    CSlideModel *Model() const { return Window()->m_pSlideModel; }
    // The part in one slot of the slide that is current now, or null when the slot is empty. The
    // tests use the null to show that nothing went in.
    MMS_PART *Current(int slot) const { return Part(Model(), Model()->m_nCurrentSlide, slot); }
    std::u16string PartFolder() const
    {
        CString folder;
        Model()->GetPartFolder(folder);
        return std::u16string(folder);
    }
    // Plain joining, which relies on the folder from GetPartFolder ending in a backslash. The
    // tests that add a file name to PartFolder() rely on the same.
    std::u16string PartPath(const MMS_PART *part) const { return PartFolder() + std::u16string(part->fileName); }
    std::u16string CurrentFolder(int index) const
    {
        CString folder;
        Config_GetCurrentFolder(index, &folder);
        return std::u16string(folder);
    }
    // ReadCurrentSlideText hands over an array that the caller must delete. A null result becomes
    // an empty string, so the tests do not tell a slide without text from one with empty text.
    std::u16string SlideText()
    {
        WCHAR *text = Window()->ReadCurrentSlideText(nullptr);
        std::u16string out = text ? std::u16string(text) : std::u16string();
        delete[] text;
        return out;
    }
    // Mode 0 restricts, 1 warns and 2 lets everything in, as the cases of
    // TheCreationModeJudgesAPickedFile show. The filter names jpg and gif, each closed by a
    // semicolon, so a .png or .3gp file falls outside it.
    static void CreationMode(DWORD mode, DWORD hide = 0)
    {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, mode, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, hide, FALSE));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_CREATION_FILTER, CString(u"jpg;gif;"), FALSE));
    }
    static std::string HostOutput(const std::string &command)
    {
        std::string out;
        // A command that cannot be started gives an empty string, which then fails the caller's
        // comparison. Output longer than the buffer arrives in pieces and is joined.
        if (FILE *pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            pclose(pipe);
        }
        return out;
    }
    // The width and height ImageMagick reads from a device file.
    std::string Identify(const std::u16string &devicePath) const
    {
        // The tool runs on the host, so the device path is first turned into the host file behind
        // it. The single quotes keep the shell from splitting the path, and the format has no line
        // end, so the result can be compared with text such as "640 480" directly.
        const std::string host = device.Host(frame_slides::FrameSlidesTest::DeviceBytesPath(devicePath));
        return HostOutput("/usr/bin/identify -format '%w %h' '" + host + "'");
    }
};

// Pixels near one grey level inside a screen rectangle.
int CountGreyOnScreen(BYTE level, const RECT &r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = Auto_GetScreenPixel(x, y);
            // Each channel may be up to 11 off, which absorbs JPEG loss: for level 0x50, which is
            // 80, values from 69 to 91 count. The comparison gives 0 or 1, so the sum is the
            // number of matching pixels.
            n += std::abs(int(GetRValue(c)) - level) < 12 && std::abs(int(GetGValue(c)) - level) < 12 &&
                 std::abs(int(GetBValue(c)) - level) < 12;
        }
    return n;
}

// Follows one pick through all its traces: the copy in the part folder, the source entry, the
// remembered folder, what the picker was told and the pixels on the screen.
TEST_F(ComposeInsertTest, APickedPictureIsShownFromItsCopyThatNamesThePickedFile)
{
    // With this setting the next test gets 640 by 480 from a larger picture, so an 80 by 60
    // picture needs no shrinking and its copy can be compared byte for byte.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_RESOLUTION, 2, FALSE));
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    // One grey level all over, so that the panel's pixels can be found.
    const std::u16string picked = PutInputFile(device, "grey.jpg", "");
    EncodePicture(picked, 80, 60, MEDIA_TYPE_JPEG, 95, [](int64_t) { return BYTE(0x50); });
    // A file of that name in the part folder already: the copy takes another.
    device.WriteFile(frame_slides::FrameSlidesTest::DeviceBytesPath(PartFolder() + u"grey.jpg"), "other");
    // Asked before the insert, because the picture itself then takes up part of the message and
    // the answer would no longer be what the picker was given.
    DWORD room = 0;
    EXPECT_TRUE(Window()->GetPhotoRoom(&room));
    EXPECT_GT(room, 0u);
    PickerAnswers(picked);
    Choose(IDM_COMPOSE_INSERT_VISUAL);

    const MMS_PART *part = Current(SLIDE_SLOT_IMAGE);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::u16string(part->fileName), u"grey_0.jpg");
    EXPECT_EQ(DeviceBytes(PartPath(part)), DeviceBytes(picked)) << "small pictures are copied as they are";
    EXPECT_TRUE(File_Exists(picked.c_str())) << "the user's file stays";
    CString partName;
    // Looked up by the path the user picked, not by the copy's path. This entry is what lets a
    // later pick of the same file share the part.
    Model()->GetPartNameOfSource(picked.c_str(), partName);
    EXPECT_EQ(std::u16string(partName), u"grey_0.jpg") << "the source entry names the picked file";
    EXPECT_EQ(CurrentFolder(kVisualFolderIndex), u"\\My Documents\\in\\");
    EXPECT_TRUE(m_boxes.empty());

    ASSERT_EQ(m_pickers.size(), 1u);
    EXPECT_EQ(m_pickers[0].title, Text(IDS_COMPOSE_PICK_VISUAL_TITLE));
    EXPECT_EQ(m_pickers[0].budget, room) << "the photo room";

    const RECT panel = Auto_GetRect(Window()->m_pVisualItem->m_hWnd);
    // The picture has 4800 pixels and 4320 of them must show the grey. The spare tenth leaves
    // space for edges, while a picture that is missing or drawn much smaller still fails.
    EXPECT_GE(CountGreyOnScreen(0x50, panel), 80 * 60 * 9 / 10);
}

// Two ways of being too big: more pixels than the resolution setting allows, which is handled
// without asking, and more bytes than the message can still take, which is put to the user.
TEST_F(ComposeInsertTest, ABigPictureIsShrunkToTheCaptureSizeAndOneOverTheRoomIsOffered)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_RESOLUTION, 2, FALSE));
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    PickerAnswers(Jpeg("big.jpg", 2048, 1536));
    Choose(IDM_COMPOSE_INSERT_VISUAL);
    const MMS_PART *part = Current(SLIDE_SLOT_IMAGE);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Identify(PartPath(part)), "640 480");

    // Too big for what is left of the message: the resize dialog is
    // offered and its cancel leaves neither picture nor copy.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_RESOLUTION, 4, FALSE));
    SaveGsmMaxSendSize(30000);
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    const std::u16string large = Jpeg("large.jpg", 1200, 900);
    // Checks the test's own input: a file within the 30000 bytes would fit, and the missing dialog
    // would then say nothing about the form.
    ASSERT_GT(File_GetSize(large.c_str()), 30000u);
    std::vector<std::u16string> dialogs;
    PickerAnswers(large);
    // Added after PickerAnswers, both because that call clears the responders and because the
    // picker's own answer must come first. Only a dialog that the picker's responder passes on
    // reaches this one, so a count of 1 means the resize dialog alone.
    Auto_AddResponder([&dialogs](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        dialogs.push_back(modal.caption);
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
    });
    Choose(IDM_COMPOSE_INSERT_VISUAL);
    EXPECT_EQ(dialogs.size(), 1u) << "the resize dialog";
    EXPECT_EQ(Current(SLIDE_SLOT_IMAGE), nullptr);
    EXPECT_FALSE(File_Exists((PartFolder() + u"large.jpg").c_str()));
}

// The part is compared by pointer, so an equal but separate part would fail. The one picker answer
// set up here serves all three inserts.
TEST_F(ComposeInsertTest, APictureAlreadyInTheMessageIsNotCopiedAgain)
{
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    const std::u16string picked = Jpeg("same.jpg", 40, 30);
    PickerAnswers(picked);
    Choose(IDM_COMPOSE_INSERT_VISUAL);
    const MMS_PART *first = Current(SLIDE_SLOT_IMAGE);
    ASSERT_NE(first, nullptr);
    const int parts = Model()->GetPartCount();

    // The current slide's own picture again: nothing changes.
    Choose(IDM_COMPOSE_INSERT_VISUAL);
    EXPECT_EQ(Current(SLIDE_SLOT_IMAGE), first);
    EXPECT_EQ(Model()->GetPartCount(), parts);

    // On a new slide the same file shares the part, without a new copy.
    ASSERT_TRUE(Window()->InsertSlideAfterCurrent());
    // Moved by hand, since both the insert command and Current() go by this index. Without the
    // move the check would look at the first slide again.
    Model()->m_nCurrentSlide = 1;
    Choose(IDM_COMPOSE_INSERT_VISUAL);
    EXPECT_EQ(Current(SLIDE_SLOT_IMAGE), first);
    EXPECT_EQ(Model()->GetPartCount(), parts);
    EXPECT_FALSE(File_Exists((PartFolder() + u"same_1.jpg").c_str()));
    EXPECT_TRUE(m_boxes.empty());
}

// Each case picks a PNG, which the filter does not list, and compares three results: the boxes
// shown, the image slot and the file in the part folder. The last matters because a refusal must
// not leave a copy behind.
TEST_F(ComposeInsertTest, TheCreationModeJudgesAPickedFile)
{
    const struct {
        const char *what;
        DWORD mode, hide;
        int answer;
        std::vector<UINT> boxes;
        bool inserted;
    } cases[] = {
        // The picker lists no file the restricted mode refuses: the pick
        // ends without one (captures meet the refusal, below).
        {"restricted", 0, 0, IDOK, {}, false},
        {"warning, yes", 1, 0, IDYES, {IDS_CREATION_ASK_INSERT_NOT_CORE}, true},
        {"warning, no", 1, 0, IDNO, {IDS_CREATION_ASK_INSERT_NOT_CORE}, false},
        {"free", 2, 0, IDOK, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CreationMode(c.mode, c.hide);
        // Every case needs a fresh message. The "warning, no" case expects no shape.png in the
        // part folder although the case before it inserted one.
        ASSERT_NO_FATAL_FAILURE(OpenForm());
        const std::u16string png = PutInputFile(device, "shape.png", "");
        EncodePicture(png, 40, 30, MEDIA_TYPE_PNG, 0, [](int64_t i) { return BYTE(i); });
        PickerAnswers(png, 0, c.answer);
        Choose(IDM_COMPOSE_INSERT_VISUAL);
        std::vector<std::u16string> expected;
        for (UINT id : c.boxes)
            expected.push_back(Text(id));
        // Compares the whole list, so an extra box fails as surely as a missing one, and an empty
        // list demands silence.
        EXPECT_EQ(BoxTexts(), expected);
        EXPECT_EQ(Current(SLIDE_SLOT_IMAGE) != nullptr, c.inserted);
        EXPECT_EQ(File_Exists((PartFolder() + u"shape.png").c_str()), BOOL(c.inserted)) << "a refused copy goes";
    }
}

// The question depends on two things, whether the slide has a sound and whether the file came from
// a photo capture, and the table gives each combination its own text. The clip's bytes are no
// video, so its place in the video slot does not rest on its content.
TEST_F(ComposeInsertTest, AVideoOverASlideSoundAsksAndTheCameraFlagAsksItsOwnQuestion)
{
    const struct {
        const char *what;
        bool sound;
        DWORD flag;
        int answer;
        UINT box;
        bool inserted;
    } cases[] = {
        {"over a sound, yes", true, 0, IDYES, IDS_COMPOSE_VIDEO_REPLACES_SOUND, true},
        {"over a sound, no", true, 0, IDNO, IDS_COMPOSE_VIDEO_REPLACES_SOUND, false},
        {"photo gave a video, sound", true, 1, IDYES, IDS_COMPOSE_VIDEO_REPLACES_SOUND_PHOTO_CAMERA, true},
        {"photo gave a video", false, 1, IDYES, IDS_COMPOSE_VIDEO_FROM_PHOTO_CAMERA, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OpenForm());
        if (c.sound) {
            const std::u16string sound = PutInputFile(device, "tune.amr", "#!AMR\n");
            ASSERT_TRUE(Window()->AddMedia(0, sound.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, TRUE));
        }
        // Comes after the sound is added, because PickerAnswers empties the box list and so leaves
        // only what the video insert itself shows.
        PickerAnswers(PutInputFile(device, "clip.3gp", "not really a video"), c.flag, c.answer);
        Choose(IDM_COMPOSE_INSERT_VISUAL);
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(c.box)});
        EXPECT_EQ(Current(SLIDE_SLOT_VIDEO) != nullptr, c.inserted);
        // The sound survives only where there was one and the video was declined. For "over a
        // sound, no" this is true and not false, so the slot must be filled; for "over a sound,
        // yes" the video has replaced it and the slot must be empty.
        EXPECT_EQ(Current(SLIDE_SLOT_AUDIO) != nullptr, c.sound && !c.inserted);
        // Checked after No as well as after Yes: a flag left set would make the next ordinary pick
        // ask the camera's question.
        EXPECT_EQ(Window()->m_nPickFlag, 0) << "cleared after the put";
    }

    // A picture that a video capture gave asks 40710.
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    PickerAnswers(Jpeg("still.jpg", 40, 30), 2, IDYES);
    Choose(IDM_COMPOSE_INSERT_VISUAL);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_COMPOSE_PICTURE_FROM_VIDEO_CAMERA)});
    EXPECT_NE(Current(SLIDE_SLOT_IMAGE), nullptr);
    EXPECT_EQ(Window()->m_nPickFlag, 0);
}

TEST_F(ComposeInsertTest, ASoundPickCarriesTheRoomAndRemembersTheFolder)
{
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    SaveGsmMaxSendSize(100000);
    const std::u16string before = CurrentFolder(kSoundFolderIndex);
    // Measured while the message is still without the sound, since the recording limit checked
    // below is worked out from the room before the insert.
    const int size = Model()->GetMessageSize();

    // Cancelled: nothing goes in and the folder stays.
    PickerAnswers(u"");
    Choose(IDM_COMPOSE_INSERT_SOUND);
    EXPECT_EQ(Current(SLIDE_SLOT_AUDIO), nullptr);
    EXPECT_EQ(CurrentFolder(kSoundFolderIndex), before);

    const std::u16string sound = PutInputFile(device, "bell.amr", "#!AMR\n0123456789");
    PickerAnswers(sound);
    Choose(IDM_COMPOSE_INSERT_SOUND);
    EXPECT_NE(Current(SLIDE_SLOT_AUDIO), nullptr);
    EXPECT_EQ(CurrentFolder(kSoundFolderIndex), u"\\My Documents\\in\\");

    // One and not two, because the second PickerAnswers call started the list afresh and dropped
    // the cancelled picker.
    ASSERT_EQ(m_pickers.size(), 1u);
    EXPECT_EQ(m_pickers[0].title, Text(IDS_COMPOSE_PICK_SOUND_TITLE));
    // The room is the sending limit less the message's size and 1024 more. With a message of 1000
    // bytes it would be 97976, which Record_GetSizeLimit turns into the limit the toolbar works
    // with.
    EXPECT_EQ(m_pickers[0].recordLimit, Record_GetSizeLimit(DWORD(100000 - size - 1024))) << "the sound room";

    // A recording, made in the temporary folder, leaves the sound folder the
    // pick started from as it was.
    RecordOnTheClock();
    // The responder that picks bell.amr is still installed and would answer this picker before the
    // recording one.
    Auto_ClearResponders();
    Auto_AddResponder(Picker_Record(1000));
    Choose(IDM_COMPOSE_INSERT_SOUND);
    ASSERT_NE(Current(SLIDE_SLOT_AUDIO), nullptr);
    // An AMR file is a six-byte header followed by frames of 20 ms, here 32 bytes each. One second
    // is 50 frames, so 1606 bytes, which also shows that the recording has replaced the bell.
    EXPECT_EQ(DeviceBytes(PartPath(Current(SLIDE_SLOT_AUDIO))).size(), size_t(6 + 50 * 32));
    EXPECT_EQ(CurrentFolder(kSoundFolderIndex), u"\\My Documents\\in\\");
    EXPECT_EQ(std::u16string(Window()->m_strSoundFolder), u"\\My Documents\\in\\");
}

// With recordings not kept, every recording is the one temporary file; the
// message keeps a copy of each, so a second recording on another slide is
// a sound of its own.
TEST_F(ComposeInsertTest, TwoRecordingsOnTwoSlidesAreTwoSounds)
{
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    SaveGsmMaxSendSize(300000);
    RecordOnTheClock();
    Auto_AddResponder(Picker_Record(1000));
    Choose(IDM_COMPOSE_INSERT_SOUND);
    // Without this the first responder would answer the second picker too and record one second
    // again instead of two.
    Auto_ClearResponders();
    Choose(IDM_COMPOSE_ADD_SLIDE);
    // Adding a slide must also move to it, or the second recording would replace the first instead
    // of standing beside it.
    ASSERT_EQ(Model()->m_nCurrentSlide, 1);
    Auto_AddResponder(Picker_Record(2000));
    Choose(IDM_COMPOSE_INSERT_SOUND);

    const MMS_PART *first = Part(Model(), 0, SLIDE_SLOT_AUDIO);
    const MMS_PART *second = Part(Model(), 1, SLIDE_SLOT_AUDIO);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(std::u16string(first->fileName), std::u16string(second->fileName));
    EXPECT_EQ(DeviceBytes(PartPath(first)).size(), size_t(6 + 50 * 32));
    // Two seconds make 100 frames and 3206 bytes against 1606 for the first. The different lengths
    // show that the second recording did not overwrite the first slide's copy.
    EXPECT_EQ(DeviceBytes(PartPath(second)).size(), size_t(6 + 100 * 32));
    // The temporary name is no source a later pick could share.
    CString recording, shared;
    ASSERT_TRUE(Record_GetTempFileName(&recording));
    Model()->GetPartNameOfSource(recording, shared);
    EXPECT_TRUE(shared.IsEmpty());
}

TEST_F(ComposeInsertTest, EditTextOpensTheEditorAndAnHtmlTextIsLeftAlone)
{
    // Typed over the editor's placeholder and accepted with Done.
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    Auto_ClearResponders();
    m_boxes.clear();
    int editorSteps = 0;
    // The editor is worked one step a turn: Wait keeps the dialog open and has the responder asked
    // again, so the typed text is taken in before Done is chosen.
    Auto_AddResponder([&editorSteps](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        switch (editorSteps++) {
        case 0:
            Auto_TypeText(u"See you at six");
            break;
        case 1:
            // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
            // return an answer.
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_TEXTSLIDE_DONE));
            break;
        default:
            // The counter has already moved on in the switch, so the editor is cancelled on the
            // 21st call. An editor that ignores Done thus ends in a failed check and not in an
            // endless wait.
            if (editorSteps > 20)
                return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
        }
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    NoteBoxes(IDOK);
    Choose(IDM_COMPOSE_EDIT_TEXT);
    EXPECT_GE(editorSteps, 2) << "the editor opened";
    EXPECT_EQ(SlideText(), u"See you at six");
    EXPECT_TRUE(m_boxes.empty());

    // A slide whose text is an HTML part: the user is told, no editor opens
    // and the part stays as it was.
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    const std::u16string page = PartFile("page.htm", frame_slides::Ucs2Bytes(u"<p>old</p>"));
    ASSERT_TRUE(Window()->AddMedia(Model()->m_nCurrentSlide, page.c_str(), MEDIA_TYPE_HTML, 0, 0xFFFFFF, 12, nullptr,
                                   TRUE));
    Auto_ClearResponders();
    m_boxes.clear();
    bool editorOpened = false;
    Auto_AddResponder([&editorOpened](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        editorOpened = true;
        // Closes an editor that should not have opened, so that the test can go on and report it
        // through the flag.
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
    });
    NoteBoxes(IDOK);
    Choose(IDM_COMPOSE_EDIT_TEXT);
    EXPECT_FALSE(editorOpened);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_COMPOSE_HTML_TEXT)});
    EXPECT_EQ(SlideText(), u"<p>old</p>");
}

// One table drives four commands that end the same way, with text in the slide. The call log case
// is then run again with the focus in the header, to show that the focus decides where the number
// goes.
TEST_F(ComposeInsertTest, TextChoosersInsertTheirTextAndARecipientFieldTakesTheCallLogNumber)
{
    // The punctuation and spaces are there to be removed: the expected number is 012345678. The
    // contact below is checked in the same way, from (555) 000-1 to 5550001.
    ASSERT_TRUE(Test_AddCallLogEntry(IOM_MISSED, u"(012) 345-67 8", u"Ann", FILETIME{}));
    ComposeContacts people;
    ASSERT_NO_FATAL_FAILURE(people.Open());
    ASSERT_NE(people.Add({.fileAs = u"Ann", .mobile = u"(555) 000-1"}), 0);
    ASSERT_TRUE(Favorites_SeedRegistry(u"Example", u"http://example.com/a"));
    // A second favourite from the other kind of store, so that choosing the first one by its
    // address is a real choice.
    ASSERT_TRUE(Favorites_SeedFile(u"News", u"Other", u"http://example.com/b"));
    CString iniName;
    CEmoticonSet::GetIniName(&iniName);
    const std::u16string wideIni(iniName);
    toolkit_fixtures::WriteEmoticonSet(device, toolkit_fixtures::kEmoticonFolder, {{":)", "a.gif"}, {";)", "b.gif"}},
                                       toolkit_fixtures::SolidGif(20, 20, 0xFFCC00),
                                       std::string(wideIni.begin(), wideIni.end()));
    const struct {
        const char *what;
        int command;
        AUTO_RESPONDER answer;
        std::u16string text;
    } cases[] = {
        {"emoticon", IDM_COMPOSE_INSERT_EMOTICON,
         // The second one, by the keys, one key a turn as a person presses
         // them; a chooser that takes neither is cancelled, not waited on.
         [step = 0](const AUTO_MODAL &modal) mutable {
             if (modal.kind != AUTO_MODAL_DIALOG)
                 return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
             switch (step++) {
             case 0:
                 Auto_KeyPress(VK_RIGHT);
                 break;
             case 1:
                 Auto_KeyPress(VK_RETURN);
                 break;
             default:
                 if (step > 20)
                     return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
             }
             return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
         },
         u";)"},
        {"favourite", IDM_COMPOSE_INSERT_FAVOURITE, Favorites_Choose(u"http://example.com/a"), u"http://example.com/a"},
        {"call log", IDM_COMPOSE_INSERT_CALL_LOG,
         [](const AUTO_MODAL &modal) {
             // Accepts the dialog with whatever entry it has selected. The log was given a single
             // entry, so no choice is needed.
             return modal.kind == AUTO_MODAL_DIALOG ? AUTO_ANSWER{AUTO_REPLY::Answered, IDOK}
                                                    : AUTO_ANSWER{AUTO_REPLY::Pass, 0};
         },
         u"012345678"},
        {"contact", IDM_COMPOSE_INSERT_CONTACT,
         [](const AUTO_MODAL &modal) {
             if (modal.kind != AUTO_MODAL_CONTACTS)
                 return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
             // The chooser is its own kind of modal with one button for each number, found here by
             // its label. If the label is missing the chooser is cancelled, and the text
             // comparison then fails.
             for (const AUTO_BUTTON &button : modal.buttons)
                 if (button.label == u"Ann: (555) 000-1")
                     return AUTO_ANSWER{AUTO_REPLY::Answered, button.id};
             return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
         },
         u"5550001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OpenForm());
        Auto_ClearResponders();
        Auto_AddResponder(c.answer);
        // The focus is put in the slide's text on purpose, since the same command with the focus
        // in To makes a recipient of the number.
        SetFocus(Window()->m_pTextItem->m_hWnd);
        Auto_RunUntilIdle();
        Choose(c.command);
        EXPECT_EQ(SlideText(), c.text);
    }

    // With the focus in To the number becomes a recipient, not text.
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    Auto_ClearResponders();
    // Takes the call log answer by its place in the table, so a case added or moved before it
    // changes which answer is used here.
    Auto_AddResponder(cases[2].answer);
    const HWND to = GetDlgItem(Window()->m_pHeader->m_hWnd, 1274);
    ASSERT_NE(to, nullptr);
    SetFocus(to);
    Auto_RunUntilIdle();
    Choose(IDM_COMPOSE_INSERT_CALL_LOG);
    CString toText, cc, bcc;
    Window()->m_pHeader->GetRecipients(&toText, &cc, &bcc);
    // Searched for and not compared whole, so the field may put other characters around the
    // number.
    EXPECT_NE(std::u16string(toText).find(u"012345678"), std::u16string::npos) << std::u16string(toText).size();
    EXPECT_TRUE(SlideText().empty());
    people.Close();
}

TEST_F(ComposeInsertTest, APictureThatCannotBeCopiedSaysWhyAndStaysOut)
{
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    const std::u16string picked = Jpeg("full.jpg", 40, 30);
    // Set after the picture has been written, so that the shortage meets the form's copy and not
    // the test's own file.
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 0, FALSE, HKEY_LOCAL_MACHINE));
    PickerAnswers(picked);
    Choose(IDM_COMPOSE_INSERT_VISUAL);
    // Put back before the checks, so that a failure in them does not leave the simulated disk
    // full. The value is 1048576 KB, one gigabyte.
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 1 << 20, FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_COMPOSE_DISK_FULL)});
    EXPECT_EQ(Current(SLIDE_SLOT_IMAGE), nullptr);
    EXPECT_FALSE(File_Exists((PartFolder() + u"full.jpg").c_str()));
}

// The form closing while the picker is open: the pick is dropped whole.
TEST_F(ComposeInsertTest, AFormClosedUnderThePickerTakesNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    const std::u16string picked = Jpeg("late.jpg", 40, 30);
    Auto_ClearResponders();
    // Wraps the normal pick: the form's handle is cleared first and the picker is then answered as
    // usual, so the command gets a valid path back but finds no form to put it in.
    Auto_AddResponder([pick = Picker_Pick(picked)](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || !Picker_IsPicker(modal.hwnd))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        // Closed while the person chooses: the choice comes too late.
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
        return pick(modal);
    });
    NoteBoxes(IDOK);
    Choose(IDM_COMPOSE_INSERT_VISUAL);
    // The window itself was not destroyed, only its global handle cleared. Putting the handle back
    // lets the later checks and the teardown work with an open form.
    QVR_Global::GetGlobal()->m_hFormWnd = Window()->m_hWnd;
    EXPECT_EQ(Current(SLIDE_SLOT_IMAGE), nullptr);
    EXPECT_FALSE(File_Exists((PartFolder() + u"late.jpg").c_str())) << "no copy was made";
    EXPECT_TRUE(m_boxes.empty());
    // The busy flag must be cleared on this early way out too.
    EXPECT_FALSE(Window()->m_bInserting);
}

// Captures started straight from the insert menu, with no picker in between. The camera is
// answered through the registry and not by a responder, so these tests need NoteBoxes alone.
class ComposeCaptureTest : public ComposeInsertTest {
protected:
    void SetUp() override
    {
        ComposeInsertTest::SetUp();
        // The device lets both captures be offered in the insert menu.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, FALSE));
        CString pictures, videos;
        Config_GetFolder(SETTING_FOLDER_PICTURE, &pictures);
        Config_GetFolder(SETTING_FOLDER_VIDEO, &videos);
        // The captured files are expected in these folders, so both are made before a test runs.
        ASSERT_TRUE(Path_CreateDirectoryTree(pictures));
        ASSERT_TRUE(Path_CreateDirectoryTree(videos));
    }
    // What the camera hands back for a mode ("Still" or "Video").
    static void CameraGives(LPCWSTR value, const std::u16string &path)
    {
        ASSERT_TRUE(Reg_WriteString(CAMERA_STATE_KEY, value, path.c_str(), FALSE, HKEY_LOCAL_MACHINE));
    }
};

TEST_F(ComposeCaptureTest, APhotoAndAVideoGoIntoTheSlide)
{
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    CameraGives(u"Still", Jpeg("snap.jpg", 64, 48));
    NoteBoxes(IDYES);
    Choose(IDM_COMPOSE_CAPTURE_PHOTO);
    const MMS_PART *photo = Current(SLIDE_SLOT_IMAGE);
    ASSERT_NE(photo, nullptr);
    CString pictures;
    Config_GetFolder(SETTING_FOLDER_PICTURE, &pictures);
    CString partName;
    // The entry is looked up under the picture folder, not under the folder the test's file came
    // from, because the camera saves its result there as snap.jpg.
    Model()->GetPartNameOfSource((std::u16string(pictures) + u"snap.jpg").c_str(), partName);
    EXPECT_EQ(std::u16string(partName), std::u16string(photo->fileName)) << "the entry names the captured file";
    EXPECT_EQ(CurrentFolder(kVisualFolderIndex), std::u16string(pictures));

    CameraGives(u"Video", PutInputFile(device, "take.3gp", "not really a video"));
    Choose(IDM_COMPOSE_CAPTURE_VIDEO);
    EXPECT_NE(Current(SLIDE_SLOT_VIDEO), nullptr);
    EXPECT_EQ(Current(SLIDE_SLOT_IMAGE), nullptr) << "the video takes the picture's place";
    EXPECT_TRUE(m_boxes.empty());

    // The camera got the form's titles, folders and room.
    const std::vector<TEST_CAMERA_CALL> calls = Test_ReadCameraJournal();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mode, DWORD(CAMERACAPTURE_MODE_STILL));
    EXPECT_EQ(calls[0].title, Text(IDS_COMPOSE_CAPTURE_PHOTO_TITLE));
    EXPECT_EQ(calls[0].folder, std::u16string(pictures));
    EXPECT_EQ(calls[0].file, std::u16string(pictures) + u"snap.jpg");
    EXPECT_EQ(calls[1].mode, DWORD(CAMERACAPTURE_MODE_VIDEOWITHAUDIO));
    EXPECT_EQ(calls[1].title, Text(IDS_COMPOSE_CAPTURE_VIDEO_TITLE));
    CString videos;
    Config_GetFolder(SETTING_FOLDER_VIDEO, &videos);
    EXPECT_EQ(calls[1].folder, std::u16string(videos));
    for (const TEST_CAMERA_CALL &call : calls)
        EXPECT_GT(call.budget, 0u) << "the message's room for the capture";
}

TEST_F(ComposeCaptureTest, APhotoCaptureThatGaveAVideoAsksFirst)
{
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    CameraGives(u"Still", PutInputFile(device, "oops.3gp", "not really a video"));
    // The box is answered No, so the video slot must stay empty and the pick flag must be cleared
    // on the refusing path as well.
    NoteBoxes(IDNO);
    Choose(IDM_COMPOSE_CAPTURE_PHOTO);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_COMPOSE_VIDEO_FROM_PHOTO_CAMERA)});
    EXPECT_EQ(Current(SLIDE_SLOT_VIDEO), nullptr);
    EXPECT_EQ(Window()->m_nPickFlag, 0);
}

// The picker hides files this mode refuses, so a capture is the way to reach the refusal box. The
// form copies the file before judging it, and the copy and its part must both be gone afterwards.
TEST_F(ComposeCaptureTest, RestrictedModeRefusesACaptureThatIsNotCoreContent)
{
    CreationMode(0);
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_RESOLUTION, 4, FALSE));
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    // The filter lists jpg, so the extension is not what refuses this picture, unlike the .3gp
    // clip further down.
    CameraGives(u"Still", Jpeg("wide.jpg", 800, 600));
    NoteBoxes(IDOK);
    Choose(IDM_COMPOSE_CAPTURE_PHOTO);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_CREATION_INSERT_NOT_CORE)});
    EXPECT_EQ(Current(SLIDE_SLOT_IMAGE), nullptr);
    EXPECT_EQ(Model()->GetPartCount(), 0);
    EXPECT_FALSE(File_Exists((PartFolder() + u"wide.jpg").c_str())) << "the copy is deleted";

    // A video is judged too: .3gp is not in the filter.
    CameraGives(u"Video", PutInputFile(device, "take.3gp", "not really a video"));
    NoteBoxes(IDOK);
    // The photo's refusal is still in the list, and the comparison below must see the video's box
    // alone.
    m_boxes.clear();
    Choose(IDM_COMPOSE_CAPTURE_VIDEO);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_CREATION_INSERT_NOT_CORE)});
    EXPECT_EQ(Current(SLIDE_SLOT_VIDEO), nullptr);
}

}  // namespace compose_insert_test
