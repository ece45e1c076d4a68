// Where a person's pen goes on a control, for this process's automation and
// for the input another process asks for alike.
#pragma once

#include "platform/user.h"

namespace plat::automation {

// The row's centre on the screen, once the list scrolled it into view the
// way its scroll bar does; false for a window that is no list or a row that
// is not there. Nothing else runs meanwhile.
bool ListRowCentre(HWND list, int index, POINT *centre);
// The centre of the command's visible button on the screen; false when no
// visible button has the command.
bool ToolbarButtonCentre(HWND toolbar, int command, POINT *centre);
// The centre of the tab on the screen; false for a window that is no tab
// control of this process or a tab that is not there.
bool TabCentre(HWND tab, int index, POINT *centre);

}  // namespace plat::automation
