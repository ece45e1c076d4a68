// The media picker as a caller sees it: what a pick copies back into the
// request, what a modeless picker tells its owner, and the journal of every
// call.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "core/files/RecordFiles.h"
#include "core/framework/Global.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaPicker.h"
#include "forms/picker/RecordToolbar.h"
#include "forms/toolkit/FormMessages.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/AudioSignals.h"
#include "support/PickerDriver.h"

namespace media_picker_test {

std::vector<UINT> g_ownerHeard;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if ((msg == WM_MMS_PICKER_DONE || msg == WM_MMS_PICKER_CANCELLED) && wParam == 0 && lParam == 0)
        g_ownerHeard.push_back(msg);
    if (msg == WM_MMS_SELECTION_CHANGED)
        g_ownerHeard.push_back(msg);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class MediaPickerTest : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        g_ownerHeard.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"PickerOwner";
        RegisterClassW(&wc);
        m_owner = CreateWindowExW(0, u"PickerOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_owner);
        device.WriteFile("My Documents/My Pictures/beach.jpg", "jpeg bytes");
        device.WriteFile("My Documents/song.amr", "amr bytes");
        QVR_Global::GetGlobal()->m_bAllowPicture = TRUE;
        QVR_Global::GetGlobal()->m_bAllowVideo = TRUE;
    }
    void TearDown() override
    {
        if (m_owner && IsWindow(m_owner))
            DestroyWindow(m_owner);
        QVR_Global::GetGlobal()->m_strPickerFilter.Empty();
        QVR_Global::UninitAudioInstance();
        g_nRecordSizeLimit = 102400;
        FormDialogTest::TearDown();
    }

    MEDIA_PICK_REQUEST Request(BOOL modal, DWORD switches = 0x00010001)
    {
        MEDIA_PICK_REQUEST request{};
        request.hwndOwner = m_owner;
        request.pszPathBuf = m_path;
        request.cchPathBuf = MAX_PATH;
        request.pszTitle = u"Insert picture";
        request.dwSwitches = switches;
        request.dwSizeBudget = 30000;
        request.bModal = modal;
        return request;
    }

    HWND m_owner = nullptr;
    WCHAR m_path[MAX_PATH] = u"untouched";
    WCHAR m_name[MAX_PATH] = u"untouched";
};

constexpr WCHAR kBeach[] = u"\\My Documents\\My Pictures\\beach.jpg";

TEST_F(MediaPickerTest, ModalPictureChoiceIsCopiedBackWithItsFlagAndJournalled)
{
    Auto_AddResponder(Picker_Pick(kBeach, MEDIA_PICK_FLAG_PHOTO_GAVE_VIDEO));
    MEDIA_PICK_REQUEST request = Request(TRUE, 0x00010000);
    request.pszNameBuf = m_name;
    request.cchNameBuf = MAX_PATH;
    request.pszFolder = u"\\My Documents";

    ASSERT_TRUE(MediaPicker_PickImageOrVideo(&request, nullptr));
    EXPECT_EQ(std::u16string(m_path), kBeach);
    EXPECT_EQ(std::u16string(m_name), u"beach.jpg");
    EXPECT_EQ(request.dwSwitches, DWORD(MEDIA_PICK_FLAG_PHOTO_GAVE_VIDEO));
    // Pictures not allowed, videos allowed: the switches reach the process.
    EXPECT_FALSE(QVR_Global::GetGlobal()->m_bAllowPicture);
    EXPECT_TRUE(QVR_Global::GetGlobal()->m_bAllowVideo);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
    // The picker told the form it opened and went.
    ASSERT_EQ(m_form->m_events.size(), 2u);
    EXPECT_EQ(m_form->m_events[0].second, 1);
    EXPECT_EQ(m_form->m_events[1], form_dialogs::ActiveEvent(0, 0));
    auto modals = Auto_ReadModalJournal();
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0].caption, u"Insert picture");

    auto calls = Picker_ReadJournal();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entry, u"MediaPicker_PickImageOrVideo");
    EXPECT_EQ(calls[0].ownerClass, u"PickerOwner");
    EXPECT_EQ(calls[0].title, u"Insert picture");
    EXPECT_EQ(calls[0].folder, u"\\My Documents");
    // What the caller asked, not the flag word written back.
    EXPECT_EQ(calls[0].switches, 0x00010000u);
    EXPECT_EQ(calls[0].budget, 30000u);
    EXPECT_TRUE(calls[0].modal);
    EXPECT_TRUE(calls[0].result);
    EXPECT_EQ(calls[0].path, kBeach);
}

TEST_F(MediaPickerTest, ChoicesThatDoNotFitCopyNothing)
{
    const int length = int(std::u16string(kBeach).size());
    struct Case {
        const char *what;
        LPWSTR pathBuf;
        DWORD pathChars;
        DWORD nameChars;
        BOOL result;
        const char16_t *path;
        const char16_t *name;
    } cases[] = {
        {"exactly room for the zero", m_path, DWORD(length + 1), MAX_PATH, TRUE, kBeach, u"beach.jpg"},
        {"no room for the zero", m_path, DWORD(length), MAX_PATH, FALSE, u"untouched", u"untouched"},
        {"no path buffer", nullptr, MAX_PATH, MAX_PATH, FALSE, u"untouched", u"untouched"},
        // A name that does not fit is skipped; the pick still succeeds.
        {"name too long", m_path, MAX_PATH, 9, TRUE, kBeach, u"untouched"},
    };
    Auto_AddResponder(Picker_Pick(kBeach));
    for (const Case &c : cases) {
        memcpy(m_path, u"untouched", sizeof u"untouched");
        memcpy(m_name, u"untouched", sizeof u"untouched");
        MEDIA_PICK_REQUEST request = Request(TRUE);
        request.pszPathBuf = c.pathBuf;
        request.cchPathBuf = c.pathChars;
        request.pszNameBuf = m_name;
        request.cchNameBuf = c.nameChars;
        EXPECT_EQ(MediaPicker_PickImageOrVideo(&request, nullptr), c.result) << c.what;
        EXPECT_EQ(std::u16string(m_path), c.path) << c.what;
        EXPECT_EQ(std::u16string(m_name), c.name) << c.what;
        // The flag word goes back only with a path.
        EXPECT_EQ(request.dwSwitches, c.result ? 0u : 0x00010001u) << c.what;
    }
}

TEST_F(MediaPickerTest, RefusedRequestsShowNothingAndAreJournalled)
{
    Auto_AddResponder(Picker_Pick(kBeach));
    EXPECT_FALSE(MediaPicker_PickImageOrVideo(nullptr, nullptr));
    EXPECT_FALSE(MediaPicker_PickSound(nullptr, nullptr));
    EXPECT_FALSE(MediaPicker_PickFile(nullptr, nullptr));

    // Without a form window, pictures and sounds are refused; any file is not.
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    MEDIA_PICK_REQUEST request = Request(TRUE, 0);
    EXPECT_FALSE(MediaPicker_PickImageOrVideo(&request, nullptr));
    EXPECT_FALSE(MediaPicker_PickSound(&request, nullptr));
    EXPECT_TRUE(QVR_Global::GetGlobal()->m_bAllowPicture) << "a refused pick changes nothing";
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
    EXPECT_TRUE(MediaPicker_PickFile(&request, nullptr));
    EXPECT_EQ(std::u16string(m_path), kBeach);

    auto calls = Picker_ReadJournal();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].entry, u"MediaPicker_PickImageOrVideo");
    EXPECT_EQ(calls[0].ownerClass, u"");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(calls[i].result) << i;
    EXPECT_EQ(calls[3].ownerClass, u"PickerOwner");
    EXPECT_EQ(calls[5].entry, u"MediaPicker_PickFile");
    EXPECT_TRUE(calls[5].result);
}

TEST_F(MediaPickerTest, OkRefusesWhatNamesNoDeviceFileAndCancelLeavesTheRequest)
{
    HWND seen = nullptr;
    Steps({
        [&](const AUTO_MODAL &modal) {
            seen = modal.hwnd;
            Picker_FillIn(modal.hwnd, u"\\My Documents\\missing.jpg", 0);
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.hwnd, seen) << "a missing file keeps the picker open";
            Picker_FillIn(modal.hwnd, u"\\My Documents", 0);
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.hwnd, seen) << "a folder keeps the picker open";
            Picker_FillIn(modal.hwnd, kBeach, 0);
            SetWindowTextW(GetDlgItem(modal.hwnd, PICKER_DRIVER_FLAG), u"two");
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.hwnd, seen) << "a flag that is no number keeps the picker open";
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
        },
    });
    MEDIA_PICK_REQUEST request = Request(TRUE, 0x00010001);
    EXPECT_FALSE(MediaPicker_PickImageOrVideo(&request, nullptr));
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    EXPECT_EQ(request.dwSwitches, 0x00010001u);
    auto calls = Picker_ReadJournal();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].result);
    EXPECT_EQ(calls[0].path, u"");
}

TEST_F(MediaPickerTest, SoundAndFilePicksHandBackTheirOwnWords)
{
    // A typed sound was not recorded here, whatever the flag field says.
    for (const DWORD typed : {0u, 7u}) {
        Auto_ClearResponders();
        Auto_AddResponder(Picker_Pick(u"\\My Documents\\song.amr", typed));
        MEDIA_PICK_REQUEST request = Request(TRUE, 729);
        ASSERT_TRUE(MediaPicker_PickSound(&request, nullptr)) << typed;
        EXPECT_EQ(request.dwSwitches, 0u) << typed;
    }
    // The budget set the recording limit before the picker showed.
    EXPECT_EQ(g_nRecordSizeLimit, 583);
    // A sound pick leaves the picture and video switches alone.
    EXPECT_TRUE(QVR_Global::GetGlobal()->m_bAllowPicture);

    Auto_ClearResponders();
    Auto_AddResponder(Picker_Pick(u"\\My Documents\\song.amr", 2));
    MEDIA_PICK_REQUEST file = Request(TRUE, 55);
    file.pszFilter = u"vcf;vcs;";
    ASSERT_TRUE(MediaPicker_PickFile(&file, nullptr));
    EXPECT_EQ(std::u16string(QVR_Global::GetGlobal()->m_strPickerFilter), u"vcf;vcs;");
    EXPECT_EQ(file.dwSwitches, 55u) << "an any-file pick gives no flag word";
    file.pszFilter = nullptr;
    ASSERT_TRUE(MediaPicker_PickFile(&file, nullptr));
    EXPECT_TRUE(QVR_Global::GetGlobal()->m_strPickerFilter.IsEmpty());

    auto calls = Picker_ReadJournal();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].entry, u"MediaPicker_PickSound");
    EXPECT_EQ(calls[0].switches, 729u) << "the recording budget as asked";
    EXPECT_EQ(calls[2].filter, u"vcf;vcs;");
    EXPECT_EQ(calls[3].filter, u"");
}

// A room smaller than a QCELP header leaves a limit of 0, not a wrapped
// huge one: the record button is greyed and disabled.
TEST_F(MediaPickerTest, ASoundPickWithoutRoomCannotRecord)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 0, TRUE));
    std::vector<AUTO_TOOLBAR_BUTTON> buttons;
    Steps({[&](const AUTO_MODAL &modal) {
        buttons = Auto_ToolbarGetButtons(Picker_RecordButtons(modal.hwnd));
        return Press(IDCANCEL);
    }});
    MEDIA_PICK_REQUEST request = Request(TRUE, 100);
    EXPECT_FALSE(MediaPicker_PickSound(&request, nullptr));
    EXPECT_EQ(g_nRecordSizeLimit, 0);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons[0].command, PICKER_DRIVER_RECORD);
    EXPECT_EQ(buttons[0].image, RECORD_IMAGE_RECORD_OFF);
    EXPECT_EQ(buttons[0].state & TBSTATE_ENABLED, 0);
}

// The sound picker records for real: a kept recording is its choice, with
// the recorded flag; a dropped one leaves the picker as it was and no file.
TEST_F(MediaPickerTest, ARecordingKeptInASoundPickIsItsChoice)
{
    Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
    const std::vector<int16_t> microphone = Tone(440, 30000);
    Test_SetMicrophone(microphone.data(), microphone.size());
    CString recording;
    ASSERT_TRUE(Record_GetTempFileName(&recording));
    const std::string host = device.Host("My Documents/UAContents/temp/record.amr");
    device.WriteFile("My Documents/UAContents/temp/record.amr", "an earlier recording");

    // The input panel, up from the form's typing, would cover the toolbar.
    Auto_SetInputPanel(TRUE);
    Auto_AddResponder(Picker_Record(1000));
    MEDIA_PICK_REQUEST request = Request(TRUE, 100000);
    request.pszNameBuf = m_name;
    request.cchNameBuf = MAX_PATH;
    ASSERT_TRUE(MediaPicker_PickSound(&request, nullptr));
    EXPECT_EQ(g_nRecordSizeLimit, 80000);
    EXPECT_EQ(request.dwSwitches, 1u) << "recorded";
    EXPECT_EQ(std::u16string(m_path), std::u16string(recording));
    EXPECT_EQ(std::u16string(m_name), u"record.amr");
    EXPECT_EQ(std::filesystem::file_size(host), uintmax_t(6 + 50 * 32));
    EXPECT_FALSE(Auto_GetShellState().panelOn) << "the sound picker put the input panel down";
    // The toolbar's selection news went to the picker, not to its owner.
    EXPECT_TRUE(g_ownerHeard.empty());
    QVR_Global::UninitAudioInstance();

    // Dropped: the picker stays for the next answer, and the file goes.
    Auto_ClearResponders();
    Auto_AddResponder(Picker_Record(600, false));
    Auto_AddResponder(Picker_Cancel());
    memcpy(m_path, u"untouched", sizeof u"untouched");
    request = Request(TRUE, 100000);
    EXPECT_FALSE(MediaPicker_PickSound(&request, nullptr));
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    EXPECT_FALSE(std::filesystem::exists(host));
    QVR_Global::UninitAudioInstance();

    // Modeless: the owner hears the choice and reads the recorded flag.
    Auto_ClearResponders();
    Auto_AddResponder(Picker_Record(600));
    CMediaPickerDlg *picker = nullptr;
    request = Request(FALSE, 100000);
    ASSERT_TRUE(MediaPicker_PickSound(&request, &picker));
    // The record toolbar along the picker's bottom edge, wholly inside it.
    const RECT place = Auto_GetRect(picker->m_hWnd);
    const RECT strip = Auto_GetRect(GetParent(Picker_RecordButtons(picker->m_hWnd)));
    EXPECT_GE(strip.left, place.left);
    EXPECT_LE(strip.right, place.right);
    EXPECT_LE(strip.bottom, place.bottom);
    EXPECT_GT(strip.top, Auto_GetRect(GetDlgItem(picker->m_hWnd, IDOK)).bottom) << "below the buttons";
    ASSERT_TRUE(Auto_ToolbarTap(Picker_RecordButtons(picker->m_hWnd), PICKER_DRIVER_RECORD));
    Auto_RunUntilIdle();
    EXPECT_EQ(g_ownerHeard, std::vector<UINT>{WM_MMS_PICKER_DONE});
    CString path;
    DWORD flag = 0;
    picker->GetSelectedPath(&path, &flag);
    EXPECT_EQ(std::u16string(path), std::u16string(recording));
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(std::filesystem::file_size(host), uintmax_t(6 + 30 * 32));
    delete picker;
    QVR_Global::UninitAudioInstance();
}

TEST_F(MediaPickerTest, ModelessPickReturnsAtOnceAndTellsItsOwner)
{
    MEDIA_PICK_REQUEST request = Request(FALSE);
    CMediaPickerDlg *picker = nullptr;
    ASSERT_TRUE(MediaPicker_PickImageOrVideo(&request, &picker));
    ASSERT_TRUE(picker);
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
    EXPECT_TRUE(Picker_FindOpen(u"Insert picture"));
    // Wholly on a portrait screen.
    const RECT place = Auto_GetRect(picker->m_hWnd);
    EXPECT_GE(place.left, 0);
    EXPECT_LE(place.right, GetSystemMetrics(SM_CXSCREEN));
    // Owned by the owner, so it stays above it.
    EXPECT_EQ(GetWindow(picker->m_hWnd, GW_OWNER), m_owner);
    EXPECT_TRUE(g_ownerHeard.empty());

    ASSERT_TRUE(Picker_PickOpen(u"Insert picture", kBeach, 2));
    EXPECT_EQ(g_ownerHeard, std::vector<UINT>{WM_MMS_PICKER_DONE});
    EXPECT_FALSE(Picker_FindOpen(u"Insert picture")) << "the chosen picker is out of sight";
    CString path;
    DWORD flag = 0;
    EXPECT_TRUE(picker->GetSelectedPath(&path, &flag));
    EXPECT_EQ(std::u16string(path), kBeach);
    EXPECT_EQ(flag, 2u);
    HWND window = picker->m_hWnd;
    delete picker;
    EXPECT_FALSE(IsWindow(window));

    auto calls = Picker_ReadJournal();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].modal);
    EXPECT_TRUE(calls[0].result);
    EXPECT_EQ(calls[0].path, u"");
    EXPECT_EQ(calls[1].entry, u"CMediaPickerDlg::GetSelectedPath");
    EXPECT_EQ(calls[1].ownerClass, u"PickerOwner");
    EXPECT_EQ(calls[1].path, kBeach);
}

TEST_F(MediaPickerTest, ModelessPickEndsWithoutAChoice)
{
    CMediaPickerDlg *picker = nullptr;
    MEDIA_PICK_REQUEST request = Request(FALSE);

    // Cancel.
    ASSERT_TRUE(MediaPicker_PickSound(&request, &picker));
    ASSERT_TRUE(Picker_CancelOpen(u"Insert picture"));
    EXPECT_EQ(g_ownerHeard, std::vector<UINT>{WM_MMS_PICKER_CANCELLED});
    delete picker;

    // The form closing under it: the owner still hears, to let it go.
    g_ownerHeard.clear();
    ASSERT_TRUE(MediaPicker_PickFile(&request, &picker));
    SendMessageW(picker->m_hWnd, WM_MMS_CLOSE, 0, 0);
    Auto_RunUntilIdle();
    EXPECT_EQ(g_ownerHeard, std::vector<UINT>{WM_MMS_PICKER_CANCELLED});
    CString path = u"stale";
    picker->GetSelectedPath(&path, nullptr);
    EXPECT_TRUE(path.IsEmpty());
    delete picker;

    // The owner going takes its picker with it; letting go of the object
    // afterwards is still safe.
    g_ownerHeard.clear();
    ASSERT_TRUE(MediaPicker_PickFile(&request, &picker));
    HWND window = picker->m_hWnd;
    DestroyWindow(m_owner);
    m_owner = nullptr;
    Auto_RunUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(g_ownerHeard.empty());
    delete picker;

    // Without somewhere to hand the picker, a modeless pick is refused.
    EXPECT_FALSE(MediaPicker_PickFile(&request, nullptr));
}

TEST_F(MediaPickerTest, ModalPickClosedWithTheFormGivesNothing)
{
    Auto_AddResponder([](const AUTO_MODAL &modal) {
        Picker_FillIn(modal.hwnd, kBeach, 1);
        SendMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    MEDIA_PICK_REQUEST request = Request(TRUE);
    EXPECT_FALSE(MediaPicker_PickImageOrVideo(&request, nullptr));
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    EXPECT_EQ(request.dwSwitches, 0x00010001u);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

// The form closing while the picker's recorder records: both go, nothing
// is chosen and the recording is not left behind.
TEST_F(MediaPickerTest, APickerClosedWhileItsRecorderRecordsGivesNothing)
{
    Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
    const std::vector<int16_t> microphone = Tone(440, 30000);
    Test_SetMicrophone(microphone.data(), microphone.size());
    HWND picker = nullptr;
    int recorderSteps = 0;
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (Picker_IsPicker(modal.hwnd)) {
            if (picker)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            picker = modal.hwnd;
            EXPECT_TRUE(Auto_ToolbarTap(Picker_RecordButtons(picker), PICKER_DRIVER_RECORD));
        } else if (recorderSteps++ == 0) {
            EXPECT_TRUE(Auto_Click(GetDlgItem(modal.hwnd, PICKER_DRIVER_RECORD)));
        } else {
            for (int ms = 0; ms < 600; ms += 100)
                Auto_AdvanceClock(100);
            SendMessageW(picker, WM_MMS_CLOSE, 0, 0);
        }
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    MEDIA_PICK_REQUEST request = Request(TRUE, 100000);
    EXPECT_FALSE(MediaPicker_PickSound(&request, nullptr));
    EXPECT_EQ(recorderSteps, 2);
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    EXPECT_FALSE(std::filesystem::exists(device.Host("My Documents/UAContents/temp/record.amr")));
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

}  // namespace media_picker_test
