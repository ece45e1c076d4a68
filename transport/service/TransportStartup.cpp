#include "transport/service/TransportStartup.h"

#include <new>
#include <type_traits>

#include "core/address/ContactFinder.h"
#include "core/files/FileSpace.h"
#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "store/OperatorProfile.h"
#include "transport/include/corvane/MmsClient.h"
#include "transport/service/MainFrame.h"

HINSTANCE g_hInstance;
CMMSGlobal *g_pMMSGlobal;
STORE_SESSION g_TransportSession;
HANDLE g_hFormsUnloadThread;

// Client programs reach the exports through the types of the client header.
static_assert(std::is_same_v<decltype(&InitTransport), PFN_INIT_TRANSPORT>);
static_assert(std::is_same_v<decltype(&UnInitTransport), PFN_UNINIT_TRANSPORT>);
static_assert(std::is_same_v<decltype(&GetMMSGlobal), PFN_GET_MMS_GLOBAL>);

namespace {

constexpr WCHAR kCorvaneModule[] = u"Corvane.dll";
constexpr DWORD kUnloadWaitStepMs = 500;
constexpr DWORD kUnloadWaitLimitMs = 15000;

// The transport and the forms each work in the contents folder while they
// run; their start cleans it only when no other process of the device does.
CContentsHold g_transportContents;
CContentsHold g_formsContents;

void TakeModuleHandle()
{
    if (!g_hInstance)
        g_hInstance = GetModuleHandleW(kCorvaneModule);
}

// The process forgets the session's store before the session goes, so it
// never keeps a released one.
void LogOffTransportSession()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (global && g_TransportSession.store && global->m_pMsgStore == g_TransportSession.store)
        global->m_pMsgStore = nullptr;
    StoreSession_Logoff(&g_TransportSession);
}

// A fresh logon into the module's session; an earlier start-up's logon is
// ended first. The store "SMS", or null with nothing left logged on.
IMsgStore *LogOnTransportSession()
{
    LogOffTransportSession();
    if (!StoreSession_Logon(&g_TransportSession))
        return nullptr;
    if (!g_TransportSession.store)
        StoreSession_Logoff(&g_TransportSession);
    return g_TransportSession.store;
}

// Its destructor tears the core down (UnInitGlobal), the process's
// QVR_Global with it.
void DeleteMMSGlobal()
{
    delete g_pMMSGlobal;
    g_pMMSGlobal = nullptr;
}

// The core global object started for the transport, with the system's own
// folders; null when it cannot be made or started.
BOOL MakeMMSGlobal()
{
    g_pMMSGlobal = new (std::nothrow) CMMSGlobal;
    if (g_pMMSGlobal && g_pMMSGlobal->InitTransportGlobal(g_hInstance) && g_pMMSGlobal->InitMsgFolder())
        return TRUE;
    DeleteMMSGlobal();
    return FALSE;
}

// The store logon kept in the process's global object, and the core global
// object over it. On failure the session is logged off and no global object
// is left: the store is checked before the global object is touched.
BOOL StartCore()
{
    IMsgStore *store = LogOnTransportSession();
    if (!store)
        return FALSE;
    QVR_Global *global = QVR_Global::GetGlobal();
    if (global) {
        global->m_pMsgStore = store;
        if (MakeMMSGlobal())
            return TRUE;
    }
    LogOffTransportSession();
    QVR_Global::DestroyGlobal();
    return FALSE;
}

BOOL StartContactHelper(QVR_Global *global)
{
    if (!global->m_pContactHelper)
        global->m_pContactHelper = new (std::nothrow) CContactFinder;
    return global->m_pContactHelper && global->m_pContactHelper->Init();
}

// The hidden transport window over the session's store, and the contact
// finder its work needs. A frame that cannot be started is deleted again;
// the core global object stays for UnInitTransport.
BOOL StartMainFrame(QVR_Global *global)
{
    CMainFrame *frame = new (std::nothrow) CMainFrame;
    if (!frame)
        return FALSE;
    global->m_pMainFrame = frame;
    if (frame->Create(MMS_TRANSPORT_WND_CLASS, u"", WS_POPUP, 0, 0, 0, 0, g_hInstance, nullptr, nullptr,
                      reinterpret_cast<HBRUSH>(-1)) &&
        frame->Init(global->m_pMsgStore)) {
        frame->ShowWindow(SW_HIDE);
        if (StartContactHelper(global))
            return TRUE;
    }
    delete global->m_pMainFrame;
    global->m_pMainFrame = nullptr;
    return FALSE;
}

BOOL TransportRunning()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_pMainFrame;
}

BOOL StartTransport()
{
    TakeModuleHandle();
    // What an earlier, failed start-up left goes first.
    UnInitTransport();
    if (!StartCore())
        return FALSE;
    // Before the window exists: a client that finds the transport may at once
    // put working files under the contents folder, which the clean-up empties.
    g_transportContents.Take(TRUE);
    return StartMainFrame(QVR_Global::GetGlobal());
}

// The forms' core: as the transport's, with the operator's profile and the
// contact finder, and without a window.
BOOL StartFormsCore()
{
    TakeModuleHandle();
    if (!StartCore())
        return FALSE;
    Config_SelectOperatorMmscProfile();
    if (!StartContactHelper(QVR_Global::GetGlobal())) {
        DeleteMMSGlobal();
        return FALSE;
    }
    g_formsContents.Take(TRUE);
    return TRUE;
}

void EndFormsCore()
{
    g_formsContents.Release();
    DeleteMMSGlobal();
    // A start that failed before the core global object existed leaves the
    // process's one behind, holding only the user count.
    QVR_Global::DestroyGlobal();
    LogOffTransportSession();
}

// The user count after taking one back; -1 when there was none to take.
LONG TakeUserBack(QVR_Global *global)
{
    for (;;) {
        const LONG users = global->m_nFormFactoryUsers;
        if (users <= 0)
            return -1;
        if (InterlockedCompareExchange(&global->m_nFormFactoryUsers, users - 1, users) == users)
            return users - 1;
    }
}

}  // namespace

BOOL Transport_FormsInit()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global)
        return FALSE;
    if (InterlockedIncrement(&global->m_nFormFactoryUsers) > 1)
        return TRUE;
    if (StartFormsCore())
        return TRUE;
    // A failed start may already have taken the global object, and the
    // count in it, down.
    global = QVR_Global::PeekGlobal();
    if (!global || TakeUserBack(global) == 0)
        EndFormsCore();
    return FALSE;
}

void Transport_FormsUninit()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (global && TakeUserBack(global) == 0)
        EndFormsCore();
}

void Transport_WaitForFormsUnload()
{
    if (!g_hFormsUnloadThread)
        return;
    for (DWORD waited = 0;
         WaitForSingleObject(g_hFormsUnloadThread, 0) == WAIT_TIMEOUT && waited < kUnloadWaitLimitMs;
         waited += kUnloadWaitStepMs)
        Sleep(kUnloadWaitStepMs);
    CloseHandle(g_hFormsUnloadThread);
    g_hFormsUnloadThread = nullptr;
}

extern "C" CORE_EXPORT BOOL InitTransport()
{
    const BOOL running = TransportRunning() || StartTransport();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return running;
}

extern "C" CORE_EXPORT BOOL UnInitTransport()
{
    g_transportContents.Release();
    DeleteMMSGlobal();
    return TRUE;
}

extern "C" CORE_EXPORT CMMSGlobal *GetMMSGlobal()
{
    return g_pMMSGlobal;
}
