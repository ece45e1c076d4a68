// Messages between the slide grid of the timing dialog and its children
// (spin bars, cells, the duration labels). Values of the compose side.
#pragma once

#include "forms/toolkit/FormMessages.h"

// wParam the label window, lParam the slide index: the editor over that
// label, filled afresh.
#define WM_MMS_SHOW_DURATION_EDITOR 1306
// A duration label was tapped (same parameters).
#define WM_MMS_DURATION_LABEL_TAPPED 1307
// Hide the duration editor.
#define WM_MMS_HIDE_DURATION_EDITOR 1308
// wParam VK_UP (38, one second less) or VK_DOWN (40, one second more),
// lParam the slide index.
#define WM_MMS_SPIN 1931
// lParam the screen point, x in the low 16 bits.
#define WM_MMS_DRAG_MOVE 1955
#define WM_MMS_DRAG_DROP 1956
#define WM_MMS_DRAG_START 1965
