// The full-screen video dialog over the current form, driven as a person
// drives it (player bar, Done, the input panel, another application taking
// the screen, the screen turning) while the fake engine stands for the
// video engine; then the engine itself plays a 3GP with sound, with
// screenshots playing and paused at both orientations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ViewerFixtures.h"
#include "core/framework/ResModule.h"
#include "forms/read/viewers/VideoDlg.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Toolbar.h"
#include "resources/tessaly_res.h"
#include "support/AudioSignals.h"

namespace video_dlg_test {

// Written as 0xRRGGBB. The two must differ, because the tests tell by pixel colour which of the
// two frames the view is drawing.
constexpr uint32_t kFirstFrame = 0x3070C0, kCapturedFrame = 0xC07030;

// COLORREF keeps red in its low byte, so the bytes swap: 0xC07030 becomes 0x3070C0. That is the
// same number as kFirstFrame, so comparing an unconverted constant with the screen would take one
// frame for the other.
COLORREF Ref(uint32_t rgb)
{
    return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::string Colours()
{
    // The colours go over as decimal text: 0x3070C0 is written 3174592 and 0xC07030 is written
    // 12611632.
    return "Video_LoadFirstFrame.colour=" + std::to_string(kFirstFrame) +
           ",Video_CaptureCurrentFrame.colour=" + std::to_string(kCapturedFrame);
}

HWND ViewOf(HWND dialog)
{
    return Auto_FindChild(dialog, -1, VIDEOVIEW_CLASS, nullptr);
}

HWND BarOf(HWND dialog)
{
    // The bar is looked up below the view, not below the dialog, so this depends on ViewOf finding
    // its window first.
    return Auto_FindChild(ViewOf(dialog), IDC_PLAYER_TOOLBAR, nullptr, nullptr);
}

// The first button swaps between pause and play, so its command tells the player's state. An empty
// bar gives 0 instead of indexing an empty vector.
int FirstCommand(HWND dialog)
{
    const auto buttons = Auto_ToolbarGetButtons(BarOf(dialog));
    return buttons.empty() ? 0 : buttons[0].command;
}

class VideoDlg : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_clip = Put("clip.3gp", "a video the fake engine reads");
        // Has to follow the base SetUp, which sets the answers itself with no colours in them.
        Answers(Colours());
    }
    // Returns once the dialog has ended, so a test registers its steps before calling this and
    // checks what they gathered afterwards.
    int Show() { return CVideoDlg::Show(m_clip.c_str(), Form(), TRUE); }
    // Ends the dialog through its title bar button. The reply is still Wait, so the result Show
    // returns comes from the dialog's own handling of the button and not from the step.
    static AUTO_ANSWER Done()
    {
        EXPECT_TRUE(Auto_PressTitleButton());
        return Wait();
    }

    std::u16string m_clip;
};

TEST_F(VideoDlg, PlaysAtOncePausesOnThePauseButtonAndEndsWithDone)
{
    // One pass for each orientation: the rotation at the end of the first pass sets up the second,
    // and the last one turns the screen back.
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        MoveWindow(Form(), 0, 0, width, height, TRUE);
        // Each pass expects exactly one Video_Play, one Video_Pause and one Video_UnloadFile, so
        // the calls of the pass before must not be counted.
        ForgetJournal();
        std::u16string title;
        RECT place{}, view{}, bar{};
        int commandPlaying = 0, commandPaused = 0, captured = 0;
        // Each step that returns Wait leaves the dialog open, so what it posted or tapped has been
        // handled by the time the next step looks.
        Steps({
            [&](const AUTO_MODAL &modal) {
                // Two seconds in, as the engine tells.
                PostMessageW(ViewOf(modal.hwnd), WM_MMS_PLAY_PROGRESS, 2000, 5000);
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                title = modal.caption;
                place = Auto_GetRect(modal.hwnd);
                view = Auto_GetRect(ViewOf(modal.hwnd));
                bar = Auto_GetRect(BarOf(modal.hwnd));
                commandPlaying = FirstCommand(modal.hwnd);
                EXPECT_TRUE(Auto_ToolbarTap(BarOf(modal.hwnd), IDM_PLAYER_PAUSE));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                commandPaused = FirstCommand(modal.hwnd);
                captured = CountOnScreen(Ref(kCapturedFrame), Auto_GetRect(ViewOf(modal.hwnd)));
                return Done();
            },
        });
        EXPECT_EQ(Show(), IDOK);
        EXPECT_EQ(title, u"Form") << "the owner's title";
        EXPECT_EQ(place.top, 26);
        EXPECT_EQ(place.right - place.left, width);
        // An edge, not a height: on a 240 x 320 screen the dialog runs from 26 to 294, which
        // leaves 26 pixels free above and below it.
        EXPECT_EQ(place.bottom, height - 26);
        EXPECT_EQ(view.top, place.top);
        EXPECT_EQ(view.bottom, place.bottom);
        EXPECT_EQ(bar.right - bar.left, width);
        EXPECT_EQ(bar.bottom, view.bottom - 2);
        EXPECT_EQ(commandPlaying, IDM_PLAYER_PAUSE);
        EXPECT_EQ(commandPaused, IDM_PLAYER_PLAY);
        EXPECT_EQ(Calls("Video_Play"), 1);
        EXPECT_EQ(Calls("Video_Pause"), 1);
        // 320 x 240 fitted into the picture area.
        const int pictureWidth = std::min(width - 4, (bar.top - view.top) * 320 / 240);
        // Upright, the width is the limit: 240 - 4 = 236 wide and 236 * 240 / 320 = 177 high,
        // 41772 pixels, of which 95 percent must have the captured colour. Turned, the height
        // above the bar is the limit.
        EXPECT_GE(captured, pictureWidth * (pictureWidth * 240 / 320) * 95 / 100);
        EXPECT_EQ(Calls("Video_UnloadFile"), 1) << "the view went with Done";
        // ForgetJournal does not clear the form's events, so they add up over the passes: 2 after
        // the first, 4 after the second.
        EXPECT_EQ(FormEvents().size(), size_t(2 * (turn + 1))) << "attached and detached";
        Auto_Rotate();
    }
}

// How many Video_Pause calls each interruption should cause for one answer of Video_GetEngineType.
struct Interruption {
    int type;
    int deactivatedPauses;  // another application takes the screen
    int inputPanelPauses;
};

TEST_F(VideoDlg, AnotherApplicationAndTheInputPanelPauseExceptWhereTheEngineKeepsPlaying)
{
    // Type 1 plays on through both, type 2 pauses for both, and type 5 pauses for the input panel
    // alone.
    const Interruption cases[] = {{1, 0, 0}, {2, 1, 1}, {5, 0, 1}};
    for (const Interruption &c : cases) {
        SCOPED_TRACE(c.type);
        Answers(Colours() + ",Video_GetEngineType=" + std::to_string(c.type));
        // -1 matches no expected count, so a step that never ran cannot pass for one that counted
        // 0 pauses.
        int deactivated = -1, panel = -1;
        HWND foreign = nullptr;
        Steps({
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(FirstCommand(modal.hwnd), IDM_PLAYER_PAUSE) << "playing";
                ForgetJournal();
                foreign = Auto_ShowForeignWindow(u"Incoming call");
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                deactivated = Calls("Video_Pause");
                Auto_CloseForeignWindow(foreign);
                // The panel step needs a playing video. After a pause, play has to be tapped;
                // where the engine played on, the first button is still pause and there is nothing
                // to resume.
                if (deactivated) {
                    EXPECT_TRUE(Auto_ToolbarTap(BarOf(modal.hwnd), IDM_PLAYER_PLAY));
                }
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(FirstCommand(modal.hwnd), IDM_PLAYER_PAUSE) << "playing again";
                // Without this, type 2 would carry its first pause into the panel count and give 2
                // instead of 1.
                ForgetJournal();
                Auto_SetInputPanel(TRUE);
                return Wait();
            },
            [&](const AUTO_MODAL &) {
                panel = Calls("Video_Pause");
                return Done();
            },
        });
        EXPECT_EQ(Show(), IDOK);
        EXPECT_EQ(deactivated, c.deactivatedPauses);
        EXPECT_EQ(panel, c.inputPanelPauses);
        EXPECT_FALSE(Auto_GetShellState().panelOn) << "Done lowers the input panel";
    }
}

TEST_F(VideoDlg, TurningTheScreenLaysItOutAgain)
{
    RECT before{}, after{}, view{}, bar{};
    Steps({
        [&](const AUTO_MODAL &modal) {
            // Read before the rotation, so that the later check of 240 proves the dialog started
            // upright.
            before = Auto_GetRect(modal.hwnd);
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            after = Auto_GetRect(modal.hwnd);
            view = Auto_GetRect(ViewOf(modal.hwnd));
            bar = Auto_GetRect(BarOf(modal.hwnd));
            return Done();
        },
    });
    EXPECT_EQ(Show(), IDOK);
    EXPECT_EQ(before.right, 240);
    EXPECT_EQ(after.left, 0);
    EXPECT_EQ(after.top, 26);
    EXPECT_EQ(after.right, 320);
    EXPECT_EQ(after.bottom, 240 - 26);
    EXPECT_EQ(view.right - view.left, 320);
    EXPECT_EQ(view.bottom, after.bottom);
    EXPECT_EQ(bar.right - bar.left, 320);
    EXPECT_EQ(bar.bottom, view.bottom - 2);
    // A lower bound, since the layout may set the engine's region more than once during a turn.
    EXPECT_GE(Calls("Video_ResetRegion"), 1);
}

TEST_F(VideoDlg, TheCloseRequestEndsIt)
{
    Steps({[&](const AUTO_MODAL &modal) {
        PostMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
        return Wait();
    }});
    // 0 rather than IDOK lets the caller tell a close request from Done.
    EXPECT_EQ(Show(), 0);
    EXPECT_EQ(Calls("Video_UnloadFile"), 1);
    // The dialog carries the form's own title, so a dialog left open could be found here in place
    // of the form.
    EXPECT_EQ(Auto_FindWindow(nullptr, u"Form"), Form()) << "the dialog went";
    EXPECT_EQ(FormEvents().size(), 2u);
}

TEST_F(VideoDlg, RefusesWithoutPathOrParent)
{
    EXPECT_EQ(CVideoDlg::Show(nullptr, Form(), TRUE), 0);
    EXPECT_EQ(CVideoDlg::Show(u"", Form(), TRUE), 0);
    EXPECT_EQ(CVideoDlg::Show(m_clip.c_str(), nullptr, TRUE), 0);
    // No steps are registered here; the empty journal shows that none of the three calls got as
    // far as opening a dialog.
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

// The engine itself: the video plays at once, its frames in the view and
// its sound on the speaker; pause shows the frame captured at the reported
// position, as ffmpeg decodes it, with the play glyph; stop then play starts
// from the beginning.
TEST_F(VideoDlg, WithTheEngineItPlaysPausesOnTheCapturedFrameAndStopsBackToTheStart)
{
    UseRealEngine();
    m_clip = Put("sound.3gp", Video3gp(2, true));
    const std::string onHost = device.Host("My Documents/in/sound.3gp");
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        MoveWindow(Form(), 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
        // Takes pile up over the passes, so this count is the index of the first take the coming
        // pass will add.
        const size_t takesBefore = Test_ReadSpeakerTakes().size();
        // A picture that could not be taken leaves its value at 0, which fails the thresholds
        // below.
        double playingPsnr = 0, capturedPsnr = 0, shownPsnr = 0;
        int pausedAt = -1, restartedAt = -1, pausedCommand = 0;
        std::string playingShot, pausedShot;
        Steps({
            [&](const AUTO_MODAL &modal) {
                CVideoView *view = viewers::VideoViewOf(ViewOf(modal.hwnd));
                // The test drives the clock, so the position is exactly 500 ms. At 15 frames a
                // second that is 500 * 15 / 1000 = 7, the frame compared next.
                Auto_AdvanceClock(500);
                DibPtr shown = viewers::ScreenPicture(modal.hwnd, viewers::VideoPicture(*view, true));
                playingPsnr = shown ? PsnrAgainst(shown.get(), viewers::FfmpegFrame(onHost, 7, 176, 144)) : 0;
                playingShot = viewers::SaveScreen("video_dialog_playing");
                EXPECT_TRUE(Auto_ToolbarTap(BarOf(modal.hwnd), IDM_PLAYER_PAUSE));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                CVideoView *view = viewers::VideoViewOf(ViewOf(modal.hwnd));
                pausedAt = view->m_nPosition;
                pausedCommand = FirstCommand(modal.hwnd);
                const int frame = pausedAt * 15 / 1000;
                const PACKED_DIB *captured = view->m_pCaptured.get();
                capturedPsnr = Dib_IsValid(captured)
                                   ? PsnrAgainst(captured, viewers::FfmpegFrame(onHost, frame, 176, 144))
                                   : 0;
                // While paused the view draws the picture itself above the bar's real height,
                // hence false here and true while the engine was drawing.
                DibPtr shown = viewers::ScreenPicture(modal.hwnd, viewers::VideoPicture(*view, false));
                const RECT drawn = viewers::VideoPicture(*view, false);
                // The reference is scaled to the size drawn on the screen, and the limit is 30
                // rather than 40 because two different scalers are being compared.
                shownPsnr = shown ? PsnrAgainst(shown.get(), viewers::FfmpegFrame(onHost, frame, drawn.right - drawn.left,
                                                                                  drawn.bottom - drawn.top))
                                  : 0;
                pausedShot = viewers::SaveScreen("video_dialog_paused");
                EXPECT_TRUE(Auto_ToolbarTap(BarOf(modal.hwnd), IDM_PLAYER_STOP));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_ToolbarTap(BarOf(modal.hwnd), IDM_PLAYER_PLAY));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                Auto_AdvanceClock(300);
                // 300 proves a fresh start; had play resumed from the pause, the position would be
                // 800.
                restartedAt = viewers::VideoViewOf(ViewOf(modal.hwnd))->m_nPosition;
                return Done();
            },
        });
        EXPECT_EQ(Show(), IDOK);
        EXPECT_GT(playingPsnr, 40) << "the frame at 500 ms in the view";
        EXPECT_EQ(pausedAt, 500);
        EXPECT_EQ(pausedCommand, IDM_PLAYER_PLAY);
        EXPECT_GT(capturedPsnr, 40) << "the captured frame is ffmpeg's at the reported position";
        EXPECT_GT(shownPsnr, 30) << "and it is what the view shows";
        EXPECT_EQ(restartedAt, 300) << "stop, then play from the beginning";
        EXPECT_EQ(playingShot, "PNG " + viewers::SizeName());
        EXPECT_EQ(pausedShot, "PNG " + viewers::SizeName());
        const std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
        // An assertion, not an expectation, because the next check indexes the take at
        // takesBefore.
        ASSERT_GT(takes.size(), takesBefore);
        EXPECT_NEAR(StrongestFrequency(takes[takesBefore].samples), 440, 20) << "the sound track";
        Auto_Rotate();
    }
}

}  // namespace video_dlg_test
