// The voice-message panel under a window standing for the compose window,
// driven as a person drives it (taps on its buttons, keys) while the driven
// clock runs the engine's recorder and player over a 440 Hz microphone and
// the device's speaker: the recorded file, playback and pause, the size
// limit, the room the message leaves, refused recordings, times, keys, the
// keep-awake timer, the four layouts and screenshots.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SlideHostWindow.h"
#include "../toolkit/FormDialogFixture.h"
#include "core/files/FileSpace.h"
#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "core/settings/Settings.h"
#include "forms/compose/VoiceMailItem.h"
#include "forms/toolkit/FormMessages.h"
#include "media/MediaEngine.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/OperatorProfile.h"
#include "support/AudioSignals.h"

namespace voice_mail_test {

using slide_host::CSlideHostWindow;
using slide_host::HEARD;

// The images' flat colours (tools/make_forms_art.py).
constexpr COLORREF kRecordReady = RGB(200, 30, 30);
constexpr COLORREF kRecording = RGB(240, 140, 0);
constexpr COLORREF kRecordOff = RGB(150, 150, 150);
constexpr COLORREF kStopReady = RGB(30, 70, 190);
constexpr COLORREF kPlayReady = RGB(20, 140, 60);
constexpr COLORREF kPlaying = RGB(0, 170, 170);
constexpr COLORREF kPlayOff = RGB(135, 135, 135);
constexpr COLORREF kBand = RGB(214, 226, 244);
// The progress bar's done part (forms toolkit).
constexpr COLORREF kProgressDone = 0x3FC68D;

// An AMR narrowband file opens with a six-byte signature, and a frame at the highest rate takes 32
// bytes for 20 ms of sound. One second is therefore 50 frames, or 1600 bytes, and the expected
// sizes below are built from that: two seconds make 6 + 100 * 32 = 3206 bytes.
constexpr int kAmrHeader = 6;
constexpr int kAmrFrame = 32;

// RECT has no comparison of its own, so the edges are compared one by one.
bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Keeps the low byte of each unit, so the result is right for ASCII text alone. The device paths
// passed through Host must stay within that.
std::string Utf8(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text)
        out += char(c);
    return out;
}

// The fixture owns a host window and a panel created as its child. Tests call Open to make the
// panel, act through Tap, Record and Auto_KeyPress, let time pass through Advance, and then read
// the panel's members, the screen's pixels and the messages the host has heard.
class VoiceMail : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
        const std::vector<int16_t> microphone = Tone(440, 20000);
        Test_SetMicrophone(microphone.data(), microphone.size());
        // Record type 1 is the one these tests expect to produce an .amr file; type 0 is refused,
        // as RefusedRecordingsLeaveNothingBehind shows. The setting is made before any panel
        // exists.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 1, TRUE));
        m_host = std::make_unique<CSlideHostWindow>();
    }
    void TearDown() override
    {
        // The panel goes before the host because its window is a child of the host's, and both go
        // before the audio engine is shut down, since the panel may still be recording or playing
        // when a test ends.
        m_panel.reset();
        m_host.reset();
        QVR_Global::UninitAudioInstance();
        Auto_RunUntilIdle();
        // Undoes a module hidden by a test that stopped early on a failed assertion, so that the
        // next test finds the encoder again.
        Test_HideModule(nullptr);
        FormDialogTest::TearDown();
        QVR_Global::DestroyGlobal();
    }

    // The panel over the host's whole client area, as the frame places it.
    void Open(BOOL disabled = FALSE)
    {
        RECT client{};
        GetClientRect(m_host->Hwnd(), &client);
        // A panel still held is destroyed only after the new one has been constructed, so tests
        // that open several reset m_panel first.
        m_panel = std::make_unique<CVoiceMailItem>(disabled, 0);
        // A failed ASSERT leaves Open but not the test that called it.
        ASSERT_TRUE(m_panel->CreatePanel(u"VoiceMailItem", m_host->Hwnd(), client));
        Auto_RunUntilIdle();
        // Drops whatever the host heard while the panel was being created, so the counts taken by
        // the tests start from zero.
        m_host->Forget();
    }
    HWND Panel() const { return m_panel->m_hWnd; }

    // The driven clock in the engine's 100 ms steps, the thread's messages,
    // paints and timers run after each.
    void Advance(int ms)
    {
        // Full 100 ms steps are followed by a shorter one for the remainder: 250 runs as 100, 100
        // and 50. Zero or a negative time does nothing.
        for (; ms > 0; ms -= 100)
            Auto_AdvanceClock(std::min(ms, 100));
    }

    RECT OnScreen(const RECT &client) const
    {
        RECT r = client;
        // The RECT is passed as its two corner points, which MapWindowPoints converts in place; a
        // null target window means screen coordinates.
        MapWindowPoints(Panel(), nullptr, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }
    void Tap(const RECT &button)
    {
        const RECT r = OnScreen(button);
        // Aims at the middle of the button, so a layout that is off by a pixel or two does not
        // make a tap miss.
        Auto_ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // Counts exact matches of the colour on the screen itself, so the panel must be visible and
    // painted. Right and bottom edges are exclusive, as usual for a RECT, and an empty rectangle
    // gives 0.
    int Pixels(const RECT &client, COLORREF colour) const
    {
        const RECT r = OnScreen(client);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Auto_GetScreenPixel(x, y) == colour;
        return n;
    }
    // The colour most of the button shows: its face covers more than half.
    bool Shows(const RECT &button, COLORREF colour) const
    {
        // Doubling the count avoids a rounded half. A 44 x 21 button has 924 pixels, so 463 must
        // match and 462 are not enough. An empty rectangle never shows a colour, because 0 > 0 is
        // false.
        return Pixels(button, colour) * 2 > (button.right - button.left) * (button.bottom - button.top);
    }

    static std::u16string TempFile(const char16_t *name)
    {
        CString folder;
        EXPECT_TRUE(Path_GetContentTempFolder(&folder));
        // The name is appended without a separator, so the folder has to come with its trailing
        // backslash.
        return std::u16string(folder) + name;
    }
    std::string Host(const std::u16string &devicePath) const { return device.Host(Utf8(devicePath)); }
    // A running total, so tests take a reading first and compare differences.
    static int Idles() { return int(Test_GetIdleTimerResets().count); }

    // Records for ms of clock through the buttons, then stops.
    void Record(int ms)
    {
        // The state is asserted after both taps, but a failed ASSERT returns from this helper
        // alone. Callers wrap it in ASSERT_NO_FATAL_FAILURE so that the test stops too. The time
        // must stay short of the size limit, or the recording would end before the tap on stop.
        Tap(m_panel->m_rcRecord);
        ASSERT_EQ(m_panel->GetState(), VOICE_STATE_RECORDING);
        Advance(ms);
        Tap(m_panel->m_rcStop);
        ASSERT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED);
    }

    std::unique_ptr<CSlideHostWindow> m_host;
    // Declared after m_host so that, even without TearDown, the panel would be destroyed first.
    std::unique_ptr<CVoiceMailItem> m_panel;
};

TEST_F(VoiceMail, RecordingTwoSecondsMakesAnAmrFileOfTheMicrophone)
{
    Open();
    EXPECT_EQ(std::u16string(Auto_GetText(Panel())), std::u16string(Res_LoadUiString(IDS_VOICEMAIL_NAME)));
    EXPECT_TRUE(Shows(m_panel->m_rcRecord, kRecordReady));
    EXPECT_TRUE(Shows(m_panel->m_rcPlay, kPlayOff)) << "nothing to play yet";

    Tap(m_panel->m_rcRecord);
    ASSERT_EQ(m_panel->GetState(), VOICE_STATE_RECORDING);
    Advance(1000);
    // Halfway: the recording image, the time and the share of the limit.
    EXPECT_TRUE(Shows(m_panel->m_rcRecord, kRecording));
    EXPECT_TRUE(Shows(m_panel->m_rcStop, kStopReady));
    EXPECT_EQ(std::u16string(m_panel->m_strElapsed), u"00:01");
    // The panel keeps 1024 bytes of the largest message back and offers the rest to the recording.
    // The same 1024 returns in the size tests below.
    const int limit = int(Config_GetMaxSendSize()) - 1024;
    EXPECT_EQ(m_panel->m_nRange, UINT(limit));
    // While recording, the bar counts bytes of the file, header included: 6 + 50 * 32 = 1606 after
    // one second. During playback the same two members count milliseconds.
    EXPECT_EQ(m_panel->m_nPosition, UINT(kAmrHeader + 50 * kAmrFrame));
    Advance(1000);
    Tap(m_panel->m_rcStop);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED);
    EXPECT_EQ(m_panel->m_nPosition, 0u) << "short of the limit, the bar starts again";
    EXPECT_EQ(std::u16string(m_panel->m_strElapsed), u"00:00");

    // The compose window heard of the recording once, and of each tap.
    const std::vector<HEARD> started = m_host->Heard(WM_MMS_VOICE_RECORDING);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].wParam, WPARAM(VOICE_RECORDING_STARTED));
    EXPECT_EQ(started[0].lParam, 1);
    // One message for the tap on record and one for the tap on stop. A tap carries 0 in wParam
    // where an arrow key that leaves the panel carries its key code, and lParam names the panel's
    // window.
    const std::vector<HEARD> taps = m_host->Heard(WM_MMS_SLIDEITEM_KEY);
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].wParam, 0u);
    EXPECT_EQ(taps[0].lParam, reinterpret_cast<LPARAM>(Panel()));

    const std::u16string path = TempFile(u"voicemsg.amr");
    CString kept;
    ASSERT_TRUE(m_panel->GetFilePath(&kept));
    EXPECT_EQ(std::u16string(kept), path);
    EXPECT_TRUE(m_panel->HasRecording());
    const std::string host = Host(path);
    ASSERT_TRUE(std::filesystem::exists(host));
    EXPECT_EQ(std::filesystem::file_size(host), uintmax_t(kAmrHeader + 100 * kAmrFrame));
    // An outside tool reads the file here, so an error shared by the engine's writer and reader
    // would still show.
    EXPECT_EQ(HostOutput("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of "
                         "default=noprint_wrappers=1 '" + host + "'"),
              "codec_name=amr_nb\nsample_rate=8000\nchannels=1\n");
    QVR_AudioEngine *engine = QVR_Global::InitAudioInstance();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetAudioFileDuration(path.c_str()), 2000);

    const std::string raw = device.Root() + "/voice.raw";
    HostOutput("ffmpeg -nostdin -v error -y -i '" + host + "' -f s16le -ac 1 -ar 8000 '" + raw + "'");
    std::ifstream in(raw, std::ios::binary);
    // Two seconds at 8000 samples a second are 16000 samples of two bytes each. The read has to
    // fill the buffer, so a shorter decoding fails the assertion on gcount.
    std::vector<int16_t> decoded(16000);
    in.read(reinterpret_cast<char *>(decoded.data()), std::streamsize(decoded.size() * 2));
    ASSERT_EQ(in.gcount(), std::streamsize(decoded.size() * 2));
    // The encoder settles over its first frames.
    decoded.erase(decoded.begin(), decoded.begin() + 1600);
    // The 1600 samples dropped above are 200 ms, or ten frames. The rest must still have its
    // strongest tone within 20 Hz of the microphone's, which shows that the sound was recorded and
    // not merely a file of the right size.
    EXPECT_NEAR(StrongestFrequency(decoded), 440, 20);
}

TEST_F(VoiceMail, PlaybackMovesTheTimesAndALostFocusPausesIt)
{
    Open();
    ASSERT_NO_FATAL_FAILURE(Record(2000));
    EXPECT_TRUE(Shows(m_panel->m_rcPlay, kPlayReady));
    ::SetFocus(Panel());
    // The panel has to hold the focus before playback starts; otherwise moving it to the host
    // later would take nothing away and no pause would follow.
    Auto_RunUntilIdle();

    Tap(m_panel->m_rcPlay);
    ASSERT_EQ(m_panel->GetState(), VOICE_STATE_PLAYING);
    EXPECT_TRUE(Shows(m_panel->m_rcPlay, kPlaying));
    std::vector<std::u16string> elapsed;
    // Samples the time at 400, 800 and 1200 ms. Rounded to the nearest second these read 0, 1 and
    // 1, which tells rounding from cutting off: the latter would give 0, 0 and 1.
    for (int step = 0; step < 3; ++step) {
        Advance(400);
        elapsed.push_back(std::u16string(m_panel->m_strElapsed));
    }
    EXPECT_EQ(elapsed, (std::vector<std::u16string>{u"00:00", u"00:01", u"00:01"}));
    EXPECT_EQ(std::u16string(m_panel->m_strRight), u"00:02");
    // In playback the bar runs in milliseconds: three steps of 400 out of a clip of 2000.
    EXPECT_EQ(m_panel->m_nPosition, 1200u);
    EXPECT_EQ(m_panel->m_nRange, 2000u);

    // The focus goes elsewhere: paused where it was, nothing moves on.
    ::SetFocus(m_host->Hwnd());
    Auto_RunUntilIdle();
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_PAUSED);
    // Longer than the 800 ms left of the clip, so a pause that did not hold would have reached the
    // end by now.
    Advance(1000);
    EXPECT_EQ(m_panel->m_nPosition, 1200u);
    EXPECT_TRUE(Shows(m_panel->m_rcPlay, kPlayReady));

    // Play resumes the same sound: one take of the whole clip.
    Tap(m_panel->m_rcPlay);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_PLAYING);
    // 800 ms remain after the pause at 1200, so this step runs past the end and the clip stops by
    // itself.
    Advance(1200);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED) << "the end stops it";
    EXPECT_EQ(m_panel->m_nPosition, m_panel->m_nRange) << "a finished clip leaves the bar full";
    EXPECT_EQ(std::u16string(m_panel->m_strElapsed), u"00:02");
    EXPECT_GT(Pixels(m_panel->m_rcProgress, kProgressDone), 0);
    // The speaker got a single take of 16000 samples, exactly two seconds at 8000 a second. A
    // restart on resume would have added a take or repeated samples, and a pause filled with
    // silence would have made it longer.
    const std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].samples.size(), 16000u);
    EXPECT_NEAR(StrongestFrequency(std::vector<int16_t>(takes[0].samples.begin() + 1600, takes[0].samples.end())),
                440, 20);

    // Stop while playing rewinds to the start.
    Tap(m_panel->m_rcPlay);
    Advance(600);
    // Stopping by hand sets the bar and the time back to zero, unlike the natural end above, which
    // leaves both at the full length.
    Tap(m_panel->m_rcStop);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED);
    EXPECT_EQ(m_panel->m_nPosition, 0u);
    EXPECT_EQ(std::u16string(m_panel->m_strElapsed), u"00:00");
    // The earlier take is still in the list, so the second playback brings it to two.
    EXPECT_EQ(Test_ReadSpeakerTakes().size(), 2u);
}

TEST_F(VoiceMail, LosingTheFocusStopsARecording)
{
    Open();
    ::SetFocus(Panel());
    Tap(m_panel->m_rcRecord);
    ASSERT_EQ(m_panel->GetState(), VOICE_STATE_RECORDING);
    Advance(600);
    ::SetFocus(m_host->Hwnd());
    Auto_RunUntilIdle();
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED);
    // Gives a recorder that was still running a second in which to add frames, so the size checked
    // next proves that it stopped.
    Advance(1000);
    // 600 ms are 30 frames, so the file is 6 + 960 = 966 bytes.
    EXPECT_EQ(std::filesystem::file_size(Host(TempFile(u"voicemsg.amr"))), uintmax_t(kAmrHeader + 30 * kAmrFrame));
}

TEST_F(VoiceMail, TheSizeLimitEndsTheRecordingWithTheBarFull)
{
    // With this setting at 0 the panel refuses SetMessageSize, and the limit could not be brought
    // down to a few seconds.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT, 1, TRUE));
    Open();
    // Room for 330 frames, which end in the 34th buffer (6.6 s).
    const int limit = kAmrHeader + 330 * kAmrFrame;
    // Turns the panel's own sum around: maximum - 1024 - size must leave exactly limit. That is 6
    // + 330 * 32 = 10566 bytes, just above the 10240 that must be exceeded before recording may
    // start, so the test stays short.
    const DWORD size = Config_GetMaxSendSize() - 1024 - DWORD(limit);
    ASSERT_TRUE(m_panel->SetMessageSize(&size));
    Tap(m_panel->m_rcRecord);
    ASSERT_EQ(m_panel->GetState(), VOICE_STATE_RECORDING);
    // The room is used up after 330 * 20 = 6600 ms; the remaining time shows that the recording
    // ends without a tap and that the file does not grow beyond the limit.
    Advance(8000);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED);
    EXPECT_EQ(m_panel->m_nRange, UINT(limit));
    EXPECT_EQ(m_panel->m_nPosition, m_panel->m_nRange);
    EXPECT_EQ(std::u16string(m_panel->m_strRight), u"100%");
    EXPECT_EQ(std::filesystem::file_size(Host(TempFile(u"voicemsg.amr"))), uintmax_t(limit));
    // The fill reaches the bar's right edge, a pixel aside.
    const RECT bar = m_panel->m_rcProgress;
    // Looks at a strip two columns wide just inside the right edge, without the top and bottom
    // rows. The strip holds 2 * (height - 2) pixels, so each one of them must be filled.
    EXPECT_GE(Pixels(RECT{bar.right - 3, bar.top + 1, bar.right - 1, bar.bottom - 1}, kProgressDone),
              2 * (bar.bottom - bar.top - 2));
    // No timer may stay behind when the limit, rather than a tap, ends the recording.
    EXPECT_EQ(m_panel->m_nTimerId, 0u);
}

TEST_F(VoiceMail, TheRoomLeftDecidesWhetherRecordingMayStart)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT, 1, TRUE));
    const DWORD maximum = Config_GetMaxSendSize();
    struct Case {
        const char *what;
        DWORD size;
        bool canRecord;
    };
    // Room is maximum - 1024 - size and must be greater than 10240: the first row leaves 10241,
    // the second exactly 10240. In the last two the message is larger than the space, by 24 and
    // 6024 bytes. These are DWORDs, so a plain subtraction would wrap round to a huge room and
    // wrongly allow recording.
    const Case cases[] = {
        {"one byte above the least room", maximum - 1024 - 10241, true},
        {"exactly the least room", maximum - 1024 - 10240, false},
        {"no room at all", maximum - 1000, false},
        {"a message above the maximum", maximum + 5000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        ASSERT_TRUE(m_panel->SetMessageSize(&c.size));
        Auto_RunUntilIdle();
        EXPECT_TRUE(Shows(m_panel->m_rcRecord, c.canRecord ? kRecordReady : kRecordOff));
        Tap(m_panel->m_rcRecord);
        EXPECT_EQ(m_panel->GetState(), c.canRecord ? VOICE_STATE_RECORDING : VOICE_STATE_EMPTY);
        // The host may hear of a recording when one really starts, not for a tap that was turned
        // down.
        EXPECT_EQ(m_host->Heard(WM_MMS_VOICE_RECORDING).size(), c.canRecord ? 1u : 0u);
        // In the first row the panel is destroyed while it is still recording. It has to go before
        // its file is removed, so that the next row starts without either. Removing a file that
        // was never made just returns false.
        m_panel.reset();
        std::filesystem::remove(Host(TempFile(u"voicemsg.amr")));
    }

    // Without text support the size is no business of the panel.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT, 0, TRUE));
    Open();
    const DWORD full = maximum;
    // This size would leave no room at all, yet the call is refused and recording stays allowed.
    EXPECT_FALSE(m_panel->SetMessageSize(&full));
    EXPECT_TRUE(m_panel->m_bCanRecord);
}

TEST_F(VoiceMail, RefusedRecordingsLeaveNothingBehind)
{
    struct Case {
        const char *what;
        DWORD recordType;
        bool hideEncoder;
        DWORD reservedKb;
    };
    // Three different obstacles, one to a row. The last reserves the largest possible number of
    // kilobytes, so no amount of free space is enough.
    const Case cases[] = {
        {"record type 0 has no encoder", 0, false, 0},
        {"the encoder module is missing", 1, true, 0},
        {"the store is full", 1, false, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All three conditions are set again in each pass, since a row would otherwise inherit the
        // obstacle of the one before.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, c.recordType, TRUE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RESERVED_SPACE, c.reservedKb, TRUE));
        Test_HideModule(c.hideEncoder ? u"amr.enc" : nullptr);
        Open();
        Tap(m_panel->m_rcRecord);
        // Lets time pass after the refused tap, so a recorder that had started anyway would have
        // had time to write a file or start a timer.
        Advance(400);
        EXPECT_EQ(m_panel->GetState(), VOICE_STATE_EMPTY);
        EXPECT_FALSE(m_panel->HasRecording());
        EXPECT_EQ(m_panel->m_nTimerId, 0u);
        EXPECT_TRUE(m_host->Heard(WM_MMS_VOICE_RECORDING).empty());
        EXPECT_FALSE(std::filesystem::exists(Host(TempFile(u"voicemsg.amr"))));
        EXPECT_FALSE(std::filesystem::exists(Host(TempFile(u"voicemsg.qcp"))));
        // The compose window asks which kind it would have recorded.
        int type = -1;
        // The answer comes back through the pointer in lParam, and the result 1 says that it was
        // given. The type starts at -1, a value no row uses, so an untouched variable would be
        // noticed.
        EXPECT_EQ(SendMessageW(Panel(), WM_MMS_VOICE_RECORDING, VOICE_RECORDING_QUERY_TYPE,
                               reinterpret_cast<LPARAM>(&type)),
                  1);
        EXPECT_EQ(type, int(c.recordType));
        m_panel.reset();
    }
}

TEST_F(VoiceMail, TimesAreRoundedToTheSecond)
{
    Open();
    Tap(m_panel->m_rcRecord);
    ASSERT_EQ(m_panel->GetState(), VOICE_STATE_RECORDING);
    struct Case {
        DWORD ms;
        const char16_t *text;
    };
    // Halves round up: 65999 ms become 66 s and show as 01:06, 499 stays at 0, 500 gives 1, and
    // 3599499 stays at 3599 s, or 59:59. The order of the rows matters, because the negative time
    // in the last one is expected to keep the text set by the row before it.
    const Case cases[] = {
        {65999, u"01:06"},
        {499, u"00:00"},
        {500, u"00:01"},
        {3599499, u"59:59"},
        // A negative time leaves the text as it was.
        {DWORD(-2), u"59:59"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        // SendMessageW returns after the panel has handled the message, so the text can be read at
        // once without running the clock.
        SendMessageW(Panel(), WM_MMS_RECORD_TIME, c.ms, 100000);
        EXPECT_EQ(std::u16string(m_panel->m_strElapsed), c.text);
    }
}

TEST_F(VoiceMail, AGivenFileShowsItsLengthAndPlays)
{
    Open();
    ASSERT_NO_FATAL_FAILURE(Record(3000));
    CString recorded;
    m_panel->GetFilePath(&recorded);
    // The recorded file outlives its panel; the next panel is given it by path, as if it came from
    // elsewhere.
    m_panel.reset();

    Open();
    // An empty path is refused and the right-hand text stays at its percentage. With a file it
    // turns into the clip's length.
    EXPECT_FALSE(m_panel->SetContent(CString(), MEDIA_TYPE(0)));
    EXPECT_EQ(std::u16string(m_panel->m_strRight), u"0%");
    EXPECT_TRUE(m_panel->SetContent(recorded, MEDIA_TYPE(0)));
    Auto_RunUntilIdle();
    EXPECT_EQ(std::u16string(m_panel->m_strRight), u"00:03");
    // A file from outside can be played, but the panel does not count it as its own recording: the
    // state remains empty until play is tapped, and HasRecording stays false.
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_EMPTY);
    EXPECT_TRUE(Shows(m_panel->m_rcPlay, kPlayReady));
    EXPECT_FALSE(m_panel->HasRecording());
    Tap(m_panel->m_rcPlay);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_PLAYING);
    Advance(3200);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED);

    // A file the engine cannot load leaves the state as it was.
    m_panel.reset();
    device.WriteFile("My Documents/broken.amr", "not a sound");
    Open();
    // SetContent accepts the path without judging what the file holds. The failure comes out at
    // the tap on play, which must then leave neither a playing state nor a timer.
    EXPECT_TRUE(m_panel->SetContent(CString(u"\\My Documents\\broken.amr"), MEDIA_TYPE(0)));
    Tap(m_panel->m_rcPlay);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_EMPTY);
    EXPECT_EQ(m_panel->m_nTimerId, 0u);
}

TEST_F(VoiceMail, KeysMoveTheChoiceAndActOnIt)
{
    Open();
    ::SetFocus(Panel());
    Auto_RunUntilIdle();
    struct Case {
        const char *what;
        BOOL fromAbove;
        UINT key;
        int choice;
        bool leaves;
    };
    // SetActiveButton puts the choice on record when entered from above and on play when entered
    // from below. Left and right move along record, stop and play and halt at the ends instead of
    // wrapping. Up and down clear the choice and pass the key to the host, which can then move on
    // to a neighbour.
    const Case cases[] = {
        {"left on record", TRUE, VK_LEFT, VOICE_BUTTON_RECORD, false},
        {"right from record", TRUE, VK_RIGHT, VOICE_BUTTON_STOP, false},
        {"right on play", FALSE, VK_RIGHT, VOICE_BUTTON_PLAY, false},
        {"left from play", FALSE, VK_LEFT, VOICE_BUTTON_STOP, false},
        {"up", TRUE, VK_UP, VOICE_BUTTON_NONE, true},
        {"down", FALSE, VK_DOWN, VOICE_BUTTON_NONE, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_panel->SetActiveButton(c.fromAbove, FALSE);
        // Clears the messages of the previous row, so heard holds what this key alone caused.
        m_host->Forget();
        Auto_KeyPress(c.key);
        EXPECT_EQ(m_panel->m_nActiveButton, c.choice);
        const std::vector<HEARD> heard = m_host->Heard(WM_MMS_SLIDEITEM_KEY);
        ASSERT_EQ(heard.size(), c.leaves ? 1u : 0u);
        if (c.leaves) {
            EXPECT_EQ(heard[0].wParam, WPARAM(c.key));
            EXPECT_EQ(heard[0].lParam, reinterpret_cast<LPARAM>(Panel()));
        }
    }

    // Enter records on record, stops on stop and plays on play.
    m_panel->SetActiveButton(TRUE, FALSE);
    // One pass along the row by keys: Enter on record, right to stop, Enter, right to play, Enter.
    // The choice has to stay where it was after each Enter for the next step to land on the right
    // button.
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_RECORDING);
    Advance(1000);
    Auto_KeyPress(VK_RIGHT);
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED);
    Auto_KeyPress(VK_RIGHT);
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_PLAYING);
    EXPECT_TRUE(m_panel->DoAction(VOICE_ACTION_STOP_PLAYBACK));
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED);
    // TRUE as the second argument takes the choice away, whatever the first one says.
    m_panel->SetActiveButton(FALSE, TRUE);
    EXPECT_EQ(m_panel->m_nActiveButton, VOICE_BUTTON_NONE);
    EXPECT_TRUE(m_panel->DoAction(VOICE_ACTION_ENTER));
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED) << "Enter with no choice does nothing";

    // The chosen button carries a frame in the focus colour.
    m_panel->SetActiveButton(FALSE, FALSE);
    Auto_RunUntilIdle();
    const RECT play = m_panel->m_rcPlay;
    const RECT frameTop{play.left - 2, play.top - 2, play.right + 1, play.top - 1};
    // The row examined lies two pixels above the button and is one pixel high. It runs from two
    // pixels left of the button to one past its right edge, so its width is the button's plus 3: a
    // button 44 wide needs 47 matching pixels, with no gap at the corners.
    EXPECT_EQ(Pixels(frameTop, 0xC56A31), play.right - play.left + 3);
}

TEST_F(VoiceMail, ADisabledPanelTakesNoTapsNorEnter)
{
    Open(TRUE);
    ::SetFocus(Panel());
    Tap(m_panel->m_rcRecord);
    m_panel->SetActiveButton(TRUE, FALSE);
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_EMPTY);
    // Even the tap goes unreported to the host, though it would be on an enabled panel.
    EXPECT_TRUE(m_host->Heard(WM_MMS_SLIDEITEM_KEY).empty());
    Auto_KeyPress(VK_DOWN);
    EXPECT_EQ(m_host->Heard(WM_MMS_SLIDEITEM_KEY).size(), 1u) << "it still leaves by the arrows";
}

TEST_F(VoiceMail, TheDeviceStaysAwakeOnlyWhileRecordingOrPlaying)
{
    Open();
    const int before = Idles();
    Tap(m_panel->m_rcRecord);
    // Twelve seconds hold the resets at 5 and 10 s and stop well before a third at 15 s.
    Advance(12000);
    EXPECT_EQ(Idles() - before, 2) << "at 5 and 10 s of recording";
    Tap(m_panel->m_rcStop);
    // A timer left running would have added two more resets in these ten seconds.
    Advance(10000);
    EXPECT_EQ(Idles() - before, 2) << "none while stopped";

    Tap(m_panel->m_rcPlay);
    Advance(11000);
    EXPECT_EQ(Idles() - before, 4) << "at 5 and 10 s of playing";
    // The clip is 12 s long, so it ends one second into this step. Resets at 15 and 20 s would be
    // counted here if the timer survived the end.
    Advance(11000);
    EXPECT_EQ(m_panel->GetState(), VOICE_STATE_STOPPED);
    EXPECT_EQ(Idles() - before, 4) << "none after the end";
}

// The panel's rectangles for each layout, from the panel's client size; the
// numbers are those of the layout table at the screen's DPI.
TEST_F(VoiceMail, TheFourLayoutsAtEachScreen)
{
    struct Case {
        const char *what;
        int screenWidth, screenHeight, dpi;
        BOOL text;
        int width, height;
        RECT record, stop, play, icon, status, band, progress, elapsed, right;
    };
    // Rectangles are left, top, right, bottom within the panel. In the plain portrait layout the
    // buttons hang from the bottom edge: 200 - 190 = 10 pixels at 96 dpi and 400 - 380 = 20 at
    // 192. The band exists in that layout alone and is empty elsewhere. On the wide landscape
    // screen the gap between buttons grows from 16 to 64. Row 8 is used again by index after the
    // loop, so new rows belong at the end.
    const Case cases[] = {
        {"portrait 96 dpi", 240, 320, 96, FALSE, 240, 200,
         {46, 169, 90, 190}, {98, 169, 142, 190}, {150, 169, 194, 190}, {91, 26, 149, 82}, {2, 84, 236, 105},
         {0, 135, 240, 200}, {36, 141, 204, 152}, {0, 136, 36, 157}, {204, 136, 240, 157}},
        {"portrait 192 dpi", 480, 640, 192, FALSE, 480, 400,
         {92, 338, 180, 380}, {196, 338, 284, 380}, {300, 338, 388, 380}, {182, 53, 298, 165},
         {4, 169, 472, 211}, {0, 270, 480, 400}, {72, 282, 408, 304}, {0, 272, 72, 314}, {408, 272, 480, 314}},
        {"portrait 480 x 800 keeps the narrow gap", 480, 800, 192, FALSE, 480, 400,
         {92, 338, 180, 380}, {196, 338, 284, 380}, {300, 338, 388, 380}, {182, 53, 298, 165},
         {4, 169, 472, 211}, {0, 270, 480, 400}, {72, 282, 408, 304}, {0, 272, 72, 314}, {408, 272, 480, 314}},
        {"portrait with text, 96 dpi", 240, 320, 96, TRUE, 240, 130,
         {1, 51, 45, 72}, {53, 51, 97, 72}, {105, 51, 149, 72}, {178, 49, 236, 105}, {2, 2, 236, 23},
         {0, 0, 0, 0}, {1, 85, 149, 96}, {1, 100, 37, 120}, {115, 100, 151, 120}},
        {"portrait with text, 192 dpi", 480, 640, 192, TRUE, 480, 260,
         {2, 102, 90, 144}, {106, 102, 194, 144}, {210, 102, 298, 144}, {356, 98, 472, 210}, {4, 4, 472, 46},
         {0, 0, 0, 0}, {2, 170, 298, 192}, {2, 200, 74, 240}, {230, 200, 302, 240}},
        {"landscape 96 dpi", 320, 240, 96, FALSE, 320, 180,
         {5, 34, 49, 55}, {57, 34, 101, 55}, {109, 34, 153, 55}, {247, 32, 305, 88}, {6, 2, 308, 23},
         {0, 0, 0, 0}, {5, 68, 153, 79}, {5, 83, 41, 103}, {119, 83, 155, 103}},
        {"landscape with text, 96 dpi", 320, 240, 96, TRUE, 320, 180,
         {1, 34, 45, 55}, {53, 34, 97, 55}, {105, 34, 149, 55}, {247, 32, 305, 88}, {2, 2, 316, 23},
         {0, 0, 0, 0}, {1, 68, 149, 79}, {1, 83, 37, 103}, {115, 83, 151, 103}},
        {"landscape 192 dpi", 640, 480, 192, FALSE, 640, 380,
         {10, 68, 98, 110}, {114, 68, 202, 110}, {218, 68, 306, 110}, {494, 64, 610, 176}, {12, 4, 616, 46},
         {0, 0, 0, 0}, {10, 136, 306, 158}, {10, 166, 82, 206}, {238, 166, 310, 206}},
        {"landscape 480 x 800 spreads the buttons", 800, 480, 192, FALSE, 800, 380,
         {10, 68, 98, 110}, {162, 68, 250, 110}, {314, 68, 402, 110}, {654, 64, 770, 176}, {12, 4, 776, 46},
         {0, 0, 0, 0}, {10, 136, 402, 158}, {10, 166, 82, 206}, {334, 166, 406, 206}},
        {"landscape 480 x 800 with text", 800, 480, 192, TRUE, 800, 380,
         {2, 68, 90, 110}, {154, 68, 242, 110}, {306, 68, 394, 110}, {654, 64, 770, 176}, {4, 4, 792, 46},
         {0, 0, 0, 0}, {2, 136, 394, 158}, {2, 166, 74, 206}, {326, 166, 398, 206}},
    };
    // The host made in SetUp belongs to the old screen, so it goes before the first change of
    // screen.
    m_host.reset();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Auto_SetScreen(c.screenWidth, c.screenHeight, c.dpi);
        // The stored DPI is cleared and read anew after the screen changes, and before the host
        // and the panel are made, so that both are measured at the new scale.
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT, c.text, TRUE));
        m_host = std::make_unique<CSlideHostWindow>();
        m_panel = std::make_unique<CVoiceMailItem>(FALSE, 0);
        // Takes the size from the table rather than from the host's client area as Open does, so
        // the expected numbers do not depend on the host.
        ASSERT_TRUE(m_panel->CreatePanel(u"VoiceMailItem", m_host->Hwnd(), RECT{0, 0, c.width, c.height}));
        // Pairs each rectangle with its expected value under a name, so a failure says which one
        // is off and where it lies.
        const std::vector<std::pair<const char *, std::pair<RECT, RECT>>> got = {
            {"record", {m_panel->m_rcRecord, c.record}},       {"stop", {m_panel->m_rcStop, c.stop}},
            {"play", {m_panel->m_rcPlay, c.play}},             {"icon", {m_panel->m_rcStatusIcon, c.icon}},
            {"status", {m_panel->m_rcStatusText, c.status}},   {"band", {m_panel->m_rcBand, c.band}},
            {"progress", {m_panel->m_rcProgress, c.progress}}, {"elapsed", {m_panel->m_rcElapsed, c.elapsed}},
            {"right", {m_panel->m_rcRight, c.right}},
        };
        for (const auto &[name, pair] : got) {
            const RECT &is = pair.first, &want = pair.second;
            EXPECT_TRUE(SameRect(is, want)) << name << ": " << is.left << "," << is.top << " " << is.right << ","
                                               << is.bottom;
        }
        // Both windows are gone before the next row changes the screen, the child first.
        m_panel.reset();
        m_host.reset();
    }

    // Turning the screen: the frame moves the panel and tells it, and it lays
    // itself out for the new orientation.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT, 0, TRUE));
    Auto_SetScreen(480, 800, 192);
    g_nDpiX = g_nDpiY = 0;
    Ui_InitScreenDpi();
    m_host = std::make_unique<CSlideHostWindow>();
    m_panel = std::make_unique<CVoiceMailItem>(FALSE, 0);
    ASSERT_TRUE(m_panel->CreatePanel(u"VoiceMailItem", m_host->Hwnd(), RECT{0, 0, 480, 400}));
    // The narrow-gap portrait layout is in place before the turn, so the check afterwards cannot
    // pass on rectangles that never changed.
    EXPECT_EQ(m_panel->m_rcPlay.right, 388);
    Auto_Rotate();
    MoveWindow(Panel(), 0, 0, 800, 380, TRUE);
    // The panel is resized first and told second, so it finds its new client area when it lays
    // itself out. The result must equal that of a panel created in landscape from the start.
    SendMessageW(Panel(), WM_MMS_ORIENTATION_CHANGED, 0x3002, 0);
    EXPECT_TRUE(SameRect(m_panel->m_rcPlay, cases[8].play));
    EXPECT_TRUE(SameRect(m_panel->m_rcRight, cases[8].right));
}

// The test host with the panel recording, at both orientations of the phone.
TEST_F(VoiceMail, ScreenshotsWhileRecording)
{
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    // The host made in SetUp was built for another screen; a new one is made for each size.
    m_host.reset();
    for (const SIZE screen : {SIZE{240, 320}, SIZE{320, 240}}) {
        const std::string size = std::to_string(screen.cx) + "x" + std::to_string(screen.cy);
        SCOPED_TRACE(size);
        Auto_SetScreen(screen.cx, screen.cy, 96);
        g_nDpiX = g_nDpiY = 0;
        MoveWindow(Form(), 0, 0, screen.cx, screen.cy, TRUE);
        m_host = std::make_unique<CSlideHostWindow>();
        Open();
        Tap(m_panel->m_rcRecord);
        // Long enough for the recording image, the time and part of the bar to be on the screen
        // when the picture is taken.
        Advance(1400);
        ASSERT_EQ(m_panel->GetState(), VOICE_STATE_RECORDING);
        const std::string png = folder + "/voice_mail_recording_" + size + ".png";
        ASSERT_TRUE(Auto_SaveScreenshot(png.c_str()));
        // The format given to identify has no line break, so the output is compared whole, for
        // instance with "PNG 240x320".
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"), "PNG " + size);
        EXPECT_TRUE(Shows(m_panel->m_rcRecord, kRecording));
        // The landscape layout has an empty band rectangle, so there would be no pixels to count.
        if (screen.cx < screen.cy) {
            EXPECT_GT(Pixels(m_panel->m_rcBand, kBand), 0) << "the band behind the progress line";
        }
        // Ends the recording before the panel and then the host are destroyed for the next screen
        // size.
        Tap(m_panel->m_rcStop);
        m_panel.reset();
        m_host.reset();
    }
}

}  // namespace voice_mail_test
