// The pixels of the screen: each top-level window draws into a surface of
// its own, the size of its window rectangle; what lies under every window is
// the desktop. The screen image is composed from them.
#pragma once

#include <functional>
#include <vector>

#include "gdi/Pixels.h"

namespace plat::gdi {

// A device context on a window's part of its top-level window's surface:
// (0, 0) at `origin` and nothing drawn outside `clip` (both in surface
// coordinates). The surface is made or resized to `surfaceSize` first.
// Called by the window manager, which may hold its lock.
HDC CreateWindowDC(HWND hwnd, HWND topLevel, SIZE surfaceSize, POINT origin, RECT clip);
// A device context on the desktop, the size of the screen.
HDC CreateScreenDC();
// Frees a window or screen DC; false for any other handle.
bool DeleteWindowDC(HDC hdc);
// The same for a DC of that window (null: the screen's) only.
bool ReleaseWindowDC(HWND hwnd, HDC hdc);
// Forgets the surfaces of top-level windows for which `alive` is false.
void PruneSurfaces(const std::function<bool(HWND)> &alive);

// A visible top-level window as the screen shows it.
struct ScreenWindow {
    HWND hwnd;
    RECT rect;  // screen coordinates
};

// The screen image, `windows` given bottom to top: width x height pixels.
std::vector<Rgb> ComposeScreen(int width, int height, const std::vector<ScreenWindow> &windows);
// One pixel of it; `windows` top to bottom.
Rgb ScreenPixel(int x, int y, int width, int height, const std::vector<ScreenWindow> &windows);

}  // namespace plat::gdi
