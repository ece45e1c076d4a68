/*
 * Supplies the engine tests with a loaded library, engine instances, media files and a window for
 * the engine's notices. Engine calls go through entries looked up by name and cast to the function
 * types below. Media files are made together on the first request, in a temporary host folder, and
 * then served from memory; tests copy the bytes they need to the device. Tests that play sound
 * advance a driven clock in small steps and pump messages after each, which collects the notices
 * sent to the owner window.
 */
#include "EngineFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/testing.h"
#include "support/MediaFixtures.h"

extern "C" {
#include <opencore-amrnb/interf_enc.h>
}

namespace {

// Entry casts the looked-up address to these types unchecked, so each must match the exported
// function's real signature.
typedef ULONG_PTR (*PFN_CREATE)();
typedef int (*PFN_INIT)(ULONG_PTR, LPCWSTR, HINSTANCE, const ENGINE_CALLBACKS *);
typedef int (*PFN_RELEASE)(ULONG_PTR *);
typedef int (*PFN_DURATION)(ULONG_PTR, LPCWSTR);
typedef int (*PFN_LOAD)(ULONG_PTR, LPCWSTR, HWND, int);
typedef int (*PFN_UNLOAD)(ULONG_PTR);
typedef int (*PFN_INFO)(ULONG_PTR, LPCWSTR, int *, int *, int *, int);
typedef PACKED_DIB *(*PFN_FRAME)(ULONG_PTR, LPCWSTR, const int *);

std::string ReadHost(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Records a failure without stopping, so one command that fails still lets the other files be
// made. The command's own output is discarded.
void Run(const std::string &command) {
    int rc = std::system((command + " >/dev/null 2>&1").c_str());
    if (rc != 0)
        ADD_FAILURE() << "fixture command failed: " << command;
}

void WriteHost(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Order matters here: one_second.amr must exist before sound.3gp is wrapped from it, and
// two_seconds.3gp before its first frame is taken. At the end every file in the folder is read
// into the map under its bare name, so a new fixture needs only a new command.
std::map<std::string, std::string> MakeAll(const std::string &folder) {
    const std::string ff = "ffmpeg -nostdin -y -loglevel error ";
    WriteHost(folder + "/one_second.amr", MakeAmrSecond());
    WriteHost(folder + "/clip.3gp", Video3gp(2, true));
    Run(ff + "-i " + folder + "/one_second.amr -c:a copy " + folder + "/sound.3gp");
    Run(ff + "-f lavfi -i testsrc=size=176x144:rate=15:duration=2 -c:v mpeg4 -q:v 3 " + folder +
        "/two_seconds.3gp");
    Run(ff + "-f lavfi -i testsrc=size=176x144:rate=15:duration=2 -c:v libx264 -pix_fmt yuv420p " + folder +
        "/two_seconds.mp4");
    Run(ff + "-f lavfi -i sine=frequency=440:duration=2 -c:a libmp3lame -b:a 64k " + folder + "/two_seconds.mp3");
    Run(ff + "-f lavfi -i sine=frequency=440:sample_rate=8000:duration=1.5 -c:a pcm_s16le " + folder +
        "/one_and_a_half.wav");
    Run(ff + "-f lavfi -i sine=frequency=440:sample_rate=16000:duration=3 -c:a aac -b:a 32k " + folder +
        "/three_seconds.aac");
    // ffmpeg's own first frame at 88 x 72, to compare the engine's with.
    Run(ff + "-i " + folder + "/two_seconds.3gp -frames:v 1 -vf scale=88:72 " + folder + "/first_88x72.png");
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadHost(entry.path().string());
    return files;
}

struct FixtureStore {
    std::string folder;
    std::map<std::string, std::string> files;
    FixtureStore() {
        char pattern[] = "/tmp/engine-fixtures-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        folder = mkdtemp(pattern);
        files = MakeAll(folder);
    }
    ~FixtureStore() { std::filesystem::remove_all(folder); }
};

// Built on first use, so a run that asks for no media never starts ffmpeg; the folder is removed
// when the program exits.
FixtureStore &Store() {
    static FixtureStore store;
    return store;
}

// Writes a MIDI variable-length number. Groups of seven bits are collected lowest first and then
// pushed in reverse, with the high bit set on all but the last byte written: 384 gives 00, then
// 83, and goes out as 83 00. Four bytes hold values below 2^28, which is the limit for callers.
void PutVarLength(std::string *out, uint32_t value) {
    char bytes[4];
    int n = 0;
    bytes[n++] = static_cast<char>(value & 0x7F);
    while (value >>= 7)
        bytes[n++] = static_cast<char>((value & 0x7F) | 0x80);
    while (n--)
        out->push_back(bytes[n]);
}

void PutBig(std::string *out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Appends a set-tempo event whose value takes three bytes: 500000 microseconds goes out as 07 A1
// 20.
void PutTempo(std::string *track, uint32_t delta, uint32_t tempo) {
    PutVarLength(track, delta);
    track->append("\xFF\x51\x03", 3);
    PutBig(track, tempo, 3);
}

}  // namespace

const EngineLibrary &EngineLibrary::Shared() {
    // Held by a pointer that is never deleted, so the module stays loaded until the process ends
    // and no static destructor unloads it while other statics are still going away.
    static const EngineLibrary *library = new EngineLibrary();
    return *library;
}

EngineLibrary::EngineLibrary() : m_module(LoadLibraryW(u"Engine.dll")) {}

EngineLibrary::~EngineLibrary() {
    if (m_module)
        FreeLibrary(m_module);
}

// The video flag picks the pair of create and init entries here and the matching release entry in
// the destructor. A failed init is recorded, but the object still exists and the test goes on.
EngineInstance::EngineInstance(const EngineLibrary &library, bool video, const ENGINE_CALLBACKS &callbacks)
    : m_library(library), m_video(video) {
    m_handle = library.Entry<PFN_CREATE>(video ? u"GetVideoEngine" : u"GetAudioEngine")();
    EXPECT_NE(library.Entry<PFN_INIT>(video ? u"Video_Init" : u"Audio_Init")(m_handle, u"", nullptr, &callbacks),
              0);
}

EngineInstance::~EngineInstance() {
    m_library.Entry<PFN_RELEASE>(m_video ? u"DestroyVideoEngine" : u"UnInit")(&m_handle);
    // The release entry gets the handle's address and is expected to clear it.
    EXPECT_EQ(m_handle, 0u);
}

int EngineInstance::Duration(LPCWSTR path) const {
    return m_library.Entry<PFN_DURATION>(u"Audio_GetAudioFileDuration")(m_handle, path);
}

int EngineInstance::Load(LPCWSTR path) const {
    // No owner window is passed, so this suits tests of the returned length; playback tests load
    // with their own window.
    return m_library.Entry<PFN_LOAD>(u"Audio_LoadFile")(m_handle, path, nullptr, 1);
}

int EngineInstance::Unload() const {
    return m_library.Entry<PFN_UNLOAD>(u"Audio_UnloadFile")(m_handle);
}

int EngineInstance::Info(LPCWSTR path, int *width, int *height, int *duration) const {
    return m_library.Entry<PFN_INFO>(u"Video_GetVideoInfo")(m_handle, path, width, height, duration, 0);
}

PACKED_DIB *EngineInstance::FirstFrame(LPCWSTR path, int boxWidth, int boxHeight) const {
    int box[2] = {boxWidth, boxHeight};
    return m_library.Entry<PFN_FRAME>(u"Video_LoadFirstFrame")(m_handle, path, box);
}

ENGINE_CALLBACKS VideoCallbacks() {
    ENGINE_CALLBACKS table = {};
    table.pfnAllocDib = Image_AllocDib;
    table.pfnFreeDib = Image_FreeDib;
    table.pfnYuv420ToRgb24 = Yuv420_ToRgb24;
    return table;
}

// The reference stays valid until the store is destroyed at exit. An unknown name records a
// failure and yields a static empty string, so the caller still has something to refer to.
const std::string &MediaFixtures::Bytes(const std::string &name) {
    static const std::string none;
    auto it = Store().files.find(name);
    EXPECT_NE(it, Store().files.end()) << name << " was not made";
    return it == Store().files.end() ? none : it->second;
}

const std::string &MediaFixtures::Folder() {
    return Store().folder;
}

std::string MakeAmrSecond() {
    void *encoder = Encoder_Interface_init(0);
    std::string file = "#!AMR\n";
    short speech[160];
    unsigned char frame[64];
    for (int n = 0; n < 50; ++n) {
        // The phase runs on from frame to frame through n * 160 + i, so the tone has no jumps; 50
        // frames of 160 samples make 8000, one second at 8000 Hz.
        for (int i = 0; i < 160; ++i)
            speech[i] = static_cast<short>(8000 * std::sin((n * 160 + i) * 2 * M_PI * 440 / 8000));
        int bytes = Encoder_Interface_Encode(encoder, MR122, speech, frame, 0);
        file.append(reinterpret_cast<char *>(frame), static_cast<size_t>(bytes));
    }
    Encoder_Interface_exit(encoder);
    return file;
}

// The length follows from ticks and tempo: 4 quarters of 96 ticks are 384 ticks, 2 s at 500000
// microseconds a quarter. The second half has as many ticks at secondTempo, so the same tempo
// there gives 4 s in all.
std::string MakeMidi(int quarters, int secondTempo, int ticksPerQuarter) {
    std::string track;
    PutTempo(&track, 0, 500000);
    // A note held over the first part, released with running status.
    PutVarLength(&track, 0);
    track.append("\x90\x3C\x40", 3);
    PutVarLength(&track, static_cast<uint32_t>(quarters * ticksPerQuarter));
    // Velocity 0 releases the note. The explicit length keeps that zero byte, which would
    // otherwise end the string.
    track.append("\x3C\x00", 2);
    PutTempo(&track, 0, static_cast<uint32_t>(secondTempo));
    // The delta before the end-of-track event is what gives the second part its length, as no note
    // sounds there.
    PutVarLength(&track, static_cast<uint32_t>(quarters * ticksPerQuarter));
    track.append("\xFF\x2F\x00", 3);
    std::string file = "MThd";
    PutBig(&file, 6, 4);
    PutBig(&file, 0, 2);
    PutBig(&file, 1, 2);
    PutBig(&file, static_cast<uint32_t>(ticksPerQuarter), 2);
    file += "MTrk";
    // The chunk states its size up front, so the track is built in full before the header is
    // written.
    PutBig(&file, static_cast<uint32_t>(track.size()), 4);
    return file + track;
}

void PrintTo(const EngineNote &note, std::ostream *out) {
    *out << "{" << note.message << ", " << note.wParam << ", " << note.lParam << "}";
}

EngineOwnerTest::EngineOwnerTest() {
    Test_DriveClock(SYSTEMTIME{2025, 6, 0, 2, 9, 0, 0, 0});
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"EngineOwnerWindow";
    RegisterClassW(&wc);
    m_owner = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(m_owner, nullptr);
}

EngineOwnerTest::~EngineOwnerTest() {
    DestroyWindow(m_owner);
    Test_UseHostClock();
}

// Queued messages are handled first, at the old time, and again after each step, so 250 ms goes as
// 100, 100 and 50. One big step would let the engine's window answer its buffers late. Zero or
// less only pumps.
void EngineOwnerTest::Advance(int ms) {
    Pump();
    while (ms > 0) {
        const int step = std::min(ms, 100);
        Test_AdvanceClock(static_cast<ULONGLONG>(step));
        Pump();
        ms -= step;
    }
}

void EngineOwnerTest::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Notices for the owner are kept instead of dispatched; everything else, including
        // messages for the engine's own window, must be dispatched or playback would stall.
        if (msg.hwnd == m_owner && msg.message >= WM_USER)
            m_notes.push_back({msg.message, static_cast<DWORD>(msg.wParam), msg.lParam});
        else
            DispatchMessageW(&msg);
    }
}

std::vector<EngineNote> EngineOwnerTest::Notes() {
    Pump();
    // The exchange empties the list, so each notice is returned once.
    return std::exchange(m_notes, {});
}
