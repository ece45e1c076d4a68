// Showing, moving, sizing and stacking windows, and mapping points.
#include <algorithm>

#include "platform/kernel.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// SW_SHOWNA, SW_SHOWNOACTIVATE, SW_SHOWMINNOACTIVE and SW_MINIMIZE leave the activation where it
// is; other commands may take it. SW_HIDE does not get here, since ShowLocked returns before
// asking.
bool ShowActivates(int cmd)
{
    switch (cmd) {
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
        return false;
    default:
        return true;
    }
}

// Both the choice of a successor in MoveActivationFrom and the activation in ShowLocked rest on
// this test. A child window fails it, as do hidden, disabled, dying and WS_EX_NOACTIVATE windows.
bool CanActivate(const Window *w)
{
    return !w->IsChild() && !w->dead && !w->destroying && w->Visible() && w->Enabled() &&
           !(w->exStyle & WS_EX_NOACTIVATE);
}

// Half-open: the left and top edges belong to the rectangle, the right and bottom ones do not.
// {0,0,10,10} holds (9,9) but not (10,9), so windows side by side never both claim a point, and an
// empty rectangle holds none.
bool Inside(const RECT &r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void OffsetBy(RECT *r, int dx, int dy)
{
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

void HideLocked(Lock &lock, const WindowRef &w)
{
    // Sent while the window still counts as visible. Its handler may destroy or hide the window,
    // hence the test that follows.
    Send(lock, w, WM_SHOWWINDOW, FALSE, 0);
    if (w->dead || !w->Visible())
        return;
    w->style &= ~DWORD(WS_VISIBLE);
    if (!w->IsChild()) {
        MoveActivationFrom(lock, w.get());
        return;
    }
    Window *parent = w->parent;
    if (!parent)
        return;
    // A child's rect is in its parent's client coordinates, so it serves unchanged as the area the
    // parent must draw again.
    RECT uncovered = w->rect;
    InvalidateLocked(parent, &uncovered, true);
    // The focus moves up only when it sits in the hidden child or below it, and only on the thread
    // that owns the child.
    if (FocusInTree(w.get()) && w->thread == GetCurrentThreadId())
        SetFocusLocked(lock, parent);
}

// The front of the list is the top of the stack. The window is taken out first, so its old place
// cannot shift the insertion point: moving A behind B in A, B, C gives B, C and then B, A, C.
// HWND_BOTTOM matches no sibling and so lands at the end, as an unknown handle does.
void RestackChild(Window *w, HWND after)
{
    auto &siblings = w->parent->children;
    std::erase(siblings, w);
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        siblings.insert(siblings.begin(), w);
        return;
    }
    auto it = std::find_if(siblings.begin(), siblings.end(), [after](Window *s) { return s->hwnd == after; });
    siblings.insert(it == siblings.end() ? siblings.end() : it + 1, w);
}

// Works like RestackChild, except that an unknown handle puts the window on top rather than at the
// bottom.
void RestackTopLevel(Window *w, HWND after)
{
    auto &order = State::Get().topLevels;
    // The topmost bit has to be settled before NormaliseZOrder looks at the list. Other values of
    // after leave the bit as it was.
    if (after == HWND_TOPMOST)
        w->exStyle |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST)
        w->exStyle &= ~DWORD(WS_EX_TOPMOST);
    std::erase(order, w);
    if (after == HWND_BOTTOM) {
        order.push_back(w);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        order.insert(order.begin(), w);
    } else {
        auto it = std::find_if(order.begin(), order.end(), [after](Window *s) { return s->hwnd == after; });
        order.insert(it == order.end() ? order.begin() : it + 1, w);
    }
    NormaliseZOrder();
}

// A new frame moves the client area inside the window: all of it and its
// children are drawn again.
void InvalidateTree(Window *w)
{
    InvalidateLocked(w, nullptr, true);
    for (Window *child : w->children)
        InvalidateTree(child);
}

// The strips a resize uncovers, or all of it when the class redraws on a
// change of that dimension.
void InvalidateResize(Window *w, RECT before, RECT after)
{
    UINT classStyle = w->cls->wc.style;
    bool widthChanged = before.right != after.right;
    bool heightChanged = before.bottom != after.bottom;
    if (((classStyle & CS_HREDRAW) && widthChanged) || ((classStyle & CS_VREDRAW) && heightChanged)) {
        InvalidateLocked(w, nullptr, true);
        return;
    }
    // Client rectangles start at 0,0, so growing from 100x50 to 120x60 redraws {100,0,120,60} and
    // {0,50,120,60}. Without the redraw styles, shrinking invalidates nothing.
    if (after.right > before.right) {
        RECT strip{before.right, 0, after.right, after.bottom};
        InvalidateLocked(w, &strip, true);
    }
    if (after.bottom > before.bottom) {
        RECT strip{0, before.bottom, after.right, after.bottom};
        InvalidateLocked(w, &strip, true);
    }
}

// Children are tried from the top of the stack down and the first hit is followed without turning
// back. A child that is passed over leaves the point to siblings beneath it, or to w itself.
Window *DeepestVisible(Window *w, POINT screen, bool skipDisabled)
{
    for (Window *child : w->children) {
        if (!child->Visible() || (skipDisabled && !child->Enabled()))
            continue;
        if (Inside(ScreenRect(child), screen))
            return DeepestVisible(child, screen, skipDisabled);
    }
    return w;
}

// A null handle stands for the screen, whose origin is 0,0. Since that is also what a bad handle
// returns, ok tells the two apart.
POINT OriginOf(HWND hwnd, bool *ok)
{
    *ok = true;
    if (!hwnd)
        return POINT{0, 0};
    WindowRef w = CheckWindow(hwnd);
    if (!w) {
        *ok = false;
        return POINT{0, 0};
    }
    return ClientOrigin(w.get());
}

Window *TopLevelAt(POINT screen)
{
    for (Window *w : State::Get().topLevels)
        if (w->Visible() && Inside(ScreenRect(w), screen))
            return w;
    return nullptr;
}

}  // namespace

// Disabled windows are found here, unlike in WindowFromPoint, so they shield what lies under them.
// RouteMouse relies on this to swallow clicks on a disabled window.
Window *WindowAt(POINT screen)
{
    Window *top = TopLevelAt(screen);
    return top ? DeepestVisible(top, screen, false) : nullptr;
}

// Does nothing unless w is the active window. Its owner comes first if it can be activated, then
// the highest other top-level window that can; with no candidate, Activate is given null.
void MoveActivationFrom(Lock &lock, Window *w)
{
    State &s = State::Get();
    if (!w || s.active != w->hwnd)
        return;
    Window *next = nullptr;
    if (w->owner && CanActivate(w->owner))
        next = w->owner;
    for (size_t i = 0; !next && i < s.topLevels.size(); ++i)
        if (s.topLevels[i] != w && CanActivate(s.topLevels[i]))
            next = s.topLevels[i];
    Activate(lock, next, WA_ACTIVE);
}

// The result is the visibility before the call, which ShowWindow passes on, not whether the
// command worked.
bool ShowLocked(Lock &lock, const WindowRef &w, int cmd)
{
    bool wasVisible = w->Visible();
    if (cmd == SW_HIDE) {
        if (wasVisible)
            HideLocked(lock, w);
        return wasVisible;
    }
    if (!wasVisible) {
        // The message goes out before WS_VISIBLE is set, and its handler may destroy the window.
        Send(lock, w, WM_SHOWWINDOW, TRUE, 0);
        if (w->dead)
            return false;
        w->style |= WS_VISIBLE;
        InvalidateLocked(w.get(), nullptr, true);
    }
    // This also runs for a window that was visible already, so SW_SHOW can activate it again.
    if (!w->IsChild() && ShowActivates(cmd) && CanActivate(w.get()))
        Activate(lock, w.get(), WA_ACTIVE);
    return wasVisible;
}

// Compares with the client area the caller saved before its change. Right and bottom serve as
// width and height, and an unchanged size sends nothing.
void NotifyClientResize(Lock &lock, const WindowRef &w, RECT before)
{
    RECT after = ClientRect(w.get());
    if (after.right == before.right && after.bottom == before.bottom)
        return;
    Send(lock, w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.right, after.bottom));
}

}  // namespace plat::wm

using namespace plat::wm;

extern "C" PLATFORM_API BOOL ShowWindow(HWND hwnd, int cmd)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    if (cmd == SW_MAXIMIZE && !w->IsChild()) {
        Screen screen = GetScreen();
        // SetWindowPos takes the same mutex itself, so it is let go around the call. The window
        // may be destroyed meanwhile; the reference keeps the object readable for the check of
        // dead.
        lock.unlock();
        SetWindowPos(hwnd, nullptr, 0, 0, screen.width, screen.height, SWP_NOZORDER | SWP_NOACTIVATE);
        lock.lock();
        if (w->dead)
            return FALSE;
    }
    return ShowLocked(lock, w, cmd) ? TRUE : FALSE;
}

extern "C" PLATFORM_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    // All three are taken before anything changes: the client size decides on redrawing and
    // WM_SIZE, the client's place in the window on WM_MOVE.
    RECT before = w->rect;
    RECT clientBefore = ClientRect(w.get());
    RECT inWindowBefore = ClientRectInWindow(w.get());
    RECT r = before;
    // The move keeps the size, and the resize then counts from the new corner. {10,10,110,60}
    // moved to 20,30 becomes {20,30,120,80}, and a size of 50x40 makes it {20,30,70,70}. Negative
    // sizes become 0.
    if (!(flags & SWP_NOMOVE))
        OffsetBy(&r, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    w->rect = r;
    if (!(flags & SWP_NOZORDER)) {
        if (w->IsChild() && w->parent)
            RestackChild(w.get(), insertAfter);
        else if (!w->IsChild())
            RestackTopLevel(w.get(), insertAfter);
    }
    RECT clientAfter = ClientRect(w.get());
    // SWP_FRAMECHANGED outranks SWP_NOREDRAW: with both set, the whole tree is still invalidated.
    if (flags & SWP_FRAMECHANGED)
        InvalidateTree(w.get());
    else if (!(flags & SWP_NOREDRAW))
        InvalidateResize(w.get(), clientBefore, clientAfter);

    NotifyClientResize(lock, w, clientBefore);
    RECT inWindowAfter = ClientRectInWindow(w.get());
    // What counts is the origin of the client area, not of the window, so a frame change that
    // shifts the client area sends WM_MOVE even when the window stays put.
    bool moved = before.left + inWindowBefore.left != r.left + inWindowAfter.left ||
                 before.top + inWindowBefore.top != r.top + inWindowAfter.top;
    if (moved && !w->dead)
        Send(lock, w, WM_MOVE, 0, MAKELPARAM(w->rect.left + inWindowAfter.left, w->rect.top + inWindowAfter.top));
    // A WM_SIZE or WM_MOVE handler may have destroyed the window. The new position had been
    // applied by then, so the call still succeeds.
    if (w->dead)
        return TRUE;
    // SWP_SHOWWINDOW wins if both show and hide are asked for. With neither, a visible, enabled
    // top-level window is activated unless a flag or its style forbids it.
    if (flags & SWP_SHOWWINDOW)
        ShowLocked(lock, w, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowLocked(lock, w, SW_HIDE);
    else if (!(flags & SWP_NOACTIVATE) && !w->IsChild() && w->Visible() && w->Enabled() &&
             !(w->exStyle & WS_EX_NOACTIVATE))
        Activate(lock, w.get(), WA_ACTIVE);
    return TRUE;
}

extern "C" PLATFORM_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW);
    return SetWindowPos(hwnd, nullptr, x, y, width, height, flags);
}

extern "C" PLATFORM_API BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = ScreenRect(w.get());
    return TRUE;
}

extern "C" PLATFORM_API BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = ClientRect(w.get());
    return TRUE;
}

extern "C" PLATFORM_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    bool okFrom = false;
    bool okTo = false;
    POINT a = OriginOf(from, &okFrom);
    POINT b = OriginOf(to, &okTo);
    if (!okFrom || !okTo)
        return 0;
    // With origins (100,50) and (30,20) each point moves by 70,30, and the result packs 70 in the
    // low word and 30 in the high one. Null points still yield that offset.
    int dx = int(a.x - b.x);
    int dy = int(a.y - b.y);
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // An offset of 0,0 returns 0 just as a failure does; the cleared error lets a caller tell them
    // apart.
    SetLastError(ERROR_SUCCESS);
    return MAKELONG(WORD(dx), WORD(dy));
}

extern "C" PLATFORM_API BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    // MapWindowPoints would take a null handle as the screen, so it is refused here first.
    if (!hwnd || !point)
        return FALSE;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MapWindowPoints(hwnd, nullptr, point, 1);
    return TRUE;
}

extern "C" PLATFORM_API BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    if (!hwnd || !point)
        return FALSE;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MapWindowPoints(nullptr, hwnd, point, 1);
    return TRUE;
}

extern "C" PLATFORM_API HWND WindowFromPoint(POINT point)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    // Hidden and disabled windows are looked through.
    for (Window *w : s.topLevels)
        if (w->Visible() && w->Enabled() && Inside(ScreenRect(w), point))
            return DeepestVisible(w, point, true)->hwnd;
    return nullptr;
}

extern "C" PLATFORM_API HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(parent);
    if (!w)
        return nullptr;
    // The point comes in the parent's client coordinates, while the test below is against its
    // whole window. A point on the frame therefore answers the parent, and one outside the window
    // null.
    POINT origin = ClientOrigin(w.get());
    POINT screen{point.x + origin.x, point.y + origin.y};
    if (!Inside(ScreenRect(w.get()), screen))
        return nullptr;
    // Every direct child counts here, hidden and disabled ones too.
    for (Window *child : w->children)
        if (Inside(child->rect, point))
            return child->hwnd;
    return parent;
}
