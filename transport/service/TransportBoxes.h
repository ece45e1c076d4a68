// The transport's message boxes: a text of the resource module under the
// application's caption, with an OK button, kept above every other window.
#pragma once

#include "core/framework/ResModule.h"
#include "core/text/CString.h"
#include "platform/windows.h"

// Shows text under the caption UI string IDS_APP_NAME, owned by owner.
int Transport_MessageBox(HWND owner, const CString &text);
