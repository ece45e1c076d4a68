// The entry point of a deliverable that needs nothing of the loader but its
// module handle: it keeps the handle on process attach and switches thread
// notifications off, since it keeps no state per thread.
#pragma once

#include "platform/windows.h"

// DllMain's work, with the place where the deliverable keeps its handle;
// always TRUE.
BOOL Module_OnEntry(HINSTANCE *kept, HINSTANCE module, DWORD reason);
