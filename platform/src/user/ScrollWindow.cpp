// Scrolling a window's client area: its pixels move, its children may move
// with them, and what the move uncovered is painted again.
#include <algorithm>
#include <vector>

#include "gdi/Pixels.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

using plat::gdi::Intersect;
using plat::gdi::IsEmpty;
using plat::gdi::Offset;

// What of `area` the moved copy `moved` leaves uncovered: at most a band
// along a side for each direction of the move.
std::vector<RECT> Uncovered(const RECT &area, const RECT &moved)
{
    RECT covered = Intersect(area, moved);
    if (IsEmpty(covered))
        return IsEmpty(area) ? std::vector<RECT>{} : std::vector<RECT>{area};
    std::vector<RECT> bands;
    if (covered.top > area.top)
        bands.push_back(RECT{area.left, area.top, area.right, covered.top});
    if (covered.bottom < area.bottom)
        bands.push_back(RECT{area.left, covered.bottom, area.right, area.bottom});
    if (covered.left > area.left)
        bands.push_back(RECT{area.left, covered.top, covered.left, covered.bottom});
    if (covered.right < area.right)
        bands.push_back(RECT{covered.right, covered.top, area.right, covered.bottom});
    return bands;
}

RECT Bounds(const std::vector<RECT> &rects)
{
    if (rects.empty())
        return RECT{};
    RECT r = rects.front();
    for (const RECT &o : rects) {
        r.left = std::min(r.left, o.left);
        r.top = std::min(r.top, o.top);
        r.right = std::max(r.right, o.right);
        r.bottom = std::max(r.bottom, o.bottom);
    }
    return r;
}

// Copies the client's pixels at `to` - (dx, dy) to `to`, through a copy so
// the two may overlap.
void MovePixels(HWND hwnd, const RECT &to, int dx, int dy)
{
    if (IsEmpty(to))
        return;
    int width = to.right - to.left;
    int height = to.bottom - to.top;
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP copy = CreateCompatibleBitmap(window, width, height);
    HGDIOBJ old = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, width, height, window, to.left - dx, to.top - dy, SRCCOPY);
    BitBlt(window, to.left, to.top, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(copy);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
}

struct ChildMove {
    HWND hwnd;
    RECT rect;  // in the parent's client coordinates
};

// The children to move: all of them without a scroll rectangle, else those
// that meet it, wherever they are (a child scrolled out of sight comes back).
std::vector<ChildMove> ChildrenMeeting(HWND parent, const RECT *scroll)
{
    std::vector<ChildMove> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
        if (!scroll || !IsEmpty(Intersect(r, *scroll)))
            found.push_back(ChildMove{child, r});
    }
    return found;
}

void MoveChildren(HWND parent, const RECT *scroll, int dx, int dy)
{
    for (const ChildMove &c : ChildrenMeeting(parent, scroll))
        SetWindowPos(c.hwnd, nullptr, c.rect.left + dx, c.rect.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// A paint still owed moves with the pixels, and stays owed where it was.
void MoveOwedPaint(HWND hwnd, const RECT &area, const RECT &limit, int dx, int dy)
{
    RECT pending;
    if (!GetUpdateRect(hwnd, &pending, FALSE))
        return;
    RECT shifted = Intersect(Offset(Intersect(pending, area), dx, dy), limit);
    if (!IsEmpty(shifted))
        InvalidateRect(hwnd, &shifted, FALSE);
}

}  // namespace

extern "C" PLATFORM_API int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT *scroll, const RECT *clip,
                                           HRGN region, LPRECT update, UINT flags)
{
    RECT client;
    if (!GetClientRect(hwnd, &client)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return RGN_ERROR;
    }
    if (region) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return RGN_ERROR;
    }
    RECT area = scroll ? Intersect(*scroll, client) : client;
    RECT limit = clip ? Intersect(*clip, client) : client;
    RECT moved = Offset(area, dx, dy);
    MovePixels(hwnd, Intersect(moved, limit), dx, dy);

    MoveOwedPaint(hwnd, area, limit, dx, dy);
    // Children move before the band is invalidated, so those that come into
    // it are painted too.
    if (flags & SW_SCROLLCHILDREN)
        MoveChildren(hwnd, scroll, dx, dy);

    std::vector<RECT> bands = Uncovered(Intersect(area, limit), moved);
    if ((flags & SW_INVALIDATE) && IsWindow(hwnd))
        for (const RECT &band : bands)
            InvalidateRect(hwnd, &band, (flags & SW_ERASE) ? TRUE : FALSE);
    if (update)
        *update = Bounds(bands);
    if (bands.empty())
        return NULLREGION;
    return bands.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
