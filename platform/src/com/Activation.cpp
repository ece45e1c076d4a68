// COM initialisation and class activation. Initialisation is counted per
// thread; activation needs some thread of the process to be initialised,
// since every object here is free-threaded and shared by all threads.
#include <atomic>
#include <string>

#include "com/ServerTable.h"
#include "platform/registry.h"

namespace {

thread_local ULONG t_initCount = 0;
std::atomic<int> g_initialisedThreads{0};

// Closes a registry key when it leaves scope.
class KeyHolder {
public:
    KeyHolder() = default;
    ~KeyHolder()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    KeyHolder(const KeyHolder &) = delete;
    KeyHolder &operator=(const KeyHolder &) = delete;
    HKEY *Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// The default value of HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, which
// names the server's module. Another process may have written it, so its
// type and size are checked before it is read.
HRESULT ServerModule(REFCLSID clsid, std::u16string *module)
{
    WCHAR text[GUID_STRING_CHARS];
    StringFromGUID2(clsid, text, GUID_STRING_CHARS);
    std::u16string path = u"CLSID\\" + std::u16string(text) + u"\\InprocServer32";
    KeyHolder key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    WCHAR name[MAX_PATH + 1] = {};
    DWORD type = 0;
    DWORD size = MAX_PATH * sizeof(WCHAR);
    if (RegQueryValueExW(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE *>(name), &size) !=
        ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return REGDB_E_CLASSNOTREG;
    module->assign(name, std::char_traits<char16_t>::length(name));
    return module->empty() ? REGDB_E_CLASSNOTREG : S_OK;
}

}  // namespace

extern "C" {

HRESULT CoInitializeEx(LPVOID, DWORD)
{
    if (t_initCount++ > 0)
        return S_FALSE;
    ++g_initialisedThreads;
    return S_OK;
}

void CoUninitialize()
{
    if (t_initCount == 0)
        return;
    if (--t_initCount == 0)
        --g_initialisedThreads;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID iid, LPVOID *out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (g_initialisedThreads.load() == 0)
        return CO_E_NOTINITIALIZED;
    // The device has no local or remote servers: a local server is the
    // in-process one.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)))
        return REGDB_E_CLASSNOTREG;
    std::u16string module;
    HRESULT hr = ServerModule(clsid, &module);
    if (FAILED(hr))
        return hr;
    return plat::com::ServerTable::Instance().ClassObject(module, clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, DWORD context, REFIID iid, LPVOID *out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    IClassFactory *factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void **>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, iid, out);
    factory->Release();
    if (FAILED(hr))
        *out = nullptr;
    return hr;
}

void CoFreeUnusedLibraries()
{
    plat::com::ServerTable::Instance().FreeUnused();
}

}  // extern "C"
