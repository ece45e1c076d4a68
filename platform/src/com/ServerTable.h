// The in-process servers this process has loaded. Each module is loaded
// once and stays until it says it can be unloaded when asked.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/com.h"

namespace plat::com {

class ServerTable {
public:
    static ServerTable &Instance();

    // Loads the module if needed and asks it for its class object.
    HRESULT ClassObject(const std::u16string &module, REFCLSID clsid, REFIID iid, void **out);
    // Unloads every module whose DllCanUnloadNow answers S_OK.
    void FreeUnused();

private:
    HRESULT Load(const std::u16string &module, HMODULE *out);

    // Recursive: a server may activate other classes from its own entry points.
    std::recursive_mutex m_lock;
    std::vector<HMODULE> m_modules;
};

}  // namespace plat::com
