// The slide-show player playing a stored message from its start to its end
// on the driven clock: the notices its owner hears, when each item starts
// and ends, what it loads and the sound it plays, and pause, resume, stop
// and restart on the way.
#include <gtest/gtest.h>

#include "PlayerFixtures.h"

using namespace player_test;

namespace {

// A notice as the order test compares it.
struct Heard {
    // The parameters are widened to signed numbers so that the expected rows can be written as
    // plain literals; the defaulted comparison takes all four fields.
    UINT msg;
    long long wParam;
    long long lParam;
    std::u16string text;
    bool operator==(const Heard &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Heard &h)
{
    // Each UTF-16 unit is cut down to a char, enough to read the ASCII part names in a failure
    // message.
    return os << "{" << h.msg << ", " << h.wParam << ", " << h.lParam << ", "
              << std::string(h.text.begin(), h.text.end()) << "}";
}

}  // namespace

class PlayerShow : public PlayerTest {
protected:
    std::u16string PartFolder() const
    {
        CString folder;
        m_message->GetPartFolder(&folder);
        return std::u16string(static_cast<LPCWSTR>(folder));
    }
    // Given as a DWORD so that it compares with the expected states without mixing signs.
    static DWORD AudioState() { return DWORD(Engine_AudioGetState(Audio())); }
};

TEST_F(PlayerShow, TheOwnerHearsEachSlideItsEndAndTheShowsEnd)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    m_controller->Play(FALSE);
    ASSERT_TRUE(PlayUntil(WM_MMS_PLAY_DONE, kTotal + 1000));

    // Every notice but the progress of the ticks within a slide.
    std::vector<Heard> heard;
    for (const Notice &n : m_owner->m_notices) {
        const bool slideNotice = n.msg == WM_MMS_SLIDE_CHANGED || n.msg == WM_MMS_SLIDE_TEXT ||
                                 n.msg == WM_MMS_SLIDE_SHOWN || n.msg == WM_MMS_PLAY_END || n.msg == WM_MMS_PLAY_DONE;
        // Ticks report progress all the time; only those at a slide's boundary are kept. The last
        // is kTotal - 1, because the total itself is told by the end notices and not as progress.
        const bool slideEnd = n.msg == WM_MMS_PLAY_PROGRESS &&
                              (n.wParam == 4000 || n.wParam == 9000 || n.wParam == WPARAM(kTotal - 1));
        if (!slideNotice && !slideEnd)
            continue;
        const bool pointer = n.msg == WM_MMS_SLIDE_SHOWN || n.msg == WM_MMS_SLIDE_TEXT;
        // Values that differ from run to run become 0: the shown notice's wParam, which is the
        // slide's address, and the lParam of the shown and text notices. A text notice thus keeps
        // its wParam of 1 and is told apart by its path.
        heard.push_back(Heard{n.msg, (long long)(n.wParam) * !(n.msg == WM_MMS_SLIDE_SHOWN),
                              pointer ? 0 : (long long)(n.lParam), n.text});
    }
    auto text = [&](const char16_t *name) { return PartFolder() + name; };
    const std::vector<Heard> expected = {
        {WM_MMS_SLIDE_CHANGED, 0, 0, u""},
        {WM_MMS_SLIDE_TEXT, 1, 0, text(u"one.txt")},
        {WM_MMS_SLIDE_SHOWN, 0, 0, u""},
        {WM_MMS_PLAY_PROGRESS, 4000, kTotal, u""},  // the slide's end
        {WM_MMS_SLIDE_CHANGED, 1, 0, u""},
        {WM_MMS_SLIDE_TEXT, 1, 0, text(u"two.txt")},
        {WM_MMS_SLIDE_SHOWN, 0, 0, u""},
        {WM_MMS_PLAY_PROGRESS, 4000, kTotal, u""},  // the next slide's first tick
        {WM_MMS_PLAY_PROGRESS, 9000, kTotal, u""},
        {WM_MMS_SLIDE_CHANGED, 2, 0, u""},
        {WM_MMS_SLIDE_TEXT, 1, 0, text(u"three.txt")},
        {WM_MMS_SLIDE_SHOWN, 0, 0, u""},
        {WM_MMS_PLAY_PROGRESS, 9000, kTotal, u""},
        {WM_MMS_PLAY_PROGRESS, kTotal - 1, kTotal, u""},
        {WM_MMS_PLAY_END, kTotal, kTotal, u""},
        {WM_MMS_PLAY_DONE, kTotal, kTotal, u""},
    };
    // Order and number both count: 4000 and 9000 must each come twice, once closing a slide and
    // once as the next one's first tick.
    EXPECT_EQ(heard, expected);
    // Each slide is asked about first and its shown notice names it.
    const std::vector<Notice> queries = m_owner->Of({WM_MMS_SLIDE_QUERY});
    const std::vector<Notice> shown = m_owner->Of({WM_MMS_SLIDE_SHOWN});
    // Asserted rather than expected, as the loop below indexes up to 2.
    ASSERT_EQ(queries.size(), 3u);
    ASSERT_EQ(shown.size(), 3u);
    // The slide addresses left out of the comparison above are checked here, while the controller
    // that holds the slides still lives.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown[i].wParam, WPARAM(m_controller->GetSlide(i))) << i;
    EXPECT_EQ(m_controller->GetState(), PLAY_STATE_STOPPED);
    EXPECT_EQ(Player()->m_nSlide, -1);
}

TEST_F(PlayerShow, ItemsStartAndEndOnTheShowClock)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    m_controller->Play(FALSE);
    // Taken once and used across slides: the same view object shows the JPEG and then the GIF.
    CImageView *picture = Player()->m_pImageView.get();

    // The picture has no end: it lasts to its slide's end.
    ASSERT_TRUE(PlayToPosition(3900));
    EXPECT_EQ(picture->m_dwType, MEDIA_TYPE_JPEG);
    // Times in m_pTiming are on the show's clock, not counted from the slide's begin.
    EXPECT_EQ(Player()->m_pTiming->visualEnd, 4000);
    EXPECT_EQ(ShownText(), u"The first slide's text");

    // The GIF animates; the text waits for its time, 2 s into the slide;
    // the sound begins with the slide and lasts as long as it does.
    ASSERT_TRUE(PlayToPosition(4100));
    EXPECT_EQ(picture->m_dwType, MEDIA_TYPE_GIF);
    EXPECT_FALSE(picture->m_bStillOnly);
    // Both are needed for movement: the decoded GIF and the timer that steps its frames.
    EXPECT_TRUE(picture->m_pGif && picture->m_bTimer);
    EXPECT_EQ(AudioState(), DWORD(ENGINE_AUDIO_PLAYING));
    // The second slide runs from 4000 to 9000, so the sound's time ends at 9000 although its data
    // lasts only until about 5000.
    EXPECT_EQ(Player()->m_pTiming->soundEnd, 9000) << "no end: to the slide's end";
    ASSERT_TRUE(PlayToPosition(5950));
    EXPECT_EQ(ShownText(), u"") << "not before its begin";
    // A sound that ran out within its time stays loaded; it is not emptied until later.
    EXPECT_EQ(AudioState(), DWORD(ENGINE_AUDIO_LOADED)) << "the 1 s sound ran out";
    // The text is due at 4000 + 2000 = 6000, looked at 50 ms before and 50 ms after.
    ASSERT_TRUE(PlayToPosition(6050));
    EXPECT_EQ(ShownText(), u"Two seconds into the second slide");

    ASSERT_TRUE(PlayUntil(WM_MMS_PLAY_DONE, kTotal));
    CMsgContent *content = m_message->GetContent(FALSE);
    int shown = 0;
    // The parts hang in a linked list whose nodes carry untyped data, hence the cast. Their flags
    // are added up only after the show is done.
    for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext)
        shown += static_cast<MMS_PART *>(node->data)->shown;
    EXPECT_EQ(shown, 6) << "every part was shown";
    const std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
    ASSERT_EQ(takes.size(), 1u);
    // Samples of all channels lie in one row, so dividing by the channels gives frames. For
    // example, 16000 samples in two channels at 8000 Hz are 8000 frames, or 1000 ms.
    EXPECT_EQ(takes[0].samples.size() / takes[0].channels * 1000 / takes[0].rate, 1000u) << "as long as the WAV";
}

namespace {

struct ControlCase {
    const char *name;
    // What the owner or the person does once the show clock reached 4.5 s,
    // in the second slide with its GIF and sound playing.
    std::function<void(CPlayController &, CPlayerWnd &)> act;
    // Runs after act and after the message queue has gone idle, so posted notices have arrived by
    // then.
    std::function<void()> check;
};

}  // namespace

TEST_F(PlayerShow, PauseResumeStopAndRestart)
{
    const slideshow::Show show = slideshow::ThreeSlides();
    // Filed once; every case starts a new controller on the same stored message.
    const int key = File(show.parts, show.smil);
    // Asks for the player afresh at each call, because each case replaces the controller.
    auto gifRuns = [&] { return Player()->m_pImageView->m_bTimer != FALSE; };
    const ControlCase cases[] = {
        {"pause, then play on",
         [](CPlayController &c, CPlayerWnd &) {
             c.Pause(0);
             // The driven clock moves 2000 ms while the show is paused, which the check then finds
             // between the two notices.
             PlayFor(2000);
             c.Play(FALSE);
         },
         [&] {
             const Notice paused = Last(WM_MMS_PLAY_PAUSED);
             EXPECT_EQ(paused.lParam, LPARAM(kTotal));
             // The position is only known to within a tick or so, hence the margin of 30; the
             // later checks start from the position actually reported.
             EXPECT_NEAR(double(paused.wParam), 4500, 30);
             const Notice resumed = Last(WM_MMS_PLAY_RESUMED);
             EXPECT_EQ(resumed.clock - paused.clock, 2000u) << "the clock stood still";
             // Equal to the paused position, so the 2000 ms spent waiting were not added on
             // resume.
             EXPECT_EQ(Player()->m_nPosition, int(paused.wParam));
             EXPECT_EQ(AudioState(), DWORD(ENGINE_AUDIO_PLAYING)) << "the sound goes on";
             EXPECT_TRUE(gifRuns());
             PlayFor(300);
             EXPECT_NEAR(Player()->m_nPosition, int(paused.wParam) + 300, 30);
         }},
        {"a resume that finds the slide's end: only the clock",
         [](CPlayController &c, CPlayerWnd &player) {
             c.Pause(0);
             // Put at the slide's end by hand, a moment that ticks would hardly hit exactly, so
             // that Play resumes with nothing left of this slide.
             player.m_nPosition = player.m_nSlideEnd;
             c.Play(FALSE);
         },
         [&] {
             EXPECT_EQ(m_owner->Count(WM_MMS_PLAY_RESUMED), 1);
             // The owner hears of the resume, but neither the sound nor the GIF is set going again
             // for a slide that is over.
             EXPECT_EQ(AudioState(), DWORD(ENGINE_AUDIO_PAUSED)) << "the sound stays where it was";
             EXPECT_FALSE(gifRuns());
             // Long enough for a tick to see the end and move from slide 1 to slide 2.
             PlayFor(60);
             EXPECT_EQ(Last(WM_MMS_SLIDE_CHANGED).wParam, 2u) << "the clock runs on to the next slide";
         }},
        {"stop",
         [](CPlayController &c, CPlayerWnd &) { c.Stop(FALSE); },
         [&] {
             const Notice done = Last(WM_MMS_PLAY_DONE);
             // The total is reported although the show had only come to 4500.
             EXPECT_EQ(done.wParam, WPARAM(kTotal)) << "a stop reports the total";
             EXPECT_EQ(done.lParam, LPARAM(kTotal));
             EXPECT_EQ(m_controller->GetState(), PLAY_STATE_STOPPED);
             EXPECT_EQ(AudioState(), DWORD(ENGINE_AUDIO_EMPTY));
             EXPECT_FALSE(gifRuns());
             EXPECT_NE(Player()->m_pImageView->m_pPicture, nullptr) << "the last picture stays";
             // An unchanged count after another second of driven time proves that no tick is left
             // running.
             const size_t heard = m_owner->m_notices.size();
             PlayFor(1000);
             EXPECT_EQ(m_owner->m_notices.size(), heard) << "no clock";
         }},
        {"restart",
         [](CPlayController &c, CPlayerWnd &) { c.Stop(TRUE); },
         [&] {
             const Notice done = Last(WM_MMS_PLAY_DONE);
             EXPECT_EQ(done.wParam, 0u) << "a restart reports 0";
             EXPECT_EQ(done.lParam, LPARAM(kTotal));
             // The first slide is announced again although nothing plays: restart puts it up and
             // waits for the next Play.
             EXPECT_EQ(Last(WM_MMS_SLIDE_CHANGED).wParam, 0u);
             CImageView *picture = Player()->m_pImageView.get();
             EXPECT_EQ(picture->m_dwType, MEDIA_TYPE_JPEG) << "the first slide";
             EXPECT_TRUE(picture->m_bStillOnly) << "shown still";
             EXPECT_EQ(m_controller->GetCurrent(), 0);
             const size_t heard = m_owner->m_notices.size();
             PlayFor(1000);
             EXPECT_EQ(m_owner->m_notices.size(), heard) << "no clock";
         }},
    };
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Dropped before the notices are cleared, so that its last ones do not reach the counts
        // and Last lookups of this case.
        m_controller.reset();
        m_owner->m_notices.clear();
        ASSERT_TRUE(Start(key));
        m_controller->Play(FALSE);
        ASSERT_TRUE(PlayToPosition(4500));
        // The 1 s sound began at 4000 and still has about half a second to go; without it playing,
        // the pause cases would prove nothing.
        ASSERT_EQ(AudioState(), DWORD(ENGINE_AUDIO_PLAYING));
        c.act(*m_controller, *Player());
        Auto_RunUntilIdle();
        c.check();
    }
}

namespace {

struct ResumeCase {
    const char *name;
    // Counted from the slide's begin, which with a single slide is also the show's clock.
    int begin, end;  // of the 2 s sound in its 10 s slide; -1: not given
    int pauseAt;
    DWORD stateAfterResume;
    // When the sound is heard playing, ms of the show clock; -1: never again.
    int playingAt;
};

}  // namespace

TEST_F(PlayerShow, AResumedSoundGoesOnOnlyWhenItWasPlayingAtThePause)
{
    // The second row is the telling one: at 5 s the sound's time still runs to 10 s, but its 2 s
    // of data are used up, so a resume that looked at the time alone would play it again.
    const ResumeCase cases[] = {
        {"0-2 s, paused at 5 s", -1, 2000, 5000, ENGINE_AUDIO_LOADED, -1},
        {"to the slide's end, paused at 5 s", -1, -1, 5000, ENGINE_AUDIO_LOADED, -1},
        {"paused at 1 s", -1, -1, 1000, ENGINE_AUDIO_PLAYING, 1000},
        {"from 6 s, paused at 3 s", 6000, -1, 3000, ENGINE_AUDIO_LOADED, 6000},
    };
    for (const ResumeCase &c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.reset();
        m_owner->m_notices.clear();
        const std::string smil = slideshow::Smil(
            slideshow::Layout{}, {slideshow::Slide(10000, {slideshow::Media("audio", "two.wav", "", c.begin, c.end)})});
        ASSERT_TRUE(Start(File({slideshow::Part("two.wav", "audio/wav", Wav(2000))}, smil)));
        // Takes pile up from case to case, so each case counts from what was there before it.
        const size_t takesBefore = Test_ReadSpeakerTakes().size();
        m_controller->Play(FALSE);
        ASSERT_TRUE(PlayToPosition(c.pauseAt));
        m_controller->Pause(0);
        PlayFor(500);
        m_controller->Play(FALSE);
        // Read right after Play, before the clock moves, so it shows what the resume itself did
        // and not a later tick.
        EXPECT_EQ(AudioState(), c.stateAfterResume);
        // Only the last row comes in here, with 6000 after 3000, and is looked at 5940 and 6060. A
        // sound that plays on from the pause has equal times, and -1 is below any pause.
        if (c.playingAt > c.pauseAt) {
            ASSERT_TRUE(PlayToPosition(c.playingAt - 60));
            EXPECT_EQ(AudioState(), DWORD(ENGINE_AUDIO_LOADED)) << "not before its begin";
            ASSERT_TRUE(PlayToPosition(c.playingAt + 60));
            EXPECT_EQ(AudioState(), DWORD(ENGINE_AUDIO_PLAYING)) << "at its begin";
        }
        // The 10 s slide with a second to spare.
        ASSERT_TRUE(PlayUntil(WM_MMS_PLAY_DONE, 11000));
        // One take, as long as the sound: nothing played it again.
        const std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
        EXPECT_EQ(takes.size(), takesBefore + 1);
        // Without a new take, back() would read an earlier case's sound or an empty list.
        if (takes.size() > takesBefore) {
            // The sound paused at 1 s also gives a single take of the full 2000 ms, so the pause
            // neither cut it nor started it over.
            EXPECT_EQ(takes.back().samples.size() / takes.back().channels * 1000 / takes.back().rate, 2000u);
        }
    }
}
