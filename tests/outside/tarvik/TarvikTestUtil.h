// The protocol library's calls resolved straight from the loaded module, as
// any caller of "Tarvik.dll" would resolve them.
#pragma once

#include <gtest/gtest.h>

#include "platform/windows.h"
#include "tarvik/Tarvik.h"

inline LPCWSTR OrdinalName(WORD ordinal)
{
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(ordinal));
}

class TarvikModule {
public:
    TarvikModule() : m_module(LoadLibraryW(u"Tarvik.dll")) {}
    ~TarvikModule()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    TarvikModule(const TarvikModule &) = delete;
    TarvikModule &operator=(const TarvikModule &) = delete;

    HMODULE Handle() const { return m_module; }

    template <typename Fn>
    Fn Ordinal(WORD ordinal) const
    {
        return ProcAs<Fn>(GetProcAddressW(m_module, OrdinalName(ordinal)));
    }

    template <typename Fn>
    Fn Named(LPCWSTR name) const
    {
        return ProcAs<Fn>(GetProcAddressW(m_module, name));
    }

private:
    HMODULE m_module;
};
