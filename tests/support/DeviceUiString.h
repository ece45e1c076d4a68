// A UI string of the device's resource module as the forms show it, for the
// tests that read what a form of another process said. Header only: it uses
// the core library, which test_support does not link.
#pragma once

#include <string>

#include "core/framework/ResModule.h"
#include "tools/common/Utf8.h"

inline std::string Device_UiString(UINT id)
{
    CResModule resources;
    resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    CString text;
    resources.LoadString(&text, id);
    return Narrow(static_cast<LPCWSTR>(text));
}
