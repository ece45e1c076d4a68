// Process-wide user-interface helpers of the core library: the help topic,
// the screen's DPI and orientation, scroll-bar styles, simple window
// classes, the nested wait cursor and the window finder.
#pragma once

#include "platform/windows.h"

// The screen's horizontal and vertical DPI; 0 until Ui_InitScreenDpi.
extern int g_nDpiX;
extern int g_nDpiY;

// Empties the help topic WM_HELP shows, then copies text into it when text
// is not null.
void Ui_SetHelpTopic(LPCWSTR text);

// Reads both DPI values from the screen once, while g_nDpiX is still 0.
void Ui_InitScreenDpi();
// A layout value given for 96 DPI, at dpi: (value × dpi + 95) / 96.
int Ui_ScaleForDpi(int value, int dpi);
// x positions and widths at the horizontal DPI, y positions and heights at
// the vertical one.
int Ui_ScaleX(int value);
int Ui_ScaleY(int value);

// TRUE when the screen is narrower than high; a square screen is not portrait.
BOOL Ui_IsPortrait();
// The orientation rule of windows that lay out by orientation, for
// WM_SETTINGCHANGE: TRUE when wParam is 0x3002 and the orientation differs
// from *lastPortrait, which then takes the new one. Other setting changes
// never call for a layout.
BOOL Ui_OrientationChanged(WPARAM wParam, BOOL *lastPortrait);

// Sets or clears WS_VSCROLL (vertical) or WS_HSCROLL; TRUE when the style
// changed and was written.
BOOL Wnd_SetScrollStyle(HWND hwnd, BOOL vertical, BOOL set);
BOOL Wnd_HasVScroll(HWND hwnd);
// Registers the class afresh (unregistering it first) with CS_HREDRAW |
// CS_VREDRAW and the white stock brush; returns the class atom, 0 on failure.
ATOM Wnd_RegisterSimpleClass(HINSTANCE instance, LPCWSTR className, WNDPROC proc);

// The wait cursor, nested: only the outermost pair changes the cursor, and
// the last end restores the one set before the first begin.
void Ui_BeginWaitCursor();
void Ui_EndWaitCursor();

// The wait cursor for the life of a scope.
class CWaitCursor {
public:
    CWaitCursor() { Ui_BeginWaitCursor(); }
    ~CWaitCursor() { Ui_EndWaitCursor(); }
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;
};

// The first top-level window, in z-order, of the given window's thread that
// is visible, enabled and without WS_EX_NOACTIVATE; null when there is none.
HWND Wnd_FindVisibleWindowOfSameThread(HWND hwnd);

// Draws the rectangle's outline as one polyline through its five corners,
// left-top first and last, so every pixel of the inclusive edge is covered.
BOOL Gdi_DrawRectOutline(HDC dc, const RECT *rect);
// The height of a measured sample text in the font (its cell height); 0 for
// a null argument. The DC's previous font is selected again.
int Gdi_GetTextHeight(HDC dc, HFONT font);
