// A person's activity on the slide-show player: a tap or a scroll pauses the
// show until the idle time ran out, keys and a window taking the screen
// reach the owner as input, and a voice-mail message plays through the
// engine's render and speaker modes.
#include <gtest/gtest.h>

#include "PlayerFixtures.h"

using namespace player_test;

// Fixture for tests that act on the windows through the Auto_ calls or plain messages and then
// judge by the notices the owner has recorded. A step clears m_notices before it acts, since a
// count of 1 would otherwise include what an earlier step left behind.
class PlayerInput : public PlayerTest {
protected:
    // A failed ASSERT returns from this helper alone, so the calling test reports it but runs on.
    static void SetIdleTime(DWORD ms) { ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PLAYER_IDLE_TIME, ms, FALSE)); }
    HWND TextHost() const { return Player()->m_pTextView->m_hWnd; }
};

TEST_F(PlayerInput, ATapOrAScrollPausesTheShowUntilTheIdleTimeRanOut)
{
    // A fatal failure inside StartThreeSlides ends just that function; the wrapper ends the test
    // as well, before it touches a player that was not set up.
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    m_controller->Play(FALSE);
    ASSERT_TRUE(PlayToPosition(1000));

    // A tap on the picture, then one on the text; each is the owner's too.
    struct Tap {
        const char *name;
        HWND target;
    } taps[] = {{"picture", Player()->m_pImageView->m_hWnd},
                {"text", Player()->m_pTextView->GetControl()->m_hWnd}};
    for (const Tap &tap : taps) {
        SCOPED_TRACE(tap.name);
        m_owner->m_notices.clear();
        ASSERT_TRUE(Auto_Click(tap.target));
        Auto_RunUntilIdle();
        EXPECT_EQ(m_owner->Count(WM_LBUTTONDOWN), 1);
        ASSERT_EQ(m_owner->Count(WM_MMS_PLAY_PAUSED), 1);
        EXPECT_EQ(m_controller->GetState(), PLAY_STATE_PAUSED);
        // Read once the tap has been handled, and compared for exactly 5000 ms below, so the clock
        // must not advance between the tap and this reading. The 6000 ms limit leaves a second to
        // spare: a resume at 5500 is still caught, and fails on the comparison.
        const DWORD tapped = GetTickCount();
        ASSERT_TRUE(PlayUntil(WM_MMS_PLAY_RESUMED, 6000));
        EXPECT_EQ(Last(WM_MMS_PLAY_RESUMED).clock - tapped, 5000u) << "setting 134's default";
        EXPECT_EQ(m_controller->GetState(), PLAY_STATE_PLAYING);
    }

    // Scrolling the text pauses it too, and scrolling again while it waits
    // starts the idle time anew.
    m_owner->m_notices.clear();
    ::SendMessageW(TextHost(), WM_HYPERTEXT_ACTIVATE, 2, 1);
    EXPECT_EQ(m_owner->Count(WM_MMS_PLAY_PAUSED), 1);
    // 3000 ms is less than the idle time, so the show is still paused at the second scroll. Had
    // that scroll not restarted the wait, the resume would come 2000 ms after it instead of 5000.
    PlayFor(3000);
    ::SendMessageW(TextHost(), WM_HYPERTEXT_ACTIVATE, 2, 1);
    const DWORD scrolled = GetTickCount();
    ASSERT_TRUE(PlayUntil(WM_MMS_PLAY_RESUMED, 6000));
    EXPECT_EQ(Last(WM_MMS_PLAY_RESUMED).clock - scrolled, 5000u);

    // With no idle time a tap leaves the show playing.
    SetIdleTime(0);
    // The zero was stored while the show was running, so the checks below hold only if the player
    // takes up the setting after its start. The owner must still hear of the tap itself.
    m_owner->m_notices.clear();
    ASSERT_TRUE(Auto_Click(Player()->m_pImageView->m_hWnd));
    Auto_RunUntilIdle();
    EXPECT_EQ(m_owner->Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(m_owner->Count(WM_MMS_PLAY_PAUSED), 0);
    EXPECT_EQ(m_controller->GetState(), PLAY_STATE_PLAYING);
}

TEST_F(PlayerInput, ActivityKeysAndAWindowTakingTheScreenReachTheOwnerAsInput)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    m_controller->Play(TRUE);
    Auto_RunUntilIdle();
    struct Key {
        UINT vk;
        // Whether the key also raises WM_MMS_PLAYER_INPUT. WM_KEYUP must arrive once either way.
        bool input;
    } keys[] = {{VK_F6, true}, {VK_F7, true}, {VK_F10, true}, {0x15, true}, {'A', false}, {VK_LEFT, false}};
    for (const Key &key : keys) {
        SCOPED_TRACE(key.vk);
        m_owner->m_notices.clear();
        Auto_KeyPress(key.vk);
        Auto_RunUntilIdle();
        ASSERT_EQ(m_owner->Count(WM_KEYUP), 1);
        EXPECT_EQ(Last(WM_KEYUP).wParam, WPARAM(key.vk));
        EXPECT_EQ(m_owner->Count(WM_MMS_PLAYER_INPUT), key.input ? 1 : 0);
        // This flag lives outside m_notices, so the clear above does not reset it. The keys that
        // expect true come first in the table, so for 'A' it has to have gone back to false.
        EXPECT_EQ(m_owner->m_inputBeforeKey, key.input) << "the input notice waits before the key comes";
        if (key.input) {
            EXPECT_EQ(Last(WM_MMS_PLAYER_INPUT).wParam, WPARAM(key.vk));
        }
    }

    // A key going down on the player itself is the owner's too.
    m_owner->m_notices.clear();
    ::SendMessageW(PlayerWindow(), WM_KEYDOWN, 'B', 0);
    EXPECT_EQ(m_owner->Count(WM_KEYDOWN), 1);

    m_owner->m_notices.clear();
    const HWND call = Auto_ShowForeignWindow(u"Incoming call");
    ASSERT_TRUE(call);
    Auto_RunUntilIdle();
    const std::vector<Notice> heard = m_owner->Of({WM_MMS_PLAYER_INPUT, WM_ACTIVATE});
    // Of picks out these two messages in the order they came, so the size proves that each came
    // once and the indexes prove that the input notice precedes the loss of activation.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].msg, UINT(WM_MMS_PLAYER_INPUT));
    EXPECT_EQ(heard[1].msg, UINT(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(heard[1].wParam), WA_INACTIVE);
    Auto_CloseForeignWindow(call);
}

TEST_F(PlayerInput, TheTextHostsLinkAndPageNoticesGoOnToTheOwner)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    for (UINT msg : {WM_HYPERTEXT_LINK, WM_HYPERTEXT_FOCUS, WM_MMS_HTML_NOTIFY, WM_MMS_HTML_FOLDER}) {
        SCOPED_TRACE(msg);
        m_owner->m_notices.clear();
        // SendMessageW returns after the message has been handled, so no idle run is needed, and
        // its result shows that the player hands back the owner's answer. 12 and 34 differ so that
        // swapped parameters would be noticed.
        EXPECT_EQ(::SendMessageW(PlayerWindow(), msg, 12, 34), 1) << "the owner's answer";
        ASSERT_EQ(m_owner->Count(msg), 1);
        EXPECT_EQ(Last(msg).wParam, 12u);
        EXPECT_EQ(Last(msg).lParam, 34);
    }
}

class PlayerOnFakeEngine : public PlayerInput {
protected:
    // Set in the constructor because gtest runs SetUp after it, so the flag is already there for
    // whatever the set-up builds.
    PlayerOnFakeEngine() { m_fakeEngine = true; }
};

TEST_F(PlayerOnFakeEngine, WhileTheVideoEngineHoldsTheScreenLosingTheActivationTellsNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    m_controller->Play(TRUE);
    Auto_RunUntilIdle();
    // With this answer in place the same foreign window that gives two notices in the PlayerInput
    // test must give none.
    Answers("Video_GetState=7");
    m_owner->m_notices.clear();
    const HWND call = Auto_ShowForeignWindow(u"Incoming call");
    ASSERT_TRUE(call);
    Auto_RunUntilIdle();
    EXPECT_EQ(m_owner->Count(WM_MMS_PLAYER_INPUT), 0);
    EXPECT_EQ(m_owner->Count(WM_ACTIVATE), 0);
    Auto_CloseForeignWindow(call);
}

TEST_F(PlayerOnFakeEngine, AVoiceMailSetsTheRenderModeBeforeTheLoadAndTheSpeakerBeforeThePlay)
{
    const std::string smil =
        slideshow::Smil(slideshow::Layout{}, {slideshow::Slide(3000, {slideshow::Media("audio", "voice.wav")})});
    const std::vector<WrittenPart> parts = {slideshow::Part("voice.wav", "audio/wav", Wav(1000))};
    struct Case {
        const char *name;
        int kind;
        BOOL speaker;
        const char *render;   // the journal's entries; empty: not called
        const char *speakerCall;
    } cases[] = {
        {"voice mail", 8, TRUE, "Audio_SetRender:a0d10:1", "Audio_SetSpeaker:a0d10:1"},
        {"voice mail, speaker off", 8, FALSE, "Audio_SetRender:a0d10:1", "Audio_SetSpeaker:a0d10:0"},
        {"a message", 1, TRUE, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lets go of the former case's controller before the next message is started.
        m_controller.reset();
        ASSERT_TRUE(Start(File(parts, smil, c.kind)));
        EXPECT_EQ(m_controller->IsVoiceMail(), c.kind == 8);
        EXPECT_TRUE(m_controller->GetSpeakerMode()) << "on from the start";
        m_controller->SetSpeakerMode(c.speaker);
        Answers("Audio_GetState=2");
        // Drops what Start and SetSpeakerMode caused, so the calls found below belong to Play.
        ForgetJournal();
        m_controller->Play(FALSE);
        Auto_RunUntilIdle();
        const std::string journal = Journal();
        const size_t load = journal.find("Audio_LoadFile"), play = journal.find("Audio_Play");
        ASSERT_NE(load, std::string::npos);
        ASSERT_NE(play, std::string::npos);
        // An ordinary message must leave both modes alone, and the order checks below do not apply
        // to it.
        if (!*c.render) {
            EXPECT_EQ(Calls("Audio_SetRender"), 0);
            EXPECT_EQ(Calls("Audio_SetSpeaker"), 0);
            continue;
        }
        // find gives offsets in the journal, so a smaller one means an earlier call. A call that
        // is absent gives npos, the largest value, and fails here too.
        EXPECT_LT(journal.find(c.render), load) << journal;
        const size_t speaker = journal.find(c.speakerCall);
        // Needed on its own because npos would pass the later check that the speaker call follows
        // the load.
        EXPECT_NE(speaker, std::string::npos) << journal;
        EXPECT_LT(speaker, play) << journal;
        EXPECT_GT(speaker, load) << journal;
    }
}
