// Halvex's module object count: what DllCanUnloadNow reports. The hosts
// call on their user-interface thread, so plain arithmetic serves.
#pragma once

#include "platform/types.h"

void Halvex_AddObject();
void Halvex_ReleaseObject();
LONG Halvex_ObjectCount();
