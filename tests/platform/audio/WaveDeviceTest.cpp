// The sound device: formats and flags it refuses, buffers handed back in
// sample time on the driven clock, the microphone file recorded (or silence),
// pause, restart, reset and stop, the output position, and the speaker takes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/AudioSignals.h"
#include "support/ClassWindow.h"
#include "support/TestDevice.h"

namespace wavedevice_test {

// The third field is the day of the week; the day of the month follows it.
const SYSTEMTIME kWaveClockStart = {2025, 3, 0, 4, 10, 0, 0, 0};

// Derives the block size and byte rate so that the fields agree: 22050 Hz stereo at 16 bits gives
// 4 and 88200. Tests that want a bad format change one field afterwards.
WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits = 16)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// A buffer of 16-bit samples and its header, which the device keeps by address.
struct WaveBuffer {
    // The header points into the vector's storage, so data must not be resized once the buffer is
    // built. The length is in bytes: 1600 samples give 3200.
    explicit WaveBuffer(size_t samples, int16_t fill = 0) : data(samples, fill)
    {
        header.lpData = reinterpret_cast<LPSTR>(data.data());
        header.dwBufferLength = DWORD(samples * 2);
    }
    // A copy's header would still point at the samples of the original, and the device knows a
    // buffer by its header's address.
    WaveBuffer(const WaveBuffer &) = delete;
    WaveBuffer &operator=(const WaveBuffer &) = delete;

    std::vector<int16_t> data;
    WAVEHDR header{};
};

// One wave message as posted: wParam holds the device handle, and lParam the header when a buffer
// is handed back.
struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// PCM WAVE bytes of any rate, channel count and sample size; the samples
// are 16-bit values, cut or widened to the size.
std::string WaveFileBytes(DWORD rate, WORD channels, const std::vector<int16_t> &samples, WORD bits = 16,
                          WORD tag = 1)
{
    // Bytes go out lowest first, as WAVE files want them, whatever the order of the host.
    auto dword = [](std::string &s, DWORD v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(char(v >> (8 * i)));
    };
    auto word = [](std::string &s, WORD v) {
        s.push_back(char(v));
        s.push_back(char(v >> 8));
    };
    const WORD sampleBytes = WORD(bits / 8);
    const DWORD dataBytes = DWORD(samples.size() * sampleBytes);
    std::string b = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36.
    dword(b, 36 + dataBytes);
    b += "WAVEfmt ";
    dword(b, 16);
    word(b, tag);
    word(b, channels);
    dword(b, rate);
    dword(b, rate * channels * sampleBytes);
    word(b, WORD(channels * sampleBytes));
    word(b, bits);
    b += "data";
    dword(b, dataBytes);
    for (int16_t s : samples) {
        // 8-bit WAVE samples are unsigned with silence at 128, so 12000 becomes 46 + 128 = 174.
        if (bits == 8) {
            b.push_back(char((s >> 8) + 128));
            continue;
        }
        // Scales the sample up to the wider size: at 24 bits 1000 becomes 256000, written as 00 E8
        // 03. At 16 bits the factor is 1. Multiplying avoids a left shift of a negative value.
        uint32_t wide = uint32_t(int32_t(s) * (1 << (bits - 16)));
        for (WORD i = 0; i < sampleBytes; ++i)
            b.push_back(char(wide >> (8 * i)));
    }
    return b;
}

// A 440 Hz tone of any rate, the same in each channel but the second, which
// has it at half the strength.
std::vector<int16_t> ToneAt(DWORD rate, WORD channels, int ms)
{
    std::vector<int16_t> samples;
    // Multiplying before dividing keeps the fraction of the rate: 300 ms at 44100 Hz is 13230
    // frames, where dividing first would give 13200.
    const size_t frames = size_t(rate) * size_t(ms) / 1000;
    for (size_t i = 0; i < frames; ++i) {
        double value = 12000 * std::sin(2 * M_PI * 440 * double(i) / rate);
        samples.push_back(int16_t(value));
        if (channels == 2)
            samples.push_back(int16_t(value / 2));
    }
    return samples;
}

// Neighbouring samples differ, so a lost or shifted sample shows in a comparison, and from the
// default start none is 0, so the ramp can't pass for silence. Values repeat after 30000, and
// start must be at most 2768 for them to fit 16 bits.
std::vector<int16_t> Ramp(size_t count, int start = 1)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = int16_t(start + int(i % 30000));
    return samples;
}

// Each test opens a device that reports to the sink window, queues buffers, moves the driven clock
// and looks at what was posted. Looking empties the queue, so every check covers just the time
// since the last one. A buffer must outlive its stay in the device's queue.
class WaveDevice : public DeviceTest {
protected:
    void SetUp() override { Test_DriveClock(kWaveClockStart); }
    // Gives the clock back, so that a later test does not start on a clock that stands still.
    void TearDown() override { Test_UseHostClock(); }

    DWORD_PTR Callback() const { return reinterpret_cast<DWORD_PTR>(sink.Get()); }

    // The wave messages posted to the sink since the last look, oldest first.
    std::vector<Posted> TakePosted()
    {
        std::vector<Posted> posted;
        MSG msg;
        // The six wave messages have consecutive numbers from MM_WOM_OPEN to MM_WIM_DATA, so this
        // range takes them all and leaves other messages of the window in the queue.
        while (PeekMessageW(&msg, sink.Get(), MM_WOM_OPEN, MM_WIM_DATA, PM_REMOVE))
            posted.push_back({msg.message, msg.wParam, msg.lParam});
        return posted;
    }

    // The buffers handed back with `message` since the last look, in order.
    std::vector<WAVEHDR *> Returned(UINT message)
    {
        std::vector<WAVEHDR *> headers;
        for (const Posted &p : TakePosted()) {
            // Any other wave message fails the test here, so callers must have taken the open
            // message before they use this.
            EXPECT_EQ(p.message, message);
            headers.push_back(reinterpret_cast<WAVEHDR *>(p.lParam));
        }
        return headers;
    }

    // Takes the open message as well, so that the first Returned() sees buffers alone. The check
    // is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    // The caller closes the handle.
    HWAVEOUT OpenOutput(DWORD rate, WORD channels)
    {
        HWAVEOUT out = nullptr;
        WAVEFORMATEX f = Pcm(rate, channels);
        EXPECT_EQ(waveOutOpen(&out, 0, &f, Callback(), 0, CALLBACK_WINDOW), MMRESULT(MMSYSERR_NOERROR));
        TakePosted();
        return out;
    }

    // Opens 8000 Hz mono 16-bit input and takes its open message, as OpenOutput does.
    HWAVEIN OpenInput()
    {
        HWAVEIN in = nullptr;
        WAVEFORMATEX f = Pcm(8000, 1);
        EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &f, Callback(), 0, CALLBACK_WINDOW), MMRESULT(MMSYSERR_NOERROR));
        TakePosted();
        return in;
    }

    // Prepares the header every time, so a buffer handed back earlier can be queued again without
    // being unprepared first. A failed ASSERT leaves this helper but not the test that called it.
    void Write(HWAVEOUT out, WaveBuffer &b)
    {
        ASSERT_EQ(waveOutPrepareHeader(out, &b.header, sizeof(WAVEHDR)), MMRESULT(MMSYSERR_NOERROR));
        ASSERT_EQ(waveOutWrite(out, &b.header, sizeof(WAVEHDR)), MMRESULT(MMSYSERR_NOERROR));
    }

    void Add(HWAVEIN in, WaveBuffer &b)
    {
        ASSERT_EQ(waveInPrepareHeader(in, &b.header, sizeof(WAVEHDR)), MMRESULT(MMSYSERR_NOERROR));
        ASSERT_EQ(waveInAddBuffer(in, &b.header, sizeof(WAVEHDR)), MMRESULT(MMSYSERR_NOERROR));
    }

    // The type is checked on return because the device may answer in another one than was asked.
    // Meant for TIME_SAMPLES and TIME_MS, as anything but samples is read as milliseconds.
    DWORD Position(HWAVEOUT out, UINT type)
    {
        MMTIME t{};
        t.wType = type;
        EXPECT_EQ(waveOutGetPosition(out, &t, sizeof(t)), MMRESULT(MMSYSERR_NOERROR));
        EXPECT_EQ(t.wType, type);
        return type == TIME_SAMPLES ? t.u.sample : t.u.ms;
    }

    ClassWindow sink{u"WaveDeviceSink"};
};

TEST_F(WaveDevice, RefusesFormatsFlagsDevicesAndHandlesItDoesNotServe)
{
    struct Case {
        const char *what;
        bool input;
        WAVEFORMATEX format;
        UINT device;
        DWORD flags;
        MMRESULT expected;
    };
    // Both start from a format that input accepts and change a single field, so the refusal can
    // only come from that field.
    WAVEFORMATEX adpcm = Pcm(8000, 1);
    adpcm.wFormatTag = 2;
    WAVEFORMATEX misaligned = Pcm(8000, 1);
    misaligned.nBlockAlign = 4;
    // The rates 7999 and 48001 lie just outside what output takes. The flag and device cases use a
    // good format, which leaves the flag or the device number as the one thing to refuse.
    const Case cases[] = {
        {"input stereo", true, Pcm(8000, 2), 0, CALLBACK_WINDOW, WAVERR_BADFORMAT},
        {"input 16 kHz", true, Pcm(16000, 1), 0, CALLBACK_WINDOW, WAVERR_BADFORMAT},
        {"input 8-bit", true, Pcm(8000, 1, 8), 0, CALLBACK_WINDOW, WAVERR_BADFORMAT},
        {"input not PCM", true, adpcm, 0, CALLBACK_WINDOW, WAVERR_BADFORMAT},
        {"input fields disagree", true, misaligned, 0, CALLBACK_WINDOW, WAVERR_BADFORMAT},
        {"output three channels", false, Pcm(8000, 3), 0, CALLBACK_WINDOW, WAVERR_BADFORMAT},
        {"output below 8 kHz", false, Pcm(7999, 1), 0, CALLBACK_WINDOW, WAVERR_BADFORMAT},
        {"output above 48 kHz", false, Pcm(48001, 2), 0, CALLBACK_WINDOW, WAVERR_BADFORMAT},
        {"output 8-bit", false, Pcm(22050, 1, 8), 0, CALLBACK_WINDOW, WAVERR_BADFORMAT},
        {"function callback", false, Pcm(8000, 1), 0, 0x00030000, MMSYSERR_INVALFLAG},
        {"event callback", true, Pcm(8000, 1), 0, 0x00050000, MMSYSERR_INVALFLAG},
        {"thread callback", false, Pcm(8000, 1), 0, 0x00020000, MMSYSERR_INVALFLAG},
        {"format query", false, Pcm(8000, 1), 0, CALLBACK_WINDOW | 0x1, MMSYSERR_INVALFLAG},
        {"second device", true, Pcm(8000, 1), 1, CALLBACK_NULL, MMSYSERR_BADDEVICEID},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a non-null value, so finding null afterwards proves that the refused open
        // cleared it.
        void *handle = reinterpret_cast<void *>(1);
        MMRESULT r = c.input ? waveInOpen(reinterpret_cast<HWAVEIN *>(&handle), c.device, &c.format, Callback(), 0,
                                          c.flags)
                             : waveOutOpen(reinterpret_cast<HWAVEOUT *>(&handle), c.device, &c.format, Callback(),
                                           0, c.flags);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(handle, nullptr);
    }
    // A window that is not there.
    HWAVEOUT out = nullptr;
    WAVEFORMATEX mono = Pcm(8000, 1);
    EXPECT_EQ(waveOutOpen(&out, 0, &mono, 0x1234, 0, CALLBACK_WINDOW), MMRESULT(MMSYSERR_INVALPARAM));
    // Refused opens post no message and leave no speaker take behind.
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_TRUE(Test_ReadSpeakerTakes().empty());

    // Each direction's handle means nothing to the other's calls.
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    EXPECT_EQ(waveInGetNumDevs(), 1u);
    HWAVEIN in = OpenInput();
    out = OpenOutput(48000, 2);
    EXPECT_EQ(waveInStart(reinterpret_cast<HWAVEIN>(out)), MMRESULT(MMSYSERR_INVALHANDLE));
    EXPECT_EQ(waveOutPause(reinterpret_cast<HWAVEOUT>(in)), MMRESULT(MMSYSERR_INVALHANDLE));
    EXPECT_EQ(waveInClose(in), MMRESULT(MMSYSERR_NOERROR));
    // The handle ends with the first close, so a second one is refused.
    EXPECT_EQ(waveInClose(in), MMRESULT(MMSYSERR_INVALHANDLE));
    EXPECT_EQ(waveOutClose(out), MMRESULT(MMSYSERR_NOERROR));
}

TEST_F(WaveDevice, OpenAndCloseAreToldAndQueuedBuffersKeepTheDeviceOpen)
{
    HWAVEOUT out = nullptr;
    WAVEFORMATEX f = Pcm(8000, 1);
    ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &f, Callback(), 0, CALLBACK_WINDOW), MMRESULT(MMSYSERR_NOERROR));
    auto opened = TakePosted();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].message, UINT(MM_WOM_OPEN));
    EXPECT_EQ(opened[0].wParam, reinterpret_cast<WPARAM>(out));

    // 800 samples at 8000 Hz last 100 ms, the step the clock takes below.
    WaveBuffer b(800);
    // This write skips the preparation, and its refusal must leave the buffer free for the proper
    // Write that follows.
    EXPECT_EQ(waveOutWrite(out, &b.header, sizeof(WAVEHDR)), MMRESULT(WAVERR_UNPREPARED));
    Write(out, b);
    EXPECT_EQ(b.header.dwFlags, DWORD(WHDR_PREPARED | WHDR_INQUEUE));
    // While the buffer is queued it can't be written again or unprepared, and the device can't be
    // closed. Each refusal leaves the queue as it was.
    EXPECT_EQ(waveOutWrite(out, &b.header, sizeof(WAVEHDR)), MMRESULT(WAVERR_STILLPLAYING));
    EXPECT_EQ(waveOutUnprepareHeader(out, &b.header, sizeof(WAVEHDR)), MMRESULT(WAVERR_STILLPLAYING));
    EXPECT_EQ(waveOutClose(out), MMRESULT(WAVERR_STILLPLAYING));
    // The buffer is still queued here, so this answer shows that the header size is checked before
    // the queue flag.
    EXPECT_EQ(waveOutWrite(out, &b.header, sizeof(WAVEHDR) - 1), MMRESULT(MMSYSERR_INVALPARAM));

    Test_AdvanceClock(100);
    // The flags are read before any message is taken: the buffer is already marked done when the
    // clock call returns.
    EXPECT_EQ(b.header.dwFlags, DWORD(WHDR_PREPARED | WHDR_DONE));
    EXPECT_EQ(waveOutUnprepareHeader(out, &b.header, sizeof(WAVEHDR)), MMRESULT(MMSYSERR_NOERROR));
    // Unpreparing clears its own flag and leaves the done flag standing.
    EXPECT_EQ(b.header.dwFlags, DWORD(WHDR_DONE));
    EXPECT_EQ(waveOutClose(out), MMRESULT(MMSYSERR_NOERROR));
    auto posted = TakePosted();
    // Just the finished buffer and the close are told; none of the refused calls above posted
    // anything.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, UINT(MM_WOM_DONE));
    EXPECT_EQ(posted[0].lParam, reinterpret_cast<LPARAM>(&b.header));
    EXPECT_EQ(posted[1].message, UINT(MM_WOM_CLOSE));
    EXPECT_EQ(posted[1].wParam, reinterpret_cast<WPARAM>(out));
}

TEST_F(WaveDevice, RecordsTheMicrophoneOneBufferPerItsTimeThenSilence)
{
    // 375 ms of microphone against 200 ms buffers.
    std::vector<int16_t> microphone = Ramp(3000);
    Test_SetMicrophone(microphone.data(), microphone.size());
    HWAVEIN in = OpenInput();
    // The fill value tells silence that the device wrote from memory it did not touch.
    WaveBuffer a(1600, 0x5555), b(1600, 0x5555), c(1600, 0x5555);
    Add(in, a);
    Add(in, b);
    Add(in, c);
    // Queued buffers wait for the start, and this second does not count towards the first buffer's
    // 200 ms.
    Test_AdvanceClock(1000);
    EXPECT_TRUE(TakePosted().empty()) << "nothing is recorded before the start";

    ASSERT_EQ(waveInStart(in), MMRESULT(MMSYSERR_NOERROR));
    // 1600 samples at 8000 Hz last 200 ms, so the first buffer is due at the 200th millisecond and
    // not at the 199th.
    Test_AdvanceClock(199);
    EXPECT_TRUE(TakePosted().empty());
    Test_AdvanceClock(1);
    EXPECT_EQ(Returned(MM_WIM_DATA), std::vector<WAVEHDR *>{&a.header});
    // One step may finish several buffers, which come back in the order they were added.
    Test_AdvanceClock(400);
    EXPECT_EQ(Returned(MM_WIM_DATA), (std::vector<WAVEHDR *>{&b.header, &c.header}));

    for (WaveBuffer *w : {&a, &b, &c}) {
        // Silence counts as recorded: each buffer reports its full 1600 * 2 bytes, even after the
        // microphone has run out.
        EXPECT_EQ(w->header.dwBytesRecorded, 3200u);
        EXPECT_EQ(w->header.dwFlags, DWORD(WHDR_PREPARED | WHDR_DONE));
    }
    EXPECT_TRUE(std::equal(a.data.begin(), a.data.end(), microphone.begin()));
    // The second buffer starts at microphone sample 1600 and gets the last 1400 of the 3000. Its
    // remaining 200 samples are zeros, and so is the whole third buffer.
    EXPECT_TRUE(std::equal(b.data.begin(), b.data.begin() + 1400, microphone.begin() + 1600));
    EXPECT_EQ(std::vector<int16_t>(b.data.begin() + 1400, b.data.end()), std::vector<int16_t>(200, 0));
    EXPECT_EQ(c.data, std::vector<int16_t>(1600, 0));

    // Each start records from the microphone's first sample again.
    ASSERT_EQ(waveInStop(in), MMRESULT(MMSYSERR_NOERROR));
    // The three buffers were already back before the stop, so this is the only one queued for the
    // second recording.
    Add(in, a);
    ASSERT_EQ(waveInStart(in), MMRESULT(MMSYSERR_NOERROR));
    Test_AdvanceClock(200);
    EXPECT_EQ(Returned(MM_WIM_DATA), std::vector<WAVEHDR *>{&a.header});
    EXPECT_TRUE(std::equal(a.data.begin(), a.data.end(), microphone.begin()));

    EXPECT_EQ(waveInClose(in), MMRESULT(MMSYSERR_NOERROR));
}

TEST_F(WaveDevice, WithoutAUsableMicrophoneRecordsSilence)
{
    struct Case {
        const char *what;
        std::string file;  // empty: no file
    };
    // No sample is 0, so a file that was used in spite of its format would show in the recording.
    const std::vector<int16_t> loud(1600, 1000);
    const Case cases[] = {
        {"no microphone file", ""},
        {"16 kHz", WaveFileBytes(16000, 1, loud)},
        {"stereo", WaveFileBytes(8000, 2, loud)},
        {"not a wave file", std::string(100, 'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, so that each case sees its own file or none.
        Test_SetMicrophone(nullptr, 0);
        if (!c.file.empty())
            WriteHostFile(device.Root() + "/audio/microphone.wav", c.file);
        HWAVEIN in = OpenInput();
        WaveBuffer b(1600, 0x5555);
        Add(in, b);
        ASSERT_EQ(waveInStart(in), MMRESULT(MMSYSERR_NOERROR));
        Test_AdvanceClock(200);
        EXPECT_EQ(Returned(MM_WIM_DATA), std::vector<WAVEHDR *>{&b.header});
        EXPECT_EQ(b.header.dwBytesRecorded, 3200u);
        EXPECT_EQ(b.data, std::vector<int16_t>(1600, 0));
        EXPECT_EQ(waveInClose(in), MMRESULT(MMSYSERR_NOERROR));
    }
}

TEST_F(WaveDevice, ADeviceWithoutAMicrophoneHasNoInputButStillPlays)
{
    Test_SetMicrophonePresent(false);
    EXPECT_EQ(waveInGetNumDevs(), 0u);
    WAVEFORMATEX f = Pcm(8000, 1);
    HWAVEIN in = nullptr;
    // With the microphone absent even WAVE_MAPPER finds no input, and the answer is a missing
    // driver, not a bad device number.
    EXPECT_EQ(waveInOpen(&in, WAVE_MAPPER, &f, Callback(), 0, CALLBACK_WINDOW), MMRESULT(MMSYSERR_NODRIVER));
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    EXPECT_EQ(waveOutClose(OpenOutput(8000, 1)), MMRESULT(MMSYSERR_NOERROR));

    // The microphone can come back while the program runs, and the next count and open see it at
    // once.
    Test_SetMicrophonePresent(true);
    EXPECT_EQ(waveInGetNumDevs(), 1u);
    EXPECT_EQ(waveInClose(OpenInput()), MMRESULT(MMSYSERR_NOERROR));
}

TEST_F(WaveDevice, ASoundFileBecomesTheMicrophoneAtItsRateAndLength)
{
    struct Case {
        DWORD rate;
        WORD channels;
        WORD bits;
        int ms;
    };
    // The cases cover both channel counts, both sample sizes and rates above, equal to and not a
    // multiple of the 8000 Hz that input records at.
    const Case cases[] = {
        {22050, 2, 16, 2000}, {11025, 1, 8, 1000}, {48000, 1, 16, 700}, {8000, 1, 16, 500}, {44100, 2, 8, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels, " << c.bits << " bits");
        device.WriteFile("tone.wav", WaveFileBytes(c.rate, c.channels, ToneAt(c.rate, c.channels, c.ms), c.bits));
        ASSERT_TRUE(Test_SetMicrophoneFromWave(u"\\tone.wav"));

        HWAVEIN in = OpenInput();
        // Recording takes 8 samples a millisecond, and 800 more leave 100 ms of silence after the
        // sound. For 2000 ms that makes 16800 samples, filled exactly when the clock has moved
        // 2100 ms.
        WaveBuffer b(size_t(c.ms) * 8 + 800);
        Add(in, b);
        ASSERT_EQ(waveInStart(in), MMRESULT(MMSYSERR_NOERROR));
        Test_AdvanceClock(c.ms + 100);
        ASSERT_EQ(Returned(MM_WIM_DATA), std::vector<WAVEHDR *>{&b.header});
        EXPECT_EQ(waveInClose(in), MMRESULT(MMSYSERR_NOERROR));

        // Searches backwards for the last sample that is not 0. Its distance from the reverse end
        // is its index plus one, which is the length of the sound.
        auto lastSound = std::find_if(b.data.rbegin(), b.data.rend(), [](int16_t v) { return v != 0; });
        const long length = long(b.data.rend() - lastSound);
        // 160 samples are 20 ms, room for the rate conversion and for a tone that ends close to
        // zero.
        EXPECT_LE(std::labs(length - long(c.ms) * 8), 160L) << length;
        EXPECT_NEAR(StrongestFrequency(std::vector<int16_t>(b.data.begin(), b.data.begin() + length)), 440, 20);
        // Two channels mix to their mean.
        const double peak = *std::max_element(b.data.begin(), b.data.end());
        // ToneAt gives the second channel half the strength, so the mean is (12000 + 6000) / 2 =
        // 9000. The peak may be 5% off.
        const double strength = c.channels == 2 ? 9000 : 12000;
        EXPECT_NEAR(peak, strength, strength / 20);
    }
}

TEST_F(WaveDevice, AnyOtherFileLeavesTheMicrophoneAsItWas)
{
    const std::vector<int16_t> tone = ToneAt(8000, 1, 100);
    const std::vector<int16_t> stereo = ToneAt(8000, 2, 100);
    std::string noData = WaveFileBytes(8000, 1, {});
    // Without samples the file is its 44-byte header; cutting it to 36 removes the data chunk's
    // name and size and leaves the format whole.
    noData.resize(36);
    std::string misaligned = WaveFileBytes(8000, 1, tone);
    // Byte 32 is the low byte of the block size, which is 2 for 16-bit mono.
    misaligned[32] = 4;
    struct Case {
        const char *what;
        std::string bytes;  // empty: no file
    };
    const Case cases[] = {
        {"no file", ""},
        {"not a sound", std::string(200, 'x')},
        {"24 bits", WaveFileBytes(8000, 1, tone, 24)},
        {"not PCM", WaveFileBytes(8000, 1, tone, 16, 2)},
        {"three channels", WaveFileBytes(8000, 3, tone)},
        {"below 8000 Hz", WaveFileBytes(7999, 1, tone)},
        {"above 48000 Hz", WaveFileBytes(48001, 2, stereo)},
        {"no data chunk", noData},
        {"block size of another format", misaligned},
    };
    const std::vector<int16_t> kept = Ramp(800);
    Test_SetMicrophone(kept.data(), kept.size());
    // Reads the stored file whole, header included, so that any rewriting shows and not just a
    // change of sound.
    auto microphoneBytes = [&] {
        std::ifstream file(device.Root() + "/audio/microphone.wav", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string microphone = microphoneBytes();
    // 800 samples take 1600 bytes after the 44-byte header. This also proves the file is there; a
    // missing one would read as empty every time and let the comparisons below pass.
    ASSERT_EQ(microphone.size(), 44u + 1600u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before, so that a case without bytes really has none.
        DeleteFileW(u"\\sound.wav");
        if (!c.bytes.empty())
            device.WriteFile("sound.wav", c.bytes);
        EXPECT_FALSE(Test_SetMicrophoneFromWave(u"\\sound.wav"));
        EXPECT_EQ(microphoneBytes(), microphone);
    }
    EXPECT_FALSE(Test_SetMicrophoneFromWave(nullptr));
}

TEST_F(WaveDevice, StopReturnsThePartlyFilledBufferAndResetReturnsTheRest)
{
    // A full second of sound, so that the 250 ms recorded below do not run into silence. The start
    // value 7 sets it apart from the default ramp.
    std::vector<int16_t> microphone = Ramp(8000, 7);
    Test_SetMicrophone(microphone.data(), microphone.size());
    HWAVEIN in = OpenInput();
    WaveBuffer a(1600), b(1600), c(1600);
    Add(in, a);
    Add(in, b);
    Add(in, c);
    // Stopping before anything was recorded changes nothing.
    EXPECT_EQ(waveInStop(in), MMRESULT(MMSYSERR_NOERROR));
    // Queued buffers keep the input open even though nothing was ever recorded into them.
    EXPECT_EQ(waveInClose(in), MMRESULT(WAVERR_STILLPLAYING));

    ASSERT_EQ(waveInStart(in), MMRESULT(MMSYSERR_NOERROR));
    // 200 ms fill the first buffer and the other 50 ms put 400 samples into the second.
    Test_AdvanceClock(250);
    EXPECT_EQ(Returned(MM_WIM_DATA), std::vector<WAVEHDR *>{&a.header});
    ASSERT_EQ(waveInStop(in), MMRESULT(MMSYSERR_NOERROR));
    // Stopping hands back the buffer in progress at once, with the bytes it has so far, and leaves
    // alone the one not yet begun.
    EXPECT_EQ(Returned(MM_WIM_DATA), std::vector<WAVEHDR *>{&b.header});
    EXPECT_EQ(b.header.dwBytesRecorded, 400 * 2u) << "50 ms at 8000 Hz";
    EXPECT_TRUE(std::equal(b.data.begin(), b.data.begin() + 400, microphone.begin() + 1600));
    EXPECT_EQ(c.header.dwFlags, DWORD(WHDR_PREPARED | WHDR_INQUEUE)) << "the empty buffer stays queued";

    // A stopped device records nothing more.
    Test_AdvanceClock(1000);
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_EQ(waveInReset(in), MMRESULT(MMSYSERR_NOERROR));
    EXPECT_EQ(Returned(MM_WIM_DATA), std::vector<WAVEHDR *>{&c.header});
    // Reset hands back a buffer that was never begun as done with 0 bytes, so done alone does not
    // mean there is sound in it. After that the device can be closed.
    EXPECT_EQ(c.header.dwBytesRecorded, 0u);
    EXPECT_EQ(c.header.dwFlags, DWORD(WHDR_PREPARED | WHDR_DONE));
    EXPECT_EQ(waveInUnprepareHeader(in, &c.header, sizeof(WAVEHDR)), MMRESULT(MMSYSERR_NOERROR));
    EXPECT_EQ(waveInClose(in), MMRESULT(MMSYSERR_NOERROR));
}

TEST_F(WaveDevice, OutputBuffersEndInSampleTimeAndPauseHoldsThePosition)
{
    HWAVEOUT out = OpenOutput(8000, 1);
    // The different fills let the speaker take show the order in which the buffers were played.
    WaveBuffer a(800, 11), b(800, 22), c(800, 33);
    Write(out, a);
    Write(out, b);
    Test_AdvanceClock(99);
    EXPECT_TRUE(TakePosted().empty());
    // 99 ms at 8 samples a millisecond make 792: the position moves inside a buffer and not just
    // at its end.
    EXPECT_EQ(Position(out, TIME_SAMPLES), 792u);
    Test_AdvanceClock(1);
    EXPECT_EQ(Returned(MM_WOM_DONE), std::vector<WAVEHDR *>{&a.header});
    EXPECT_EQ(Position(out, TIME_SAMPLES), 800u);
    EXPECT_EQ(Position(out, TIME_MS), 100u);

    // Pauses 30 ms into the second buffer, so the position stands at 130 ms however long the pause
    // lasts.
    Test_AdvanceClock(30);
    ASSERT_EQ(waveOutPause(out), MMRESULT(MMSYSERR_NOERROR));
    Test_AdvanceClock(5000);
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_EQ(Position(out, TIME_MS), 130u);
    // A buffer written while paused waits too.
    Write(out, c);
    Test_AdvanceClock(5000);
    EXPECT_TRUE(TakePosted().empty());

    ASSERT_EQ(waveOutRestart(out), MMRESULT(MMSYSERR_NOERROR));
    // The second buffer still has 70 of its 100 ms to play: it is not done after 69 and is done
    // after one more. The third, written during the pause, follows it without a gap.
    Test_AdvanceClock(69);
    EXPECT_TRUE(TakePosted().empty());
    Test_AdvanceClock(1);
    EXPECT_EQ(Returned(MM_WOM_DONE), std::vector<WAVEHDR *>{&b.header});
    Test_AdvanceClock(100);
    EXPECT_EQ(Returned(MM_WOM_DONE), std::vector<WAVEHDR *>{&c.header});

    // Out of buffers the position waits for the next one.
    Test_AdvanceClock(1000);
    // Three buffers of 800 samples were played; the idle second adds nothing.
    EXPECT_EQ(Position(out, TIME_SAMPLES), 2400u);
    Write(out, a);
    Test_AdvanceClock(50);
    // 50 ms of the new buffer add 400 samples to the 2400 before it.
    EXPECT_EQ(Position(out, TIME_SAMPLES), 2800u);
    Test_AdvanceClock(50);
    EXPECT_EQ(Returned(MM_WOM_DONE), std::vector<WAVEHDR *>{&a.header});
    EXPECT_EQ(waveOutClose(out), MMRESULT(MMSYSERR_NOERROR));

    auto takes = Test_ReadSpeakerTakes();
    // One open makes one take, and neither the pauses nor the idle time leave silence in it: the
    // samples are the four buffers end to end.
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].rate, 8000u);
    EXPECT_EQ(takes[0].channels, 1);
    std::vector<int16_t> played;
    for (WaveBuffer *w : {&a, &b, &c, &a})
        played.insert(played.end(), w->data.begin(), w->data.end());
    EXPECT_EQ(takes[0].samples, played);
}

TEST_F(WaveDevice, PositionCountsFramesAtAnyRate)
{
    // 1000 stereo frames at 44.1 kHz last 22.68 ms: done at the 23rd ms.
    HWAVEOUT out = OpenOutput(44100, 2);
    // 2000 samples are 1000 frames, as each frame holds one sample for each of the two channels.
    WaveBuffer b(2000, 5);
    Write(out, b);
    Test_AdvanceClock(10);
    // 44100 * 10 / 1000 = 441 frames; counting single samples would give 882.
    EXPECT_EQ(Position(out, TIME_SAMPLES), 441u);
    EXPECT_EQ(Position(out, TIME_MS), 10u);
    Test_AdvanceClock(12);
    EXPECT_TRUE(TakePosted().empty());
    Test_AdvanceClock(1);
    EXPECT_EQ(Returned(MM_WOM_DONE), std::vector<WAVEHDR *>{&b.header});
    EXPECT_EQ(Position(out, TIME_SAMPLES), 1000u);
    // The position comes from the frames played and not from the clock, which has moved 23 ms:
    // 1000 frames at 44100 Hz round down to 22.
    EXPECT_EQ(Position(out, TIME_MS), 22u);

    // A time type the device does not keep is answered in milliseconds.
    MMTIME t{};
    t.wType = 0x0004;
    EXPECT_EQ(waveOutGetPosition(out, &t, sizeof(t)), MMRESULT(MMSYSERR_NOERROR));
    // The call succeeds but changes the type, so a caller must look at wType before reading the
    // value.
    EXPECT_EQ(t.wType, UINT(TIME_MS));
    EXPECT_EQ(t.u.ms, 22u);
    EXPECT_EQ(waveOutClose(out), MMRESULT(MMSYSERR_NOERROR));
}

TEST_F(WaveDevice, ResetReturnsEveryBufferAndTheSpeakerKeepsWhatWasPlayed)
{
    HWAVEOUT out = OpenOutput(8000, 1);
    WaveBuffer a(800), b(800);
    // Each sample differs from the rest, so the take shows exactly where the reset cut the buffer
    // off.
    for (size_t i = 0; i < a.data.size(); ++i)
        a.data[i] = int16_t(i + 1);
    Write(out, a);
    Write(out, b);
    Test_AdvanceClock(50);
    ASSERT_EQ(waveOutPause(out), MMRESULT(MMSYSERR_NOERROR));
    ASSERT_EQ(waveOutReset(out), MMRESULT(MMSYSERR_NOERROR));
    // The half-played buffer and the one not yet begun both come back as done, in the order they
    // were written, although the output is paused.
    EXPECT_EQ(Returned(MM_WOM_DONE), (std::vector<WAVEHDR *>{&a.header, &b.header}));
    EXPECT_EQ(a.header.dwFlags, DWORD(WHDR_PREPARED | WHDR_DONE));
    EXPECT_EQ(b.header.dwFlags, DWORD(WHDR_PREPARED | WHDR_DONE));
    EXPECT_EQ(Position(out, TIME_SAMPLES), 0u);

    // After a reset the device plays again from position 0, unpaused.
    Write(out, b);
    Test_AdvanceClock(100);
    EXPECT_EQ(Returned(MM_WOM_DONE), std::vector<WAVEHDR *>{&b.header});
    EXPECT_EQ(Position(out, TIME_SAMPLES), 800u);
    EXPECT_EQ(waveOutClose(out), MMRESULT(MMSYSERR_NOERROR));

    auto takes = Test_ReadSpeakerTakes();
    ASSERT_EQ(takes.size(), 1u);
    // The first 50 ms make 400 samples. The rest of that buffer is dropped, and what is played
    // after the reset goes into the same take.
    std::vector<int16_t> played(a.data.begin(), a.data.begin() + 400);
    played.insert(played.end(), b.data.begin(), b.data.end());
    EXPECT_EQ(takes[0].samples, played);
}

TEST_F(WaveDevice, EveryOutputOpenIsATakeNumberedInOrder)
{
    struct Open {
        DWORD rate;
        WORD channels;
        size_t samples;
    };
    // 160 mono samples at 8000 Hz last 20 ms and 960 stereo ones at 48000 Hz last 10, so one step
    // of 20 ms ends either. The last open writes nothing and must still leave a take, empty but
    // with its format.
    const Open opens[] = {{8000, 1, 160}, {48000, 2, 960}, {22050, 1, 0}};
    for (const Open &o : opens) {
        HWAVEOUT out = OpenOutput(o.rate, o.channels);
        WaveBuffer b(o.samples, 3);
        if (o.samples) {
            Write(out, b);
            Test_AdvanceClock(20);
        }
        EXPECT_EQ(waveOutClose(out), MMRESULT(MMSYSERR_NOERROR));
    }
    auto takes = Test_ReadSpeakerTakes();
    ASSERT_EQ(takes.size(), std::size(opens));
    for (size_t i = 0; i < takes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(takes[i].rate, opens[i].rate);
        EXPECT_EQ(takes[i].channels, opens[i].channels);
        EXPECT_EQ(takes[i].samples, std::vector<int16_t>(opens[i].samples, 3));
        // The file names count from 1, while the list of takes counts from 0.
        std::string name = device.Root() + "/audio/speaker-" + std::to_string(i + 1) + ".wav";
        EXPECT_EQ(access(name.c_str(), R_OK), 0) << name;
    }
}

TEST_F(WaveDevice, BuffersEndOnTheHostClockToo)
{
    // Replaces the driven clock that SetUp chose, so from here on time passes by itself.
    Test_UseHostClock();
    HWAVEOUT out = OpenOutput(8000, 1);
    WaveBuffer b(80);
    Write(out, b);
    // 10 ms of sound, given a few seconds of a busy machine.
    std::vector<Posted> posted;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Looks every 5 ms and leaves with the first message. The time limit turns a buffer that never
    // comes back into a failed check below instead of a test that hangs.
    while (posted.empty() && std::chrono::steady_clock::now() < until) {
        posted = TakePosted();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, UINT(MM_WOM_DONE));
    EXPECT_EQ(waveOutClose(out), MMRESULT(MMSYSERR_NOERROR));
}

}  // namespace wavedevice_test
