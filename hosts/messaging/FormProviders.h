// The form providers of the message classes. A class is served by the
// module its registration names (HKCU "\Software\Microsoft\Inbox\MsgTypes\"
// with the class's '.' read as '\', value "DLL"); a class without one takes
// its parent's. The module is loaded as any program of the device loads
// one, and its FormFactoryEx is asked with the message's own class. Each
// class keeps its provider, and each module stays loaded, until the host
// ends: providers are released before their modules are freed.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/comref.h"
#include "platform/windows.h"

// The module name registered for a class or its nearest parent.
std::optional<std::u16string> ServingModule(const std::u16string &msgClass);

class FormProviders {
public:
    FormProviders() = default;
    ~FormProviders();
    FormProviders(const FormProviders &) = delete;
    FormProviders &operator=(const FormProviders &) = delete;

    // The class's provider, held by this object; MAPI_E_NO_SUPPORT when no
    // module serves the class.
    HRESULT For(const std::u16string &msgClass, IFormProviderEx **provider);

private:
    HMODULE Module(const std::u16string &name);

    std::map<std::u16string, ComRef<IFormProviderEx>> m_providers;
    std::map<std::u16string, HMODULE> m_modules;
};
