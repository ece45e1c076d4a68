/*
 * Loads in-process COM servers and asks them for class objects, keeping the handles in one
 * process-wide table. ClassObject goes through Load, which adds a module on first use, and then
 * calls the module's DllGetClassObject. FreeUnused later drops the modules that agree to go. Both
 * hold the table's lock throughout, so another thread cannot unload a module between its loading
 * and the call into it.
 */
#include "com/ServerTable.h"

#include <algorithm>

#include "platform/loader.h"

namespace plat::com {

ServerTable &ServerTable::Instance()
{
    // Never destroyed: servers stay loaded until the process ends.
    static ServerTable *table = new ServerTable;
    return *table;
}

HRESULT ServerTable::Load(const std::u16string &module, HMODULE *out)
{
    HMODULE loaded = LoadLibraryW(module.c_str());
    if (!loaded)
        return CO_E_DLLNOTFOUND;
    // The table holds one reference per module.
    if (std::find(m_modules.begin(), m_modules.end(), loaded) != m_modules.end()) {
        // LoadLibraryW added a reference to a module already in the table, so the extra one is
        // given back.
        FreeLibrary(loaded);
        *out = loaded;
        return S_OK;
    }
    if (!GetProcAddressA(loaded, "DllGetClassObject")) {
        FreeLibrary(loaded);
        return CO_E_ERRORINDLL;
    }
    m_modules.push_back(loaded);
    *out = loaded;
    return S_OK;
}

HRESULT ServerTable::ClassObject(const std::u16string &module, REFCLSID clsid, REFIID iid, void **out)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    HMODULE loaded = nullptr;
    HRESULT hr = Load(module, &loaded);
    if (FAILED(hr))
        return hr;
    // Needs no null check, since Load refuses a module without this entry point.
    auto getClassObject = ProcAs<PFN_DllGetClassObject>(GetProcAddressA(loaded, "DllGetClassObject"));
    return getClassObject(clsid, iid, out);
}

void ServerTable::FreeUnused()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A module without DllCanUnloadNow cannot tell, so it stays.
    auto unloadable = [](HMODULE module) {
        auto canUnload = ProcAs<PFN_DllCanUnloadNow>(GetProcAddressA(module, "DllCanUnloadNow"));
        return canUnload && canUnload() == S_OK;
    };
    std::vector<HMODULE> kept;
    for (HMODULE module : m_modules) {
        if (unloadable(module))
            FreeLibrary(module);
        else
            kept.push_back(module);
    }
    m_modules = std::move(kept);
}

}  // namespace plat::com
