// The record toolbar docked in a recording child of a top-level picker that
// stands as the current form, driven as a person drives it (taps on its
// buttons, a held button's tooltip, the recorder it opens) while the driven
// clock runs the engine over a 440 Hz microphone and the device's speaker:
// the record button by the size limit, a sound's length and a damaged one,
// play, pause and stop, the end of a clip, a turn of the screen, the
// platform's player for its own types, what the strip tells its list and
// its picker around a recording, the keep-awake timer, and screenshots.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../read/viewers/ViewerFixtures.h"
#include "core/files/FileSpace.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/settings/Settings.h"
#include "forms/picker/RecordToolbar.h"
#include "forms/picker/RecorderDlg.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Toolbar.h"
#include "media/MediaEngine.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/AudioSignals.h"
#include "support/MediaFixtures.h"
#include "support/ScreenPixels.h"

namespace record_toolbar_test {

constexpr int kAmrHeader = 6;
constexpr int kAmrFrame = 32;
// The strip's record image (tools/make_forms_art.py).
constexpr COLORREF kRecordDot = RGB(210, 25, 25);

struct HEARD {
    HWND to;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<HEARD> g_heard;

LRESULT HearingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MMS_SELECTION_CHANGED || msg == WM_MMS_MARK_CURRENT_ITEM || msg == WM_MMS_RECORDING_ADDED ||
        msg == WM_MMS_TOOLTIP_CLOSED)
        g_heard.push_back(HEARD{hwnd, msg, wParam, lParam});
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::string Ascii(const std::u16string &text)
{
    return std::string(text.begin(), text.end());
}

class RecordToolbar : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        g_heard.clear();
        Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
        const std::vector<int16_t> microphone = Tone(440, 30000);
        Test_SetMicrophone(microphone.data(), microphone.size());
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 1, TRUE));
        WNDCLASSW wc{};
        wc.lpfnWndProc = HearingProc;
        wc.lpszClassName = u"TestHearingWindow";
        RegisterClassW(&wc);
        m_picker = CreateWindowExW(0, u"TestHearingWindow", u"Picker", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320,
                                   nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_picker);
        m_list = CreateWindowExW(0, u"TestHearingWindow", u"", WS_CHILD | WS_VISIBLE, 0, 40, 240, 240, m_picker,
                                 nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_list);
        QVR_Global::GetGlobal()->m_hFormWnd = m_picker;
        g_nRecordSizeLimit = 102400;
        CString folder;
        ASSERT_TRUE(Path_GetContentTempFolder(&folder));
        m_newFile = std::u16string(folder) + u"record.amr";
        device.WriteFile("My Documents/My Sounds/three.wav", Wav(3000));
    }
    void TearDown() override
    {
        m_strip.reset();
        if (IsWindow(m_picker))
            DestroyWindow(m_picker);
        QVR_Global::UninitAudioInstance();
        Auto_RunUntilIdle();
        FormDialogTest::TearDown();
        QVR_Global::DestroyGlobal();
        g_nRecordSizeLimit = 102400;
    }

    void Open()
    {
        m_strip = std::make_unique<CRecordToolbar>();
        ASSERT_TRUE(m_strip->Create(m_list));
        m_strip->SetNewFileName(m_newFile.c_str());
        Auto_RunUntilIdle();
    }
    HWND Bar() const { return m_strip->m_pButtons ? m_strip->m_pButtons->m_hToolbar : nullptr; }
    AUTO_TOOLBAR_BUTTON Button(int index) const
    {
        const std::vector<AUTO_TOOLBAR_BUTTON> buttons = Auto_ToolbarGetButtons(Bar());
        return index < int(buttons.size()) ? buttons[size_t(index)] : AUTO_TOOLBAR_BUTTON{};
    }
    static void Advance(int ms)
    {
        for (; ms > 0; ms -= 100)
            Auto_AdvanceClock(std::min(ms, 100));
    }
    // What the list and the picker heard, in order, as (message, wParam),
    // the list's marked with a minus.
    std::vector<std::pair<int, WPARAM>> Heard() const
    {
        std::vector<std::pair<int, WPARAM>> heard;
        for (const HEARD &h : g_heard)
            heard.emplace_back(h.to == m_list ? -int(h.msg) : int(h.msg), h.wParam);
        return heard;
    }
    std::string NewFileHost() const { return device.Host(Ascii(m_newFile)); }

    HWND m_picker = nullptr;
    HWND m_list = nullptr;
    std::unique_ptr<CRecordToolbar> m_strip;
    std::u16string m_newFile;
};

TEST_F(RecordToolbar, TheRecordButtonFollowsTheLeastRecordingSize)
{
    struct Case {
        int limit;
        DWORD minimum;  // 0xFFFFFFFF keeps the default 10240
        bool canRecord;
    };
    const Case cases[] = {
        {102400, 0xFFFFFFFF, true},
        {10240, 0xFFFFFFFF, true},
        {10239, 0xFFFFFFFF, false},
        {0, 0xFFFFFFFF, false},
        {0, 0, true},
        {400, 401, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " of " << c.minimum);
        if (c.minimum != 0xFFFFFFFF) {
            ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MINIMUM_RECORD_SIZE, c.minimum, TRUE));
        }
        g_nRecordSizeLimit = c.limit;
        Open();
        const AUTO_TOOLBAR_BUTTON record = Button(0);
        EXPECT_EQ(record.command, IDM_RECORD_TOOLBAR_RECORD);
        EXPECT_EQ(record.image, c.canRecord ? RECORD_IMAGE_RECORD : RECORD_IMAGE_RECORD_OFF);
        EXPECT_EQ((record.state & TBSTATE_ENABLED) != 0, c.canRecord);
        // The platform draws a disabled button's shape in the grey text colour.
        EXPECT_GT(CountOnScreen(c.canRecord ? kRecordDot : GetSysColor(COLOR_GRAYTEXT), record.screen), 20);
        EXPECT_EQ(CountOnScreen(kRecordDot, record.screen) > 0, c.canRecord);
        // A tap on a disabled record button opens nothing.
        if (!c.canRecord) {
            Auto_ToolbarTap(Bar(), IDM_RECORD_TOOLBAR_RECORD);
            Auto_RunUntilIdle();
            EXPECT_TRUE(g_heard.empty());
        }
        m_strip.reset();
    }
}

TEST_F(RecordToolbar, ASoundIsMeasuredAndADamagedOneShowsNothingAndDoesNotPlay)
{
    Open();
    // Strip, separator, play, stop: the time bar starts after five images.
    const std::vector<AUTO_TOOLBAR_BUTTON> buttons = Auto_ToolbarGetButtons(Bar());
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[1].style & TBSTYLE_SEP, TBSTYLE_SEP);
    EXPECT_EQ(buttons[2].command, IDM_PLAYER_PLAY);
    EXPECT_EQ(buttons[2].image, RECORD_IMAGE_PLAY);
    EXPECT_EQ(buttons[3].command, IDM_PLAYER_STOP);
    EXPECT_EQ(buttons[3].image, RECORD_IMAGE_STOP);
    EXPECT_EQ(buttons[0].tooltip, u"Record");
    EXPECT_EQ(buttons[2].tooltip, u"Play");
    EXPECT_EQ(buttons[3].tooltip, u"Stop");
    const RECT strip = Auto_GetRect(m_strip->m_hWnd);
    EXPECT_EQ(strip.bottom, Auto_GetRect(m_list).bottom) << "along the list's bottom";
    EXPECT_EQ(strip.bottom - strip.top, 24);
    EXPECT_EQ(Auto_GetRect(m_strip->m_pTimeBar->m_hWnd).left, strip.left + 80);

    int length = -1;
    ASSERT_TRUE(m_strip->SetFile(u"\\My Documents\\My Sounds\\three.wav", &length));
    EXPECT_EQ(length, 3000);
    EXPECT_EQ(m_strip->m_nLength, 3000);
    EXPECT_EQ(m_strip->m_pTimeBar->m_total, 3000);
    // A length the list already knows is taken as it is.
    int known = 1234;
    m_strip->SetFile(u"\\My Documents\\My Sounds\\three.wav", &known);
    EXPECT_EQ(m_strip->m_nLength, 1234);

    device.WriteFile("My Documents/My Sounds/broken.amr", "#!AMR\nno frames, only words");
    length = -1;
    m_strip->SetFile(u"\\My Documents\\My Sounds\\broken.amr", &length);
    EXPECT_LE(length, 0);
    EXPECT_EQ(m_strip->m_pTimeBar->m_position, 0);
    EXPECT_EQ(m_strip->m_pTimeBar->m_total, 0);
    EXPECT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PLAY));
    Advance(1000);
    EXPECT_FALSE(m_strip->m_bPlaying);
    EXPECT_EQ(Button(2).command, IDM_PLAYER_PLAY);
    EXPECT_TRUE(Test_ReadSpeakerTakes().empty());

    // No file: nothing to play either.
    m_strip->SetFile(nullptr, nullptr);
    EXPECT_TRUE(m_strip->m_strCurrentFile.IsEmpty());
    EXPECT_EQ(m_strip->m_pTimeBar->m_total, 0);
}

TEST_F(RecordToolbar, PlayPauseAndStopActInPlace)
{
    Open();
    ASSERT_TRUE(m_strip->SetFile(u"\\My Documents\\My Sounds\\three.wav", nullptr));
    const int idles = int(Test_GetIdleTimerResets().count);
    EXPECT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PLAY));
    Auto_RunUntilIdle();
    EXPECT_TRUE(m_strip->m_bPlaying);
    EXPECT_EQ(Button(2).command, IDM_PLAYER_PAUSE);
    EXPECT_EQ(Button(2).image, RECORD_IMAGE_PAUSE);
    EXPECT_EQ(Button(2).tooltip, u"Pause");
    EXPECT_EQ(Heard(), (std::vector<std::pair<int, WPARAM>>{{-WM_MMS_MARK_CURRENT_ITEM, 0}}));
    Advance(1000);
    EXPECT_EQ(m_strip->m_pTimeBar->m_position, 1000);

    EXPECT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PAUSE));
    Auto_RunUntilIdle();
    EXPECT_FALSE(m_strip->m_bPlaying);
    EXPECT_EQ(Button(2).command, IDM_PLAYER_PLAY);
    EXPECT_EQ(Button(2).image, RECORD_IMAGE_PLAY);
    Advance(1000);
    EXPECT_EQ(m_strip->m_pTimeBar->m_position, 1000) << "paused where it was";

    // On again from there; a turn of the screen keeps what plays, the time
    // and the record button's check.
    EXPECT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PLAY));
    Advance(600);
    m_strip->m_pButtons->CheckButton(IDM_RECORD_TOOLBAR_RECORD, TRUE);
    RECT turned{0, 216, 320, 240};
    m_strip->MoveToRect(&turned);
    Auto_RunUntilIdle();
    EXPECT_TRUE(m_strip->m_bPlaying);
    EXPECT_EQ(Button(2).command, IDM_PLAYER_PAUSE);
    EXPECT_EQ(m_strip->m_pTimeBar->m_position, 1600);
    EXPECT_EQ(m_strip->m_pTimeBar->m_total, 3000);
    EXPECT_TRUE(m_strip->m_pButtons->IsButtonChecked(IDM_RECORD_TOOLBAR_RECORD));
    EXPECT_EQ(Auto_GetRect(m_strip->m_pTimeBar->m_hWnd).right, Auto_GetRect(m_strip->m_hWnd).left + 320);

    // The end of the clip: back to 0 and play.
    Advance(2000);
    EXPECT_FALSE(m_strip->m_bPlaying);
    EXPECT_EQ(Button(2).command, IDM_PLAYER_PLAY);
    EXPECT_EQ(m_strip->m_pTimeBar->m_position, 0);
    EXPECT_EQ(m_strip->m_nTimerId, 0u);
    // One take of the whole clip, paused in the middle.
    const std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].samples.size(), 24000u);
    EXPECT_EQ(int(Test_GetIdleTimerResets().count) - idles, 0) << "no tick in 2.6 s of playing";

    // Stop rewinds; the next play starts from the beginning.
    EXPECT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PLAY));
    Advance(5000 - 100);
    const int before = int(Test_GetIdleTimerResets().count);
    m_strip->Stop();
    EXPECT_EQ(m_strip->m_pTimeBar->m_position, 0);
    EXPECT_EQ(Button(2).command, IDM_PLAYER_PLAY);
    EXPECT_EQ(Test_ReadSpeakerTakes().size(), 2u);
    Advance(10000);
    EXPECT_EQ(int(Test_GetIdleTimerResets().count), before);
}

TEST_F(RecordToolbar, EveryTimerTickKeepsTheDeviceAwake)
{
    device.WriteFile("My Documents/My Sounds/long.wav", Wav(12000));
    Open();
    m_strip->SetFile(u"\\My Documents\\My Sounds\\long.wav", nullptr);
    const int before = int(Test_GetIdleTimerResets().count);
    m_strip->Play();
    Advance(11000);
    EXPECT_EQ(int(Test_GetIdleTimerResets().count) - before, 2) << "one reset every 5 s of playing";
    SendMessageW(m_strip->m_hWnd, WM_TIMER, 77, 0);
    EXPECT_EQ(int(Test_GetIdleTimerResets().count) - before, 3) << "whatever the timer";
}

TEST_F(RecordToolbar, TheMediaPlayersTypesGoToThePlatform)
{
    device.WriteFile("My Documents/My Sounds/song.mp3", "mp3 bytes");
    Open();
    int length = 2000;
    m_strip->SetFile(u"\\My Documents\\My Sounds\\song.mp3", &length);
    EXPECT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PLAY));
    Auto_RunUntilIdle();
    const std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, "\\Temp\\UATemp\\song.mp3");
    EXPECT_FALSE(m_strip->m_bPlaying);
    EXPECT_EQ(Button(2).command, IDM_PLAYER_PLAY);
    Advance(1000);
    EXPECT_TRUE(Test_ReadSpeakerTakes().empty());
}

TEST_F(RecordToolbar, ARecordingKeptIsToldToTheListAndADroppedOneLeavesNoFile)
{
    struct Case {
        const char *what;
        int limit;
        DWORD recordType;
        int ending;  // how the recorder is left: Done, Cancel or the close request
        uintmax_t size;  // of the new file afterwards, 0 for none
    };
    const int small = kAmrHeader + 50 * kAmrFrame;
    const Case cases[] = {
        {"kept; the limit ended it", small, 1, IDC_RECORDER_DONE, uintmax_t(small)},
        {"dropped", 102400, 1, IDCANCEL, 0},
        {"closed with the form's request", 102400, 1, 0, 0},
        {"QCELP: the engine records nothing", 102400, 0, IDCANCEL, 0},
    };
    // Any limit may record.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MINIMUM_RECORD_SIZE, 0, TRUE));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_heard.clear();
        g_nRecordSizeLimit = c.limit;
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, c.recordType, TRUE));
        Open();
        std::u16string text;
        HWND owner = nullptr;
        std::vector<std::pair<int, WPARAM>> heardInside;
        Steps({
            [&](const AUTO_MODAL &modal) {
                heardInside = Heard();
                owner = GetWindow(modal.hwnd, GW_OWNER);
                EXPECT_TRUE(Auto_Click(GetDlgItem(modal.hwnd, IDC_RECORDER_MAIN)));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                Advance(2000);
                text = Auto_GetText(GetDlgItem(modal.hwnd, IDC_RECORDER_MAIN));
                if (c.ending)
                    return Press(c.ending);
                SendMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
                return Wait();
            },
        });
        EXPECT_TRUE(Auto_ToolbarTap(Bar(), IDM_RECORD_TOOLBAR_RECORD));
        Auto_RunUntilIdle();
        Auto_ClearResponders();
        EXPECT_EQ(owner, m_picker) << "owned by the picker, not by the strip";
        EXPECT_EQ(heardInside, (std::vector<std::pair<int, WPARAM>>{{WM_MMS_SELECTION_CHANGED, 1}}));
        std::vector<std::pair<int, WPARAM>> after = {{WM_MMS_SELECTION_CHANGED, 1}};
        if (c.ending == IDC_RECORDER_DONE)
            after.emplace_back(-WM_MMS_RECORDING_ADDED, 0);
        after.emplace_back(WM_MMS_SELECTION_CHANGED, 0);
        EXPECT_EQ(Heard(), after);
        // The limit stops a recording before the two seconds are up; QCELP
        // never starts.
        EXPECT_EQ(text, c.recordType ? (c.limit == small ? u"Play" : u"Stop") : u"Record");
        EXPECT_EQ(std::filesystem::exists(NewFileHost()) ? std::filesystem::file_size(NewFileHost()) : 0, c.size);
        EXPECT_EQ(m_strip->m_nTimerId, 0u);
        m_strip.reset();
        std::filesystem::remove(NewFileHost());
    }
}

TEST_F(RecordToolbar, AClosingTooltipIsToldToTheList)
{
    Open();
    // The tip shows while the pen holds the button and goes with the pen.
    EXPECT_TRUE(Auto_ToolbarHold(Bar(), IDM_PLAYER_STOP));
    Auto_RunUntilIdle();
    EXPECT_FALSE(m_strip->m_bTipShown);
    EXPECT_EQ(Heard(), (std::vector<std::pair<int, WPARAM>>{{-WM_MMS_TOOLTIP_CLOSED, 0}}));

    // A pop without a show before it tells nobody; nor does a tip while
    // there is no form.
    g_heard.clear();
    NMHDR pop{Bar(), IDM_PLAYER_STOP, UINT(TTN_POP)};
    SendMessageW(m_strip->m_hWnd, WM_NOTIFY, IDM_PLAYER_STOP, reinterpret_cast<LPARAM>(&pop));
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    EXPECT_TRUE(Auto_ToolbarHold(Bar(), IDM_PLAYER_STOP));
    Auto_RunUntilIdle();
    EXPECT_TRUE(Heard().empty());
}

// The strip docked in its list, idle and playing, at both orientations.
TEST_F(RecordToolbar, Screenshots)
{
    for (const SIZE screen : {SIZE{240, 320}, SIZE{320, 240}}) {
        Auto_SetScreen(screen.cx, screen.cy, 96);
        g_nDpiX = g_nDpiY = 0;
        SCOPED_TRACE(viewers::SizeName());
        MoveWindow(m_picker, 0, 0, screen.cx, screen.cy, TRUE);
        MoveWindow(m_list, 0, 26, screen.cx, screen.cy - 52, TRUE);
        Open();
        m_strip->SetFile(u"\\My Documents\\My Sounds\\three.wav", nullptr);
        Auto_RunUntilIdle();
        EXPECT_EQ(viewers::SaveScreen("record_toolbar_idle"), "PNG " + viewers::SizeName());
        EXPECT_GT(CountOnScreen(kRecordDot, Button(0).screen), 20);
        m_strip->Play();
        Advance(1400);
        EXPECT_EQ(viewers::SaveScreen("record_toolbar_playing"), "PNG " + viewers::SizeName());
        EXPECT_GT(CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), Auto_GetRect(m_strip->m_pTimeBar->m_hWnd)), 0);
        m_strip.reset();
    }
}

}  // namespace record_toolbar_test
