// Halvex's entry points: the COM server of the PIM applications' and the
// Inbox's menu extensions and of the MMS provisioning handler. The core is
// linked in whole; what the platform sees of it is the export list beside
// this file.
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/text/CString.h"
#include "integration/ClassFactories.h"
#include "integration/ModuleCount.h"
#include "platform/windows.h"

namespace {

// Set once the attach got as far as the selection format.
bool g_attached;

void TearDown()
{
    if (QVR_Global *global = QVR_Global::PeekGlobal()) {
        if (global->m_pResModule) {
            global->m_pResModule->Unload();
            delete global->m_pResModule;
            global->m_pResModule = nullptr;
        }
    }
    QVR_Global::DestroyGlobal();
}

BOOL Attach(HINSTANCE module)
{
    DisableThreadLibraryCalls(module);
    Ui_InitScreenDpi();
    QVR_Global *global = module ? QVR_Global::GetGlobal() : nullptr;
    if (!global)
        return FALSE;
    global->m_hInstance = module;
    global->m_pResModule = new (std::nothrow) CResModule;
    if (!global->m_pResModule || !Res_BindModuleStrings(global->m_pResModule, module))
        return FALSE;
    // The hosts hand their selection over in this format.
    if (QVR_Global::GetItemEntryCF() == 0)
        return FALSE;
    g_attached = true;
    return TRUE;
}

}  // namespace

extern "C" CORE_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (Attach(module))
            return TRUE;
        TearDown();
        return FALSE;
    }
    if (reason == DLL_PROCESS_DETACH && g_attached) {
        TearDown();
        g_attached = false;
    }
    return TRUE;
}

extern "C" CORE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID *out)
{
    return Halvex_GetClassObject(clsid, iid, out);
}

extern "C" CORE_EXPORT HRESULT DllCanUnloadNow()
{
    return Halvex_ObjectCount() == 0 ? S_OK : S_FALSE;
}
