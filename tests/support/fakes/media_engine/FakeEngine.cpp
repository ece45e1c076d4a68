// A stand-in for "Engine.dll" that the binding's tests put first on the
// module path. It answers fixed values and keeps a journal, in the
// environment, of every call with the handle value or handle word it got.
// FAKE_ENGINE_TYPE sets the engine type; FAKE_ENGINE_NO_INSTANCE=1 makes the
// creation entries return 0; FAKE_ENGINE_NO_PICTURE=1 makes every video read
// as one without a picture track (a picture size of 0 x 0).
//
// The entries are exported through the module's name table, not its symbols:
// FAKE_ENGINE_HIDE ("Record_Stop,DestroyRecordEngine") names entries left out
// of it when the module loads, which GetProcAddressW then does not find.
// FAKE_ENGINE_ANSWERS ("Audio_GetState=3,Video_LoadFile=-2") sets what the
// playback and recorder entries answer, read at every call; an entry not
// named answers 1 (a pointer 0, "GetRecordEngine" its fixed handle), except
// that the video entries answer as the real engine does: "Video_LoadFile" 0,
// "Video_GetEngineType" 2, and "Video_GetState" the state the video calls
// made (1 no file, 0 loaded, 3 playing, 4 paused; back to 1 with each new
// or released video instance). "Video_LoadFirstFrame.colour" and
// "Video_CaptureCurrentFrame.colour" (0xRRGGBB) make those entries give a
// picture of that colour, 320 x 240 fitted into the box, made through the
// instance's allocator.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "engine/Engine.h"
#include "platform/windows.h"

// Found by name only through ModuleOrdinalExports below.
#define FAKE_ENTRY extern "C" __attribute__((visibility("hidden")))

namespace {

constexpr ULONG_PTR kAudioHandle = 0xA0D10;
constexpr ULONG_PTR kVideoHandle = 0x71DE0;

void Journal(const std::string &entry) {
    const char *old = std::getenv("FAKE_ENGINE_JOURNAL");
    std::string journal = old ? old : "";
    journal += entry + " ";
    setenv("FAKE_ENGINE_JOURNAL", journal.c_str(), 1);
}

std::string Hex(ULONG_PTR value) {
    char text[32];
    snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value));
    return text;
}

// Which of the eight slots are set, as a string of 0 and 1.
std::string Slots(const ENGINE_CALLBACKS *table) {
    if (!table)
        return "none";
    const void *const *slots = reinterpret_cast<const void *const *>(table);
    std::string bits;
    for (size_t i = 0; i < sizeof(ENGINE_CALLBACKS) / sizeof(void *); ++i)
        bits += slots[i] ? '1' : '0';
    return bits;
}

ULONG_PTR Create(const char *name, ULONG_PTR handle) {
    Journal(name);
    const char *none = std::getenv("FAKE_ENGINE_NO_INSTANCE");
    return none && *none == '1' ? 0 : handle;
}

// The video instance's state as the real engine keeps it.
enum { kVideoStopped = 0, kVideoEmpty = 1, kVideoPlaying = 3, kVideoPaused = 4 };
int g_videoState = kVideoEmpty;

void ResetVideoState() {
    g_videoState = kVideoEmpty;
}

// The word's value before it is cleared: the release entries get the
// address of the caller's handle word.
int Release(const char *name, ULONG_PTR *word) {
    Journal(std::string(name) + ":" + (word ? Hex(*word) : "null"));
    if (word)
        *word = 0;
    return 1;
}

}  // namespace

FAKE_ENTRY ULONG_PTR GetAudioEngine() {
    return Create("GetAudioEngine", kAudioHandle);
}

FAKE_ENTRY ULONG_PTR GetVideoEngine() {
    ResetVideoState();
    return Create("GetVideoEngine", kVideoHandle);
}

FAKE_ENTRY int Audio_Init(ULONG_PTR handle, LPCWSTR, HINSTANCE, const ENGINE_CALLBACKS *table) {
    Journal("Audio_Init:" + Hex(handle) + ":" + Slots(table));
    return 1;
}

namespace {

// The video instance's callbacks, for the pictures it hands out.
ENGINE_CALLBACKS g_videoCallbacks{};

}  // namespace

FAKE_ENTRY int Video_Init(ULONG_PTR handle, LPCWSTR, HINSTANCE, const ENGINE_CALLBACKS *table) {
    Journal("Video_Init:" + Hex(handle) + ":" + Slots(table));
    if (table)
        g_videoCallbacks = *table;
    return 1;
}

FAKE_ENTRY int UnInit(ULONG_PTR *word) {
    return Release("UnInit", word);
}

FAKE_ENTRY int DestroyVideoEngine(ULONG_PTR *word) {
    ResetVideoState();
    return Release("DestroyVideoEngine", word);
}

FAKE_ENTRY int Audio_GetEngineType() {
    const char *type = std::getenv("FAKE_ENGINE_TYPE");
    return type ? std::atoi(type) : 2;
}

FAKE_ENTRY int Audio_GetAudioFileDuration(ULONG_PTR handle, LPCWSTR) {
    Journal("Audio_GetAudioFileDuration:" + Hex(handle));
    return 7000;
}

FAKE_ENTRY int Audio_LoadFile(ULONG_PTR handle, LPCWSTR, HWND owner, int b) {
    Journal("Audio_LoadFile:" + Hex(handle) + ":" + std::to_string(reinterpret_cast<uintptr_t>(owner)) + ":" +
            std::to_string(b));
    return 7000;
}

FAKE_ENTRY int Audio_UnloadFile(ULONG_PTR handle) {
    Journal("Audio_UnloadFile:" + Hex(handle));
    return 1;
}

FAKE_ENTRY int Video_GetVideoInfo(ULONG_PTR handle, LPCWSTR, int *width, int *height, int *duration, int flag) {
    Journal("Video_GetVideoInfo:" + Hex(handle) + ":" + std::to_string(flag));
    const char *noPicture = std::getenv("FAKE_ENGINE_NO_PICTURE");
    const bool picture = !(noPicture && *noPicture == '1');
    if (width)
        *width = picture ? 320 : 0;
    if (height)
        *height = picture ? 240 : 0;
    if (duration)
        *duration = 5000;
    return 1;
}

// ---- Playback control and the voice recorder ----

namespace {

constexpr ULONG_PTR kRecordHandle = 0x4EC0;

// The value named in FAKE_ENGINE_ANSWERS for the entry, else fallback.
long long Answer(const char *entry, long long fallback) {
    const char *answers = std::getenv("FAKE_ENGINE_ANSWERS");
    if (!answers)
        return fallback;
    size_t length = std::strlen(entry);
    for (const char *item = answers; *item;) {
        const char *end = std::strchr(item, ',');
        if (!end)
            end = item + std::strlen(item);
        if (std::strncmp(item, entry, length) == 0 && item[length] == '=')
            return std::strtoll(item + length + 1, nullptr, 0);
        item = *end ? end + 1 : end;
    }
    return fallback;
}

std::string Text(LPCWSTR text) {
    if (!text)
        return "null";
    std::string narrow;
    for (; *text; ++text)
        narrow += *text < 0x80 ? char(*text) : '?';
    return narrow;
}

std::string Num(long long value) {
    return std::to_string(value);
}

std::string Window(HWND window) {
    return Hex(reinterpret_cast<ULONG_PTR>(window));
}

// ":a:b..." of the journal, appended field by field: GCC 12 at -O3 cannot
// bound the lengths in a chain starting `":" + string&&` and warns.
std::string Fields(std::initializer_list<std::string> fields) {
    std::string joined;
    for (const std::string &field : fields) {
        joined += ':';
        joined += field;
    }
    return joined;
}

// Journals "entry:handle[:argument...]" and gives the entry's answer.
int Call(const char *entry, ULONG_PTR handle, const std::string &arguments = "", int fallback = 1) {
    Journal(std::string(entry) + ":" + Hex(handle) + arguments);
    return int(Answer(entry, fallback));
}

// The state a video call moves to when it answered success.
void MoveVideoState(int result, std::initializer_list<int> from, int to) {
    if (result == 0)
        return;
    for (int state : from) {
        if (g_videoState == state) {
            g_videoState = to;
            return;
        }
    }
}

std::string Rect(HWND window, int left, int top, int right, int bottom) {
    return Fields({Window(window), Num(left), Num(top), Num(right), Num(bottom)});
}

}  // namespace

FAKE_ENTRY int Audio_IsUseVideoPlayer(ULONG_PTR handle) {
    return Call("Audio_IsUseVideoPlayer", handle);
}

FAKE_ENTRY int Audio_Play(ULONG_PTR handle, int a, int b, int c, int volume) {
    return Call("Audio_Play", handle, Fields({Num(a), Num(b), Num(c), Num(volume)}));
}

FAKE_ENTRY int Audio_Pause(ULONG_PTR handle) {
    return Call("Audio_Pause", handle);
}

FAKE_ENTRY int Audio_Stop(ULONG_PTR handle) {
    return Call("Audio_Stop", handle);
}

FAKE_ENTRY int Audio_GetState(ULONG_PTR handle) {
    return Call("Audio_GetState", handle);
}

FAKE_ENTRY int Audio_SetSpeaker(ULONG_PTR handle, int on) {
    return Call("Audio_SetSpeaker", handle, Fields({Num(on)}));
}

FAKE_ENTRY int Audio_SetRender(ULONG_PTR handle, int value) {
    return Call("Audio_SetRender", handle, Fields({Num(value)}));
}

FAKE_ENTRY int Video_GetEngineType() {
    Journal("Video_GetEngineType");
    return int(Answer("Video_GetEngineType", 2));
}

FAKE_ENTRY int Video_SetEngine(ULONG_PTR handle, HWND window, int left, int top, int right, int bottom) {
    return Call("Video_SetEngine", handle, Rect(window, left, top, right, bottom));
}

FAKE_ENTRY int Video_LoadFile(ULONG_PTR handle, LPCWSTR path, int flag) {
    int result = Call("Video_LoadFile", handle, Fields({Text(path), Num(flag)}), 0);
    g_videoState = result < 0 ? kVideoEmpty : kVideoStopped;
    return result;
}

FAKE_ENTRY int Video_UnloadFile(ULONG_PTR handle) {
    int result = Call("Video_UnloadFile", handle);
    g_videoState = kVideoEmpty;
    return result;
}

FAKE_ENTRY int Video_Play(ULONG_PTR handle, int volume) {
    int result = Call("Video_Play", handle, Fields({Num(volume)}));
    MoveVideoState(result, {kVideoStopped, kVideoPaused}, kVideoPlaying);
    return result;
}

FAKE_ENTRY int Video_Pause(ULONG_PTR handle, int value) {
    int result = Call("Video_Pause", handle, Fields({Num(value)}));
    MoveVideoState(result, {kVideoPlaying}, kVideoPaused);
    return result;
}

FAKE_ENTRY int Video_Stop(ULONG_PTR handle) {
    int result = Call("Video_Stop", handle);
    MoveVideoState(result, {kVideoPlaying, kVideoPaused}, kVideoStopped);
    return result;
}

FAKE_ENTRY int Video_GetState(ULONG_PTR handle) {
    return Call("Video_GetState", handle, "", g_videoState);
}

FAKE_ENTRY HWND Video_GetParentWnd(ULONG_PTR handle) {
    Journal("Video_GetParentWnd:" + Hex(handle));
    return reinterpret_cast<HWND>(Answer("Video_GetParentWnd", 0));
}

namespace {

// A picture of the colour named for the entry, the video's 320 x 240 fitted
// into the box; the entry's plain answer as a pointer when no colour is named.
PACKED_DIB *Picture(const char *entry, int boxWidth, int boxHeight) {
    const long long colour = Answer((std::string(entry) + ".colour").c_str(), -1);
    if (colour < 0 || !g_videoCallbacks.pfnAllocDib)
        return reinterpret_cast<PACKED_DIB *>(Answer(entry, 0));
    int width = 320, height = 240;
    if (boxWidth > 0 && boxHeight > 0 && (width > boxWidth || height > boxHeight)) {
        const double scale = std::min(double(boxWidth) / width, double(boxHeight) / height);
        width = std::max(1, int(width * scale + 0.5));
        height = std::max(1, int(height * scale + 0.5));
    }
    PACKED_DIB *dib = g_videoCallbacks.pfnAllocDib(width, height, 24);
    if (!dib)
        return nullptr;
    BYTE *row = reinterpret_cast<BYTE *>(dib + 1) + dib->header.biClrUsed * sizeof(RGBQUAD);
    const int stride = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y, row += stride)
        for (int x = 0; x < width; ++x) {
            row[3 * x] = BYTE(colour);
            row[3 * x + 1] = BYTE(colour >> 8);
            row[3 * x + 2] = BYTE(colour >> 16);
        }
    return dib;
}

}  // namespace

FAKE_ENTRY PACKED_DIB *Video_LoadFirstFrame(ULONG_PTR handle, LPCWSTR, const int *box) {
    Journal("Video_LoadFirstFrame:" + Hex(handle) + ":" + (box ? std::to_string(box[0]) + "x" + std::to_string(box[1]) : "null"));
    return Picture("Video_LoadFirstFrame", box ? box[0] : 0, box ? box[1] : 0);
}

FAKE_ENTRY PACKED_DIB *Video_CaptureCurrentFrame(ULONG_PTR handle) {
    Journal("Video_CaptureCurrentFrame:" + Hex(handle));
    return Picture("Video_CaptureCurrentFrame", 0, 0);
}

FAKE_ENTRY int Video_ResetRegion(ULONG_PTR handle, HWND window, int left, int top, int right, int bottom) {
    return Call("Video_ResetRegion", handle, Rect(window, left, top, right, bottom));
}

// The word's value as it came in; "Video_GetFlag.word" in the answers is
// written to it.
FAKE_ENTRY int Video_GetFlag(ULONG_PTR handle, int which, DWORD *word) {
    int result = Call("Video_GetFlag", handle, Fields({Num(which), word ? Num(*word) : "null"}));
    if (word)
        *word = DWORD(Answer("Video_GetFlag.word", *word));
    return result;
}

FAKE_ENTRY int Video_SetConfig(ULONG_PTR handle, int key, DWORD value) {
    return Call("Video_SetConfig", handle, Fields({Num(key), Hex(value)}));
}

FAKE_ENTRY int DestroyRecordEngine(ULONG_PTR *word) {
    Release("DestroyRecordEngine", word);
    return int(Answer("DestroyRecordEngine", 1));
}

FAKE_ENTRY ULONG_PTR GetRecordEngine(int type) {
    return Create(("GetRecordEngine:" + Num(type)).c_str(), ULONG_PTR(Answer("GetRecordEngine", kRecordHandle)));
}

FAKE_ENTRY int Record_Start(ULONG_PTR handle, LPCWSTR path, HWND window, int limit, int type) {
    return Call("Record_Start", handle, Fields({Text(path), Window(window), Num(limit), Num(type)}));
}

FAKE_ENTRY int Record_Stop(ULONG_PTR handle) {
    return Call("Record_Stop", handle);
}

// ---- The name table ----

namespace {

#define FAKE_EXPORT(name) {0, #name, reinterpret_cast<void *>(name)}

const MODULE_ORDINAL_EXPORT kEntries[] = {
    FAKE_EXPORT(GetAudioEngine),
    FAKE_EXPORT(GetVideoEngine),
    FAKE_EXPORT(Audio_Init),
    FAKE_EXPORT(Video_Init),
    FAKE_EXPORT(UnInit),
    FAKE_EXPORT(DestroyVideoEngine),
    FAKE_EXPORT(Audio_GetEngineType),
    FAKE_EXPORT(Audio_GetAudioFileDuration),
    FAKE_EXPORT(Audio_LoadFile),
    FAKE_EXPORT(Audio_UnloadFile),
    FAKE_EXPORT(Video_GetVideoInfo),
    FAKE_EXPORT(Video_LoadFirstFrame),
    FAKE_EXPORT(Audio_IsUseVideoPlayer),
    FAKE_EXPORT(Audio_Play),
    FAKE_EXPORT(Audio_Pause),
    FAKE_EXPORT(Audio_Stop),
    FAKE_EXPORT(Audio_GetState),
    FAKE_EXPORT(Audio_SetSpeaker),
    FAKE_EXPORT(Audio_SetRender),
    FAKE_EXPORT(Video_GetEngineType),
    FAKE_EXPORT(Video_SetEngine),
    FAKE_EXPORT(Video_LoadFile),
    FAKE_EXPORT(Video_UnloadFile),
    FAKE_EXPORT(Video_Play),
    FAKE_EXPORT(Video_Pause),
    FAKE_EXPORT(Video_Stop),
    FAKE_EXPORT(Video_GetState),
    FAKE_EXPORT(Video_GetParentWnd),
    FAKE_EXPORT(Video_CaptureCurrentFrame),
    FAKE_EXPORT(Video_ResetRegion),
    FAKE_EXPORT(Video_GetFlag),
    FAKE_EXPORT(Video_SetConfig),
    FAKE_EXPORT(DestroyRecordEngine),
    FAKE_EXPORT(GetRecordEngine),
    FAKE_EXPORT(Record_Start),
    FAKE_EXPORT(Record_Stop),
};

#undef FAKE_EXPORT

bool Hidden(const char *name) {
    const char *hide = std::getenv("FAKE_ENGINE_HIDE");
    if (!hide)
        return false;
    size_t length = std::strlen(name);
    for (const char *item = hide; (item = std::strstr(item, name)); item += length) {
        bool starts = item == hide || item[-1] == ',';
        if (starts && (item[length] == ',' || item[length] == '\0'))
            return true;
    }
    return false;
}

}  // namespace

// Filled as the module attaches; the loader reads it at every lookup.
extern "C" {
__attribute__((visibility("default"))) MODULE_ORDINAL_EXPORT ModuleOrdinalExports[std::size(kEntries) + 1];
}

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    size_t count = 0;
    for (const MODULE_ORDINAL_EXPORT &entry : kEntries) {
        if (!Hidden(entry.name))
            ModuleOrdinalExports[count++] = entry;
    }
    ModuleOrdinalExports[count] = {};
    return TRUE;
}
