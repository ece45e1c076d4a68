// Corvane's entry point. The core is linked in whole; what the platform sees
// of it is the export list beside this file.
#include "transport/service/TransportStartup.h"

extern "C" CORE_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_hInstance = module;
        DisableThreadLibraryCalls(module);
    } else if (reason == DLL_PROCESS_DETACH) {
        // The forms library is being unloaded from a thread of ours, whose
        // code goes with this module.
        Transport_WaitForFormsUnload();
    }
    return TRUE;
}
