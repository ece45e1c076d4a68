/*
 * Stores the module handle on process attach and ignores other reasons.
 */
#include "core/framework/ModuleEntry.h"

BOOL Module_OnEntry(HINSTANCE *kept, HINSTANCE module, DWORD reason)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    *kept = module;
    DisableThreadLibraryCalls(module);
    return TRUE;
}
