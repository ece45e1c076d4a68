// Corvane as the command-line device reaches it: as any client program does,
// through the platform loader and the exports' names.
#pragma once

#include "platform/loader.h"
#include "platform/windows.h"

// Corvane, loaded for one command. A client done with it ends Corvane's
// global object before letting the library go, which the exports leave to it.
class CorvaneModule {
public:
    CorvaneModule() : m_module(LoadLibraryW(u"Corvane.dll")) {}
    ~CorvaneModule()
    {
        if (!m_module)
            return;
        if (auto destroy = ProcAs<void (*)()>(GetProcAddressA(m_module, kDestroyGlobal)))
            destroy();
        FreeLibrary(m_module);
    }
    CorvaneModule(const CorvaneModule &) = delete;
    CorvaneModule &operator=(const CorvaneModule &) = delete;

    template <typename Proc>
    Proc Find(LPCWSTR name) const
    {
        return m_module ? ProcAs<Proc>(GetProcAddressW(m_module, name)) : nullptr;
    }

private:
    // Corvane's export that ends its global object.
    static constexpr char kDestroyGlobal[] = "_ZN10QVR_Global13DestroyGlobalEv";

    HMODULE m_module;
};
