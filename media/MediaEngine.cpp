#include "media/MediaEngine.h"

#include <new>

#include "core/Global.h"
#include "core/Settings.h"
#include "store/DrmParts.h"
#include "store/MediaTypes.h"

namespace {

constexpr int kSettingSupportDrm = 97;      // IsSupportDrm
constexpr int kSettingVideoDecPath = 13;    // a folder setting
constexpr int kSettingAudioDecPath = 14;    // a folder setting

typedef ULONG_PTR (*PFN_CREATE)();
typedef int (*PFN_INIT)(ULONG_PTR instance, LPCWSTR folder, HINSTANCE module, const ENGINE_CALLBACKS *callbacks);
typedef int (*PFN_RELEASE)(ULONG_PTR *handleWord);
typedef int (*PFN_ENGINE_TYPE)();
typedef int (*PFN_DURATION)(ULONG_PTR instance, LPCWSTR path);
typedef int (*PFN_LOAD_FILE)(ULONG_PTR instance, LPCWSTR path, int a, int b);
typedef int (*PFN_UNLOAD_FILE)(ULONG_PTR instance);
typedef PACKED_DIB *(*PFN_FIRST_FRAME)(ULONG_PTR instance, LPCWSTR path, const int *box);
typedef int (*PFN_VIDEO_INFO)(ULONG_PTR instance, LPCWSTR path, int *width, int *height, int *duration, int flag);

// The entry of the engine library, looked up afresh at every call; null when
// the library or the entry is missing.
template <typename T>
T Entry(LPCWSTR name) {
    HINSTANCE module = QVR_Global::GetEngineDll();
    // Through void*: the entry's real type is known only here.
    return module ? reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddressW(module, name))) : nullptr;
}

BOOL DrmSupported() {
    return Config_GetDword(kSettingSupportDrm) != 0;
}

DWORD TypeFromExtension(LPCWSTR path, BOOL onlySupported) {
    return Media_TypeFromExtension(path, onlySupported);
}

ENGINE_CALLBACKS BuildCallbacks(bool video) {
    ENGINE_CALLBACKS table = {};
    table.pfnDrmOpenOptions = Drm_EngineOpenOptions;
    table.pfnAllocDib = Image_AllocDib;
    table.pfnFreeDib = Image_FreeDib;
    table.pfnDrmSupported = DrmSupported;
    table.pfnDrmCheckFile = Drm_CheckFile;
    table.pfnDrmCanUse = Drm_CanUse;
    if (video)
        table.pfnYuv420ToRgb24 = Yuv420_ToRgb24;
    else
        table.pfnMediaTypeFromExtension = TypeFromExtension;
    return table;
}

// The instance in `field`, made, initialised and kept on first use.
template <typename Engine>
Engine *InitInstance(Engine *QVR_Global::*field, int folderSetting, bool video) {
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global)
        return nullptr;
    if (global->*field)
        return global->*field;
    auto *engine = new (std::nothrow) Engine();
    if (!engine)
        return nullptr;
    global->*field = engine;
    ENGINE_CALLBACKS callbacks = BuildCallbacks(video);
    CString folder;
    Config_GetFolder(folderSetting, &folder);
    if (!engine->Init(folder, global->m_hInstance, &callbacks)) {
        engine->UnInit();
        delete engine;
        global->*field = nullptr;
    }
    return global->*field;
}

template <typename Engine>
BOOL UninitInstance(Engine *QVR_Global::*field) {
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global)
        return TRUE;
    if (Engine *engine = global->*field) {
        engine->UnInit();
        delete engine;
        global->*field = nullptr;
    }
    if (!global->m_pAudioEngine && !global->m_pAudioNotifyEngine && !global->m_pVideoEngine)
        QVR_Global::UnloadEngineModule();
    return TRUE;
}

// Creation then initialisation, alike for both kinds. A library without the
// creation entry keeps the handle as it was.
int InitEngine(ULONG_PTR *handle, LPCWSTR createName, LPCWSTR initName, PFN_RELEASE (*release)(),
               LPCWSTR folder, HINSTANCE instance, ENGINE_CALLBACKS *callbacks) {
    if (!QVR_Global::GetEngineDll())
        return 0;
    if (auto create = Entry<PFN_CREATE>(createName)) {
        *handle = create();
        if (!*handle) {
            if (PFN_RELEASE releaseEntry = release())
                releaseEntry(handle);
            return 0;
        }
    }
    auto init = Entry<PFN_INIT>(initName);
    return init ? init(*handle, folder, instance, callbacks) : 0;
}

PFN_RELEASE AudioRelease() {
    return Entry<PFN_RELEASE>(u"UnInit");
}

PFN_RELEASE VideoRelease() {
    return Entry<PFN_RELEASE>(u"DestroyVideoEngine");
}

}  // namespace

int QVR_AudioEngine::Init(LPCWSTR folder, HINSTANCE instance, ENGINE_CALLBACKS *callbacks) {
    return InitEngine(&m_hEngine, u"GetAudioEngine", u"Audio_Init", AudioRelease, folder, instance, callbacks);
}

int QVR_AudioEngine::UnInit() {
    PFN_RELEASE release = AudioRelease();
    return release ? release(&m_hEngine) : 0;
}

int QVR_AudioEngine::GetEngineType() {
    auto entry = Entry<PFN_ENGINE_TYPE>(u"Audio_GetEngineType");
    return entry ? entry() : 0;
}

int QVR_AudioEngine::GetAudioFileDuration(LPCWSTR path) {
    auto entry = Entry<PFN_DURATION>(u"Audio_GetAudioFileDuration");
    return entry ? entry(m_hEngine, path) : -1;
}

int QVR_AudioEngine::LoadFile(LPCWSTR path, int ownerWindow, int flag) {
    auto entry = Entry<PFN_LOAD_FILE>(u"Audio_LoadFile");
    return entry ? entry(m_hEngine, path, ownerWindow, flag) : 0;
}

int QVR_AudioEngine::UnloadFile() {
    auto entry = Entry<PFN_UNLOAD_FILE>(u"Audio_UnloadFile");
    return entry ? entry(m_hEngine) : 0;
}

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

int QVR_VideoEngine::GetVideoInfo(LPCWSTR path, int *width, int *height, int *duration, int flag) {
    auto entry = Entry<PFN_VIDEO_INFO>(u"Video_GetVideoInfo");
    return entry ? entry(m_hEngine, path, width, height, duration, flag) : 0;
}

QVR_AudioEngine *QVR_Global::InitAudioInstance() {
    return InitInstance(&QVR_Global::m_pAudioEngine, kSettingAudioDecPath, false);
}

QVR_AudioEngine *QVR_Global::InitAudioNotifyInstance() {
    return InitInstance(&QVR_Global::m_pAudioNotifyEngine, kSettingAudioDecPath, false);
}

QVR_VideoEngine *QVR_Global::InitVideoInstance() {
    return InitInstance(&QVR_Global::m_pVideoEngine, kSettingVideoDecPath, true);
}

BOOL QVR_Global::UninitAudioInstance() {
    return UninitInstance(&QVR_Global::m_pAudioEngine);
}

BOOL QVR_Global::UninitAudioNotifyInstance() {
    return UninitInstance(&QVR_Global::m_pAudioNotifyEngine);
}

BOOL QVR_Global::UninitVideoInstance() {
    return UninitInstance(&QVR_Global::m_pVideoEngine);
}
