// The paint cycle: each window keeps the bounding rectangle of its update
// area; WM_PAINT comes while it is not empty. And the DCs windows draw
// with: each lands in its top-level window's surface, clipped to the client
// area inside every ancestor's, with the frame painted before each paint.
#include <algorithm>

#include "gdi/Pixels.h"
#include "gdi/Surfaces.h"
#include "gdi/WindowPaint.h"
#include "platform/kernel.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

bool Empty(const RECT &r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

using plat::gdi::Intersect;

RECT Union(const RECT &a, const RECT &b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool Covers(const RECT &outer, const RECT &inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// What is left of the update rectangle u after validating v, as far as a
// rectangle can say: a band cut off one side shrinks it.
RECT Subtract(RECT u, const RECT &v)
{
    if (Covers(v, u))
        return RECT{};
    if (v.left <= u.left && v.right >= u.right) {
        if (v.top <= u.top && v.bottom > u.top)
            u.top = v.bottom;
        else if (v.bottom >= u.bottom && v.top < u.bottom)
            u.bottom = v.top;
    } else if (v.top <= u.top && v.bottom >= u.bottom) {
        if (v.left <= u.left && v.right > u.left)
            u.left = v.right;
        else if (v.right >= u.right && v.left < u.right)
            u.right = v.left;
    }
    return u;
}

void Wake(const Window *w)
{
    if (QueueRef q = FindQueue(w->thread))
        q->cv.notify_all();
}

// Sends WM_ERASEBKGND with a DC on the client area; true when the handler
// erased (returned nonzero).
bool EraseBackground(Lock &lock, const WindowRef &w, HDC dc)
{
    return Send(lock, w, WM_ERASEBKGND, WPARAM(dc), 0) != 0;
}

void UpdateTree(Lock &lock, const WindowRef &w)
{
    if (w->dead || !IsVisibleTree(w.get()))
        return;
    if (HasUpdate(w.get()))
        Send(lock, w, WM_PAINT, 0, 0);
    // Bottom to top, so the upper of two overlapping children shows.
    std::vector<WindowRef> children;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        children.push_back(RefOf(*it));
    for (auto &child : children)
        if (child)
            UpdateTree(lock, child);
}

// Where a window's drawing lands in its top-level window's surface.
struct Placement {
    HWND topLevel = nullptr;
    SIZE surfaceSize{};
    POINT origin{};  // of the area drawn into, in surface coordinates
    RECT clip{};     // surface coordinates
};

// The window's ancestors' client areas, in surface coordinates: nothing of
// a child shows outside them.
RECT InsideAncestors(const Window *w, const RECT &topRect)
{
    RECT r{0, 0, topRect.right - topRect.left, topRect.bottom - topRect.top};
    for (const Window *a = w; a->IsChild() && a->parent; a = a->parent) {
        POINT origin = ClientOrigin(a->parent);
        RECT client = plat::gdi::Offset(ClientRect(a->parent), origin.x - topRect.left, origin.y - topRect.top);
        r = Intersect(r, client);
    }
    return r;
}

Placement PlaceArea(Window *w, POINT screenOrigin, RECT area)
{
    Window *top = TopLevelOf(w);
    RECT topRect = ScreenRect(top);
    Placement p;
    p.topLevel = top->hwnd;
    p.surfaceSize = SIZE{topRect.right - topRect.left, topRect.bottom - topRect.top};
    p.origin = POINT{screenOrigin.x - topRect.left, screenOrigin.y - topRect.top};
    p.clip = Intersect(plat::gdi::Offset(area, p.origin.x, p.origin.y), InsideAncestors(w, topRect));
    return p;
}

// A DC on the client area, also clipped to `paint` (client coordinates)
// when given.
HDC ClientDC(Window *w, const RECT *paint)
{
    RECT area = ClientRect(w);
    if (paint)
        area = Intersect(area, *paint);
    Placement p = PlaceArea(w, ClientOrigin(w), area);
    // Surfaces of windows that are gone go before a DC needs one.
    plat::gdi::PruneSurfaces([](HWND hwnd) { return FindWindow(hwnd) != nullptr; });
    return plat::gdi::CreateWindowDC(w->hwnd, p.topLevel, p.surfaceSize, p.origin, p.clip);
}

bool HasFrame(const Window *w)
{
    return (w->style & (WS_BORDER | WS_VSCROLL | WS_HSCROLL)) != 0;
}

void ToWindowCoordinates(RECT *r, POINT windowOrigin)
{
    *r = plat::gdi::Offset(*r, -windowOrigin.x, -windowOrigin.y);
}

}  // namespace

bool HasUpdate(const Window *w)
{
    return !Empty(w->update);
}

void InvalidateLocked(Window *w, const RECT *rect, bool erase)
{
    RECT client = ClientRect(w);
    RECT r = rect ? Intersect(*rect, client) : client;
    if (Empty(r))
        return;
    w->update = HasUpdate(w) ? Union(w->update, r) : r;
    w->erase = w->erase || erase;
    Wake(w);
    // Children paint over their parent, so what they cover is theirs to redraw.
    for (Window *child : w->children) {
        if (!child->Visible())
            continue;
        RECT covered = Intersect(r, child->rect);
        if (Empty(covered))
            continue;
        RECT inWindow = ClientRectInWindow(child);
        int dx = child->rect.left + inWindow.left;
        int dy = child->rect.top + inWindow.top;
        RECT local{covered.left - dx, covered.top - dy, covered.right - dx, covered.bottom - dy};
        InvalidateLocked(child, &local, erase);
    }
}

void ValidateLocked(Window *w, const RECT *rect)
{
    w->update = rect ? Subtract(w->update, *rect) : RECT{};
    if (!HasUpdate(w)) {
        w->update = RECT{};
        w->erase = false;
    }
}

bool GetClientArea(HWND hwnd, POINT *screenOrigin, SIZE *size)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return false;
    RECT client = ClientRect(w.get());
    *screenOrigin = ClientOrigin(w.get());
    *size = SIZE{client.right, client.bottom};
    return true;
}

void DrawNonClient(HWND hwnd)
{
    plat::gdi::FrameInfo frame;
    for (int bar : {SB_HORZ, SB_VERT})
        frame.hasBar[bar] = GetScrollBarParts(hwnd, bar, &frame.bar[bar]);
    HDC dc = nullptr;
    {
        State &s = State::Get();
        std::lock_guard lock(s.mutex);
        WindowRef w = FindWindow(hwnd);
        if (!w || !HasFrame(w.get()))
            return;
        RECT screen = ScreenRect(w.get());
        POINT origin{screen.left, screen.top};
        frame.size = SIZE{screen.right - screen.left, screen.bottom - screen.top};
        frame.client = ClientRectInWindow(w.get());
        frame.style = w->style;
        frame.title = w->text;
        for (auto &parts : frame.bar)
            for (RECT *r : {&parts.bar, &parts.lineUp, &parts.lineDown, &parts.thumb})
                ToWindowCoordinates(r, origin);
        Placement p = PlaceArea(w.get(), origin, RECT{0, 0, frame.size.cx, frame.size.cy});
        dc = plat::gdi::CreateWindowDC(hwnd, p.topLevel, p.surfaceSize, p.origin, p.clip);
    }
    plat::gdi::PaintFrame(dc, frame);
    plat::gdi::DeleteWindowDC(dc);
}

}  // namespace plat::wm

using namespace plat::wm;

extern "C" PLATFORM_API BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    if (!hwnd) {
        for (Window *w : s.topLevels)
            InvalidateLocked(w, nullptr, erase != FALSE);
        return TRUE;
    }
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    InvalidateLocked(w.get(), rect, erase != FALSE);
    return TRUE;
}

extern "C" PLATFORM_API BOOL ValidateRect(HWND hwnd, const RECT *rect)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    ValidateLocked(w.get(), rect);
    return TRUE;
}

extern "C" PLATFORM_API BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    bool pending = HasUpdate(w.get());
    if (rect)
        *rect = pending ? w->update : RECT{};
    if (pending && erase && w->erase) {
        w->erase = false;
        HDC dc = ClientDC(w.get(), &w->update);
        EraseBackground(lock, w, dc);
        plat::gdi::DeleteWindowDC(dc);
    }
    return pending;
}

extern "C" PLATFORM_API BOOL UpdateWindow(HWND hwnd)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    UpdateTree(lock, w);
    return TRUE;
}

extern "C" PLATFORM_API HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    if (ps && IsWindow(hwnd))
        DrawNonClient(hwnd);
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return nullptr;
    if (!ps) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RECT paint = w->update;
    bool erase = w->erase;
    ValidateLocked(w.get(), nullptr);
    HDC dc = ClientDC(w.get(), &paint);
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->rcPaint = paint;
    if (erase)
        ps->fErase = EraseBackground(lock, w, dc) ? FALSE : TRUE;
    return dc;
}

extern "C" PLATFORM_API BOOL EndPaint(HWND, const PAINTSTRUCT *ps)
{
    if (!ps)
        return FALSE;
    plat::gdi::DeleteWindowDC(ps->hdc);
    return TRUE;
}

extern "C" PLATFORM_API HDC GetDC(HWND hwnd)
{
    if (!hwnd)
        return plat::gdi::CreateScreenDC();
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    return w ? ClientDC(w.get(), nullptr) : nullptr;
}

extern "C" PLATFORM_API int ReleaseDC(HWND hwnd, HDC hdc)
{
    return plat::gdi::ReleaseWindowDC(hwnd, hdc) ? 1 : 0;
}
