/*
 * Finds the module that serves a message class, loads it and asks its factory for a provider. A
 * request goes through the provider map first, then the registry, then the module map, so a class
 * is looked up and made once, and classes sharing a module share one load. Only successes are
 * kept: after a failure the next request tries again.
 */
#include "messaging/FormProviders.h"

#include "platform/holders.h"

namespace {

constexpr char16_t kMessageTypesKey[] = u"\\Software\\Microsoft\\Inbox\\MsgTypes\\";
constexpr DWORD kMaxModuleName = 260;

std::optional<std::u16string> RegisteredModule(const std::u16string &msgClass)
{
    std::u16string path = kMessageTypesKey + msgClass;
    for (char16_t &c : path)
        if (c == u'.')
            c = u'\\';
    RegKeyHandle key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return std::nullopt;
    // The size passed leaves out the last element, so a value stored without its terminator still
    // ends in a zero. A longer value makes the query fail, and the class then counts as
    // unregistered.
    WCHAR name[kMaxModuleName + 1] = {};
    DWORD type = 0;
    DWORD size = kMaxModuleName * sizeof(WCHAR);
    if (RegQueryValueExW(key.Get(), u"DLL", nullptr, &type, reinterpret_cast<LPBYTE>(name), &size) != ERROR_SUCCESS ||
        type != REG_SZ || !name[0])
        return std::nullopt;
    return std::u16string(name);
}

}  // namespace

std::optional<std::u16string> ServingModule(const std::u16string &msgClass)
{
    for (std::u16string cls = msgClass; !cls.empty();) {
        if (std::optional<std::u16string> module = RegisteredModule(cls))
            return module;
        // "IPM.Note.Work" is tried first, then "IPM.Note", then "IPM"; with no dot left the name
        // becomes empty and the loop ends.
        const size_t dot = cls.rfind(u'.');
        cls.resize(dot == std::u16string::npos ? 0 : dot);
    }
    return std::nullopt;
}

FormProviders::~FormProviders()
{
    // Releasing a provider runs code in its module, so this cannot wait for the map's own
    // destruction after FreeLibrary.
    m_providers.clear();
    for (const auto &[name, module] : m_modules)
        FreeLibrary(module);
}

HMODULE FormProviders::Module(const std::u16string &name)
{
    auto found = m_modules.find(name);
    if (found != m_modules.end())
        return found->second;
    HMODULE module = LoadLibraryW(name.c_str());
    if (module)
        m_modules.emplace(name, module);
    return module;
}

HRESULT FormProviders::For(const std::u16string &msgClass, IFormProviderEx **provider)
{
    *provider = nullptr;
    auto found = m_providers.find(msgClass);
    if (found != m_providers.end()) {
        *provider = found->second.Get();
        return S_OK;
    }
    std::optional<std::u16string> name = msgClass.empty() ? std::nullopt : ServingModule(msgClass);
    if (!name)
        return MAPI_E_NO_SUPPORT;
    HMODULE module = Module(*name);
    auto factory = module ? ProcAs<PFN_FormFactoryEx>(GetProcAddressW(module, u"FormFactoryEx")) : nullptr;
    if (!factory)
        return E_FAIL;
    ComRef<IFormProviderEx> made;
    HRESULT hr = factory(msgClass.c_str(), made.Out());
    if (FAILED(hr))
        return hr;
    // A factory may report success and still hand over nothing; such a result must not enter the
    // map.
    if (!made)
        return E_FAIL;
    *provider = made.Get();
    // The map keeps the only reference taken here, so the caller's pointer is borrowed and must
    // not be released.
    m_providers.emplace(msgClass, std::move(made));
    return S_OK;
}
