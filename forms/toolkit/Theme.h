// The forms' look as the resource module gives it: fixed theme values, fonts
// by kind, and icons.
#pragma once

#include "platform/windows.h"

// The font kinds of CResModule::CreateFont.
enum FONT_KIND {
    FONT_KIND_NORMAL = 0,   // face and size from UI strings, else "Tahoma" 9
    FONT_KIND_SECOND = 1,   // likewise, from two other strings
    FONT_KIND_DEFAULT = 2,  // "Tahoma" 9
    FONT_KIND_THIRD = 3,    // face and size from UI strings, else no font
    FONT_KIND_SIZED = 4,    // the forms' face at the caller's size
};

// The theme's sizes (96-DPI units) and colours (COLORREF) by index 1-25;
// 0 for any other index, which callers take for black or no size.
int Theme_GetValue(int index);

// Draws the icon at (x, y) at its own size and destroys it; FALSE, nothing
// drawn, for no icon or no device context (the icon is destroyed all the
// same).
BOOL Icon_DrawAndDestroy(HDC hdc, int x, int y, HICON icon);
