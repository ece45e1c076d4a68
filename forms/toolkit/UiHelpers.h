// Helpers the forms' windows and dialogs share for drawing, small texts,
// moving and measuring controls, menus and message boxes.
#pragma once

#include "platform/windows.h"

// Both corners of a rectangle between a window's client and screen
// coordinates; FALSE for a missing window or rectangle.
BOOL Ui_ScreenToClientRect(HWND hwnd, RECT *rect);
BOOL Ui_ClientToScreenRect(HWND hwnd, RECT *rect);
// TRUE when no coordinate is negative and the rectangle has an area.
BOOL Ui_IsRectValid(const RECT *rect);
