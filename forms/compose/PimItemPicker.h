// The appointment and task picker: a full-screen sheet with an appointment
// tab and a task tab, over the device's calendar and tasks.
#pragma once

#include "platform/windows.h"

// Runs the picker over parent. The chosen item's object id, or 0 when
// nothing was chosen. When the sheet was accepted, *isTask tells whether the
// id is a task's (1 also when the current tab had no selection); a
// cancelled sheet leaves it alone.
LONG PimItem_Choose(HWND parent, BOOL *isTask);
