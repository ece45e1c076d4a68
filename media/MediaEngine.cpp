/*
 * Forwards the audio and video engine objects to entries of the engine library, found by name at
 * each call. Initialising goes through one shared routine that creates the library's instance,
 * stores its handle in the object and passes it the folder and the callbacks; later calls hand
 * that handle back. The same file builds the callback table and registers, at program start, the
 * functions with which the core makes, starts and ends its instances.
 */
#include "media/MediaEngine.h"

#include <new>

#include "core/framework/EngineInstances.h"
#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "core/media/MediaTypes.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

// These types must match the library's exports exactly: the lookup casts to them unchecked, so a
// mismatch shows only when the call is made.
typedef ULONG_PTR (*PFN_CREATE)();
typedef int (*PFN_INIT)(ULONG_PTR instance, LPCWSTR folder, HINSTANCE module, const ENGINE_CALLBACKS *callbacks);
// Takes the address of the handle word, where the other entries take its value.
typedef int (*PFN_RELEASE)(ULONG_PTR *handleWord);
typedef int (*PFN_ENGINE_TYPE)();
typedef int (*PFN_DURATION)(ULONG_PTR instance, LPCWSTR path);
typedef int (*PFN_LOAD_FILE)(ULONG_PTR instance, LPCWSTR path, HWND owner, int flag);
typedef int (*PFN_UNLOAD_FILE)(ULONG_PTR instance);
typedef PACKED_DIB *(*PFN_FIRST_FRAME)(ULONG_PTR instance, LPCWSTR path, const int *box);
typedef int (*PFN_VIDEO_INFO)(ULONG_PTR instance, LPCWSTR path, int *width, int *height, int *duration, int flag);

// The entry of the engine library, looked up afresh at every call; null when
// the library or the entry is missing.
template <typename T>
T Entry(LPCWSTR name) {
    // The module is fetched at each call and no entry is cached, so no pointer kept here can
    // outlive the library.
    HINSTANCE module = QVR_Global::GetEngineDll();
    // Through void*: the entry's real type is known only here.
    return module ? reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddressW(module, name))) : nullptr;
}

// Gives the callback slot a function that returns a plain DWORD.
DWORD TypeFromExtension(LPCWSTR path, BOOL onlySupported) {
    return Media_TypeFromExtension(path, onlySupported);
}

// The last slot depends on the kind: video gets the YUV conversion, audio the extension lookup.
// The slot not chosen stays null from the zeroed table.
ENGINE_CALLBACKS BuildCallbacks(bool video) {
    ENGINE_CALLBACKS table = {};
    table.pfnDrmOpenOptions = Drm_EngineOpenOptions;
    table.pfnAllocDib = Image_AllocDib;
    table.pfnFreeDib = Image_FreeDib;
    table.pfnDrmSupported = Drm_IsSupported;
    table.pfnDrmCheckFile = Drm_CheckFile;
    table.pfnDrmCanUse = Drm_CanUse;
    if (video)
        table.pfnYuv420ToRgb24 = Yuv420_ToRgb24;
    else
        table.pfnMediaTypeFromExtension = TypeFromExtension;
    return table;
}

// Creation then initialisation, alike for both kinds. A library without the
// creation entry keeps the handle as it was.
int InitEngine(ULONG_PTR *handle, LPCWSTR createName, LPCWSTR initName, PFN_RELEASE (*release)(),
               LPCWSTR folder, HINSTANCE instance, ENGINE_CALLBACKS *callbacks) {
    // Without the library the handle is not touched.
    if (!QVR_Global::GetEngineDll())
        return 0;
    if (auto create = Entry<PFN_CREATE>(createName)) {
        *handle = create();
        // A failed creation still goes through the library's release entry, with the address of
        // the zero handle, and initialisation is skipped.
        if (!*handle) {
            if (PFN_RELEASE releaseEntry = release())
                releaseEntry(handle);
            return 0;
        }
    }
    // Also reached when the creation entry is missing; initialisation then gets whatever handle
    // the object already held.
    auto init = Entry<PFN_INIT>(initName);
    return init ? init(*handle, folder, instance, callbacks) : 0;
}

// The two kinds are released through differently named entries, so InitEngine is given one of
// these lookups and runs it only if creation fails.
PFN_RELEASE AudioRelease() {
    return Entry<PFN_RELEASE>(u"UnInit");
}

PFN_RELEASE VideoRelease() {
    return Entry<PFN_RELEASE>(u"DestroyVideoEngine");
}

// The calls the core makes, starts and ends the instances it keeps with.
template <typename Engine>
Engine *MakeEngine() {
    // Gives null when memory runs out, instead of throwing. The object has no library instance
    // until it is started.
    return new (std::nothrow) Engine();
}

// Folder setting and kind are template arguments, so each instantiation is a plain function with
// the signature that the table below needs.
template <typename Engine, int folderSetting, bool video>
BOOL StartEngine(Engine *engine, HINSTANCE instance) {
    ENGINE_CALLBACKS callbacks = BuildCallbacks(video);
    CString folder;
    Config_GetFolder(folderSetting, &folder);
    return engine->Init(folder, instance, &callbacks) != 0;
}

template <typename Engine>
void EndEngine(Engine *engine) {
    // Must come before the delete: the engine classes have no destructor that releases the
    // library's instance.
    engine->UnInit();
    delete engine;
}

// Make, start and end, first for audio and then for video. The table has static storage because
// its address is handed to the core.
constexpr ENGINE_INSTANCE_CALLS kInstanceCalls = {
    MakeEngine<QVR_AudioEngine>,
    StartEngine<QVR_AudioEngine, SETTING_FOLDER_AUDIO_DECODER, false>,
    EndEngine<QVR_AudioEngine>,
    MakeEngine<QVR_VideoEngine>,
    StartEngine<QVR_VideoEngine, SETTING_FOLDER_VIDEO_DECODER, true>,
    EndEngine<QVR_VideoEngine>,
};

// This binding is linked in wherever an engine's calls are used, so the core
// can make its instances wherever they can be used.
const struct InstanceCallsSetter {
    // Runs during static initialisation. The table is constexpr, so it is complete by then
    // whatever the order of other initialisers.
    InstanceCallsSetter() { Engine_SetInstanceCalls(&kInstanceCalls); }
} g_instanceCallsSetter;

}  // namespace

int QVR_AudioEngine::Init(LPCWSTR folder, HINSTANCE instance, ENGINE_CALLBACKS *callbacks) {
    return InitEngine(&m_hEngine, u"GetAudioEngine", u"Audio_Init", AudioRelease, folder, instance, callbacks);
}

// Without the library or its entry this returns 0 and leaves the handle as it is.
int QVR_AudioEngine::UnInit() {
    PFN_RELEASE release = AudioRelease();
    return release ? release(&m_hEngine) : 0;
}

// Static, since the entry takes no instance handle; it can be asked before Init.
int QVR_AudioEngine::GetEngineType() {
    auto entry = Entry<PFN_ENGINE_TYPE>(u"Audio_GetEngineType");
    return entry ? entry() : 0;
}

// The fallback is -1 here, unlike the 0 of the other int calls, so a missing library is not read
// as a sound of no length.
int QVR_AudioEngine::GetAudioFileDuration(LPCWSTR path) {
    auto entry = Entry<PFN_DURATION>(u"Audio_GetAudioFileDuration");
    return entry ? entry(m_hEngine, path) : -1;
}

int QVR_AudioEngine::LoadFile(LPCWSTR path, HWND ownerWindow, int flag) {
    auto entry = Entry<PFN_LOAD_FILE>(u"Audio_LoadFile");
    return entry ? entry(m_hEngine, path, ownerWindow, flag) : 0;
}

int QVR_AudioEngine::UnloadFile() {
    auto entry = Entry<PFN_UNLOAD_FILE>(u"Audio_UnloadFile");
    return entry ? entry(m_hEngine) : 0;
}

// The same road as for audio; only the entry names and the release lookup differ.
int QVR_VideoEngine::Init(LPCWSTR folder, HINSTANCE instance, ENGINE_CALLBACKS *callbacks) {
    return InitEngine(&m_hEngine, u"GetVideoEngine", u"Video_Init", VideoRelease, folder, instance, callbacks);
}

int QVR_VideoEngine::UnInit() {
    PFN_RELEASE release = VideoRelease();
    return release ? release(&m_hEngine) : 0;
}

PACKED_DIB *QVR_VideoEngine::LoadFirstFrame(LPCWSTR path, const int *box) {
    auto entry = Entry<PFN_FIRST_FRAME>(u"Video_LoadFirstFrame");
    return entry ? entry(m_hEngine, path, box) : nullptr;
}

// The out pointers are passed on untouched, so when the fallback 0 comes back they hold what the
// caller put there.
int QVR_VideoEngine::GetVideoInfo(LPCWSTR path, int *width, int *height, int *duration, int flag) {
    auto entry = Entry<PFN_VIDEO_INFO>(u"Video_GetVideoInfo");
    return entry ? entry(m_hEngine, path, width, height, duration, flag) : 0;
}
