// Halvex's entry point. The core is linked in whole; what the platform sees
// of it is the export list beside this file.
#include "core/text/CString.h"

namespace {
HINSTANCE g_hInstance;
}

extern "C" CORE_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_hInstance = module;
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}
