// The playback controller over the real player: what Start refuses, the
// show's mode and state through play, pause and slide moves, the slide's
// place on the show clock, and what a reset leaves behind.
#include <gtest/gtest.h>

#include "PlayerFixtures.h"

using namespace player_test;

// Runs a show by advancing the test clock in 10 ms steps and compares three views of it: the
// controller's getters, the player's own fields and the notices the owner window kept. The
// three-slide show behind these tests has its slides beginning at 0, 4000 and 9000 ms, so a
// position such as 4500 lies in slide 1 and 10000 in slide 2. The two helpers look at the whole
// device rather than at a controller, so they still answer once the controller is gone.
class PlayController : public PlayerTest {
protected:
    // Matches by window class with any title, so a window is found even when no controller holds
    // its handle any more.
    static bool PlayerWindowExists() { return Auto_FindWindow(PLAYER_CLASS, nullptr) != nullptr; }
    // The display backlight requirements held on the device.
    static std::vector<TEST_POWER_REQUIREMENT> Backlight()
    {
        std::vector<TEST_POWER_REQUIREMENT> held;
        for (const TEST_POWER_REQUIREMENT &r : Test_ReadPowerRequirements())
            if (r.device == u"BKL1:")
                held.push_back(r);
        return held;
    }
};

TEST_F(PlayController, StartRefusesWithoutOwnerMessageContentOrAWindowForThePlayer)
{
    const slideshow::Show show = slideshow::ThreeSlides();
    const int key = File(show.parts, show.smil);
    // Kind 3 files the same parts as a notification, which opens as a message but has no content
    // to play.
    const int notification = File(show.parts, show.smil, 3);
    std::unique_ptr<CMMSMessage> message = slideshow::Open(m_session.store, key);
    std::unique_ptr<CMMSMessage> noContent = slideshow::Open(m_session.store, notification);
    ASSERT_TRUE(message && noContent);
    // An owner that is gone: the player's window cannot be made.
    player_test::COwnerWnd gone;
    // Copied before the window goes, so the last case passes a handle that is not null yet names
    // no window.
    const HWND goneOwner = gone.m_hWnd;
    DestroyWindow(goneOwner);
    Auto_RunUntilIdle();
    // The owner also keeps WM_ACTIVATE, which a second top-level window coming and going can
    // cause. Clearing here lets the zero count below speak for the controllers alone.
    m_owner->m_notices.clear();

    struct Case {
        const char *name;
        HWND owner;
        CMMSMessage *message;
    } cases[] = {
        {"no owner", nullptr, message.get()},
        {"no message", m_owner->m_hWnd, nullptr},
        {"a notification: no content", m_owner->m_hWnd, noContent.get()},
        {"an owner that is gone", goneOwner, message.get()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case, so one refusal cannot influence the next.
        CPlayController controller;
        const RECT area = Area();
        EXPECT_FALSE(controller.Start(c.owner, &area, c.message, Audio(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr));
        EXPECT_EQ(controller.GetPlayer(), nullptr);
        EXPECT_EQ(controller.GetPlayerWindow(), nullptr);
        EXPECT_FALSE(PlayerWindowExists());
        EXPECT_EQ(controller.GetState(), PLAY_STATE_NONE);
        // Nothing plays without a player.
        controller.Play(FALSE);
        Auto_RunUntilIdle();
        EXPECT_EQ(m_owner->m_notices.size(), 0u);
    }
}

TEST_F(PlayController, AContentWithoutSlidesEndsAtOnceAndShowsNothing)
{
    // The message does hold a text part, but the SMIL names no slide, so the total is 0.
    const std::string smil = slideshow::Smil(slideshow::Layout{}, {});
    ASSERT_TRUE(Start(File({slideshow::Part("a.txt", "text/plain", slideshow::Utf16Text(u"alone"))}, smil)));
    EXPECT_EQ(m_controller->GetTotal(), 0);
    m_controller->Play(FALSE);
    Auto_RunUntilIdle();
    // Last returns a zeroed notice when none came, so the zero checks below prove something only
    // once this count has held.
    ASSERT_EQ(m_owner->Count(WM_MMS_PLAY_DONE), 1);
    EXPECT_EQ(Last(WM_MMS_PLAY_DONE).wParam, 0u);
    EXPECT_EQ(Last(WM_MMS_PLAY_DONE).lParam, 0);
    EXPECT_EQ(m_owner->Count(WM_MMS_SLIDE_CHANGED), 0);
    EXPECT_EQ(Player()->m_nSlide, -1);
    EXPECT_TRUE(Backlight().empty()) << "nothing plays: the display may dim";
}

TEST_F(PlayController, PausingTwiceOrBeforeTheShowStartedChangesNothing)
{
    // The helper asserts inside its own body, which would return from the helper alone; this
    // wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    EXPECT_EQ(m_controller->GetState(), PLAY_STATE_READY);
    m_controller->Pause(0);
    EXPECT_EQ(m_controller->GetState(), PLAY_STATE_READY);
    EXPECT_EQ(m_controller->GetMode(), PLAY_MODE_FROM_SLIDE);
    EXPECT_EQ(m_owner->Count(WM_MMS_PLAY_PAUSED), 0);

    m_controller->Play(FALSE);
    EXPECT_EQ(m_controller->GetMode(), PLAY_MODE_RUNNING);
    ASSERT_TRUE(PlayToPosition(1000));
    // The second pass pauses a show that is already paused: the state stays and the notice count
    // remains 1.
    for (int pause = 0; pause < 2; ++pause) {
        m_controller->Pause(0);
        EXPECT_EQ(m_controller->GetState(), PLAY_STATE_PAUSED);
        EXPECT_EQ(m_controller->GetMode(), PLAY_MODE_PAUSED);
        EXPECT_EQ(m_owner->Count(WM_MMS_PLAY_PAUSED), 1) << "pause " << pause;
    }
    EXPECT_EQ(Last(WM_MMS_PLAY_PAUSED).wParam, WPARAM(Player()->m_nPosition));
}

TEST_F(PlayController, AQuietPlayShowsTheCurrentSlideStill)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    m_controller->Play(TRUE);
    Auto_RunUntilIdle();
    // The mode stays at from-slide, which is why the later Play begins the slide instead of
    // resuming it.
    EXPECT_EQ(m_controller->GetMode(), PLAY_MODE_FROM_SLIDE);
    EXPECT_EQ(m_owner->Count(WM_MMS_SLIDE_CHANGED), 1);
    EXPECT_EQ(m_owner->Count(WM_MMS_SLIDE_SHOWN), 0) << "the quiet set-up tells nothing more";
    EXPECT_EQ(m_owner->Count(WM_MMS_PLAY_PROGRESS), 0);
    // Owned by the player and read again after the second Play, so the check depends on the player
    // keeping the same view object.
    CImageView *picture = Player()->m_pImageView.get();
    EXPECT_EQ(picture->m_dwType, MEDIA_TYPE_JPEG);
    EXPECT_TRUE(picture->m_bStillOnly);
    PlayFor(1000);
    EXPECT_EQ(Player()->m_nPosition, 0) << "no clock";
    EXPECT_TRUE(Backlight().empty());

    // Played then, it starts from the slide's beginning.
    m_controller->Play(FALSE);
    ASSERT_TRUE(PlayToPosition(100));
    EXPECT_FALSE(picture->m_bStillOnly);
}

TEST_F(PlayController, GoingBackASlideTakesItsDurationOffTheSlidesBegin)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    m_controller->Play(FALSE);
    ASSERT_TRUE(PlayToPosition(10000));
    ASSERT_EQ(m_controller->GetCurrent(), 2);
    EXPECT_EQ(m_controller->GetSlideBegin(), 9000);

    // As the read view does: pause, then the slide before, shown still.
    struct Step {
        int slide;
        int begin;
    } steps[] = {{1, 4000}, {0, 0}, {1, 4000}};
    // The begins differ by the durations: slide 1 lasts 9000 - 4000 = 5000 and slide 0 lasts 4000.
    // From 9000 the steps therefore give 4000, then 0, then forward again to 4000.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.slide);
        m_controller->Pause(0);
        m_controller->GoToSlide(s.slide, FALSE);
        Auto_RunUntilIdle();
        EXPECT_EQ(m_controller->GetCurrent(), s.slide);
        EXPECT_EQ(m_controller->GetSlideBegin(), s.begin);
        EXPECT_EQ(Last(WM_MMS_PLAY_PROGRESS).wParam, WPARAM(s.begin)) << "the progress restarts at its begin";
    }
    // Played from there, the clock runs on from that begin.
    m_controller->Play(FALSE);
    PlayFor(300);
    // Progress arrives on timer ticks, so the last notice may trail the 300 ms played; 4240 to
    // 4300 is accepted.
    EXPECT_NEAR(double(Last(WM_MMS_PLAY_PROGRESS).wParam), 4000 + 270, 30);
}

TEST_F(PlayController, PastTheLastSlideTheOwnerHearsTheEndAndNothingWraps)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    m_controller->Play(FALSE);
    ASSERT_TRUE(PlayToPosition(9500));
    // Neither -1 nor 3 is an index in this three-slide show, and the two calls together must bring
    // a single done notice.
    m_controller->GoToSlide(-1, FALSE);
    m_controller->GoToSlide(3, FALSE);
    Auto_RunUntilIdle();
    ASSERT_EQ(m_owner->Count(WM_MMS_PLAY_DONE), 1);
    EXPECT_EQ(Last(WM_MMS_PLAY_DONE).wParam, 0u);
    EXPECT_EQ(Last(WM_MMS_PLAY_DONE).lParam, 0);
    EXPECT_EQ(m_controller->GetCurrent(), 2);
    // Slides 0, 1 and 2 were each announced once on the way to 9500.
    EXPECT_EQ(m_owner->Count(WM_MMS_SLIDE_CHANGED), 3) << "no slide after the last";
    EXPECT_EQ(m_controller->GetSlideBegin(), 9000);
}

TEST_F(PlayController, AResetAndTheDestructorLeaveNoPlayerWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    for (int reset = 0; reset < 2; ++reset) {
        SCOPED_TRACE(reset ? "reset" : "destructor");
        m_controller->Play(FALSE);
        ASSERT_TRUE(PlayToPosition(4500));
        // Kept now, because PlayerWindow gives null once the controller is gone.
        const HWND player = PlayerWindow();
        ASSERT_TRUE(IsWindow(player));
        if (reset) {
            m_controller->Reset();
            EXPECT_EQ(m_controller->GetState(), PLAY_STATE_NONE);
            EXPECT_EQ(m_controller->GetPlayer(), nullptr);
        } else {
            m_controller.reset();
        }
        EXPECT_FALSE(IsWindow(player));
        EXPECT_FALSE(PlayerWindowExists());
        // The engine comes from QVR_Global and not from the controller, so it can still be asked
        // here.
        EXPECT_EQ(Engine_AudioGetState(Audio()), ENGINE_AUDIO_EMPTY) << "the sound unloaded";
        EXPECT_TRUE(Backlight().empty());
        // The owner outlives the controller, so a timer left running would add notices during the
        // next 500 ms.
        const size_t heard = m_owner->m_notices.size();
        PlayFor(500);
        EXPECT_EQ(m_owner->m_notices.size(), heard) << "no clock ticks on";
        if (!reset)
            break;
        ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    }
}

TEST_F(PlayController, ThePlayingShowHoldsTheBacklightUntilItPausesStopsResetsOrReachesItsTotal)
{
    const slideshow::Show show = slideshow::ThreeSlides();
    // Filed once; each Start below opens the message again by this key.
    const int key = File(show.parts, show.smil);
    struct Case {
        const char *name;
        int at;  // show clock
        std::function<void(CPlayController &)> act;
    } cases[] = {
        {"pause", 4500, [](CPlayController &c) { c.Pause(0); }},
        {"stop in the last slide's text", 10000, [](CPlayController &c) { c.Stop(FALSE); }},
        {"reset", 4500, [](CPlayController &c) { c.Reset(); }},
        {"the show's total", kTotal, [&](CPlayController &) { EXPECT_TRUE(PlayUntil(WM_MMS_PLAY_END, 1000)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Start replaces m_message before m_controller, so the old controller is dropped first and
        // never outlives the message it was given.
        m_controller.reset();
        ASSERT_TRUE(Start(key));
        EXPECT_TRUE(Backlight().empty()) << "not before a play";
        m_controller->Play(FALSE);
        // Read straight after Play with no message loop in between: the requirement must be taken
        // within the call itself.
        std::vector<TEST_POWER_REQUIREMENT> held = Backlight();
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0].state, int(D0));
        EXPECT_EQ(held[0].flags, DWORD(POWER_NAME));
        EXPECT_EQ(held[0].processId, GetCurrentProcessId());
        // Stops just short of the moment, for example at 4470 for a pause at 4500, to show the
        // requirement is still held right before the act.
        ASSERT_TRUE(PlayToPosition(c.at - 30));
        EXPECT_EQ(Backlight().size(), 1u) << "held while it plays";
        // For the total this may already bring the end notice; PlayUntil counts kept notices, so
        // it succeeds either way.
        PlayFor(30);
        c.act(*m_controller);
        EXPECT_TRUE(Backlight().empty());
    }
    // Playing on after a pause takes it again, once.
    m_controller.reset();
    ASSERT_TRUE(Start(key));
    m_controller->Play(FALSE);
    ASSERT_TRUE(PlayToPosition(500));
    m_controller->Pause(0);
    m_controller->Play(FALSE);
    // Play on a running show must not add a second requirement.
    m_controller->Play(FALSE);
    EXPECT_EQ(Backlight().size(), 1u);
}

TEST_F(PlayController, TheOptionOffLeavesTheBacklightFreeForAWholeShow)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    m_controller->SetOption(PLAY_OPTION_KEEP_BACKLIGHT, 0);
    m_controller->Play(FALSE);
    int held = 0;
    // Samples the backlight inside every notice the owner keeps, so a requirement held only for
    // part of the show would still raise the sum.
    m_owner->m_onNotice = [&](const Notice &) { held += int(Backlight().size()); };
    ASSERT_TRUE(PlayUntil(WM_MMS_PLAY_DONE, kTotal + 1000));
    EXPECT_EQ(held, 0);
}

TEST_F(PlayController, RegionsSortIntoPictureAndText)
{
    CMsgContent content;
    MMS_REGION regions[] = {{MMS_REGION_TEXT, 0, 0, 100, 20, MMS_FIT_MEET},
                            {MMS_REGION_IMAGE, 0, 20, 100, 100, MMS_FIT_MEET},
                            {MMS_REGION_TEXT, 5, 6, 7, 8, MMS_FIT_MEET}};
    content.regions = regions;
    // The first four places are the picture's left, top, width and height, the last four the
    // text's. The -1 marks a place that was not written.
    int out[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Only the first region, a text one, is seen: places 4 to 7 become 0, 0, 100, 20.
    content.regionCount = 1;
    CPlayController::GetRegionRects(&content, out);
    EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{-1, -1, -1, -1, 0, 0, 100, 20}))
        << "a missing kind stays as it was";
    // The same output array is used again: the image fills places 0 to 3, and the third region
    // overwrites the text of the first with 5, 6, 7, 8.
    content.regionCount = 3;
    CPlayController::GetRegionRects(&content, out);
    EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{0, 20, 100, 100, 5, 6, 7, 8}))
        << "a later region of a kind wins";
    // The array lives on this function's stack, so the content gives up the pointer before its
    // destructor runs.
    content.regions = nullptr;
}
