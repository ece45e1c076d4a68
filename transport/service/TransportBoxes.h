// The transport's message boxes and the UI strings they show: a text of the
// resource module under the application's caption, with an OK button, kept
// above every other window.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

// The UI string of the process's resource module; empty without one.
CString Transport_UiString(UINT id);
// Shows text under the caption UI string IDS_APP_NAME, owned by owner.
int Transport_MessageBox(HWND owner, const CString &text);
