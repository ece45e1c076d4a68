// The count of Lunkett's live COM objects, factories and menu objects
// alike: the library may go once it is back at 0. Every call comes on the
// host's interface thread, so the count is a plain integer.
#pragma once

#include "platform/windows.h"

void Lunkett_AddObject();
void Lunkett_RemoveObject();
LONG Lunkett_ObjectCount();
