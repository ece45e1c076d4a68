// Lunkett's entry point. The core is linked in whole; what the platform sees
// of it is the export list beside this file.
#include "core/framework/ModuleEntry.h"
#include "core/text/CString.h"

namespace {
HINSTANCE g_hInstance;
}

extern "C" CORE_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    return Module_OnEntry(&g_hInstance, module, reason);
}
