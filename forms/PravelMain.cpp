// Pravel's entry point. The forms live on Corvane's process objects, which
// Corvane exports; what the platform sees of this library is the export list
// forms/toolkit/pravel.exports.
#include "core/framework/ModuleEntry.h"
#include "core/text/CString.h"

namespace {
HINSTANCE g_hInstance;
}

extern "C" CORE_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    return Module_OnEntry(&g_hInstance, module, reason);
}

// Strings pass between the forms and Corvane both ways, so an empty string of
// either must hold the same block: the forms take Corvane's.
WCHAR *CString_EmptyChars()
{
    return *GetAddress1();
}
