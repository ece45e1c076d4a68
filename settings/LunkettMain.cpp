// Lunkett's entry points: the in-process server the Inbox loads for its menu
// extensions. The core is linked in whole; what the platform sees of it is
// the export list beside this file.
#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "platform/com.h"
#include "resources/tessaly_res.h"
#include "settings/LunkettModule.h"

namespace {

BOOL OnProcessAttach(HINSTANCE module)
{
    DisableThreadLibraryCalls(module);
    QVR_Global *global = QVR_Global::GetGlobal();
    global->m_hInstance = module;
    global->m_pResModule = new (std::nothrow) CResModule;
    if (!global->m_pResModule)
        return FALSE;
    if (!Res_BindModuleStrings(global->m_pResModule, module)) {
        delete global->m_pResModule;
        global->m_pResModule = nullptr;
        return FALSE;
    }
    CString topic;
    global->m_pResModule->LoadString(&topic, IDS_HELP_SETTINGS_TOPIC);
    Ui_SetHelpTopic(topic);
    return TRUE;
}

void OnProcessDetach()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (!global)
        return;
    delete global->m_pResModule;
    global->m_pResModule = nullptr;
    // Nothing else frees this copy's process objects once the library is
    // unloaded.
    QVR_Global::DestroyGlobal();
}

}  // namespace

extern "C" CORE_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    Ui_InitScreenDpi();
    if (reason == DLL_PROCESS_ATTACH)
        return OnProcessAttach(module);
    if (reason == DLL_PROCESS_DETACH)
        OnProcessDetach();
    return TRUE;
}

extern "C" CORE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    (void)clsid;
    (void)iid;
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" CORE_EXPORT HRESULT DllCanUnloadNow()
{
    return Lunkett_ObjectCount() == 0 ? S_OK : S_FALSE;
}
