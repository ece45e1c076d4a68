// Recording the microphone into raw AMR-NB files through the encoder module:
// the progress the owner hears, the size limit, stopping, write failures,
// what is refused, and the file as FFmpeg reads it back.
#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "EngineFixtures.h"
#include "platform/testing.h"

namespace engine_recorder_test {

typedef ULONG_PTR (*PFN_GET_RECORD)(int type);
typedef int (*PFN_RECORD_START)(ULONG_PTR handle, LPCWSTR path, HWND window, int limit, int type);
typedef int (*PFN_RECORD_STOP)(ULONG_PTR handle);
typedef int (*PFN_DESTROY_RECORD)(ULONG_PTR *handleWord);

constexpr int kHeader = 6;
constexpr int kFrame = 32;
constexpr LPCWSTR kPath = u"\\My Documents\\voice.amr";
constexpr const char *kHostPath = "My Documents/voice.amr";

class RecorderTest : public EngineOwnerTest {
protected:
    RecorderTest() {
        std::filesystem::create_directories(device.Host("My Documents"));
        std::vector<int16_t> microphone = Tone(440, 5000);
        Test_SetMicrophone(microphone.data(), microphone.size());
    }
    ~RecorderTest() override {
        if (m_handle)
            Destroy(&m_handle);
    }

    ULONG_PTR Get(int type) const { return library.Entry<PFN_GET_RECORD>(u"GetRecordEngine")(type); }
    int Start(ULONG_PTR handle, LPCWSTR path, int limit) const {
        return library.Entry<PFN_RECORD_START>(u"Record_Start")(handle, path, Owner(), limit, 1);
    }
    int Stop(ULONG_PTR handle) const { return library.Entry<PFN_RECORD_STOP>(u"Record_Stop")(handle); }
    int Destroy(ULONG_PTR *word) const { return library.Entry<PFN_DESTROY_RECORD>(u"DestroyRecordEngine")(word); }

    // Starts a recording into kPath kept in m_handle.
    void Begin(int limit) {
        m_handle = Get(1);
        ASSERT_NE(m_handle, 0u);
        ASSERT_EQ(Start(m_handle, kPath, limit), 1);
    }

    std::string Recorded() const { return device.ReadFile(kHostPath); }

    ULONG_PTR m_handle = 0;
};

// What the owner hears for `buffers` full buffers of a recording, and then
// its end when it reached the limit.
std::vector<EngineNote> Progress(int buffers, int limit, bool ended) {
    std::vector<EngineNote> notes;
    const LPARAM limitMs = (limit - kHeader) / kFrame * 20;
    for (int k = 1; k <= buffers; ++k) {
        notes.push_back({1245, DWORD(kHeader + k * 10 * kFrame), limit});
        notes.push_back({1244, DWORD(k * 200), limitMs});
    }
    if (ended) {
        notes.push_back({1245, DWORD(limit), limit});
        notes.push_back({1246, 0, 0});
    }
    return notes;
}

TEST_F(RecorderTest, FramesProgressAndTheLimit) {
    ASSERT_TRUE(library.Loaded());
    struct Case {
        const char *what;
        int limit;
        int recordMs;
        int frames;      // in the file
        int fullBuffers; // told before the end
        bool ended;      // by the limit
    };
    const Case cases[] = {
        {"one second, stopped", 100000, 1000, 50, 5, false},
        {"stopped inside a buffer keeps its whole frames", 100000, 1050, 52, 5, false},
        {"limit of 25 frames ends in the third buffer", kHeader + 25 * kFrame, 1000, 25, 2, true},
        {"a limit short of a frame rounds down", kHeader + 25 * kFrame + 31, 1000, 25, 2, true},
        {"a limit on a buffer's end", kHeader + 40 * kFrame, 2000, 40, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Begin(c.limit);
        Advance(c.recordMs);
        std::vector<EngineNote> heard = Notes();
        // Stopping is silent and allowed once the recording ended by itself.
        EXPECT_EQ(Stop(m_handle), 1);
        EXPECT_TRUE(Notes().empty());
        EXPECT_EQ(heard, Progress(c.fullBuffers, c.limit, c.ended));
        const std::string file = Recorded();
        EXPECT_EQ(file.size(), size_t(kHeader + c.frames * kFrame));
        EXPECT_EQ(file.substr(0, kHeader), "#!AMR\n");
        EXPECT_EQ(Destroy(&m_handle), 1);
        EXPECT_EQ(m_handle, 0u);
        // Nothing reaches the owner once the instance is gone.
        Advance(400);
        EXPECT_TRUE(Notes().empty());
    }
}

TEST_F(RecorderTest, TheFileIsAmrNbOfWhatTheMicrophoneHeard) {
    ASSERT_TRUE(library.Loaded());
    Begin(100000);
    Advance(2000);
    EXPECT_EQ(Stop(m_handle), 1);
    ASSERT_EQ(Recorded().size(), size_t(kHeader + 100 * kFrame));

    const std::string host = device.Host(kHostPath);
    EXPECT_EQ(HostOutput("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of "
                         "default=noprint_wrappers=1 '" +
                         host + "'"),
              "codec_name=amr_nb\nsample_rate=8000\nchannels=1\n");
    const std::string raw = device.Root() + "/decoded.raw";
    HostOutput("ffmpeg -nostdin -v error -y -i '" + host + "' -f s16le -ac 1 -ar 8000 '" + raw + "'");
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> decoded(16000);
    in.read(reinterpret_cast<char *>(decoded.data()), std::streamsize(decoded.size() * 2));
    ASSERT_EQ(in.gcount(), std::streamsize(decoded.size() * 2));
    // The encoder settles over its first frames; the tone is judged after.
    decoded.erase(decoded.begin(), decoded.begin() + 1600);
    EXPECT_NEAR(StrongestFrequency(decoded), 440, 20);
}

TEST_F(RecorderTest, AFailedWriteEndsWithTheFramesWrittenSoFar) {
    ASSERT_TRUE(library.Loaded());
    Begin(100000);
    // The host refuses to grow the file past 20 frames.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = kHeader + 20 * kFrame;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Advance(600);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    std::vector<EngineNote> expected = Progress(2, 100000, true);
    EXPECT_EQ(Notes(), expected);
    EXPECT_EQ(Stop(m_handle), 1);
    ASSERT_EQ(Recorded().size(), size_t(kHeader + 20 * kFrame));
    // The shorter file still reads as 20 whole frames.
    EngineInstance engine(library, false, ENGINE_CALLBACKS{});
    EXPECT_EQ(engine.Duration(kPath), 400);
    EXPECT_EQ(HostOutput("ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 '" +
                         device.Host(kHostPath) + "'"),
              "20\n");
}

TEST_F(RecorderTest, RefusedRecordingsLeaveNothingBehind) {
    ASSERT_TRUE(library.Loaded());
    // A type without an encoder, and a device without the encoder module.
    EXPECT_EQ(Get(0), 0u);
    Test_HideModule(u"amr.enc");
    EXPECT_EQ(Get(1), 0u);
    Test_HideModule(nullptr);

    struct Case {
        const char *what;
        LPCWSTR path;
        int limit;
    };
    const Case cases[] = {
        {"no path", nullptr, 100000},
        {"a folder that is not there", u"\\Missing\\voice.amr", 100000},
        {"a limit without room for a frame", kPath, kHeader + kFrame - 1},
    };
    ULONG_PTR handle = Get(1);
    ASSERT_NE(handle, 0u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Start(handle, c.path, c.limit), 0);
        Advance(400);
        EXPECT_TRUE(Notes().empty());
        EXPECT_EQ(Stop(handle), 1);
    }
    // A device without a microphone.
    Test_SetMicrophonePresent(false);
    EXPECT_EQ(Start(handle, kPath, 100000), 0);
    Advance(400);
    EXPECT_TRUE(Notes().empty());
    Test_SetMicrophonePresent(true);
    EXPECT_FALSE(std::filesystem::exists(device.Host(kHostPath)));
    EXPECT_FALSE(std::filesystem::exists(device.Host("Missing")));
    EXPECT_EQ(Stop(0), 0);
    EXPECT_EQ(Destroy(nullptr), 0);
    // Destroying a recording stops it and clears the word.
    ASSERT_EQ(Start(handle, kPath, 100000), 1);
    Advance(200);
    EXPECT_EQ(Destroy(&handle), 1);
    EXPECT_EQ(handle, 0u);
    Advance(400);
    EXPECT_EQ(Notes(), Progress(1, 100000, false));
    EXPECT_EQ(Recorded().size(), size_t(kHeader + 10 * kFrame));
}

}  // namespace engine_recorder_test
