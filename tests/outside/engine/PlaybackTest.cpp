// Playing a loaded sound on the speaker: the states, the position the owner
// hears per buffer, pause and resume, stop, the end, and what the speaker
// took in.
#include <algorithm>
#include <cstdlib>

#include "EngineFixtures.h"
#include "platform/testing.h"

namespace engine_playback_test {

typedef int (*PFN_LOAD)(ULONG_PTR, LPCWSTR, HWND, int);
typedef int (*PFN_PLAY)(ULONG_PTR, int, int, int, int);
typedef int (*PFN_HANDLE_ONLY)(ULONG_PTR);
typedef ULONG_PTR (*PFN_CREATE)();
typedef int (*PFN_INIT)(ULONG_PTR, LPCWSTR, HINSTANCE, const ENGINE_CALLBACKS *);
typedef int (*PFN_RELEASE)(ULONG_PTR *);

// The position that marks the end in a 1227 notice: the low 32 bits of -1, since EngineNote keeps
// wParam as a DWORD.
constexpr DWORD kEnd = 0xFFFFFFFFu;

// Gives each test its own audio instance with an empty callback table. Load names the owner
// window, and from then on the engine's notices reach the test through Advance and Notes.
class PlaybackTest : public EngineOwnerTest {
protected:
    PlaybackTest() {
        m_handle = library.Entry<PFN_CREATE>(u"GetAudioEngine")();
        ENGINE_CALLBACKS callbacks{};
        EXPECT_EQ(library.Entry<PFN_INIT>(u"Audio_Init")(m_handle, u"", nullptr, &callbacks), 1);
    }
    // The instance is released while the owner window still exists, as the base class destroys
    // that later; the pump then clears messages the release left queued.
    ~PlaybackTest() override {
        library.Entry<PFN_RELEASE>(u"UnInit")(&m_handle);
        Pump();
    }

    // Copies the fixture to the device under the same name and returns the loaded length in ms.
    // The name is widened character by character, so it has to be ASCII.
    int Load(const std::string &name) {
        device.WriteFile("My Documents/" + name, MediaFixtures::Bytes(name));
        std::u16string path = u"\\My Documents\\" + std::u16string(name.begin(), name.end());
        return library.Entry<PFN_LOAD>(u"Audio_LoadFile")(m_handle, path.c_str(), Owner(), 1);
    }
    int Play(int startMs, int repeats = -1, int volume = 100) {
        return library.Entry<PFN_PLAY>(u"Audio_Play")(m_handle, startMs, repeats, 1, volume);
    }
    int Call(LPCWSTR entry) { return library.Entry<PFN_HANDLE_ONLY>(entry)(m_handle); }
    // As the tests below show, 1 is nothing loaded, 2 loaded and stopped, 3 playing and 4 paused.
    int State() { return Call(u"Audio_GetState"); }

    ULONG_PTR m_handle = 0;
};

TEST_F(PlaybackTest, StatesPositionsPauseAndTheEnd) {
    ASSERT_TRUE(library.Loaded());
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Play(0), 0);
    EXPECT_EQ(Call(u"Audio_Pause"), 0);
    ASSERT_EQ(Load("one_second.amr"), 1000);
    EXPECT_EQ(State(), 2);

    ASSERT_EQ(Play(0), 1);
    EXPECT_EQ(State(), 3);
    Advance(400);
    // Buffers last 200 ms, so 400 ms of playing reports two of them, each with its position and
    // the sound's whole length.
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{{1227, 200, 1000}, {1227, 400, 1000}}));

    // Paused halfway through a buffer, the position is where it stopped.
    Advance(100);
    EXPECT_EQ(Call(u"Audio_Pause"), 1);
    EXPECT_EQ(State(), 4);
    Advance(1000);
    // 500 ms lies between the buffer ends at 400 and 600. The single 1226 notice carries that
    // position, and the second spent paused adds nothing.
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{{1226, 500, 1000}}));

    // Resuming continues the same take to the end.
    ASSERT_EQ(Play(0), 1);
    EXPECT_EQ(State(), 3);
    Advance(600);
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{
                           {1227, 600, 1000}, {1227, 800, 1000}, {1227, 1000, 1000}, {1227, kEnd, 1000},
                           {1225, 1000, 1000}}));
    EXPECT_EQ(State(), 2);
    const std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
    // One take of exactly 8000 samples shows that the pause neither lost nor repeated any sound.
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].rate, 8000u);
    EXPECT_EQ(takes[0].channels, 1);
    EXPECT_EQ(takes[0].samples.size(), 8000u);
    EXPECT_NEAR(StrongestFrequency(takes[0].samples), 440, 20);
}

TEST_F(PlaybackTest, StopRewindsSilently) {
    ASSERT_TRUE(library.Loaded());
    ASSERT_EQ(Load("one_second.amr"), 1000);
    ASSERT_EQ(Play(0), 1);
    Advance(300);
    EXPECT_EQ(Call(u"Audio_Stop"), 1);
    EXPECT_EQ(State(), 2);
    Advance(1000);
    // Only the buffer finished before the stop at 300 ms was reported: no end position and no 1225
    // follow, however long the clock runs.
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{{1227, 200, 1000}}));
    // From the start again, not from where it stopped.
    ASSERT_EQ(Play(0), 1);
    Advance(1000);
    EXPECT_EQ(Notes().back(), (EngineNote{1225, 1000, 1000}));
    const std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
    ASSERT_EQ(takes.size(), 2u);
    // 300 ms at 8000 Hz is 2400 samples, so the take is cut at the stop, not at a buffer's end.
    EXPECT_EQ(takes[0].samples.size(), 2400u);
    EXPECT_EQ(takes[1].samples.size(), 8000u);
    // Unloading leaves nothing to play.
    EXPECT_EQ(Call(u"Audio_UnloadFile"), 1);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Play(0), 0);
}

TEST_F(PlaybackTest, WhatTheSpeakerTakesIn) {
    ASSERT_TRUE(library.Loaded());
    struct Case {
        const char *what;
        const char *file;
        int start;
        int repeats;
        int volume;
        DWORD rate;
        WORD channels;
        size_t frames;
        int loudness;  // percent of the loudest sample at full volume
    };
    // Frames follow from rate and time: starting at 600 ms leaves 400 ms, or 3200 samples at 8000
    // Hz, and playing twice gives 16000. Zero frames means the count is checked against the loaded
    // length instead. The first row must stay a full-volume one_second.amr, because its peak is
    // the measure for the loudness of the others.
    const Case cases[] = {
        {"AMR once for -1", "one_second.amr", 0, -1, 100, 8000, 1, 8000, 100},
        {"AMR once for 0", "one_second.amr", 0, 0, 100, 8000, 1, 8000, 100},
        {"AMR twice", "one_second.amr", 0, 2, 100, 8000, 1, 16000, 100},
        {"AMR from 600 ms", "one_second.amr", 600, -1, 100, 8000, 1, 3200, 100},
        {"AMR at half volume", "one_second.amr", 0, -1, 50, 8000, 1, 8000, 50},
        {"AMR silent", "one_second.amr", 0, -1, 0, 8000, 1, 8000, 0},
        {"WAVE", "one_and_a_half.wav", 0, -1, 100, 8000, 1, 12000, 100},
        // Its length as loaded, which includes the encoder's priming samples.
        {"AAC at its own rate", "three_seconds.aac", 0, -1, 100, 16000, 1, 0, 100},
    };
    int fullPeak = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int loadedMs = Load(c.file);
        ASSERT_GT(loadedMs, 0);
        ASSERT_EQ(Play(c.start, c.repeats, c.volume), 1);
        // Longer than any case plays, so each has ended before its notices are read.
        Advance(7000);
        std::vector<EngineNote> notes = Notes();
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.back().message, 1225u);
        // The end position comes once even when the sound is played twice.
        EXPECT_EQ(std::count(notes.begin(), notes.end(), EngineNote{1227, kEnd, notes.back().lParam}), 1);
        EXPECT_EQ(State(), 2);
        std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
        ASSERT_FALSE(takes.empty());
        // The last take is the one this case has just made, whether or not earlier ones are still
        // listed.
        const TEST_SPEAKER_TAKE &take = takes.back();
        EXPECT_EQ(take.rate, c.rate);
        EXPECT_EQ(take.channels, c.channels);
        if (c.frames) {
            EXPECT_EQ(take.samples.size(), c.frames);
        } else {
            // Samples turned back into ms may differ from the loaded length by 1, which allows for
            // rounding.
            EXPECT_NEAR(double(take.samples.size()) * 1000 / c.rate, loadedMs, 1);
        }
        int peak = 0;
        for (int16_t s : take.samples)
            peak = std::max(peak, std::abs(int(s)));
        if (fullPeak == 0)
            fullPeak = peak;
        // Peaks compare only between plays of the same sound from its start; at volume 50 half the
        // first peak is expected, give or take 2.
        if (std::string(c.file) == "one_second.amr" && c.start == 0) {
            EXPECT_NEAR(peak, fullPeak * c.loudness / 100, 2);
        }
    }
}

TEST_F(PlaybackTest, ASoundThatDoesNotDecodeDoesNotStart) {
    ASSERT_TRUE(library.Loaded());
    device.WriteFile("My Documents/tune.mid", MakeMidi(4, 500000, 96));
    // The length is known from the tempo events, 2 s for each half, though the file gives no
    // samples to play. So the load succeeds and only Play refuses, leaving the state at loaded.
    ASSERT_EQ(library.Entry<PFN_LOAD>(u"Audio_LoadFile")(m_handle, u"\\My Documents\\tune.mid", Owner(), 1), 4000);
    EXPECT_EQ(Play(0), 0);
    EXPECT_EQ(State(), 2);
    EXPECT_TRUE(Test_ReadSpeakerTakes().empty());
    // Beyond the end of a sound there is nothing to play.
    ASSERT_EQ(Load("one_second.amr"), 1000);
    // A start equal to the length already counts as beyond the end: the last sample lies before
    // 1000 ms.
    EXPECT_EQ(Play(1000), 0);
    EXPECT_EQ(State(), 2);
}

}  // namespace engine_playback_test
