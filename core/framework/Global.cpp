/*
 * Keeps the process's single QVR_Global and loads the libraries it shares on demand. The loading
 * functions go through GetGlobal, which makes the object when needed, while the unloading ones
 * look at the pointer directly, so a late clean-up does not create it anew. A null handle or zero
 * format means not yet obtained, and a failed attempt leaves it so for the next call. The WinINet
 * and gesture entry points are cleared together with their library handles, since they point into
 * code that may be unmapped.
 */
#include "core/framework/Global.h"

#include <new>

#include "core/address/BlackList.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

// Made without a lock: the host's thread asks first, during start-up, before
// any worker thread runs.
QVR_Global *g_pGlobal;

// The enum value doubles as the number of entries before it: 0 to 7 come from the first library, 8
// to 11 from the second.
constexpr int kCoreGestureEntries = GESTURE_CREATE_PHYSICS_ENGINE;

// The order must match GESTURE_ENTRY, because one index picks both the name and the slot. Two
// swapped names would still bind, but to the wrong functions.
const LPCWSTR kGestureNames[GESTURE_ENTRY_COUNT] = {
    u"GetGestureInfo",        u"CloseGestureInfoHandle", u"GetGestureExtraArguments", u"SetWindowAutoGesture",
    u"GetAnimateMessageInfo", u"GetWindowAutoGesture",   u"EnableGestures",           u"DisableGestures",
    u"CreatePhysicsEngine",   u"DestroyPhysicsEngine",   u"SetPhysicsEngineUserTime", u"QueryPhysicsEngine",
};

// The module behind the handle, loaded unless the handle is already kept.
HMODULE Keep(HMODULE *handle, LPCWSTR name)
{
    if (!*handle)
        *handle = LoadLibraryW(name);
    return *handle;
}

void Release(HMODULE *handle)
{
    if (!*handle)
        return;
    // Gives back the single reference Keep took; clearing the handle lets Keep load the library
    // again later.
    FreeLibrary(*handle);
    *handle = nullptr;
}

// Binds gesture entries [first, end) from the module in table order; false at
// the first one missing.
bool BindGestures(QVR_Global &global, HMODULE module, int first, int end)
{
    if (!module)
        return false;
    for (int i = first; i < end; ++i) {
        // Entries bound before a missing one stay in the table; the caller has to clear them.
        global.m_pfnGesture[i] = GetProcAddressW(module, kGestureNames[i]);
        if (!global.m_pfnGesture[i])
            return false;
    }
    return true;
}

void UnbindGestures(QVR_Global &global)
{
    // Also works on a half-bound table: Release skips a null handle, and the loop clears every
    // slot whether it was filled or not.
    Release(&global.m_hGestureLib);
    Release(&global.m_hPhysicsLib);
    for (FARPROC &entry : global.m_pfnGesture)
        entry = nullptr;
    global.m_bGestures = FALSE;
}

void UnbindWinINet(QVR_Global &global)
{
    Release(&global.m_hWinInet);
    global.m_pfnCrackUrl = nullptr;
    global.m_pfnCanonicalizeUrl = nullptr;
}

}  // namespace

QVR_Global::QVR_Global()
    : m_pResModule(nullptr),
      m_pMainFrame(nullptr),
      m_pContactHelper(nullptr),
      m_nFormFactoryUsers(0),
      m_pMsgStore(nullptr),
      m_pEventHub(nullptr),
      m_hInstance(nullptr),
      m_hWinInet(nullptr),
      m_hFormsLib(nullptr),
      m_hCodecLib(nullptr),
      m_bMediaFlag1(TRUE),
      m_bMediaFlag2(TRUE),
      m_DrmConsume{0, 0, 0, 2},
      m_pfnCrackUrl(nullptr),
      m_pfnCanonicalizeUrl(nullptr),
      m_pfnLoadDib(nullptr),
      m_pfnGetImageInfo(nullptr),
      m_pAudioEngine(nullptr),
      m_pAudioNotifyEngine(nullptr),
      m_pVideoEngine(nullptr),
      m_hFormWnd(nullptr),
      m_nModalDialogs(0),
      m_cfItemRefArray(0),
      m_pfnGesture{},
      m_bGestures(FALSE),
      m_hCdmaHelper(nullptr),
      m_hEngineLib(nullptr),
      m_pBlackList(nullptr),
      m_hGestureLib(nullptr),
      m_hPhysicsLib(nullptr),
      m_bAllowVideo(TRUE),
      m_bAllowPicture(TRUE)
{
}

// The engine instances, resource module, main frame and contact lookup are
// gone by now: the core global object releases them before destroying this.
QVR_Global::~QVR_Global()
{
    UnbindWinINet(*this);
    Release(&m_hCdmaHelper);
    Release(&m_hEngineLib);
    Release(&m_hFormsLib);
    Release(&m_hCodecLib);
    UnbindGestures(*this);
    delete m_pBlackList;
}

QVR_BlackList *QVR_Global::GetBlackList()
{
    QVR_Global *global = GetGlobal();
    if (!global)
        return nullptr;
    // The folder is read only when the list is first built, so a later change of the setting has
    // no effect while this object lives.
    if (!global->m_pBlackList) {
        CString path;
        Config_GetFolder(SETTING_FOLDER_BLACK_LIST, &path);
        global->m_pBlackList = new (std::nothrow) QVR_BlackList(path);
        if (global->m_pBlackList)
            global->m_pBlackList->Load();
    }
    return global->m_pBlackList;
}

QVR_Global *QVR_Global::GetGlobal()
{
    if (!g_pGlobal)
        g_pGlobal = new (std::nothrow) QVR_Global;
    return g_pGlobal;
}

QVR_Global *QVR_Global::PeekGlobal()
{
    return g_pGlobal;
}

void QVR_Global::DestroyGlobal()
{
    // The pointer is cleared after the destructor has run, so a GetGlobal call during destruction
    // would find the old object and not make a second one.
    delete g_pGlobal;
    g_pGlobal = nullptr;
}

HINSTANCE QVR_Global::GetEngineDll()
{
    QVR_Global *global = GetGlobal();
    return global ? Keep(&global->m_hEngineLib, u"Engine.dll") : nullptr;
}

BOOL QVR_Global::UnloadEngineModule()
{
    // Does nothing when the library was never loaded. Any instance still using it must have been
    // ended first.
    if (g_pGlobal)
        Release(&g_pGlobal->m_hEngineLib);
    return TRUE;
}

BOOL QVR_Global::LoadWinINet()
{
    QVR_Global *global = GetGlobal();
    if (!global)
        return FALSE;
    if (global->m_hWinInet)
        return TRUE;
    HMODULE module = Keep(&global->m_hWinInet, u"Wininet.Dll");
    if (!module)
        return FALSE;
    // TRUE means only that the library is loaded. Either pointer can be null if the export is
    // missing, so test it before calling.
    global->m_pfnCrackUrl = ProcAs<PFN_INTERNET_CRACK_URL>(GetProcAddressW(module, u"InternetCrackUrlW"));
    global->m_pfnCanonicalizeUrl =
        ProcAs<PFN_INTERNET_CANONICALIZE_URL>(GetProcAddressW(module, u"InternetCanonicalizeUrlW"));
    return TRUE;
}

BOOL QVR_Global::UnloadWinINet()
{
    if (g_pGlobal)
        UnbindWinINet(*g_pGlobal);
    return TRUE;
}

HINSTANCE QVR_Global::GetCdmaDll()
{
    if (!Config_GetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP))
        return nullptr;
    QVR_Global *global = GetGlobal();
    if (!global)
        return nullptr;
    // The name counts only for the first successful load. Once a handle is kept, a change of the
    // setting does not switch libraries; turning time stamps off merely hides the handle and does
    // not free it.
    LPCWSTR name = Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) ? u"FerrowApi.dll" : u"Ferrow.dll";
    return Keep(&global->m_hCdmaHelper, name);
}

UINT QVR_Global::GetItemEntryCF()
{
    QVR_Global *global = GetGlobal();
    if (!global)
        return 0;
    // Registration returns 0 on failure, which is also the unset value, so the next call tries
    // again.
    if (!global->m_cfItemRefArray)
        global->m_cfItemRefArray = RegisterClipboardFormatW(CFSTR_ITEMREFARRAY);
    return global->m_cfItemRefArray;
}

BOOL QVR_Global::LoadGestureInterface()
{
    QVR_Global *global = GetGlobal();
    if (!global)
        return FALSE;
    // The physics engine is of no use without the gestures themselves.
    bool bound = BindGestures(*global, Keep(&global->m_hGestureLib, u"coredll.dll"), 0, kCoreGestureEntries) &&
                 BindGestures(*global, Keep(&global->m_hPhysicsLib, u"physicsengine.dll"), kCoreGestureEntries,
                              GESTURE_ENTRY_COUNT);
    // If the physics library is missing, the eight core entries are already bound; they are
    // cleared and their library is released, so that callers see all twelve or none.
    if (!bound) {
        UnLoadGestureInterface();
        return FALSE;
    }
    global->m_bGestures = TRUE;
    return TRUE;
}

BOOL QVR_Global::UnLoadGestureInterface()
{
    if (g_pGlobal)
        UnbindGestures(*g_pGlobal);
    return TRUE;
}
