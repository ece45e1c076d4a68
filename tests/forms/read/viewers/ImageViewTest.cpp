// The picture view on the current form: what each load gives, where and at
// which size pictures are decoded and drawn, a GIF's pace on the driven
// clock, videos and drawings playing in place through the fake engine and
// the SVG player, protected videos, status icons, input for the owner, and
// screenshots of an animated GIF.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ViewerFixtures.h"
#include "core/framework/ResModule.h"
#include "core/media/MediaFilters.h"
#include "forms/read/viewers/ImageView.h"
#include "forms/toolkit/FormMessages.h"
#include "media/MediaEngine.h"
#include "resources/tessaly_res.h"
#include "../../compose/SlideHostWindow.h"

namespace image_view_test {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// These values are written 0xRRGGBB, while a COLORREF keeps red in its lowest byte, so they go
// through Ref before they are compared with a pixel of the screen.
constexpr uint32_t kRed = 0xE02020, kGreen = 0x20B040, kBlue = 0x2040E0;
// The fake engine's first and captured frames.
constexpr uint32_t kFirstFrame = 0x3070C0, kCapturedFrame = 0xC07030;

// Reverses the byte order: kBlue, 0x2040E0, becomes RGB(0x20, 0x40, 0xE0), which as a number is
// 0xE04020.
COLORREF Ref(uint32_t rgb)
{
    return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Gives 0 for a null picture, so a load that kept none fails the size comparison and does not
// crash the test.
int DibWidth(const PACKED_DIB *dib)
{
    return dib ? int(dib->header.biWidth) : 0;
}

// A DIB stored top row first has a negative biHeight, hence the absolute value.
int DibHeight(const PACKED_DIB *dib)
{
    return dib ? std::abs(int(dib->header.biHeight)) : 0;
}

// Three frames of one colour each, delays 0, 50 and 100 hundredths.
std::string PacedGif(bool loop)
{
    // The three colours are the palette, and frame i below is filled with entry i, so the colour
    // on the screen tells which frame is up.
    GifDesc desc = Screen(40, 40, {kRed, kGreen, kBlue});
    // 0 is the GIF count for endless repeating; -1 leaves the loop block out, for the tests that
    // need the animation to end.
    desc.loop = loop ? 0 : -1;
    const int delays[] = {0, 50, 100};
    for (int i = 0; i < 3; ++i) {
        // Each frame covers the whole 40 x 40 area, so nothing of the frame before it stays
        // visible at the centre.
        desc.frames.push_back(SolidFrame(0, 0, 40, 40, uint8_t(i)));
        desc.frames.back().delay = delays[i];
    }
    return BuildGif(desc);
}

// A 200 x 100 drawing: a blue band on white.
const char kDrawing[] = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                        "<rect width='200' height='100' fill='white'/>"
                        "<rect x='0' y='30' width='200' height='40' fill='#2040E0'/></svg>";

class ImageView : public ViewerTest {
protected:
    void TearDown() override
    {
        // The view's window was created on the base fixture's form, so it is destroyed before the
        // base takes its own things down.
        m_view.reset();
        ViewerTest::TearDown();
    }

    // The view painted afresh (loads leave painting to the owner).
    COLORREF Repainted() const
    {
        // TRUE has the background erased as well, so a picture the view no longer holds cannot
        // linger from an earlier paint.
        m_view->InvalidateRect(nullptr, TRUE);
        return Centre();
    }
    // A view over rect of the form, with the shared engine and SVG view
    // when asked.
    CImageView *Make(const RECT &rect, bool engine, bool svg, COLORREF background = kWhite)
    {
        // The assignment destroys an earlier view before the new one's window is created, so one
        // m_view can serve a loop of cases.
        m_view = std::make_unique<CImageView>();
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(m_view->Create(Form(), &rect, engine ? QVR_Global::InitVideoInstance() : nullptr,
                                   svg ? CSvgView::GetInstance(nullptr) : nullptr, background));
        return m_view.get();
    }
    CImageView *MakeFull(bool engine = true, bool svg = false)
    {
        // The metrics are read at the call, so after a rotation the view covers the screen as it
        // is then.
        return Make(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, engine, svg);
    }
    // The colour at the view's centre on the screen.
    COLORREF Centre() const
    {
        // Painting waits in the message queue. Without running it out first, the pixel could date
        // from before the change under test.
        Auto_RunUntilIdle();
        const RECT r = Auto_GetRect(m_view->m_hWnd);
        return Auto_GetScreenPixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    bool Invalidated() const
    {
        // Only looks at the update region: no message is run and nothing is erased. Running the
        // queue here would paint the view and empty the region, and the question whether a call
        // asked for a repaint would be lost.
        RECT r{};
        return GetUpdateRect(m_view->m_hWnd, &r, FALSE) != FALSE;
    }
    // Advances the clock a millisecond at a time until the view decodes the
    // frame before `next`; the clock then, in ms after `start`.
    int AdvanceUntilNext(int next, DWORD start, int limit)
    {
        // m_nNextFrame runs one ahead of the frame shown, so waiting for 3 means waiting until
        // index 2, the third frame, is up. The limit ends the wait for an animation that stands
        // still; the limit is then returned and fails the caller's comparison.
        while (m_view->m_nNextFrame != next && int(GetTickCount() - start) < limit)
            Auto_AdvanceClock(1);
        return int(GetTickCount() - start);
    }

    std::unique_ptr<CImageView> m_view;
};

// One load and what it must give back. The result and the code are checked apart, because a load
// may succeed with a code that reports trouble: a video without a first frame gives TRUE and
// IMAGEVIEW_REFUSED.
struct LoadCase {
    const char *name;
    const char *file;  // in "\My Documents\in\"; null: a null path
    MEDIA_TYPE type;
    bool engine;
    bool svg;
    // Settings for the fake engine, written name=value and separated by commas; empty when the
    // case needs none.
    const char *answers;
    BOOL result;
    int code;
};

TEST_F(ImageView, EachLoadGivesItsCode)
{
    Media_InitSupportedTypes();
    SolidBmp("good.bmp", 40, 28, kRed);
    // The damaged files keep the extension of a real one and are loaded under its type, so what
    // fails is the reading of their content.
    Put("bad.jpg", "not a picture at all");
    Put("bad.gif", "GIF89a but nothing more");
    Put("bad.svg", "<svg width='10'");
    Put("clip.3gp", "a video the fake engine reads");
    Put("clip.wmv", "a video of the media player");
    Put("sound.amr", "#!AMR\n");
    const std::string frame = "Video_LoadFirstFrame.colour=" + std::to_string(kFirstFrame);
    // The first frame is made to work here, so the refusal can only come from the engine's
    // Video_LoadFile.
    const std::string refused = frame + ",Video_LoadFile=-2";
    // The type passed in matters as much as the file: good.bmp loads as MEDIA_TYPE_BMP, but fails
    // under a type not to be shown and under the general picture type. The 3GPP rows vary the
    // engine's answers: with no first frame the code is IMAGEVIEW_REFUSED, yet the same load with
    // engine type 1 gives IMAGEVIEW_LOADED.
    const LoadCase cases[] = {
        {"still picture", "good.bmp", MEDIA_TYPE_BMP, false, false, "", TRUE, IMAGEVIEW_LOADED},
        {"no path", nullptr, MEDIA_TYPE_BMP, false, false, "", FALSE, IMAGEVIEW_NO_PATH},
        {"type not to be shown", "good.bmp", 0x1FFFD, false, false, "", FALSE, IMAGEVIEW_NOT_ALLOWED},
        {"damaged JPEG", "bad.jpg", MEDIA_TYPE_JPEG, false, false, "", FALSE, IMAGEVIEW_DECODE_FAILED},
        {"damaged GIF", "bad.gif", MEDIA_TYPE_GIF, false, false, "", FALSE, IMAGEVIEW_DECODE_FAILED},
        {"rejected drawing", "bad.svg", MEDIA_TYPE_SVG, false, true, "", FALSE, IMAGEVIEW_REFUSED},
        {"picture of no known format", "good.bmp", MEDIA_TYPE_ANY_PICTURE, false, false, "", FALSE,
         IMAGEVIEW_UNKNOWN_FORMAT},
        {"video of no known format", "clip.3gp", MEDIA_TYPE_ANY_VIDEO, true, false, "", FALSE,
         IMAGEVIEW_UNKNOWN_FORMAT},
        {"video of the media player", "clip.wmv", MEDIA_TYPE_WMV, true, false, "", FALSE, IMAGEVIEW_MEDIA_PLAYER},
        {"video", "clip.3gp", MEDIA_TYPE_3GPP, true, false, frame.c_str(), TRUE, IMAGEVIEW_LOADED},
        {"video with the no-frame value", "clip.3gp", MEDIA_TYPE_3GPP, true, false, "Video_LoadFirstFrame=-1", TRUE,
         IMAGEVIEW_NO_FRAME},
        {"video without first frame", "clip.3gp", MEDIA_TYPE_3GPP, true, false, "", TRUE, IMAGEVIEW_REFUSED},
        {"video without first frame, engine type 1", "clip.3gp", MEDIA_TYPE_3GPP, true, false,
         "Video_GetEngineType=1", TRUE, IMAGEVIEW_LOADED},
        {"video the engine refuses", "clip.3gp", MEDIA_TYPE_3GPP, true, false, refused.c_str(),
         FALSE, IMAGEVIEW_REFUSED},
        {"video without engine", "clip.3gp", MEDIA_TYPE_3GPP, false, false, frame.c_str(), TRUE, IMAGEVIEW_LOADED},
        {"sound", "sound.amr", MEDIA_TYPE_AMR, true, false, "", TRUE, IMAGEVIEW_LOADED},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The engine is asked during the load, so its answers have to be in place before it.
        Answers(c.answers);
        Make(RECT{0, 0, 240, 240}, c.engine, c.svg);
        // Widens the name char by char, which is right for ASCII names like these.
        const std::u16string path = c.file ? u"\\My Documents\\in\\" + std::u16string(c.file, c.file + strlen(c.file))
                                           : u"";
        // A marker that none of the cases expects, so a load that leaves the code unwritten fails
        // the comparison below.
        int code = 77;
        // For the case without a file a real null pointer is passed, not the empty string held in
        // path.
        EXPECT_EQ(m_view->LoadFile(c.file ? path.c_str() : nullptr, c.type, &code, FALSE, TRUE, 0), c.result);
        EXPECT_EQ(code, c.code);
        m_view.reset();
    }
    // The empty type word leaves the content and the code alone.
    Make(RECT{0, 0, 240, 240}, false, false);
    int code = 77;
    ASSERT_TRUE(m_view->LoadFile(u"\\My Documents\\in\\good.bmp", MEDIA_TYPE_BMP, &code, FALSE, TRUE, 0));
    // The address is kept to show below that the view still holds this very picture.
    const PACKED_DIB *picture = m_view->m_pPicture;
    // Back to the marker, because the good load has just written its own code.
    code = 77;
    EXPECT_FALSE(m_view->LoadFile(u"\\My Documents\\in\\bad.jpg", MEDIA_TYPE_UNKNOWN, &code, FALSE, TRUE, 0));
    EXPECT_EQ(code, 77);
    EXPECT_EQ(m_view->m_pPicture, picture);
    EXPECT_EQ(m_view->m_dwType, MEDIA_TYPE_BMP);
    EXPECT_EQ(Repainted(), Ref(kRed));
}

struct BoxCase {
    int width, height;
    SIZE decoded;
    RECT shown;  // on the 240 x 320 screen
};

// The screen is 240 x 320; a picture is decoded into the screen turned to
// its own orientation, then fitted into the view and centred, never
// enlarged.
TEST_F(ImageView, PicturesAreDecodedIntoTheTurnedScreenAndDrawnCentred)
{
    // Worked for 480 x 240: the screen turned to landscape is 320 x 240, so the picture is decoded
    // at two thirds, 320 x 160. The view is 240 wide, so it is drawn at three quarters of that,
    // 240 x 120, with (320 - 120) / 2 = 100 rows free above it. The 40 x 28 picture fits as it is
    // and starts at (240 - 40) / 2 = 100 and (320 - 28) / 2 = 146.
    const BoxCase cases[] = {
        {480, 240, {320, 160}, {0, 100, 240, 220}},
        {240, 480, {160, 320}, {40, 0, 200, 320}},
        {400, 400, {240, 240}, {0, 40, 240, 280}},
        {40, 28, {40, 28}, {100, 146, 140, 174}},
    };
    for (const BoxCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::u16string path = SolidBmp("p.bmp", c.width, c.height, kGreen);
        MakeFull();
        int code = -99;
        // With FALSE as the fifth argument the picture stays hidden until Play.
        // EachLoadGivesItsCode passes TRUE and sees its picture without calling Play.
        ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_BMP, &code, FALSE, FALSE, 0));
        EXPECT_EQ(DibWidth(m_view->m_pPicture), c.decoded.cx);
        EXPECT_EQ(DibHeight(m_view->m_pPicture), c.decoded.cy);
        EXPECT_EQ(Repainted(), kWhite) << "nothing is drawn before Play";
        EXPECT_EQ(m_view->Play(), 0);
        EXPECT_EQ(Centre(), Ref(kGreen));
        // The count inside the rectangle must equal its area, which proves it has no gaps; the
        // same count over the whole screen proves that nothing spills out. For the first case the
        // area is 240 * 120 = 28800.
        const int area = (c.shown.right - c.shown.left) * (c.shown.bottom - c.shown.top);
        EXPECT_EQ(CountOnScreen(Ref(kGreen), c.shown), area);
        EXPECT_EQ(CountOnScreen(Ref(kGreen), RECT{0, 0, 240, 320}), area) << "nothing outside";
        m_view.reset();
    }
}

TEST_F(ImageView, GifFramesKeepTheirPaceAndStopOnTheLastWithoutLoopBlock)
{
    const std::u16string path = Put("paced.gif", PacedGif(false));
    MakeFull();
    ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_GIF, nullptr, FALSE, TRUE, 0));
    EXPECT_EQ(m_view->m_nRemainingDelay, 10) << "a delay of 0 stays 10 ms";
    EXPECT_EQ(m_view->m_nNextFrame, 1);
    // Taken before Play, so the times below count from the moment the first frame goes up.
    const DWORD start = GetTickCount();
    m_view->Play();
    EXPECT_EQ(Centre(), Ref(kRed));
    // The first tick comes 25 ms late; the lateness comes off the green
    // frame's 500 ms, which therefore ends at 510 and shows at the tick of
    // 515 (not 535).
    Auto_AdvanceClock(35);
    EXPECT_EQ(m_view->m_nNextFrame, 2);
    EXPECT_EQ(Centre(), Ref(kGreen));
    // The value fits a tick every 10 ms counted on from 35: one falls on 505, too early for the
    // end at 510, and the next on 515.
    EXPECT_EQ(AdvanceUntilNext(3, start, 2000), 515);
    EXPECT_EQ(Centre(), Ref(kBlue));
    // Blue lasts 1000 ms from 510; then the animation stops on it.
    EXPECT_EQ(AdvanceUntilNext(4, start, 3000), 1515);
    // With three frames, a next frame of 4 and no timer is the state of an animation that has run
    // out.
    EXPECT_FALSE(m_view->m_bTimer);
    // Longer than the whole run of 1510 ms, so an animation that started again would be noticed.
    Auto_AdvanceClock(2000);
    EXPECT_EQ(m_view->m_nNextFrame, 4);
    EXPECT_EQ(Centre(), Ref(kBlue));
}

TEST_F(ImageView, GifWithLoopBlockStartsAgainAndStopResumePlaysItOnceFromTheStart)
{
    const std::u16string path = Put("looped.gif", PacedGif(true));
    MakeFull();
    ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_GIF, nullptr, FALSE, TRUE, 0));
    EXPECT_EQ(m_view->m_nLoop, 1);
    const DWORD start = GetTickCount();
    m_view->Play();
    // 510 and not 515 as in the test before: the clock moves by single milliseconds, so the first
    // tick comes on time at 10 and green's 500 ms end exactly on a tick.
    EXPECT_EQ(AdvanceUntilNext(3, start, 2000), 510);
    // After blue's 1000 ms the first frame comes again, and the rest after it.
    EXPECT_EQ(AdvanceUntilNext(1, start, 3000), 1510);
    // The next frame went from 3 straight back to 1; the end value of 4 does not come up while the
    // animation loops.
    EXPECT_EQ(Centre(), Ref(kRed));
    EXPECT_TRUE(m_view->m_bTimer);
    // Red lasts 10 ms, so 20 ms are enough to bring green up again.
    Auto_AdvanceClock(20);
    EXPECT_EQ(Centre(), Ref(kGreen));

    m_view->Stop();
    EXPECT_FALSE(m_view->m_bTimer);
    EXPECT_EQ(Centre(), Ref(kGreen)) << "the picture stays";
    const DWORD resumed = GetTickCount();
    // After Stop, Resume begins anew, while after Pause it goes on with the frame and the time
    // that were left, as the next test shows.
    m_view->Resume();
    Auto_AdvanceClock(10);
    EXPECT_EQ(Centre(), Ref(kRed)) << "from the first frame";
    EXPECT_EQ(AdvanceUntilNext(3, resumed, 2000), 510);
    // This time the next frame does reach 4, although the file has a loop block.
    EXPECT_EQ(AdvanceUntilNext(4, resumed, 3000), 1510);
    EXPECT_FALSE(m_view->m_bTimer) << "once";
    Auto_AdvanceClock(2000);
    EXPECT_EQ(Centre(), Ref(kBlue));
}

TEST_F(ImageView, PauseKeepsTheGifFrameAndItsTimeLeft)
{
    const std::u16string path = Put("paced.gif", PacedGif(false));
    MakeFull();
    ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_GIF, nullptr, FALSE, TRUE, 0));
    m_view->Play();
    // Two steps on purpose: the first ends red exactly on time, so green starts with its full 500
    // ms, and the second uses up 200 of them.
    Auto_AdvanceClock(10);
    Auto_AdvanceClock(200);
    ASSERT_EQ(m_view->m_nNextFrame, 2);
    m_view->Pause(0);
    EXPECT_FALSE(m_view->m_bTimer);
    // Longer than any frame's delay, so time that counted during the pause would move the picture
    // on.
    Auto_AdvanceClock(5000);
    EXPECT_EQ(Centre(), Ref(kGreen));
    const DWORD resumed = GetTickCount();
    m_view->Resume();
    // 300 ms of green were left.
    EXPECT_EQ(AdvanceUntilNext(3, resumed, 1000), 300);
}

TEST_F(ImageView, AnimatedGifScreenshots)
{
    const std::u16string path = Put("paced.gif", PacedGif(true));
    // One pass for each orientation. The Auto_Rotate at the end of the second pass brings the
    // screen back to where it started.
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        // A form of the turned screen's size (the test's form paints no
        // background of its own).
        m_form.reset();
        m_form = std::make_unique<form_dialogs::CTestFormWnd>();
        Auto_RunUntilIdle();
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        // The background differs from the form's white, so a single pixel tells the view from the
        // form around it.
        Make(RECT{20, 30, width - 20, height - 30}, false, false, RGB(250, 240, 200));
        ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_GIF, nullptr, FALSE, TRUE, 0));
        m_view->Play();
        // Past red's 10 ms and well inside green's 500, so the screenshot has the same frame at
        // each run.
        Auto_AdvanceClock(20);
        EXPECT_EQ(viewers::SaveScreen("image_view_gif"), "PNG " + viewers::SizeName());
        EXPECT_EQ(Centre(), Ref(kGreen));
        EXPECT_EQ(CountOnScreen(Ref(kGreen), RECT{0, 0, width, height}), 40 * 40) << "at its own size";
        // (22, 32) lies two pixels inside the view's corner at (20, 30). The last point checked,
        // (25, height - 15), is within the view's width but below its bottom edge at height - 30.
        EXPECT_EQ(Auto_GetScreenPixel(22, 32), RGB(250, 240, 200)) << "the view's background";
        EXPECT_EQ(Auto_GetScreenPixel(width - 10, height - 10), kWhite) << "the form around it";
        EXPECT_EQ(Auto_GetScreenPixel(25, height - 15), kWhite);
        // The view goes before the next pass replaces the form it sits on.
        m_view.reset();
        Auto_Rotate();
    }
}

TEST_F(ImageView, VideoPlayingInPlaceDrawsItselfAndPauseShowsTheCapturedFrame)
{
    const std::u16string path = Put("clip.3gp", "video");
    QVR_Global::InitAudioInstance();
    // Two different colours, so the screen shows whether the view draws the first frame or the one
    // captured at the pause.
    Answers("Video_LoadFirstFrame.colour=" + std::to_string(kFirstFrame) +
            ",Video_CaptureCurrentFrame.colour=" + std::to_string(kCapturedFrame));
    MakeFull();
    int code = -99;
    ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_3GPP, &code, FALSE, TRUE, 0));
    EXPECT_EQ(code, IMAGEVIEW_LOADED);
    EXPECT_EQ(Calls("Video_SetEngine"), 1);
    EXPECT_EQ(Calls("Video_LoadFile"), 1);
    EXPECT_EQ(Repainted(), Ref(kFirstFrame)) << "the first frame until it plays";
    // Clears the counts of the load, so the calls counted from here belong to Play, Pause, Resume
    // and Stop.
    ForgetJournal();
    EXPECT_EQ(m_view->Play(), 0);
    EXPECT_EQ(Calls("Video_Play"), 1);
    // Asked before any message is run: a repaint requested by Play would still be pending here and
    // would draw the still picture over the engine's.
    EXPECT_FALSE(Invalidated()) << "the engine draws";

    m_view->Pause(0);
    EXPECT_EQ(Calls("Video_Pause"), 1);
    // While paused the view has to paint itself, so it takes the current frame from the engine and
    // keeps it in m_pCaptured.
    EXPECT_EQ(Calls("Video_CaptureCurrentFrame"), 1);
    m_view->InvalidateRect(nullptr, TRUE);
    EXPECT_EQ(Centre(), Ref(kCapturedFrame));
    m_view->Resume();
    // Two since the journal was cleared: one from Play and one from Resume.
    EXPECT_EQ(Calls("Video_Play"), 2);
    EXPECT_FALSE(m_view->m_pCaptured);

    // A still-only load leaves the engine alone; Play shows its frame.
    m_view->Stop();
    EXPECT_EQ(Calls("Video_UnloadFile"), 1);
    ForgetJournal();
    ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_3GPP, &code, TRUE, FALSE, 0));
    // Settles what the load left to paint, so the pending repaint found after Play is Play's own.
    Auto_RunUntilIdle();
    EXPECT_EQ(m_view->Play(), 0);
    EXPECT_TRUE(Invalidated());
    EXPECT_EQ(Calls("Video_LoadFile") + Calls("Video_Play"), 0);
    EXPECT_EQ(Centre(), Ref(kFirstFrame));
}

// The engine of type 5 that asks for it (its flag 1) is stopped at the end;
// a resized view moves the engine's region with it.
TEST_F(ImageView, VideoPlayingInPlaceFollowsTheEndAndTheViewsSize)
{
    const std::u16string path = Put("clip.3gp", "video");
    QVR_Global::InitAudioInstance();
    // Both types answer 1 for the flag, so the difference at the end of playing comes from the
    // type alone.
    for (const int type : {2, 5}) {
        SCOPED_TRACE(type);
        Answers("Video_LoadFirstFrame.colour=" + std::to_string(kFirstFrame) + ",Video_GetFlag.word=1" +
                ",Video_GetEngineType=" + std::to_string(type));
        MakeFull();
        ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_3GPP, nullptr, FALSE, TRUE, 0));
        m_view->Play();
        ForgetJournal();
        // 130 - 10 = 120 wide and 110 - 10 = 100 high. The journal is searched for 0:0:120:100,
        // since the region starts at the view's own corner and not at its place on the form.
        RECT smaller{10, 10, 130, 110};
        m_view->MoveToRect(&smaller);
        EXPECT_NE(Journal().find("Video_ResetRegion:71de0:"), std::string::npos);
        EXPECT_NE(Journal().find(":0:0:120:100 "), std::string::npos) << Journal();
        // Posted to the view as the news that playing has ended; the queue must run before the
        // calls are counted.
        PostMessageW(m_view->m_hWnd, WM_MMS_PLAY_DONE, 5000, 5000);
        Auto_RunUntilIdle();
        EXPECT_EQ(Calls("Video_Stop"), type == 5 ? 1 : 0);
        m_view.reset();
    }
}

// A slide's picture and video regions share the engine: the picture's view
// is drawn and stopped without touching the video the other view plays.
TEST_F(ImageView, APictureBesideAPlayingVideoLeavesTheEngineAlone)
{
    const std::u16string clip = Put("clip.3gp", "video");
    const std::u16string picture = SolidBmp("p.bmp", 40, 28, kRed);
    QVR_Global::InitAudioInstance();
    Answers("Video_LoadFirstFrame.colour=" + std::to_string(kFirstFrame));
    CImageView *video = Make(RECT{0, 0, 240, 160}, true, true);
    ASSERT_TRUE(video->LoadFile(clip.c_str(), MEDIA_TYPE_3GPP, nullptr, FALSE, TRUE, 0));
    video->Play();
    // A local object, so it is destroyed at the end of the test body, before TearDown destroys the
    // video's view.
    CImageView pictureView;
    const RECT lower{0, 160, 240, 320};
    // It gets the same engine instance that the video is playing on; a view that used the engine
    // for a still picture would disturb the other one.
    ASSERT_TRUE(pictureView.Create(Form(), &lower, QVR_Global::InitVideoInstance(), CSvgView::GetInstance(nullptr),
                                   kWhite));
    ASSERT_TRUE(pictureView.LoadFile(picture.c_str(), MEDIA_TYPE_BMP, nullptr, FALSE, FALSE, 0));
    // Cleared after the video has started, so the sum of 0 below covers what the picture's view
    // does from Play to Unload.
    ForgetJournal();
    pictureView.Play();
    Auto_RunUntilIdle();
    EXPECT_EQ(CountOnScreen(Ref(kRed), lower), 40 * 28) << "drawn while the video plays";
    pictureView.Pause(0);
    pictureView.Stop();
    pictureView.Unload();
    EXPECT_EQ(Calls("Video_Pause") + Calls("Video_UnloadFile") + Calls("Video_Play"), 0) << Journal();
}

TEST_F(ImageView, ProtectedVideoShowsNothingBeforePlayingAndARefusedPlayGivesMinus7)
{
    const std::u16string path = Put("locked.3gp", "video");
    // The file is marked before the load, because the load already treats a protected video
    // differently: it keeps no first frame.
    Test_MarkDrmFile(path.c_str(), 1, 1, 0);
    QVR_Global::InitAudioInstance();
    // Video_Play=0 makes the engine refuse to play, while the first frame would be available.
    Answers("Video_LoadFirstFrame.colour=" + std::to_string(kFirstFrame) + ",Video_Play=0");
    MakeFull();
    int code = -99;
    ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_3GPP, &code, FALSE, TRUE, 0));
    EXPECT_EQ(code, IMAGEVIEW_LOADED);
    EXPECT_EQ(m_view->m_pPicture, nullptr);
    EXPECT_EQ(Repainted(), kWhite);
    EXPECT_EQ(m_view->Play(), IMAGEVIEW_NOT_ALLOWED);
    // The error is also kept in the view after Play has returned it.
    EXPECT_EQ(m_view->m_nPlayError, IMAGEVIEW_NOT_ALLOWED);
    EXPECT_EQ(Repainted(), kWhite);

    // Once playing has used the right, the first frame is there for pauses
    // and the end.
    Answers("Video_LoadFirstFrame.colour=" + std::to_string(kFirstFrame));
    // The same view is loaded again, so the refused attempt must not hinder a later one.
    ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_3GPP, &code, FALSE, TRUE, 0));
    EXPECT_EQ(m_view->Play(), 0);
    EXPECT_TRUE(Dib_IsUsable(m_view->m_pPicture));
}

TEST_F(ImageView, DrawingPlaysInPlaceInItsOwnWindowOverTheView)
{
    const std::u16string path = Put("band.svg", kDrawing);
    // The view is 240 x 120 and the drawing 200 x 100, both two to one, so fitting enlarges it 1.2
    // times and leaves no margin.
    Make(RECT{0, 40, 240, 160}, false, true);
    int code = -99;
    ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_SVG, &code, FALSE, TRUE, IMAGEVIEW_LOAD_SVG_FIT));
    EXPECT_EQ(code, IMAGEVIEW_LOADED);
    // The shared instance that Make has passed to the view, so its state is that of the view's
    // drawing.
    CSvgView *svg = CSvgView::GetInstance(nullptr);
    EXPECT_EQ(svg->GetState(), SVG_STATE_OPEN);
    Auto_RunUntilIdle();
    EXPECT_EQ(m_view->Play(), 0);
    EXPECT_EQ(svg->GetState(), SVG_STATE_PLAYING);
    EXPECT_FALSE(Invalidated()) << "the drawing's window draws";
    ASSERT_TRUE(svg->GetHwnd());
    EXPECT_EQ(GetParent(svg->GetHwnd()), m_view->m_hWnd);
    Auto_AdvanceClock(100);
    const RECT shown = Auto_GetRect(svg->GetHwnd());
    EXPECT_EQ(shown.right - shown.left, 240);
    EXPECT_EQ(shown.bottom - shown.top, 120);
    // The band of 40 rows grows to 48, which gives up to 240 * 48 = 11520 blue pixels. Asking for
    // more than 240 * 40 = 9600 proves the enlarging and leaves room for blended edges.
    EXPECT_GT(CountOnScreen(Ref(kBlue), RECT{0, 40, 240, 160}), 240 * 40);
    m_view->Pause(0);
    EXPECT_EQ(svg->GetState(), SVG_STATE_PAUSED);
    m_view->Resume();
    EXPECT_EQ(svg->GetState(), SVG_STATE_PLAYING);
    m_view->Stop();
    EXPECT_EQ(svg->GetState(), SVG_STATE_CLOSED);
}

TEST_F(ImageView, StatusIconsStandInForContent)
{
    const std::u16string path = SolidBmp("p.bmp", 40, 28, kRed);
    MakeFull();
    ASSERT_TRUE(m_view->LoadFile(path.c_str(), MEDIA_TYPE_BMP, nullptr, FALSE, TRUE, 0));
    // A null icon is reported as FALSE, yet the content is still dropped, as the next three checks
    // show.
    EXPECT_FALSE(m_view->SetStatusIcon(nullptr, TRUE, TRUE));
    EXPECT_EQ(m_view->m_pPicture, nullptr);
    EXPECT_EQ(m_view->m_dwType, MEDIA_TYPE_UNKNOWN);
    EXPECT_TRUE(m_view->m_strPath.IsEmpty());

    HICON icon = m_resources.LoadIcon(IDI_MEDIA_PICTURE);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(m_view->SetStatusIcon(icon, TRUE, TRUE));
    m_view->Play();
    Auto_RunUntilIdle();
    // The picture icon's sky, in the 32 x 32 square at the centre.
    EXPECT_GT(CountOnScreen(RGB(135, 196, 235), RECT{104, 144, 136, 176}), 100);
    // The icon's square starts at row (320 - 32) / 2 = 144, so the first 140 rows must hold none
    // of its colour.
    EXPECT_EQ(CountOnScreen(RGB(135, 196, 235), RECT{0, 0, 240, 140}), 0);
    // The test owns the icon and destroys it itself, after the view that draws it is gone.
    m_view.reset();
    DestroyIcon(icon);
}

TEST_F(ImageView, TapsAndReleasedKeysGoToTheOwner)
{
    slide_host::CSlideHostWindow host;
    // Created by hand and not by Make, because the parent here is the host window that records
    // what it hears.
    m_view = std::make_unique<CImageView>();
    const RECT rect{10, 20, 110, 120};
    ASSERT_TRUE(m_view->Create(host.Hwnd(), &rect, nullptr, nullptr, kWhite));
    // Drops what the host heard while the view was created, so the counts of one below are exact.
    host.Forget();
    const RECT shown = Auto_GetRect(m_view->m_hWnd);
    Auto_ClickAt(POINT{shown.left + 30, shown.top + 40});
    const auto taps = host.Heard(WM_LBUTTONDOWN);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].lParam, MAKELPARAM(30, 40)) << "in the view's own coordinates";
    // Keys go to the window with the focus, so the view must have it before the key is pressed.
    SetFocus(m_view->m_hWnd);
    Auto_KeyPress(VK_RIGHT);
    const auto keys = host.Heard(WM_KEYUP);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].wParam, WPARAM(VK_RIGHT));
    // The host is a local of this test and would be gone before TearDown, so its child view is
    // destroyed here.
    m_view.reset();
}

TEST_F(ImageView, ContentSizeLaysOutRegions)
{
    const std::u16string picture = SolidBmp("p.bmp", 48, 30, kRed);
    const std::u16string video = Put("clip.3gp", "video");
    const std::u16string drawing = Put("band.svg", kDrawing);
    SIZE size{};
    EXPECT_TRUE(CImageView::GetContentSize(picture.c_str(), MEDIA_TYPE_BMP, &size));
    EXPECT_EQ(size.cx, 48);
    EXPECT_EQ(size.cy, 30);
    EXPECT_TRUE(CImageView::GetContentSize(video.c_str(), MEDIA_TYPE_3GPP, &size));
    EXPECT_EQ(size.cx, 320);
    // Switches the fake engine to a video that has no pictures; the size then falls back to that
    // of an icon.
    setenv("FAKE_ENGINE_NO_PICTURE", "1", 1);
    EXPECT_TRUE(CImageView::GetContentSize(video.c_str(), MEDIA_TYPE_3GPP, &size));
    EXPECT_EQ(size.cx, GetSystemMetrics(SM_CXICON)) << "a video without pictures";
    EXPECT_TRUE(CImageView::GetContentSize(drawing.c_str(), MEDIA_TYPE_SVG, &size));
    EXPECT_EQ(size.cx, 200);
    EXPECT_EQ(size.cy, 100);
    EXPECT_FALSE(CImageView::GetContentSize(u"\\My Documents\\in\\none.bmp", MEDIA_TYPE_BMP, &size));
    // The file is a good one, so the refusal comes from the missing place for the result.
    EXPECT_FALSE(CImageView::GetContentSize(picture.c_str(), MEDIA_TYPE_BMP, nullptr));
}

}  // namespace image_view_test
