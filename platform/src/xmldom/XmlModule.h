// The entry points of the XML DOM's module, the in-process server of
// CLSID_DOMDocument that libplatform serves itself.
#pragma once

#include "platform/loader.h"
#include "platform/xmldom.h"

namespace plat::xmldom {

// Ordinals of the module's exports.
constexpr DWORD kOrdinalGetClassObject = 1;
constexpr DWORD kOrdinalCanUnloadNow = 2;

// DllGetClassObject: the class factory of CLSID_DOMDocument.
HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void **out);
// DllCanUnloadNow: S_OK when no object and no server lock is alive.
HRESULT CanUnloadNow();

extern const MODULE_ORDINAL_EXPORT kModuleExports[];

}  // namespace plat::xmldom
