// How the automation reads and reaches the rows of the list controls: private
// messages each list control answers for windows of its own process.
#pragma once

#include "platform/user.h"

namespace plat::automation {

// lParam: std::vector<AUTO_LIST_ITEM> * to fill in display order. TRUE when
// the window is a list that answered.
constexpr UINT WM_AUTO_LISTITEMS = 0x03A0;
// wParam: the row; lParam: RECT * for the row's screen rectangle. The list
// first scrolls the row into view the way its scroll bar does (WM_VSCROLL).
// TRUE when the row is there.
constexpr UINT WM_AUTO_SHOWROW = 0x03A1;
// A combo box answers the HWND of its dropped list, NULL while it is closed.
constexpr UINT WM_AUTO_DROPPEDLIST = 0x03A2;

}  // namespace plat::automation
