// A stand-in for "Engine.dll" that the binding's tests put first on the
// module path. It answers fixed values and keeps a journal, in the
// environment, of every call with the handle value or handle word it got.
// FAKE_ENGINE_TYPE sets the engine type; FAKE_ENGINE_NO_INSTANCE=1 makes the
// creation entries return 0; FAKE_ENGINE_NO_PICTURE=1 makes every video read
// as one without a picture track (a picture size of 0 x 0).
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "platform/windows.h"

#define FAKE_ENTRY extern "C" __attribute__((visibility("default")))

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
    return Create("GetVideoEngine", kVideoHandle);
}

FAKE_ENTRY int Audio_Init(ULONG_PTR handle, LPCWSTR, HINSTANCE, const ENGINE_CALLBACKS *table) {
    Journal("Audio_Init:" + Hex(handle) + ":" + Slots(table));
    return 1;
}

FAKE_ENTRY int Video_Init(ULONG_PTR handle, LPCWSTR, HINSTANCE, const ENGINE_CALLBACKS *table) {
    Journal("Video_Init:" + Hex(handle) + ":" + Slots(table));
    return 1;
}

FAKE_ENTRY int UnInit(ULONG_PTR *word) {
    return Release("UnInit", word);
}

FAKE_ENTRY int DestroyVideoEngine(ULONG_PTR *word) {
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

FAKE_ENTRY int Audio_LoadFile(ULONG_PTR handle, LPCWSTR, int a, int b) {
    Journal("Audio_LoadFile:" + Hex(handle) + ":" + std::to_string(a) + ":" + std::to_string(b));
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

FAKE_ENTRY PACKED_DIB *Video_LoadFirstFrame(ULONG_PTR handle, LPCWSTR, const int *box) {
    Journal("Video_LoadFirstFrame:" + Hex(handle) + ":" + (box ? std::to_string(box[0]) + "x" + std::to_string(box[1]) : "null"));
    return nullptr;
}
