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
#include "settings/ReplyMenuExt.h"

// The class object of both menu classes; its kind goes to every object it
// makes.
class CReplyMenuExtFactory final : public IClassFactory {
public:
    explicit CReplyMenuExtFactory(int kind) : m_kind(kind) { Lunkett_AddObject(); }
    ~CReplyMenuExtFactory() { Lunkett_RemoveObject(); }
    CReplyMenuExtFactory(const CReplyMenuExtFactory &) = delete;
    CReplyMenuExtFactory &operator=(const CReplyMenuExtFactory &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory))
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        if (--m_refs != 0)
            return m_refs;
        delete this;
        return 0;
    }
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IContextMenu *object = nullptr;
        HRESULT hr = ReplyMenuExt_Create(&object, m_kind);
        if (FAILED(hr))
            return hr;
        hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    // Locking keeps nothing loaded: the host holds its objects.
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    ULONG m_refs = 0;
    int m_kind;
};

namespace {

// The library's own resource module, freed at detach even when the
// process objects that point at it went first.
CResModule *g_resources;

BOOL OnProcessAttach(HINSTANCE module)
{
    DisableThreadLibraryCalls(module);
    QVR_Global *global = QVR_Global::GetGlobal();
    global->m_hInstance = module;
    g_resources = new (std::nothrow) CResModule;
    if (!g_resources)
        return FALSE;
    if (!Res_BindModuleStrings(g_resources, module)) {
        delete g_resources;
        g_resources = nullptr;
        return FALSE;
    }
    global->m_pResModule = g_resources;
    CString topic;
    global->m_pResModule->LoadString(&topic, IDS_HELP_SETTINGS_TOPIC);
    Ui_SetHelpTopic(topic);
    return TRUE;
}

void OnProcessDetach()
{
    if (QVR_Global *global = QVR_Global::PeekGlobal()) {
        if (global->m_pResModule == g_resources)
            global->m_pResModule = nullptr;
        // Nothing else frees this copy's process objects once the library
        // is unloaded.
        QVR_Global::DestroyGlobal();
    }
    delete g_resources;
    g_resources = nullptr;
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
    int kind;
    if (IsEqualCLSID(clsid, CLSID_ReplyMenuExtContext))
        kind = 0;
    else if (IsEqualCLSID(clsid, CLSID_ReplyMenuExtMain))
        kind = 1;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new (std::nothrow) CReplyMenuExtFactory(kind);
    if (!factory)
        return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(iid, out);
    if (FAILED(hr))
        delete factory;
    return hr;
}

extern "C" CORE_EXPORT HRESULT DllCanUnloadNow()
{
    return Lunkett_ObjectCount() == 0 ? S_OK : S_FALSE;
}
