// The media picker as the compose side calls it and as a person works it:
// what the three entry points offer and hand back, modal and modeless, and
// the dialog's strip, soft keys, menu, sorting, views, captures and
// recording, driven through taps, keys and soft keys.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "../toolkit/ToolkitFixtures.h"
#include "core/files/RecordFiles.h"
#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaPicker.h"
#include "forms/picker/MediaPickerState.h"
#include "forms/picker/RecordToolbar.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/TopMenu.h"
#include "platform/automation.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/AudioSignals.h"
#include "support/PickerDriver.h"

namespace media_picker_test {

// A global because a window procedure gets no pointer to the fixture; SetUp empties it for each
// test.
std::vector<UINT> g_ownerHeard;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Messages that carry a parameter are not recorded, so the checks on this list also prove that
    // the picker sends both parameters as zero.
    if ((msg == WM_MMS_PICKER_DONE || msg == WM_MMS_PICKER_CANCELLED) && wParam == 0 && lParam == 0)
        g_ownerHeard.push_back(msg);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

constexpr WCHAR kPictures[] = u"\\My Documents\\My Pictures\\";
constexpr WCHAR kSmall[] = u"\\My Documents\\My Pictures\\a-small.jpg";
constexpr WCHAR kBig[] = u"\\My Documents\\My Pictures\\b-big.jpg";
constexpr WCHAR kTrip[] = u"\\My Documents\\My Pictures\\Trips\\c-trip.jpg";
constexpr WCHAR kSong[] = u"\\My Documents\\My Sounds\\song.amr";
constexpr WCHAR kReadme[] = u"\\My Documents\\Notes\\readme.txt";

// Expected labels come from the resources the picker itself uses, so a reworded string does not
// break the tests.
std::u16string Text(UINT id)
{
    return std::u16string(Res_LoadUiString(id));
}

class MediaPickerTest : public FormDialogTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the files and settings written below need its test
        // device.
        FormDialogTest::SetUp();
        g_ownerHeard.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"PickerOwner";
        // The result is not looked at: the class may already be registered from an earlier test in
        // the same process, and the window creation that follows is what is checked.
        RegisterClassW(&wc);
        m_owner = CreateWindowExW(0, u"PickerOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_owner);
        // The sizes of 300 and 900 bytes matter to the sort test, and the name order is the
        // opposite of the order by falling size.
        device.WriteFile("My Documents/My Pictures/a-small.jpg", std::string(300, 'a'));
        device.WriteFile("My Documents/My Pictures/b-big.jpg", std::string(900, 'b'));
        device.WriteFile("My Documents/My Pictures/Trips/c-trip.jpg", "c");
        device.WriteFile("My Documents/My Sounds/song.amr", "#!AMR\n0123");
        device.WriteFile("My Documents/Notes/readme.txt", "notes");
        // Neither .zip nor .txt files are listed without a filter, so this file shows what a
        // filter lets in and what it leaves out.
        device.WriteFile("My Documents/Notes/data.zip", "PK");
        device.WriteFile("My Documents/Notes/Old/keep.txt", "kept");
        ASSERT_TRUE(Config_SetCurrentFolder(SETTING_CURRENT_FOLDER_PICTURE, kPictures, FALSE));
        ASSERT_TRUE(Config_SetCurrentFolder(SETTING_CURRENT_FOLDER_SOUND, u"\\My Documents\\My Sounds\\", FALSE));
        ASSERT_TRUE(Config_SetCurrentFolder(SETTING_CURRENT_FOLDER_GENERIC, u"\\My Documents\\Notes\\", FALSE));
        // Both captures offered, and the camera there.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, FALSE));
    }
    void TearDown() override
    {
        // Responders go first because several hold references to locals of the test body, which
        // are gone by now.
        Auto_ClearResponders();
        // Covers tests that end with a picker still open. It is deleted before its owner, because
        // destroying an owner window also destroys the windows it owns.
        if (m_open) {
            delete m_open;
            m_open = nullptr;
        }
        if (m_owner && IsWindow(m_owner))
            DestroyWindow(m_owner);
        // The filter, the audio instance and the recording limit are process-wide, and the picks
        // change them; they are put back so that a test does not depend on the one before it.
        QVR_Global::GetGlobal()->m_strPickerFilter.Empty();
        QVR_Global::UninitAudioInstance();
        g_nRecordSizeLimit = 102400;
        FormDialogTest::TearDown();
    }

    // By default both captures are offered, the low word standing for photo and the high word for
    // video. A sound pick takes its budget from this same switches value, which is why sound tests
    // pass numbers like 100000 here.
    MEDIA_PICK_REQUEST Request(BOOL modal, DWORD switches = 0x00010001, DWORD budget = 30000)
    {
        MEDIA_PICK_REQUEST request{};
        request.hwndOwner = m_owner;
        // The buffer is a member of the fixture, so the pointer stays good after a modeless call
        // has returned and the request itself is gone.
        request.pszPathBuf = m_path;
        request.cchPathBuf = MAX_PATH;
        request.pszTitle = u"Insert picture";
        request.dwSwitches = switches;
        request.dwSizeBudget = budget;
        request.bModal = modal;
        return request;
    }

    // A modeless pick of the kind, left open in m_open.
    HWND OpenModeless(BOOL (*entry)(MEDIA_PICK_REQUEST *, CMediaPickerDlg **), DWORD switches = 0x00010001,
                      DWORD budget = 30000, LPCWSTR filter = nullptr)
    {
        MEDIA_PICK_REQUEST request = Request(FALSE, switches, budget);
        request.pszFilter = filter;
        CMediaPickerDlg *picker = nullptr;
        EXPECT_TRUE(entry(&request, &picker));
        // Overwrites m_open without deleting what it held, so a test has to call CloseModeless
        // before it opens another picker.
        m_open = picker;
        // As the compose form does with the picker it keeps.
        if (picker)
            ShowWindow(picker->m_hWnd, SW_SHOW);
        // Lets posted messages and painting finish, so that the caller sees the picker as it
        // stands after its start.
        Auto_RunUntilIdle();
        return picker ? picker->m_hWnd : nullptr;
    }
    void CloseModeless()
    {
        // Also used after the window has already been closed, since the object outlives its window
        // and still has to be deleted.
        delete m_open;
        m_open = nullptr;
        Auto_RunUntilIdle();
    }

    // The items of the menu the soft key opens, as "text" with "-" for
    // greyed items and "*" for a radio mark, sub-menus by their text.
    std::vector<std::u16string> MenuShown(HWND picker)
    {
        std::vector<std::u16string> shown;
        // The menu exists just while it is being tracked, so its items have to be read from inside
        // the responder.
        const DWORD id = Auto_AddResponder([&shown](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MENU)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            shown = MenuItems(modal.menu);
            // Answering with command 0 closes the menu with nothing chosen, so looking at it has
            // no effect on the picker.
            return AUTO_ANSWER{AUTO_REPLY::Answered, 0};
        });
        EXPECT_TRUE(Auto_PressSoftKey(picker, 1));
        Auto_RunUntilIdle();
        // It must not stay installed: it writes to a local of this function and would swallow
        // menus opened later.
        Auto_RemoveResponder(id);
        return shown;
    }
    static UINT StateAt(HMENU menu, int position)
    {
        // Cleared first, so an item whose state cannot be read counts as neither grey nor checked.
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        GetMenuItemInfoW(menu, UINT(position), TRUE, &info);
        return info.fState;
    }
    static std::vector<std::u16string> MenuItems(HMENU menu)
    {
        std::vector<std::u16string> items;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            // Holds 63 characters and the terminator; a longer label would be cut.
            WCHAR text[64] = {};
            GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
            const UINT state = StateAt(menu, i);
            std::u16string item = text;
            // Separators have no text and are left out, so the expected lists name just the real
            // items.
            if (item.empty())
                continue;
            if (state & MF_GRAYED)
                item = u"-" + item;
            // A sub-menu is summed up by its marked entries: View with Thumbnails marked becomes
            // "View*Thumbnails".
            if (HMENU sub = GetSubMenu(menu, i))
                for (int j = 0; j < GetMenuItemCount(sub); ++j)
                    if (StateAt(sub, j) & MF_CHECKED) {
                        WCHAR mark[64] = {};
                        GetMenuStringW(sub, UINT(j), mark, 64, MF_BYPOSITION);
                        item += u"*" + std::u16string(mark);
                    }
            items.push_back(item);
        }
        return items;
    }
    // The soft keys as "text" with "-" when grey.
    static std::vector<std::u16string> Keys(HWND picker)
    {
        std::vector<std::u16string> keys;
        for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(picker))
            keys.push_back((key.enabled ? u"" : u"-") + key.text);
        return keys;
    }
    // In the tests, item 2 is the one that shows the current folder and item 1 the title given in
    // the request.
    static CPTopMenu *Strip(CMediaPickerDlg *picker) { return picker->m_pTopMenu; }
    // Chooses the sort order from the strip's popup.
    static void Sort(HWND picker, UINT command)
    {
        const DWORD id = Auto_AddResponder([command](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MENU)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            // The command is returned as if the person had tapped it, so the test does not depend
            // on where the item sits in the popup.
            return AUTO_ANSWER{AUTO_REPLY::Answered, int(command)};
        });
        // True taps the sorting side of the strip; the folder tests pass false to open the
        // drop-down.
        Picker_TapStrip(picker, true);
        Auto_RunUntilIdle();
        Auto_RemoveResponder(id);
    }
    void Shot(const char *name)
    {
        // Kept beside the build for a person to look at.
        std::filesystem::create_directories(TESSALY_BIN_DIR "/../picker-shots");
        // The screen size is part of the name, so shots of both orientations are kept side by
        // side, as in picker-thumbnails-240x320.png.
        const std::string path = std::string(TESSALY_BIN_DIR "/../picker-shots/picker-") + name + "-" +
                                 std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                                 std::to_string(GetSystemMetrics(SM_CYSCREEN)) + ".png";
        ASSERT_TRUE(Auto_SaveScreenshot(path.c_str())) << path;
    }
    static void CameraGives(LPCWSTR mode, LPCWSTR path)
    {
        // The value name is the camera mode, "Still" or "Video", and its data is the file the
        // camera will hand back when it is called in that mode.
        ASSERT_TRUE(Reg_WriteString(CAMERA_STATE_KEY, mode, path, FALSE, HKEY_LOCAL_MACHINE));
    }

    HWND m_owner = nullptr;
    CMediaPickerDlg *m_open = nullptr;
    // Both buffers start with known text, so a test can tell a buffer that was left alone from one
    // that was written, even with an empty string.
    WCHAR m_path[MAX_PATH] = u"untouched";
    WCHAR m_name[MAX_PATH] = u"untouched";
};

// ---- Entry points ------------------------------------------------------------------

TEST_F(MediaPickerTest, TheSwitchesGiveTheWordsOffered)
{
    const struct {
        DWORD switches;
        MEDIA_TYPE first, second;
        bool photo, video;
    } cases[] = {
        {0x00000000, 0x4FFFF, 0, false, false},
        {0x00000001, 0x1FFFF, 0, true, false},
        {0x00010001, 0x1FFFF, 0x4FFFF, true, true},
        {0x00010000, 0x4FFFF, 0, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.switches);
        const HWND picker = OpenModeless(MediaPicker_PickImageOrVideo, c.switches);
        ASSERT_TRUE(picker);
        // The count stays 2 even where just one word is offered; the second word is then 0. With
        // no switches at all the video word is first and neither capture appears.
        EXPECT_EQ(m_open->m_nTypes, 2);
        EXPECT_EQ(m_open->m_types[0], c.first);
        EXPECT_EQ(m_open->m_types[1], c.second);
        const std::vector<std::u16string> names = Picker_Names(picker);
        const auto has = [&names](const std::u16string &name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        EXPECT_EQ(has(Picker_CaptureName(false)), c.photo);
        EXPECT_EQ(has(Picker_CaptureName(true)), c.video);
        CloseModeless();
    }
}

TEST_F(MediaPickerTest, AModalPickCopiesWhatFitsAndNothingElse)
{
    // Counts characters without the terminator, so a buffer of exactly this size is one too small.
    const size_t length = std::u16string(kBig).size();
    // The path decides the whole pick: if it does not fit, nothing is written and the call fails.
    // The name is optional: b-big.jpg has 9 characters, so a buffer of 9 lacks room for the
    // terminator and is left alone while the pick succeeds.
    const struct {
        const char *what;
        DWORD pathChars, nameChars;
        BOOL result;
        std::u16string path, name;
    } cases[] = {
        {"both fit", MAX_PATH, MAX_PATH, TRUE, kBig, u"b-big.jpg"},
        {"path exactly as long", DWORD(length), MAX_PATH, FALSE, u"untouched", u"untouched"},
        {"name too long", DWORD(length + 1), 9, TRUE, kBig, u"untouched"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each row, since the previous row may have filled the buffers; sizeof
        // takes the terminator along.
        memcpy(m_path, u"untouched", sizeof u"untouched");
        memcpy(m_name, u"untouched", sizeof u"untouched");
        // Without this the picking responder of the previous row would still be installed next to
        // the new one.
        Auto_ClearResponders();
        Auto_AddResponder(Picker_Pick(kBig));
        MEDIA_PICK_REQUEST request = Request(TRUE, 0x00010001);
        request.cchPathBuf = c.pathChars;
        request.pszNameBuf = m_name;
        request.cchNameBuf = c.nameChars;
        EXPECT_EQ(MediaPicker_PickImageOrVideo(&request, nullptr), c.result);
        EXPECT_EQ(std::u16string(m_path), c.path);
        EXPECT_EQ(std::u16string(m_name), c.name);
        EXPECT_EQ(request.dwSwitches, c.result ? 0u : 0x00010001u) << "the flag word only with the path";
    }
    // Each modal run counts itself in and out, so the count must be back at zero even after the
    // pick that failed.
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

TEST_F(MediaPickerTest, RequestsThatCannotBeServedGiveNothing)
{
    EXPECT_FALSE(MediaPicker_PickImageOrVideo(nullptr, nullptr));
    EXPECT_FALSE(MediaPicker_PickSound(nullptr, nullptr));
    EXPECT_FALSE(MediaPicker_PickFile(nullptr, nullptr));
    // With the form gone the request itself is still filled in properly, so it is the missing form
    // that makes the calls fail.
    m_form.reset();
    MEDIA_PICK_REQUEST request = Request(TRUE);
    EXPECT_FALSE(MediaPicker_PickImageOrVideo(&request, nullptr));
    EXPECT_FALSE(MediaPicker_PickSound(&request, nullptr));
    EXPECT_TRUE(Auto_ReadModalJournal().empty()) << "no picker showed";
    EXPECT_EQ(std::u16string(m_path), u"untouched");
}

// A resource module that has the picker's template but not its soft keys:
// the picker cannot be worked, and the pick ends as a cancel.
TEST_F(MediaPickerTest, AModuleWithoutTheSoftKeysEndsThePickAsCancelled)
{
    HMODULE own = Res_GetStringModule();
    HRSRC found = FindResourceW(own, MAKEINTRESOURCEW(IDD_BLANK_FULLSCREEN), RT_DIALOG);
    ASSERT_TRUE(found);
    // Built with an explicit length, because a dialog template is binary and contains zero bytes.
    const std::string dialog(static_cast<const char *>(LockResource(LoadResource(own, found))),
                             SizeofResource(own, found));
    std::string image = toolkit_fixtures::StringImage({{IDS_MEDIA_PICKER_TITLE, Picker_Title()}});
    // Resource type 5 is RT_DIALOG, the same type the template was found under above.
    toolkit_fixtures::PutResource(image, 5, IDD_BLANK_FULLSCREEN, dialog);
    device.WriteFile("My Documents/NoKeys.dll", image);
    CResModule noKeys;
    ASSERT_TRUE(noKeys.SetFiles(u"\\My Documents\\NoKeys.dll", u""));
    CResModule *const kept = QVR_Global::GetGlobal()->m_pResModule;
    // The module is a local, so the global pointer must be put back before the function ends. The
    // results are collected first and checked after that, so no assertion can leave early with the
    // pointer still changed.
    QVR_Global::GetGlobal()->m_pResModule = &noKeys;

    MEDIA_PICK_REQUEST modal = Request(TRUE);
    const BOOL modalResult = MediaPicker_PickImageOrVideo(&modal, nullptr);
    // The number takes the place of the switches, which is where a sound pick reads its budget.
    MEDIA_PICK_REQUEST modeless = Request(FALSE, 30000);
    CMediaPickerDlg *picker = nullptr;
    const BOOL modelessResult = MediaPicker_PickSound(&modeless, &picker);
    // Handed to the fixture so that TearDown deletes it; the picker object exists even though its
    // pick has ended.
    m_open = picker;
    Auto_RunUntilIdle();
    QVR_Global::GetGlobal()->m_pResModule = kept;

    EXPECT_FALSE(modalResult);
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    EXPECT_EQ(modal.dwSwitches, 0x00010001u);
    EXPECT_TRUE(modelessResult) << "the picker was made";
    // A modeless caller gets TRUE because the dialog could be made, and learns of the cancel
    // through this message instead.
    EXPECT_EQ(g_ownerHeard, std::vector<UINT>{WM_MMS_PICKER_CANCELLED});
    CString stored;
    EXPECT_EQ(std::u16string(*Config_GetCurrentFolder(SETTING_CURRENT_FOLDER_PICTURE, &stored)), kPictures);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

TEST_F(MediaPickerTest, ACancelLeavesTheRequestAndTheStoredFolderAfterBrowsing)
{
    Steps({[](const AUTO_MODAL &modal) {
               EXPECT_TRUE(Picker_TapItem(modal.hwnd, u"Trips"));
               // Wait leaves the dialog running, so the second step gets its turn after the tap
               // has been handled.
               return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
           },
           [](const AUTO_MODAL &modal) {
               EXPECT_EQ(Picker_Names(modal.hwnd).back(), u"c-trip.jpg") << "in the sub-folder";
               return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
           }});
    MEDIA_PICK_REQUEST request = Request(TRUE, 0x00010001);
    EXPECT_FALSE(MediaPicker_PickImageOrVideo(&request, nullptr));
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    EXPECT_EQ(request.dwSwitches, 0x00010001u);
    CString stored;
    // Opening Trips changed the folder shown, but the stored one is written on a completed pick
    // and so still names My Pictures.
    EXPECT_EQ(std::u16string(*Config_GetCurrentFolder(SETTING_CURRENT_FOLDER_PICTURE, &stored)), kPictures);
}

TEST_F(MediaPickerTest, AModelessPickReturnsAtOnceAndTellsItsOwner)
{
    HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(IsWindowVisible(picker));
    // The call has returned and nothing is chosen yet, so the owner must not have heard anything.
    EXPECT_TRUE(g_ownerHeard.empty());
    ASSERT_TRUE(Picker_PickOpen(kTrip));
    EXPECT_EQ(g_ownerHeard, std::vector<UINT>{WM_MMS_PICKER_DONE});
    EXPECT_TRUE(IsWindowVisible(picker)) << "left shown for the owner";
    CString path;
    // Starts at 7 so that the 0 checked below must have been written by GetSelectedPath.
    DWORD flag = 7;
    EXPECT_TRUE(m_open->GetSelectedPath(&path, &flag));
    EXPECT_EQ(std::u16string(path), kTrip);
    EXPECT_EQ(flag, 0u);
    CloseModeless();
    EXPECT_FALSE(IsWindow(picker)) << "deleting the object takes the window";

    // The messages of the first pick would otherwise be counted with those of the cancelled one.
    g_ownerHeard.clear();
    picker = OpenModeless(MediaPicker_PickImageOrVideo);
    ASSERT_TRUE(Picker_CancelOpen());
    EXPECT_EQ(g_ownerHeard, std::vector<UINT>{WM_MMS_PICKER_CANCELLED});
}

TEST_F(MediaPickerTest, TheSoundBudgetSetsTheRecordingLimitBeforeThePickerShows)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_RATIO, 80, FALSE));
    const struct {
        // A budget of 729 gives 400 for type 0. For type 1 it gives 583, which is 80 percent of
        // 729 (583.2) rounded down, as the ratio set above says. Small budgets can leave a limit
        // of 0.
        DWORD type, budget;
        int limit;
    } cases[] = {{0, 729, 400}, {0, 100, 0}, {0, 0, 0}, {1, 729, 583}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.budget);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, c.type, FALSE));
        // The budget goes in as the switches argument; the default size budget of the helper plays
        // no part in the limits expected here.
        const HWND picker = OpenModeless(MediaPicker_PickSound, c.budget);
        ASSERT_TRUE(picker);
        EXPECT_EQ(g_nRecordSizeLimit, c.limit);
        const std::vector<AUTO_TOOLBAR_BUTTON> buttons = Auto_ToolbarGetButtons(Picker_RecordButtons(picker));
        ASSERT_FALSE(buttons.empty());
        EXPECT_EQ(buttons[0].command, PICKER_DRIVER_RECORD);
        // A limit of 0 leaves nothing to record, so the button must both look off and be disabled.
        if (c.limit == 0) {
            EXPECT_EQ(buttons[0].image, RECORD_IMAGE_RECORD_OFF);
            EXPECT_EQ(buttons[0].state & TBSTATE_ENABLED, 0);
        }
        if (c.budget == 0)
            Shot("sound");
        CloseModeless();
    }
}

TEST_F(MediaPickerTest, ARecordingMadeInASoundPickIsTheChoice)
{
    Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
    // The samples are kept in a local that lives to the end of the test, because the microphone is
    // given a pointer to them.
    const std::vector<int16_t> microphone = Tone(440, 30000);
    Test_SetMicrophone(microphone.data(), microphone.size());
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 1, FALSE));
    CString recording;
    // The name is asked for before the pick, so that the path handed back can be compared with the
    // file the recorder was going to use.
    ASSERT_TRUE(Record_GetTempFileName(&recording));
    Auto_AddResponder(Picker_Record(2000));
    MEDIA_PICK_REQUEST request = Request(TRUE, 100000);
    ASSERT_TRUE(MediaPicker_PickSound(&request, nullptr));
    // The flag word went in as the budget of 100000 and comes back as 1 for a recording.
    EXPECT_EQ(request.dwSwitches, 1u) << "recorded";
    EXPECT_EQ(std::u16string(m_path), std::u16string(recording));

    // A sound chosen from the list is no recording.
    Auto_ClearResponders();
    Auto_AddResponder(Picker_Pick(kSong));
    // The request is built anew because the first pick overwrote dwSwitches, which has to carry
    // the budget again.
    request = Request(TRUE, 100000);
    ASSERT_TRUE(MediaPicker_PickSound(&request, nullptr));
    EXPECT_EQ(request.dwSwitches, 0u);
    EXPECT_EQ(std::u16string(m_path), kSong);
}

// Done pressed while another application had the screen: the picker takes
// the recording once it is the active window again, not before.
TEST_F(MediaPickerTest, ARecordingDoneBehindAnotherApplicationEndsThePickWhenThePickerIsBack)
{
    Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
    const std::vector<int16_t> microphone = Tone(440, 30000);
    Test_SetMicrophone(microphone.data(), microphone.size());
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 1, FALSE));
    CString recording;
    ASSERT_TRUE(Record_GetTempFileName(&recording));
    const HWND picker = OpenModeless(MediaPicker_PickSound, 100000);
    ASSERT_TRUE(picker);

    // The recorder's third turn is Done: the call comes in just before it.
    HWND call = nullptr;
    int recorderTurns = 0;
    // The ordinary recording responder is kept as a value and wrapped below, so its answers stay
    // the same and just the moment of the call is added.
    const AUTO_RESPONDER record = Picker_Record(2000);
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        // The counter comes last in the condition, so it moves on for turns of the recorder dialog
        // and not for other modals. On the third turn the foreign window is shown first, then Done
        // is answered.
        if (modal.kind == AUTO_MODAL_DIALOG && Picker_IsRecorder(modal.hwnd) && ++recorderTurns == 3)
            call = Auto_ShowForeignWindow(u"Incoming call");
        return record(modal);
    });
    ASSERT_TRUE(Auto_ToolbarTap(Picker_RecordButtons(picker), PICKER_DRIVER_RECORD));
    Auto_RunUntilIdle();
    // If the recorder never reached its third turn there was no call, and the checks on the
    // waiting picker would prove nothing.
    ASSERT_TRUE(call);
    EXPECT_TRUE(g_ownerHeard.empty()) << "nothing while the call is in front";
    EXPECT_TRUE(IsWindowVisible(picker));

    // Closing the call makes the picker the active window again, which is what lets the held-back
    // recording end the pick.
    ASSERT_TRUE(Auto_CloseForeignWindow(call));
    Auto_RunUntilIdle();
    EXPECT_EQ(g_ownerHeard, std::vector<UINT>{WM_MMS_PICKER_DONE});
    CString path;
    DWORD recorded = 0;
    m_open->GetSelectedPath(&path, &recorded);
    EXPECT_EQ(std::u16string(path), std::u16string(recording));
    // The flag began as 0, so the 1 shows that the delay did not lose the fact that this was a
    // recording.
    EXPECT_EQ(recorded, 1u);
}

TEST_F(MediaPickerTest, TheAnyFileFilterChoosesWhatIsListed)
{
    // With no filter just the sub-folder is listed. With .txt; the text file joins it, while
    // data.zip in the same folder stays out.
    const struct {
        LPCWSTR filter;
        std::vector<std::u16string> names;
    } cases[] = {
        {nullptr, {u"Old"}},
        {u".txt;", {u"Old", u"readme.txt"}},
    };
    for (const auto &c : cases) {
        const HWND picker = OpenModeless(MediaPicker_PickFile, 0, 0, c.filter);
        ASSERT_TRUE(picker);
        EXPECT_EQ(Picker_Names(picker), c.names);
        CloseModeless();
    }
}

TEST_F(MediaPickerTest, OnlyAModelessAnyFilePickReopensOnTheLastChoice)
{
    // Gives the first column of the first selected row, or an empty string if no row is selected.
    const auto selected = [](HWND picker) {
        for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(Picker_List(picker)))
            if (row.state & LVIS_SELECTED)
                return row.texts.empty() ? std::u16string() : row.texts[0];
        return std::u16string();
    };
    HWND picker = OpenModeless(MediaPicker_PickFile, 0, 0, u".txt;.zip;");
    EXPECT_EQ(selected(picker), u"Old") << "the first item";
    ASSERT_TRUE(Picker_PickOpen(kReadme));
    // Deletes the picker completely, so the next one can find readme.txt only through the state
    // that outlives it.
    CloseModeless();
    picker = OpenModeless(MediaPicker_PickFile, 0, 0, u".txt;.zip;");
    EXPECT_EQ(selected(picker), u"readme.txt");
    CloseModeless();

    // A modal pick starts on the first item.
    std::u16string modalSelected;
    // Read while the dialog is up, because the list is gone once the modal call returns.
    Steps({[&](const AUTO_MODAL &modal) {
        modalSelected = selected(modal.hwnd);
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
    }});
    MEDIA_PICK_REQUEST request = Request(TRUE, 0);
    request.pszFilter = u".txt;.zip;";
    EXPECT_FALSE(MediaPicker_PickFile(&request, nullptr));
    // The earlier pick of readme.txt is still the last choice, yet a modal run forgets the kind's
    // file name before it starts.
    EXPECT_EQ(modalSelected, u"Old");
}

// ---- The dialog ----------------------------------------------------------------------

TEST_F(MediaPickerTest, ItOpensFullScreenWithItsStripKeysAndView)
{
    const HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
    ASSERT_TRUE(picker);
    EXPECT_EQ(Auto_GetText(picker), Picker_Title());
    const RECT r = Auto_GetRect(picker);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    ASSERT_TRUE(Strip(m_open));
    EXPECT_EQ(std::u16string(Strip(m_open)->GetItemText(2)), u"My Pictures");
    EXPECT_EQ(std::u16string(Strip(m_open)->GetItemText(1)), u"Insert picture");
    EXPECT_TRUE(Picker_Grid(picker)) << "pictures open in thumbnails";
    // The captures come first, then folders, then files by name; later tests count on these
    // positions when they move with the arrow keys.
    EXPECT_EQ(Picker_Names(picker),
              (std::vector<std::u16string>{Picker_CaptureName(false), Picker_CaptureName(true), u"Trips",
                                           u"a-small.jpg", u"b-big.jpg"}));
    const std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(picker);
    ASSERT_EQ(keys.size(), 2u);
    // The left key chooses by command, while the right one opens a menu.
    EXPECT_EQ(keys[0].command, IDM_MEDIA_CHOOSE);
    EXPECT_TRUE(keys[1].popup);
    Shot("thumbnails");

    // The drop-down's root level: the strip names it.
    Picker_TapStrip(picker, false);
    Auto_RunUntilIdle();
    // The drop-down opens at its root level, so the strip shows a heading instead of the folder's
    // name until it is closed or a folder is picked.
    EXPECT_EQ(std::u16string(Strip(m_open)->GetItemText(2)), Text(IDS_MEDIA_PICKER_FOLDERS));
    ASSERT_TRUE(Picker_DropDownList(picker));
    Shot("dropdown");
    // A tap below the drop-down closes it on the folder it was opened on.
    const RECT view = Auto_GetRect(Picker_Grid(picker));
    // Four pixels in from the view's bottom right corner: inside the grid, yet clear of the
    // drop-down, which hangs from the strip.
    Auto_ClickAt(POINT{view.right - 4, view.bottom - 4});
    Auto_RunUntilIdle();
    EXPECT_EQ(Picker_DropDownList(picker), nullptr);
    EXPECT_EQ(std::u16string(Strip(m_open)->GetItemText(2)), u"My Pictures");
    EXPECT_EQ(Picker_Names(picker).back(), u"b-big.jpg");
    // Opening and leaving the drop-down is browsing, so the owner must not be told of a pick or a
    // cancel.
    EXPECT_TRUE(g_ownerHeard.empty());

    Picker_TapStrip(picker, false);
    Auto_RunUntilIdle();
    const HWND levels = Picker_DropDownList(picker);
    ASSERT_TRUE(levels);
    // Row 0 of the root level is the device's root folder. Choosing it moves the picker there and
    // closes the drop-down.
    ASSERT_TRUE(Auto_ListTapItem(levels, 0));
    Auto_RunUntilIdle();
    EXPECT_EQ(std::u16string(Strip(m_open)->GetItemText(2)), Text(IDS_FOLDER_ROOT));
    EXPECT_EQ(Picker_DropDownList(picker), nullptr);
}

// An empty folder: a picture pick still offers the camera, a sound pick has
// nothing to choose or act on.
TEST_F(MediaPickerTest, AnEmptyFolderOffersOnlyTheCaptures)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\Empty", nullptr));
    ASSERT_TRUE(Config_SetCurrentFolder(SETTING_CURRENT_FOLDER_PICTURE, u"\\My Documents\\Empty\\", FALSE));
    ASSERT_TRUE(Config_SetCurrentFolder(SETTING_CURRENT_FOLDER_SOUND, u"\\My Documents\\Empty\\", FALSE));
    HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
    ASSERT_TRUE(picker);
    // The captures are entries of the view and not files, so they are present even when the folder
    // holds nothing.
    EXPECT_EQ(Picker_Names(picker),
              (std::vector<std::u16string>{Picker_CaptureName(false), Picker_CaptureName(true)}));
    EXPECT_EQ(std::u16string(Strip(m_open)->GetItemText(2)), u"Empty");
    Shot("empty");
    CloseModeless();

    picker = OpenModeless(MediaPicker_PickSound, 100000);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(Picker_Names(picker).empty());
    const std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(picker);
    ASSERT_EQ(keys.size(), 2u);
    // Without an item there is nothing to select and nothing for the menu to act on, so both keys
    // are grey.
    EXPECT_FALSE(keys[0].enabled);
    EXPECT_FALSE(keys[1].enabled);
    EXPECT_TRUE(Picker_RecordButtons(picker)) << "a recording can still be made";
}

// Portrait and landscape, thumbnails and list with a protected file among
// the rows: the dialog covers the hidden task bar's band down to the soft
// keys, the strip starts at its top and spans it, the view fills the rest
// below the strip's line.
TEST_F(MediaPickerTest, BothOrientationsPutTheStripOnTopAndTheViewUnderIt)
{
    // The marked file still has its rights, so it is listed and drawn among the others in both
    // views.
    Test_MarkDrmFile(kBig, -1, -1, -1);
    for (const auto &[width, height] : {std::pair{240, 320}, std::pair{320, 240}}) {
        SCOPED_TRACE(width);
        // The size is set before the picker opens, so this tests the first layout; turning with
        // the picker open has a test of its own.
        Auto_SetScreen(width, height, 96);
        const HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
        ASSERT_TRUE(picker);
        for (UINT command : {IDM_MEDIA_VIEW_THUMBNAILS, IDM_MEDIA_VIEW_LIST}) {
            // Pictures open in thumbnails, so the first round needs no command and just the second
            // one switches.
            if (command == IDM_MEDIA_VIEW_LIST) {
                ASSERT_TRUE(Auto_ChooseSoftKeyCommand(picker, command));
                Auto_RunUntilIdle();
            }
            const HWND view = command == IDM_MEDIA_VIEW_LIST ? Picker_ListView(picker) : Picker_Grid(picker);
            ASSERT_TRUE(view);
            RECT client{};
            GetClientRect(picker, &client);
            // GetClientRect gives coordinates relative to the window, while the rectangles it is
            // compared with are on the screen. A RECT is laid out as two points, hence the count
            // of 2.
            MapWindowPoints(picker, nullptr, reinterpret_cast<POINT *>(&client), 2);
            const RECT strip = Auto_GetRect(Picker_Strip(picker)), shown = Auto_GetRect(view);
            EXPECT_EQ(Auto_GetRect(picker).top, 0) << "nothing behind shows above the strip";
            // The soft key bar is as high as a menu, and the dialog has to end where that bar
            // begins.
            EXPECT_EQ(client.bottom, height - GetSystemMetrics(SM_CYMENU));
            EXPECT_EQ(strip.top, client.top);
            EXPECT_EQ(strip.left, client.left);
            EXPECT_EQ(strip.right, client.right);
            // Lets the view begin exactly at the strip's bottom edge or lower, but not overlap it.
            EXPECT_GT(shown.top, strip.bottom - 1) << "below the strip's line";
            EXPECT_EQ(shown.left, client.left);
            EXPECT_EQ(shown.right, client.right);
            EXPECT_EQ(shown.bottom, client.bottom);
            Shot(command == IDM_MEDIA_VIEW_LIST ? "oriented-list" : "oriented-thumbnails");
        }
        CloseModeless();
    }
}

TEST_F(MediaPickerTest, TheSoftKeysFollowTheCurrentItem)
{
    HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
    ASSERT_TRUE(picker);
    const std::u16string select = Text(IDS_MEDIA_PICKER_SELECT), capture = Text(IDS_MEDIA_PICKER_CAPTURE);
    const std::vector<AUTO_SOFTKEY> first = Auto_GetSoftKeys(picker);
    ASSERT_EQ(first.size(), 2u);
    // The menu key's text is read once here, since the test is about whether the key is grey and
    // not about its wording.
    const std::u16string menu = first[1].text;
    EXPECT_EQ(Keys(picker), (std::vector<std::u16string>{capture, menu})) << "the take-photo entry";
    // A folder greys Select.
    Auto_KeyPress(VK_RIGHT);
    // Two steps right lead past take photo and record video to the folder Trips; the third one
    // below reaches a-small.jpg.
    Auto_KeyPress(VK_RIGHT);
    Auto_RunUntilIdle();
    EXPECT_EQ(Keys(picker), (std::vector<std::u16string>{u"-" + select, menu}));
    Auto_KeyPress(VK_RIGHT);
    Auto_RunUntilIdle();
    EXPECT_EQ(Keys(picker), (std::vector<std::u16string>{select, menu}));
    // A running recording greys both.
    SendMessageW(picker, WM_MMS_SELECTION_CHANGED, 1, 0);
    // The 1 in the message says that a recording is running. It greys both keys although the
    // current picture could otherwise be chosen.
    EXPECT_EQ(Keys(picker), (std::vector<std::u16string>{u"-" + select, u"-" + menu}));
    CloseModeless();

    // No room for a capture: its entry's key is grey.
    picker = OpenModeless(MediaPicker_PickImageOrVideo, 0x00010001, 10239);
    // The key still reads as capture, because that depends on the current entry; the budget just
    // decides whether it is enabled.
    EXPECT_EQ(Keys(picker), (std::vector<std::u16string>{u"-" + capture, menu}));
    CloseModeless();

    // A folder in a sound pick greys the menu.
    device.WriteFile("My Documents/My Sounds/Old/tune.amr", "#!AMR\n");
    picker = OpenModeless(MediaPicker_PickSound, 100000);
    EXPECT_EQ(Picker_Names(picker), (std::vector<std::u16string>{u"Old", u"song.amr"}));
    // Folders come before files, so Old is the current item at the start. In a sound pick the menu
    // has nothing to offer for it, unlike in a picture pick, where the menu key stays enabled.
    EXPECT_EQ(Keys(picker), (std::vector<std::u16string>{u"-" + select, u"-" + menu}));
}

TEST_F(MediaPickerTest, TheMenuFollowsTheKindAndTheItem)
{
    const std::u16string preview = Text(IDS_MEDIA_PICKER_PREVIEW);
    HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
    // The take-photo entry, then a picture.
    EXPECT_EQ(MenuShown(picker), (std::vector<std::u16string>{u"-" + preview, u"-Properties", u"-Delete",
                                                              u"View*Thumbnails", u"Take photo", u"Record video",
                                                              u"Cancel"}));
    Shot("menu");
    // Three steps right go from take photo over record video and Trips to a-small.jpg, the first
    // entry that has properties and can be deleted.
    for (int i = 0; i < 3; ++i)
        Auto_KeyPress(VK_RIGHT);
    Auto_RunUntilIdle();
    EXPECT_EQ(MenuShown(picker), (std::vector<std::u16string>{preview, u"Properties", u"Delete",
                                                              u"View*Thumbnails", u"Take photo", u"Record video",
                                                              u"Cancel"}));
    CloseModeless();

    // Sounds and other files: the same items at every opening.
    picker = OpenModeless(MediaPicker_PickSound, 100000);
    // The menu is opened three times because it is adapted to the kind; items removed or added
    // twice would show at the second or third opening.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MenuShown(picker), (std::vector<std::u16string>{u"Play", u"Properties", u"Delete", u"Cancel"}))
            << i;
    CloseModeless();
    picker = OpenModeless(MediaPicker_PickFile, 0, 0, u".txt;");
    // The list starts on the folder Old, and one step down reaches readme.txt.
    Auto_KeyPress(VK_DOWN);
    Auto_RunUntilIdle();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MenuShown(picker), (std::vector<std::u16string>{u"Open", u"Properties", u"Delete", u"Cancel"}))
            << i;
}

TEST_F(MediaPickerTest, SortingFromTheStripSortsAndSelectsTheFirstItem)
{
    const std::u16string photo = Picker_CaptureName(false), video = Picker_CaptureName(true);
    // By size the largest comes first: 900 bytes, then 300, then the folder, which counts as
    // having no size. The capture entries are not sorted and stay in front in both orders.
    const struct {
        UINT command;
        std::vector<std::u16string> names;
    } cases[] = {
        // A folder sizes nothing.
        {IDM_MEDIA_SORT_SIZE, {photo, video, u"b-big.jpg", u"a-small.jpg", u"Trips"}},
        {IDM_MEDIA_SORT_NAME, {photo, video, u"Trips", u"a-small.jpg", u"b-big.jpg"}},
    };
    for (const auto &c : cases) {
        // A new picker for each row, so that both commands are tested as the first sort chosen and
        // not as a second tap on an already sorted list.
        const HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
        // Away from the first item, then sorted as the first order chosen.
        Auto_KeyPress(VK_RIGHT);
        Auto_RunUntilIdle();
        Sort(picker, c.command);
        EXPECT_EQ(Picker_Names(picker), c.names) << c.command;
        // The selection had been moved to the second entry, so 0 shows that sorting starts over at
        // the top.
        EXPECT_EQ(m_open->m_nSelection, 0);
        // The strip item that opens the popup keeps the request's title and does not take on the
        // name of the sort order.
        EXPECT_EQ(std::u16string(Strip(m_open)->GetItemText(1)), u"Insert picture");
        CloseModeless();
    }
}

TEST_F(MediaPickerTest, TheViewModesSwitchAndKeepTheSelection)
{
    const HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
    for (int i = 0; i < 3; ++i)
        Auto_KeyPress(VK_RIGHT);
    Auto_RunUntilIdle();
    ASSERT_TRUE(Auto_ChooseSoftKeyCommand(picker, IDM_MEDIA_VIEW_LIST));
    Auto_RunUntilIdle();
    ASSERT_TRUE(Picker_List(picker));
    EXPECT_FALSE(Picker_Grid(picker));
    // Index 3 is a-small.jpg, counted with the two captures and the folder in front. The same
    // numbering holds in both views, so the index can be carried over unchanged.
    EXPECT_EQ(m_open->m_nSelection, 3);
    EXPECT_FALSE(Auto_GetShellState().sipButtonHidden) << "the list's bar shows the input-panel button";
    Shot("list");
    ASSERT_TRUE(Auto_ChooseSoftKeyCommand(picker, IDM_MEDIA_VIEW_THUMBNAILS));
    Auto_RunUntilIdle();
    EXPECT_TRUE(Picker_Grid(picker));
    EXPECT_EQ(m_open->m_nSelection, 3);
}

// Protected files, tapped as a person chooses them: one whose rights let it
// go is asked about (No keeps the picker, Yes chooses); one whose rights
// went after the folder was read is refused with a box.
TEST_F(MediaPickerTest, AProtectedFileIsAskedAboutOrRefused)
{
    // One that may not go at all is not even listed.
    Test_MarkDrmFile(kSmall, -1, -1, 0);
    // The last argument is the number of forwards left: 0 keeps a file out of the list, while -1
    // lets it go after a question.
    Test_MarkDrmFile(kBig, -1, -1, -1);
    const HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
    ASSERT_TRUE(picker);
    EXPECT_EQ(Picker_Names(picker).back(), u"b-big.jpg");
    // Four entries are left: two captures, Trips and b-big.jpg.
    EXPECT_EQ(Picker_Names(picker).size(), 4u);
    std::vector<std::u16string> boxes;
    int answer = IDOK;
    // Takes the answer and the list of boxes by reference, so each row can change the reply
    // without installing another responder.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_MESSAGEBOX)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        boxes.push_back(modal.text);
        return AUTO_ANSWER{AUTO_REPLY::Answered, answer};
    });
    // Has to differ from -1 and 0, which are real forward counts in this table.
    constexpr int kKeep = -2;
    // The rows share one open picker, so their order matters: the row that chooses ends the pick
    // and must be last.
    const struct {
        const char *what;
        std::u16string name;
        int bigForwards;  // the forward count b-big.jpg gets just before the tap
        int answer;
        UINT box;
        bool chosen;
    } cases[] = {
        {"rights, No", u"b-big.jpg", kKeep, IDNO, IDS_FORWARD_DRM_USABLE, false},
        {"rights gone since the scan", u"b-big.jpg", 0, IDOK, IDS_COMPOSE_IMPORT_DRM_LOCKED, false},
        {"rights back, Yes", u"b-big.jpg", -1, IDYES, IDS_FORWARD_DRM_USABLE, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The rights change after the folder was read, so the picker cannot rely on what it found
        // during the scan and has to ask again at the tap.
        if (c.bigForwards != kKeep)
            Test_MarkDrmFile(kBig, -1, -1, c.bigForwards);
        boxes.clear();
        answer = c.answer;
        ASSERT_TRUE(Picker_TapItem(picker, c.name)) << testing::PrintToString(Picker_Names(picker));
        Auto_RunUntilIdle();
        // Exactly one box per tap: a refused file must not be followed by the question whether to
        // use it.
        EXPECT_EQ(boxes, std::vector<std::u16string>{Text(c.box)});
        EXPECT_EQ(g_ownerHeard.size(), c.chosen ? 1u : 0u);
    }
    CString path;
    m_open->GetSelectedPath(&path, nullptr);
    EXPECT_EQ(std::u16string(path), kBig);
}

TEST_F(MediaPickerTest, CapturesEndThePickAndTellTheKindTheyGave)
{
    // The files' extensions are what set a photo apart from a video here; the contents are just
    // filler.
    device.WriteFile("My Documents/in/snap.jpg", "jpeg");
    device.WriteFile("My Documents/in/take.3gp", "video");
    const struct {
        const char *what;
        bool video;
        LPCWSTR mode, gives;
        DWORD marker;
    } cases[] = {
        {"photo", false, u"Still", u"\\My Documents\\in\\snap.jpg", 0},
        {"photo gave a video", false, u"Still", u"\\My Documents\\in\\take.3gp", MEDIA_PICK_FLAG_PHOTO_GAVE_VIDEO},
        {"video gave a photo", true, u"Video", u"\\My Documents\\in\\snap.jpg", MEDIA_PICK_FLAG_VIDEO_GAVE_PHOTO},
    };
    CString pictures, videos;
    // The capture folders are read from the settings, as they are not the folder the picker is
    // showing.
    Config_GetFolder(SETTING_FOLDER_PICTURE, &pictures);
    Config_GetFolder(SETTING_FOLDER_VIDEO, &videos);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CameraGives(c.mode, c.gives);
        Auto_ClearResponders();
        Auto_AddResponder(Picker_Capture(c.video));
        MEDIA_PICK_REQUEST request = Request(TRUE, 0x00010001, 30000);
        ASSERT_TRUE(MediaPicker_PickImageOrVideo(&request, nullptr));
        // The camera keeps its copy in the capture's folder.
        const std::u16string name = std::u16string(c.gives).substr(std::u16string(c.gives).rfind(u'\\') + 1);
        // The folder goes by the capture that was asked for, not by what came back: take.3gp from
        // the photo entry still lands in the pictures folder.
        EXPECT_EQ(std::u16string(m_path), std::u16string(c.video ? videos : pictures) + name);
        // On return the switches no longer hold the offers but say whether the camera gave the
        // other kind; 0 means it gave what was asked for.
        EXPECT_EQ(request.dwSwitches, c.marker);
    }

    // Without room for the smallest capture nothing is taken.
    const size_t calls = Test_ReadCameraJournal().size();
    HWND picker = OpenModeless(MediaPicker_PickImageOrVideo, 0x00010001, 10239);
    ASSERT_TRUE(Picker_CaptureOpen(false));
    // Sent straight to the window, so the handler itself must refuse the capture and not just the
    // greyed menu item.
    SendMessageW(picker, WM_COMMAND, IDM_MEDIA_RECORD_VIDEO, 0);
    // The journal is compared with its length from before, since the captures above have already
    // left entries in it.
    EXPECT_EQ(Test_ReadCameraJournal().size(), calls);
    EXPECT_TRUE(g_ownerHeard.empty());
}

TEST_F(MediaPickerTest, APreviewCanChooseOrGoBackToTheView)
{
    const HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
    for (int i = 0; i < 3; ++i)
        Auto_KeyPress(VK_RIGHT);
    Auto_RunUntilIdle();
    const auto previewAnswers = [](int button) {
        return [button](const AUTO_MODAL &modal) {
            // Just the preview dialog is answered; the picker and modals of other kinds are passed
            // on.
            if (modal.kind != AUTO_MODAL_DIALOG || Picker_IsPicker(modal.hwnd))
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            return AUTO_ANSWER{AUTO_REPLY::Answered, button};
        };
    };
    // A type the platform's player takes opens there, as a temporary copy.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_MEDIA_PLAYER_FILTER, u".jpg;", FALSE));
    ASSERT_TRUE(Auto_ChooseSoftKeyCommand(picker, IDM_MEDIA_PREVIEW));
    Auto_RunUntilIdle();
    const std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    ASSERT_EQ(launches.size(), 1u);
    // The player gets a copy in the temporary folder, so the chosen file itself is not handed to
    // another program.
    EXPECT_EQ(launches[0].program, "\\Temp\\UATemp\\a-small.jpg");
    for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal())
        EXPECT_NE(event.kind, AUTO_MODAL_DIALOG) << "no preview";
    EXPECT_TRUE(IsWindowVisible(Picker_Grid(picker)));
    EXPECT_TRUE(g_ownerHeard.empty());
    // The filter has to go before the next part, which expects the same .jpg in the preview
    // dialog.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_MEDIA_PLAYER_FILTER, u"", FALSE));

    Auto_AddResponder(previewAnswers(IDCANCEL));
    ASSERT_TRUE(Auto_ChooseSoftKeyCommand(picker, IDM_MEDIA_PREVIEW));
    Auto_RunUntilIdle();
    EXPECT_TRUE(g_ownerHeard.empty());
    EXPECT_TRUE(IsWindowVisible(Picker_Grid(picker))) << "the view is back";

    // The cancelling responder is still installed and could answer the second preview in place of
    // the new one.
    Auto_ClearResponders();
    Auto_AddResponder(previewAnswers(IDM_MEDIA_CHOOSE));
    ASSERT_TRUE(Auto_ChooseSoftKeyCommand(picker, IDM_MEDIA_PREVIEW));
    Auto_RunUntilIdle();
    // Choosing inside the preview ends the whole pick, so the person need not press Select again
    // in the view.
    EXPECT_EQ(g_ownerHeard, std::vector<UINT>{WM_MMS_PICKER_DONE});
    CString path;
    m_open->GetSelectedPath(&path, nullptr);
    EXPECT_EQ(std::u16string(path), kSmall);
}

TEST_F(MediaPickerTest, ATurnAndTheInputPanelLayTheDialogOutAnew)
{
    const HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
    for (int i = 0; i < 3; ++i)
        Auto_KeyPress(VK_RIGHT);
    Auto_RunUntilIdle();
    // The handle is kept to compare after the turn, since the strip is not resized but made again.
    const HWND strip = Picker_Strip(picker);
    Auto_Rotate();
    Auto_RunUntilIdle();
    EXPECT_NE(Picker_Strip(picker), strip) << "the strip made again";
    EXPECT_EQ(Auto_GetRect(Picker_Strip(picker)).top, 0) << "over the hidden task bar's band";
    EXPECT_EQ(Auto_GetRect(Picker_Strip(picker)).right - Auto_GetRect(Picker_Strip(picker)).left,
              GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(Auto_GetRect(Picker_Grid(picker)).right, Auto_GetRect(picker).right);
    // Stops the test if the view has no current item, because the next line reads through the
    // pointer.
    ASSERT_TRUE(m_open->m_pView->GetCurrentItem());
    EXPECT_EQ(std::u16string(m_open->m_pView->GetCurrentItem()->m_strPath), kSmall) << "kept";
    Shot("landscape");
    // Turned back before the input panel opens, so the panel is tested on the original layout.
    Auto_Rotate();
    Auto_RunUntilIdle();

    Auto_SetInputPanel(TRUE);
    Auto_RunUntilIdle();
    const AUTO_SHELL_STATE shell = Auto_GetShellState();
    ASSERT_TRUE(shell.panelOn);
    // The view may touch the panel's upper edge but not run under it, or its last rows could not
    // be reached.
    EXPECT_LE(Auto_GetRect(Picker_Grid(picker)).bottom, shell.sipRect.top);
    Auto_SetInputPanel(FALSE);
    Auto_RunUntilIdle();
}

TEST_F(MediaPickerTest, TheCloseRequestLeavesNoWindowAndTellsNobody)
{
    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    const HWND picker = OpenModeless(MediaPicker_PickImageOrVideo);
    ASSERT_TRUE(Auto_ChooseSoftKeyCommand(picker, IDM_MEDIA_VIEW_LIST));
    Auto_RunUntilIdle();
    // Shows first that the switch to the list reached the state; otherwise the return to
    // thumbnails below would prove nothing.
    EXPECT_EQ(state->pictureViewMode, DWORD(MEDIA_VIEW_MODE_LIST));
    SendMessageW(picker, WM_MMS_CLOSE, 0, 0);
    Auto_RunUntilIdle();
    EXPECT_FALSE(IsWindow(picker));
    EXPECT_TRUE(g_ownerHeard.empty());
    // Closing this way also resets the remembered view mode, so the next picker opens pictures in
    // thumbnails again.
    EXPECT_EQ(state->pictureViewMode, DWORD(MEDIA_VIEW_MODE_THUMBNAILS));
    // The window is already gone, but the object is still held by the fixture and has to be
    // deleted here.
    CloseModeless();

    // Under a modal pick.
    Steps({[](const AUTO_MODAL &modal) {
        // Posted and not sent, so the responder returns before the dialog handles the close and is
        // not running while its window goes away.
        PostMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    }});
    MEDIA_PICK_REQUEST request = Request(TRUE);
    EXPECT_FALSE(MediaPicker_PickImageOrVideo(&request, nullptr));
    EXPECT_EQ(std::u16string(m_path), u"untouched");
    // A modal run that was closed from outside must also take its window down, not just return
    // FALSE.
    EXPECT_EQ(Picker_FindOpen(), nullptr);
}

}  // namespace media_picker_test
