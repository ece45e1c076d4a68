// What the platform paints of a window itself: the non-client parts.
#pragma once

#include <string>

#include "platform/gdi.h"
#include "platform/user.h"
#include "user/WindowManager.h"

namespace plat::gdi {

// A window's frame as painted: everything in window coordinates.
struct FrameInfo {
    SIZE size{};
    RECT client{};
    DWORD style = 0;
    std::u16string title;
    bool hasBar[2] = {false, false};  // SB_HORZ, SB_VERT
    plat::wm::ScrollBarParts bar[2]{};
};

// Paints border, caption with the title and scroll bars through a DC whose
// origin is the window's top-left corner. Called without any lock held.
void PaintFrame(HDC hdc, const FrameInfo &frame);

// A scroll bar's button: the face with a shadow outline.
void DrawButton(HDC hdc, const RECT &r);

enum class Arrow { Up, Down, Left, Right };
// A filled triangle centred in the rectangle, pointing one way, in the
// system colour.
void DrawArrow(HDC hdc, const RECT &r, Arrow arrow, int sysColor);

}  // namespace plat::gdi

namespace plat::wm {

// Paints the window's non-client parts now (done by BeginPaint before each
// paint, and when the caption's text changes). Nothing for a window without
// border, caption or scroll bars.
void DrawNonClient(HWND hwnd);

}  // namespace plat::wm
