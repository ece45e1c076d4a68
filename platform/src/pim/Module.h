// The entry points of "pimstore.dll", the in-process server of the store
// that libplatform serves itself.
#pragma once

#include "platform/pim.h"

namespace plat::pim {

// Ordinals of the module's exports.
constexpr DWORD kOrdinalGetClassObject = 1;
constexpr DWORD kOrdinalCanUnloadNow = 2;
constexpr DWORD kOrdinalFindMatchingContact = 3;
constexpr DWORD kOrdinalChooseContact = 12;

// DllGetClassObject: the class factory of CLSID_PimApplication.
HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void **out);
// DllCanUnloadNow: S_OK when no object and no server lock is alive.
HRESULT CanUnloadNow();

}  // namespace plat::pim
