#include "transport/service/FormsLibrary.h"

#include "core/framework/Global.h"
#include "media/CodecBinding.h"
#include "pravel/PravelExports.h"
#include "transport/service/TransportStartup.h"

namespace {

constexpr DWORD kUnloadWaitMs = 10000;

BOOL g_bFormShutDown;
LONG g_nFormCreates;

// The library handle lives in the process's global object, which the
// provider's start-up made; without one (after the last teardown) nothing is
// loaded, and reading it never brings the object back.
HMODULE FormsLibHandle()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global ? global->m_hFormsLib : nullptr;
}

void SetFormsLibHandle(HMODULE library)
{
    if (QVR_Global *global = QVR_Global::PeekGlobal())
        global->m_hFormsLib = library;
}

void FreeFormsLib()
{
    FreeLibrary(FormsLibHandle());
    SetFormsLibHandle(nullptr);
}

// The library's shut-down frees the engines and views it made for its
// forms; freeing the library without it would lose them.
void UninitAndFreeFormsLib()
{
    HMODULE library = FormsLibHandle();
    if (!library)
        return;
    if (auto uninit = ProcAs<PFN_PRAVEL_UNINIT>(GetProcAddressW(library, PRAVEL_UNINIT_NAME)))
        uninit();
    Codec_UnloadLibrary();
    FreeFormsLib();
}

DWORD UnloadThread(LPVOID)
{
    UninitAndFreeFormsLib();
    return 0;
}

}  // namespace

void FormsLib_WaitForUnload()
{
    if (!g_hFormsUnloadThread)
        return;
    WaitForSingleObject(g_hFormsUnloadThread, kUnloadWaitMs);
    CloseHandle(g_hFormsUnloadThread);
    g_hFormsUnloadThread = nullptr;
}

BOOL FormsLib_Unloading()
{
    return g_hFormsUnloadThread != nullptr;
}

BOOL FormsLib_InUse()
{
    return !FormsLib_Unloading() && FormsLibHandle() && !g_bFormShutDown;
}

HRESULT FormsLib_Load()
{
    FormsLib_WaitForUnload();
    g_bFormShutDown = FALSE;
    if (FormsLibHandle())
        return S_OK;
    if (!QVR_Global::PeekGlobal())
        return E_FAIL;
    SetFormsLibHandle(LoadLibraryW(PRAVEL_MODULE_NAME));
    if (!FormsLibHandle())
        return E_FAIL;
    auto init = ProcAs<PFN_PRAVEL_INIT>(GetProcAddressW(FormsLibHandle(), PRAVEL_INIT_NAME));
    if (init && init())
        return S_OK;
    FreeFormsLib();
    return E_FAIL;
}

void FormsLib_NoteShutDown()
{
    g_bFormShutDown = TRUE;
}

void FormsLib_BeginCreate()
{
    ++g_nFormCreates;
}

void FormsLib_EndCreate()
{
    --g_nFormCreates;
}

void FormsLib_StartUnload()
{
    // An unload under way frees the library anyway; a second thread would
    // run the library's shut-down again while the first is still inside it.
    if (FormsLib_Unloading())
        return;
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (!global || !global->m_hFormsLib || global->m_nModalDialogs != 0 || g_bFormShutDown || g_nFormCreates > 0)
        return;
    g_hFormsUnloadThread = CreateThread(nullptr, 0, UnloadThread, nullptr, 0, nullptr);
}

void FormsLib_Unload()
{
    FormsLib_WaitForUnload();
    // A modal dialog of the forms may still run the library's code; the
    // library is then left to the teardown, unshut.
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (!global || global->m_nModalDialogs != 0)
        return;
    UninitAndFreeFormsLib();
    g_bFormShutDown = FALSE;
}
