// The video view in a window standing for its owner, driven through its
// player bar as a person drives it while the fake engine stands for the
// video engine: when playing starts, stop and play again, the end of the
// video, a video without first frame, the keep-awake timer and tooltips.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ViewerFixtures.h"
#include "../../compose/SlideHostWindow.h"
#include "core/framework/ResModule.h"
#include "forms/read/viewers/VideoView.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Toolbar.h"
#include "resources/tessaly_res.h"

namespace video_view_test {

using slide_host::CSlideHostWindow;

constexpr uint32_t kFirstFrame = 0x3070C0, kCapturedFrame = 0xC07030;
// The placeholder of a video the media player does not play, drawn as
// selected: the selection colour behind a grey film frame.
constexpr COLORREF kSelectedIcon = RGB(49, 106, 197);

COLORREF Ref(uint32_t rgb)
{
    return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::string Colours()
{
    return "Video_LoadFirstFrame.colour=" + std::to_string(kFirstFrame) +
           ",Video_CaptureCurrentFrame.colour=" + std::to_string(kCapturedFrame);
}

class VideoView : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_host = std::make_unique<CSlideHostWindow>();
        // Its first paint would cover views made before it comes.
        Auto_RunUntilIdle();
        m_clip = Put("clip.3gp", "a video the fake engine reads");
    }
    void TearDown() override
    {
        m_view.reset();
        m_host.reset();
        ViewerTest::TearDown();
    }

    void Make()
    {
        m_view = std::make_unique<CVideoView>();
        RECT client{};
        GetClientRect(m_host->Hwnd(), &client);
        ASSERT_TRUE(m_view->Create(Res_GetStringModule(), &client, m_host->Hwnd()));
    }
    HWND Bar() const { return m_view->m_pControlBar ? m_view->m_pControlBar->m_hToolbar : nullptr; }
    // The first button: its command, image and tooltip.
    AUTO_TOOLBAR_BUTTON First() const
    {
        const auto buttons = Auto_ToolbarGetButtons(Bar());
        return buttons.empty() ? AUTO_TOOLBAR_BUTTON{} : buttons[0];
    }
    void ExpectPlayButton(bool play)
    {
        const AUTO_TOOLBAR_BUTTON first = First();
        EXPECT_EQ(first.command, play ? IDM_PLAYER_PLAY : IDM_PLAYER_PAUSE);
        EXPECT_EQ(first.image, play ? PLAYER_IMAGE_PLAY : PLAYER_IMAGE_PAUSE);
        EXPECT_EQ(first.tooltip, std::u16string(Res_LoadUiString(play ? IDS_TIP_PLAY : IDS_TIP_PAUSE)));
    }
    // The picture area's pixels of the colour.
    int Shown(COLORREF colour)
    {
        Auto_RunUntilIdle();
        const RECT view = Auto_GetRect(m_view->m_hWnd);
        const RECT bar = Auto_GetRect(Bar());
        return CountOnScreen(colour, RECT{view.left, view.top, view.right, bar.top});
    }

    std::unique_ptr<CSlideHostWindow> m_host;
    std::unique_ptr<CVideoView> m_view;
    std::u16string m_clip;
};

TEST_F(VideoView, PlaysBeforeLoadFileReturnsOnlyOnEngineType1)
{
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        Answers(Colours() + ",Video_GetEngineType=" + std::to_string(type));
        ForgetJournal();
        Make();
        ASSERT_TRUE(m_view->LoadFile(m_clip.c_str(), m_host->Hwnd(), TRUE));
        EXPECT_EQ(Calls("Video_LoadFile"), 1);
        EXPECT_EQ(Calls("Video_Play"), type == 1 ? 1 : 0);
        Auto_RunUntilIdle();
        EXPECT_EQ(Calls("Video_Play"), 1);
        ExpectPlayButton(false);
        EXPECT_EQ(m_view->m_nDuration, 5000);
        m_view.reset();
    }
}

TEST_F(VideoView, LoadingWithoutPlayShowsTheFirstFrame)
{
    Answers(Colours());
    Make();
    EXPECT_FALSE(m_view->LoadFile(u"\\My Documents\\in\\none.3gp", m_host->Hwnd(), FALSE));
    ASSERT_TRUE(m_view->LoadFile(m_clip.c_str(), m_host->Hwnd(), FALSE));
    Auto_RunUntilIdle();
    EXPECT_EQ(Calls("Video_Play"), 0);
    ExpectPlayButton(true);
    // 320 x 240 fitted into the picture area, no wider than the view less
    // its margins.
    const RECT view = Auto_GetRect(m_view->m_hWnd);
    const int width = view.right - view.left - 4;
    EXPECT_EQ(Shown(Ref(kFirstFrame)), width * (width * 240 / 320));
    // No form open: the view refuses.
    m_view.reset();
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    Make();
    EXPECT_FALSE(m_view->LoadFile(m_clip.c_str(), m_host->Hwnd(), FALSE));
}

TEST_F(VideoView, PauseShowsTheCapturedFrameAndStopThenPlayLoadsTheFileAgain)
{
    Answers(Colours());
    Make();
    ASSERT_TRUE(m_view->LoadFile(m_clip.c_str(), m_host->Hwnd(), TRUE));
    Auto_RunUntilIdle();
    PostMessageW(m_view->m_hWnd, WM_MMS_PLAY_PROGRESS, 2500, 5000);
    Auto_RunUntilIdle();
    EXPECT_EQ(m_view->m_pProgressBar->m_position, 2500);
    ForgetJournal();
    ASSERT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PAUSE));
    EXPECT_EQ(Calls("Video_Pause"), 1);
    EXPECT_EQ(Calls("Video_CaptureCurrentFrame"), 1);
    ExpectPlayButton(true);
    EXPECT_GT(Shown(Ref(kCapturedFrame)), 10000);
    EXPECT_EQ(m_view->m_nPosition, 2500);

    ASSERT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_STOP));
    EXPECT_EQ(Calls("Video_Stop"), 1);
    EXPECT_EQ(Calls("Video_UnloadFile"), 1);
    ExpectPlayButton(true);
    ForgetJournal();
    ASSERT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PLAY));
    EXPECT_EQ(Calls("Video_SetEngine"), 1);
    EXPECT_EQ(Calls("Video_LoadFile"), 1);
    EXPECT_EQ(Calls("Video_Play"), 1);
    EXPECT_LT(Journal().find("Video_LoadFile"), Journal().find("Video_Play"));
    ExpectPlayButton(false);
}

TEST_F(VideoView, TheEndShowsTheFirstFrameAtZeroAndTellsTheOwner)
{
    Answers(Colours());
    Make();
    ASSERT_TRUE(m_view->LoadFile(m_clip.c_str(), m_host->Hwnd(), TRUE));
    Auto_RunUntilIdle();
    m_host->Forget();
    ForgetJournal();
    // What the engine posts at the end of the clip.
    PostMessageW(m_view->m_hWnd, WM_MMS_PLAY_PROGRESS, WM_MMS_POSITION_END, 5000);
    PostMessageW(m_view->m_hWnd, WM_MMS_PLAY_DONE, 5000, 5000);
    Auto_RunUntilIdle();
    EXPECT_EQ(m_view->m_pProgressBar->m_position, 0);
    EXPECT_EQ(m_view->m_pProgressBar->m_total, 5000);
    EXPECT_EQ(Calls("Video_UnloadFile"), 1);
    ExpectPlayButton(true);
    EXPECT_GT(Shown(Ref(kFirstFrame)), 10000);
    EXPECT_EQ(m_host->Heard(WM_MMS_VIDEO_ENDED).size(), 1u);
    // Play starts from the beginning: the file goes into the engine again.
    ASSERT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PLAY));
    EXPECT_EQ(Calls("Video_LoadFile"), 1);
    EXPECT_EQ(Calls("Video_Play"), 1);
}

TEST_F(VideoView, AVideoWithoutFirstFrameNeverReachesTheEngineUnlessProtected)
{
    Make();
    ASSERT_TRUE(m_view->LoadFile(m_clip.c_str(), m_host->Hwnd(), TRUE));
    Auto_RunUntilIdle();
    EXPECT_EQ(Calls("Video_SetEngine") + Calls("Video_LoadFile") + Calls("Video_Play"), 0);
    EXPECT_TRUE(m_view->m_bFailed);
    EXPECT_GT(Shown(kSelectedIcon), 200) << "the placeholder icon";
    ASSERT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PLAY));
    EXPECT_EQ(Calls("Video_LoadFile") + Calls("Video_Play"), 0);
    m_view.reset();

    // A protected file goes to the engine, which asks for the rights.
    const std::u16string locked = Put("locked.3gp", "video");
    Test_MarkDrmFile(locked.c_str(), 1, 1, 0);
    ForgetJournal();
    Make();
    ASSERT_TRUE(m_view->LoadFile(locked.c_str(), m_host->Hwnd(), TRUE));
    Auto_RunUntilIdle();
    EXPECT_EQ(Calls("Video_LoadFile"), 1);
    EXPECT_EQ(Calls("Video_Play"), 1);
}

// The view holding the focus loses it to another application.
TEST_F(VideoView, LosingTheFocusPausesExceptOnEngineType1)
{
    for (const int type : {1, 2, 5}) {
        SCOPED_TRACE(type);
        Answers(Colours() + ",Video_GetEngineType=" + std::to_string(type));
        Make();
        ASSERT_TRUE(m_view->LoadFile(m_clip.c_str(), m_host->Hwnd(), TRUE));
        Auto_RunUntilIdle();
        SetFocus(m_view->m_hWnd);
        ForgetJournal();
        HWND foreign = Auto_ShowForeignWindow(u"Incoming call");
        Auto_RunUntilIdle();
        EXPECT_EQ(Calls("Video_Pause"), type == 1 ? 0 : 1);
        ExpectPlayButton(type != 1);
        Auto_CloseForeignWindow(foreign);
        m_view.reset();
    }
}

TEST_F(VideoView, KeepsTheDeviceAwakeWhilePlaying)
{
    Answers(Colours());
    Make();
    ASSERT_TRUE(m_view->LoadFile(m_clip.c_str(), m_host->Hwnd(), TRUE));
    Auto_RunUntilIdle();
    const DWORD before = Test_GetIdleTimerResets().count;
    Auto_AdvanceClock(VIDEOVIEW_AWAKE_MS);
    Auto_AdvanceClock(VIDEOVIEW_AWAKE_MS);
    EXPECT_EQ(Test_GetIdleTimerResets().count, before + 2);
    ASSERT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PAUSE));
    Auto_AdvanceClock(3 * VIDEOVIEW_AWAKE_MS);
    EXPECT_EQ(Test_GetIdleTimerResets().count, before + 2);
}

TEST_F(VideoView, AClosedTooltipAsksTheOwnerBack)
{
    Answers(Colours());
    Make();
    ASSERT_TRUE(m_view->LoadFile(m_clip.c_str(), m_host->Hwnd(), FALSE));
    Auto_RunUntilIdle();
    m_host->Forget();
    ASSERT_TRUE(Auto_ToolbarHold(Bar(), IDM_PLAYER_STOP));
    Auto_RunUntilIdle();
    EXPECT_EQ(m_host->Heard(WM_MMS_TOOLTIP_CLOSED).size(), 1u);
}

// The engine itself plays a 3GP with sound: its frames show, the end shows
// the first frame again at 0 of the total and tells the owner, and play
// starts over from the beginning.
TEST_F(VideoView, WithTheEngineTheEndShowsTheFirstFrameAndPlayStartsOver)
{
    UseRealEngine();
    const std::u16string clip = Put("sound.3gp", Video3gp(2, true));
    const std::string onHost = device.Host("My Documents/in/sound.3gp");
    Make();
    ASSERT_TRUE(m_view->LoadFile(clip.c_str(), m_host->Hwnd(), TRUE));
    Auto_RunUntilIdle();
    ExpectPlayButton(false);
    const int total = m_view->m_nDuration;
    EXPECT_NEAR(total, 2000, 70);
    EXPECT_EQ(m_view->m_nVideoWidth, 176);

    Auto_AdvanceClock(1000);
    EXPECT_EQ(m_view->m_nPosition, 1000);
    const RECT playing = viewers::VideoPicture(*m_view, true);
    DibPtr shown = viewers::ScreenPicture(m_host->Hwnd(), playing);
    ASSERT_TRUE(shown);
    EXPECT_GT(PsnrAgainst(shown.get(), viewers::FfmpegFrame(onHost, 15, 176, 144)), 40) << "the frame at 1 s";

    m_host->Forget();
    for (int i = 0; i < 12 && m_host->Heard(WM_MMS_VIDEO_ENDED).empty(); ++i)
        Auto_AdvanceClock(250);
    EXPECT_EQ(m_host->Heard(WM_MMS_VIDEO_ENDED).size(), 1u);
    EXPECT_EQ(m_view->m_pProgressBar->m_position, 0);
    EXPECT_EQ(m_view->m_pProgressBar->m_total, total);
    ExpectPlayButton(true);
    shown = viewers::ScreenPicture(m_host->Hwnd(), viewers::VideoPicture(*m_view, false));
    ASSERT_TRUE(shown);
    EXPECT_GT(PsnrAgainst(shown.get(), viewers::FfmpegFrame(onHost, 0, 176, 144)), 40) << "the first frame";

    ASSERT_TRUE(Auto_ToolbarTap(Bar(), IDM_PLAYER_PLAY));
    Auto_AdvanceClock(300);
    EXPECT_EQ(m_view->m_nPosition, 300) << "from the beginning";
    ExpectPlayButton(false);
}

}  // namespace video_view_test
