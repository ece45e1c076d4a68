// What the forms add to the window framework: the screen's layout class.
#pragma once

#include "platform/windows.h"

// The class of the screen's size, from its short side s and long side l:
// 0 for s = 240 and any screen not named below, 1 for 480 x 640, 2 for a
// square other than 320 x 320, 3 for 320 x 320, 4 for 176 x 220, 5 for
// 480 x 800.
int Ui_GetScreenLayoutClass();
