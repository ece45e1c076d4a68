// The standard controls built so far, registered as system classes beside
// "Dialog".
#pragma once

#include "platform/user.h"

namespace plat::controls {

WNDCLASSW ButtonClass();
// BUTTON's procedure under a second name.
WNDCLASSW TTButtonClass();
WNDCLASSW StaticClass();

// A control's font in its window extra bytes: the system font until
// WM_SETFONT sets one.
HFONT FontOf(HWND control, int slot);
void SetFont(HWND control, int slot, HFONT font, BOOL redraw);

}  // namespace plat::controls
