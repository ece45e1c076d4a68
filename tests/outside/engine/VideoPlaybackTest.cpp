// Playing a video into a window on the driven clock: the states, the
// notices the bound window hears, the frames drawn and captured against
// ffmpeg's own decode, the sound track on the speaker, protected files, and
// a window that goes away.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "EngineFixtures.h"
#include "platform/automation.h"
#include "platform/shell.h"
#include "platform/testing.h"

namespace engine_video_playback_test {

constexpr DWORD kEnd = 0xFFFFFFFFu;
constexpr int kFramesPerSecond = 15;  // the clip's

// The clip's frames as ffmpeg decodes them at a size, made once per size.
std::string FfmpegFrame(int index, int width, int height) {
    const std::string folder = MediaFixtures::Folder();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string pattern = folder + "/clip_" + size + "_%02d.png";
    char name[512];
    snprintf(name, sizeof name, pattern.c_str(), index);
    static std::vector<std::string> made;
    if (std::find(made.begin(), made.end(), size) == made.end()) {
        const std::string command = "ffmpeg -nostdin -y -loglevel error -i " + folder + "/clip.3gp -vf scale=" +
                                    std::to_string(width) + ":" + std::to_string(height) +
                                    " -start_number 0 " + pattern;
        EXPECT_EQ(std::system(command.c_str()), 0);
        made.push_back(size);
    }
    return name;
}

class VideoPlaybackTest : public EngineOwnerTest {
protected:
    VideoPlaybackTest() {
        device.WriteFile("My Documents/clip.3gp", MediaFixtures::Bytes("clip.3gp"));
    }

    int Load(const EngineInstance &engine, LPCWSTR path = kClip) {
        return engine.Call<int>(u"Video_LoadFile", path, 0);
    }
    static int Bind(const EngineInstance &engine, HWND window, const RECT &r) {
        return engine.Call<int>(u"Video_SetEngine", window, int(r.left), int(r.top), int(r.right), int(r.bottom));
    }
    static int Play(const EngineInstance &engine) { return engine.Call<int>(u"Video_Play", 100); }
    static int Pause(const EngineInstance &engine) { return engine.Call<int>(u"Video_Pause", 0); }
    static int Do(const EngineInstance &engine, LPCWSTR entry) { return engine.Call<int>(entry); }
    static int State(const EngineInstance &engine) { return engine.Call<int>(u"Video_GetState"); }
    static PACKED_DIB *Capture(const EngineInstance &engine) {
        return engine.Call<PACKED_DIB *>(u"Video_CaptureCurrentFrame");
    }
    int TotalMs(const EngineInstance &engine) {
        int duration = 0;
        EXPECT_EQ(engine.Info(kClip, nullptr, nullptr, &duration), 1);
        return duration;
    }
    // Moves the clock in one step: the engine's timer fires once.
    void Jump(int ms) {
        Pump();
        Test_AdvanceClock(static_cast<ULONGLONG>(ms));
        Pump();
    }

    static constexpr LPCWSTR kClip = u"\\My Documents\\clip.3gp";
};

TEST_F(VideoPlaybackTest, StatesAndNoticesFromLoadToTheEnd) {
    ASSERT_TRUE(library.Loaded());
    EngineInstance engine(library, true, VideoCallbacks());
    EXPECT_EQ(State(engine), 1);
    EXPECT_EQ(Play(engine), 0);
    EXPECT_EQ(Pause(engine), 0);
    EXPECT_EQ(Do(engine, u"Video_Stop"), 0);
    EXPECT_EQ(Capture(engine), nullptr);

    ASSERT_EQ(Bind(engine, Owner(), RECT{0, 0, 88, 72}), 1);
    EXPECT_EQ(engine.Call<HWND>(u"Video_GetParentWnd"), Owner());
    ASSERT_EQ(Load(engine), 0);
    EXPECT_EQ(State(engine), 0);
    EXPECT_EQ(Capture(engine), nullptr);
    const DWORD total = static_cast<DWORD>(TotalMs(engine));
    ASSERT_NEAR(total, 2000, 67);

    // Progress at most every 250 ms of playing; nothing while paused, and
    // the position goes on from the pause.
    ASSERT_EQ(Play(engine), 1);
    EXPECT_EQ(State(engine), 3);
    Advance(700);
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{{1227, 300, total}, {1227, 600, total}}));
    ASSERT_EQ(Pause(engine), 1);
    EXPECT_EQ(State(engine), 4);
    EXPECT_EQ(Pause(engine), 0);
    Advance(1000);
    EXPECT_TRUE(Notes().empty());
    ASSERT_EQ(Play(engine), 1);
    EXPECT_EQ(State(engine), 3);
    Advance(200);
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{{1227, 900, total}}));

    // The end: the position's end, then done; stopped at the start, loaded.
    std::vector<EngineNote> expected;
    for (DWORD at = 1200; at < total; at += 300)
        expected.push_back({1227, at, total});
    expected.push_back({1227, kEnd, total});
    expected.push_back({1225, total, total});
    Advance(1500);
    EXPECT_EQ(Notes(), expected);
    EXPECT_EQ(State(engine), 0);
    EXPECT_EQ(Capture(engine), nullptr);

    // The sound track played along, on the speaker, for the time it played.
    std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].rate, 8000u);
    EXPECT_EQ(takes[0].channels, 1);
    EXPECT_NEAR(double(takes[0].samples.size()) / 8, total, 50);
    EXPECT_NEAR(StrongestFrequency(takes[0].samples), 440, 20);

    // Played again from the start; a stop goes back there silently.
    ASSERT_EQ(Play(engine), 1);
    Advance(300);
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{{1227, 300, total}}));
    ASSERT_EQ(Do(engine, u"Video_Stop"), 1);
    EXPECT_EQ(State(engine), 0);
    Advance(600);
    EXPECT_TRUE(Notes().empty());
    ASSERT_EQ(Play(engine), 1);
    Advance(300);
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{{1227, 300, total}}));

    ASSERT_EQ(Do(engine, u"Video_UnloadFile"), 1);
    EXPECT_EQ(State(engine), 1);
    EXPECT_EQ(Play(engine), 0);
    Advance(500);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(VideoPlaybackTest, FixedAnswers) {
    ASSERT_TRUE(library.Loaded());
    EngineInstance engine(library, true, VideoCallbacks());
    EXPECT_EQ(library.Entry<int (*)()>(u"Video_GetEngineType")(), 2);
    DWORD word = 7;
    EXPECT_EQ(engine.Call<int>(u"Video_GetFlag", 1, &word), 0);
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(engine.Call<int>(u"Audio_IsUseVideoPlayer"), 0);
    EXPECT_EQ(engine.Call<int>(u"Video_SetConfig", 0, DWORD(0x00FF00FF)), 1);
    EXPECT_EQ(engine.Call<int>(u"Video_SetConfig", 1, DWORD(0)), 0);
}

TEST_F(VideoPlaybackTest, LoadResults) {
    ASSERT_TRUE(library.Loaded());
    std::string damaged = MediaFixtures::Bytes("clip.3gp");
    // The coded pictures wiped: the container parses, nothing decodes.
    const size_t media = damaged.find("mdat");
    const size_t index = damaged.find("moov");
    ASSERT_NE(media, std::string::npos);
    ASSERT_NE(index, std::string::npos);
    ASSERT_LT(media, index);
    std::memset(damaged.data() + media + 4, 0, index - 4 - (media + 4));
    device.WriteFile("My Documents/damaged.3gp", damaged);
    device.WriteFile("My Documents/cut.3gp", MediaFixtures::Bytes("clip.3gp").substr(0, 3000));
    device.WriteFile("My Documents/sound.3gp", MediaFixtures::Bytes("sound.3gp"));
    device.WriteFile("My Documents/notes.3gp", "plain text\r\n");
    struct Case {
        LPCWSTR path;
        int result;
        int state;
    };
    const Case cases[] = {
        {kClip, 0, 0},
        {u"\\My Documents\\damaged.3gp", -1, 1},
        {u"\\My Documents\\cut.3gp", -1, 1},
        {u"\\My Documents\\sound.3gp", -1, 1},   // no picture
        {u"\\My Documents\\notes.3gp", -1, 1},
        {u"\\My Documents\\missing.3gp", -1, 1},
        {u"", -1, 1},
    };
    EngineInstance engine(library, true, VideoCallbacks());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        // Each load replaces what was loaded before.
        ASSERT_EQ(Load(engine, kClip), 0);
        EXPECT_EQ(Load(engine, c.path), c.result);
        EXPECT_EQ(State(engine), c.state);
    }
}

// The screen inside a rectangle, as 0x00BBGGRR.
std::vector<COLORREF> ScreenPixels(HWND window, const RECT &r) {
    AUTO_SCREEN_IMAGE image;
    EXPECT_TRUE(Auto_CaptureProcessScreen(window, &image));
    std::vector<COLORREF> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            pixels.push_back(image.pixels[size_t(y) * image.width + x]);
    return pixels;
}

// A 24-bit bitmap's pixels, top row first, as 0x00BBGGRR.
std::vector<COLORREF> DibPixels(const PACKED_DIB *dib) {
    const int width = dib->header.biWidth, height = dib->header.biHeight;
    const BYTE *bits = Dib_GetBits(dib);
    std::vector<COLORREF> pixels;
    for (int y = height - 1; y >= 0; --y) {
        const BYTE *row = bits + size_t(y) * Dib_RowBytes(width, 24);
        for (int x = 0; x < width; ++x)
            pixels.push_back(RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return pixels;
}

// The screen around a rectangle inside a region is all one colour.
void ExpectBands(HWND window, const RECT &region, const RECT &picture, COLORREF colour) {
    const RECT bands[] = {{region.left, region.top, region.right, picture.top},
                          {region.left, picture.bottom, region.right, region.bottom},
                          {region.left, picture.top, picture.left, picture.bottom},
                          {picture.right, picture.top, region.right, picture.bottom}};
    for (const RECT &band : bands) {
        const size_t count = size_t(band.right - band.left) * size_t(band.bottom - band.top);
        EXPECT_EQ(ScreenPixels(window, band), std::vector<COLORREF>(count, colour));
    }
}

TEST_F(VideoPlaybackTest, FramesShowWhenTheClockReachesThemFittedAndCentredAndLateOnesAreSkipped) {
    ASSERT_TRUE(library.Loaded());
    SetWindowPos(Owner(), nullptr, 0, 0, 240, 200, SWP_SHOWWINDOW);
    Pump();
    EngineInstance engine(library, true, VideoCallbacks());
    const DWORD total = DWORD(TotalMs(engine));
    // A region larger than the video shows it at its own size, centred.
    const RECT region = {10, 20, 230, 180};
    const RECT picture = {32, 28, 208, 172};
    const COLORREF background = RGB(255, 0, 255);
    ASSERT_EQ(Bind(engine, Owner(), region), 1);
    ASSERT_EQ(engine.Call<int>(u"Video_SetConfig", 0, DWORD(background)), 1);
    ASSERT_EQ(Load(engine), 0);
    ASSERT_EQ(Play(engine), 1);

    // Clock steps and the frame on show after each: one step over several
    // frames shows only the last one due, and the skipped ones never come.
    struct Step {
        int ms;
        int frame;
    };
    const Step steps[] = {{0, 0}, {500, 7}, {10, 7}, {30, 8}, {400, 14}};
    int at = 0;
    std::vector<COLORREF> shownBefore;
    for (const Step &step : steps) {
        at += step.ms;
        SCOPED_TRACE("at " + std::to_string(at) + " ms");
        Jump(step.ms);
        ASSERT_EQ(step.frame, at * kFramesPerSecond / 1000);
        PACKED_DIB *frame = Capture(engine);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->header.biWidth, 176);
        EXPECT_EQ(frame->header.biHeight, 144);
        EXPECT_EQ(frame->header.biBitCount, 24);
        // Next to its neighbours a frame is below 40 dB.
        EXPECT_GT(PsnrAgainst(frame, FfmpegFrame(step.frame, 176, 144)), 45);
        // The captured frame is what the window shows, in the middle of the
        // region on the configured colour.
        const std::vector<COLORREF> shown = DibPixels(frame);
        EXPECT_EQ(ScreenPixels(Owner(), picture), shown);
        ExpectBands(Owner(), region, picture, background);
        if (step.ms == 10) {
            EXPECT_EQ(shown, shownBefore);
        } else if (step.ms > 0) {
            EXPECT_NE(shown, shownBefore);
        }
        shownBefore = shown;
        Image_FreeDib(frame);
    }
    // One notice for the 500 ms step, none for the steps after within 250 ms.
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{{1227, 500, total}, {1227, 940, total}}));

    // A paused frame stays and is drawn again, fitted, where a smaller
    // region puts it: 176 x 144 into 200 x 100 is 122 x 100.
    ASSERT_EQ(Pause(engine), 1);
    Jump(400);
    const RECT smaller = {10, 20, 210, 120};
    const RECT fitted = {49, 20, 171, 120};
    ASSERT_EQ(engine.Call<int>(u"Video_ResetRegion", Owner(), 10, 20, 210, 120), 1);
    PACKED_DIB *frame = Capture(engine);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->header.biWidth, 122);
    EXPECT_EQ(frame->header.biHeight, 100);
    EXPECT_GT(PsnrAgainst(frame, FfmpegFrame(14, 122, 100)), 25);
    EXPECT_EQ(ScreenPixels(Owner(), fitted), DibPixels(frame));
    ExpectBands(Owner(), smaller, fitted, background);
    Image_FreeDib(frame);
    EXPECT_TRUE(Notes().empty());
}

// What the rights callbacks saw; a protected file reads as protected.
std::vector<int> g_uses;
int Protected(LPCWSTR, BOOL, HWND) {
    return 1;
}
BOOL CanUse(LPCWSTR) {
    return TRUE;
}
// Playing commits the right it uses, as the core's callback asks.
void FillOptions(DRM_OPEN_OPTIONS *options, LPCWSTR, int use) {
    g_uses.push_back(use);
    *options = {use == 0, nullptr, FDRRF_PLAY};
}

TEST_F(VideoPlaybackTest, AProtectedVideoUsesItsPlayRightWhenItStartsPlaying) {
    ASSERT_TRUE(library.Loaded());
    ENGINE_CALLBACKS callbacks = VideoCallbacks();
    callbacks.pfnDrmCheckFile = Protected;
    callbacks.pfnDrmCanUse = CanUse;
    callbacks.pfnDrmOpenOptions = FillOptions;
    Test_MarkDrmFile(kClip, 1, -1, -1);
    EngineInstance engine(library, true, callbacks);
    const DWORD total = DWORD(TotalMs(engine));
    g_uses.clear();
    ASSERT_EQ(Bind(engine, Owner(), RECT{0, 0, 88, 72}), 1);
    // Loading only looks; the one play is used when playing starts, and a
    // pause and resume use nothing.
    ASSERT_EQ(Load(engine), 0);
    EXPECT_EQ(Test_GetDrmCount(kClip, FDRRF_PLAY), 1);
    ASSERT_EQ(Play(engine), 1);
    EXPECT_EQ(Test_GetDrmCount(kClip, FDRRF_PLAY), 0);
    Advance(300);
    ASSERT_EQ(Pause(engine), 1);
    ASSERT_EQ(Play(engine), 1);
    EXPECT_EQ(g_uses, (std::vector<int>{1, 0}));
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{{1227, 300, total}}));
    ASSERT_EQ(Do(engine, u"Video_Stop"), 1);
    // No play left: playing is refused and the file stays loaded.
    EXPECT_EQ(Play(engine), 0);
    EXPECT_EQ(State(engine), 0);
    Advance(300);
    EXPECT_TRUE(Notes().empty());
    // Without a play right it does not even load.
    EXPECT_EQ(Load(engine), -2);
    EXPECT_EQ(State(engine), 1);
}

TEST_F(VideoPlaybackTest, AWindowThatGoesAwayEndsThePlayingButNotTheFile) {
    ASSERT_TRUE(library.Loaded());
    HWND window = CreateWindowExW(0, u"EngineOwnerWindow", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EngineInstance engine(library, true, VideoCallbacks());
    ASSERT_EQ(Bind(engine, window, RECT{0, 0, 240, 200}), 1);
    ASSERT_EQ(Load(engine), 0);
    ASSERT_EQ(Play(engine), 1);
    Advance(300);
    DestroyWindow(window);
    Advance(100);
    EXPECT_EQ(State(engine), 0);
    EXPECT_EQ(Capture(engine), nullptr);
    // The sound stopped with it.
    std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_NEAR(double(takes[0].samples.size()) / 8, 400, 50);
    // The file is still there to play into another window.
    ASSERT_EQ(Bind(engine, Owner(), RECT{0, 0, 88, 72}), 1);
    ASSERT_EQ(Play(engine), 1);
    Advance(300);
    EXPECT_EQ(Notes(), (std::vector<EngineNote>{{1227, 300, DWORD(TotalMs(engine))}}));
}

}  // namespace engine_video_playback_test
