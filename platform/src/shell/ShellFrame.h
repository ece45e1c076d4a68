// The shell's frame around a process's windows: the navigation bar along
// the screen's top, the input panel above the soft-key band, and what the
// shell keeps for each top-level window. One frame per process, as the
// screen is.
#pragma once

#include <string>

#include "platform/shell.h"

namespace plat::shellui {

// Pixels at 96 DPI in the screen's pixels.
int ScreenPixels(int at96);
// The height of the navigation bar, which is also the top of every band the
// shell sizes windows to.
int NavigationBarHeight();
// The top-level window `hwnd` belongs to; null for no window.
HWND TopLevelOf(HWND hwnd);
bool Contains(const RECT &r, POINT pt);
// A hidden topmost window of a class of the shell's own, which never takes
// the activation from the window it serves.
HWND CreateShellWindow(LPCWSTR className, WNDPROC proc, const RECT &r);
// A one-pixel outline just inside the rectangle.
void Outline(HDC dc, const RECT &r, HBRUSH brush);

// ---- Per top-level window -------------------------------------------------

// The title-bar button SHDoneButton chose: 0, IDOK or IDCANCEL.
int TitleButtonOf(HWND topLevel);
// What SHFullScreen recorded, in force while the window is active.
bool HidesNavigationBar(HWND topLevel);

// ---- Navigation bar -------------------------------------------------------

// What the navigation bar shows now: the active window's title and button.
struct NavigationView {
    bool shown = false;
    HWND window = nullptr;  // the active top-level window
    std::u16string title;
    int button = 0;
    RECT buttonRect{};  // on the screen; empty without a button

    POINT ButtonCentre() const
    {
        return POINT{(buttonRect.left + buttonRect.right) / 2, (buttonRect.top + buttonRect.bottom) / 2};
    }
};
NavigationView CurrentNavigation();
// Shows the bar again as CurrentNavigation says, from any thread.
void RefreshNavigationBar();

// ---- Input panel ----------------------------------------------------------

// Made hidden with the navigation bar, on the same thread.
void CreatePanelWindow();
bool PanelShown();
// Shows or hides the panel at once; a real change is announced to the
// process's top-level windows.
void ShowPanel(bool on);
// SIP_DOWN: hides the panel when the calling thread next runs dry, unless a
// SIP_UP comes first.
void LowerPanelWhenIdle();
void FillSipInfo(SIPINFO *info);
// After a screen change: the panel moves, announced while it is shown.
void PanelFollowsScreen();
// The focus moved, or its input class changed: the panel's keys follow it.
void PanelFollowsFocus();

// ---- SIPPREF --------------------------------------------------------------

// The focus moved to `focus`: a SIPPREF window among the children of a
// window holding it asks for the panel the focused control wants.
void ApplySipPreference(HWND focus);

}  // namespace plat::shellui
