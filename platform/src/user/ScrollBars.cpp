// Window scroll bars: their state, the clamping of the position, whether the
// bar shows, and the parts a press on it lands on.
#include <algorithm>

#include "platform/kernel.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// Keeps the scroll state of a window's two bars and converts between positions and pixels. The
// functions that set range, page or position meet in SetInfoLocked, which stores the masked
// fields, clamps them, and shows or hides the bar through the window's style bits. ComputeLayout
// turns that state into arrows, track and thumb, and hit testing, dragging and the reported
// rectangles share its result, so they agree. The exported functions and GetScrollBarParts take
// the state lock; the other helpers called with a Window pointer take none themselves.
constexpr int kMinimumThumb = 6;

// Whatever is not SB_VERT counts as horizontal, here and in BarOf, so exported calls check the bar
// value first.
DWORD StyleOf(int bar)
{
    return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

bool ValidBar(int bar)
{
    if (bar == SB_HORZ || bar == SB_VERT)
        return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// The highest position: the last page ends at nMax.
int MaxPosition(const ScrollBarState &b)
{
    // With a range of 0 to 99 and a page of 10 this is 90, where the page covers 90 to 99. A page
    // of 0 counts like a page of 1.
    return b.max - std::max(int(b.page) - 1, 0);
}

// The order matters: the page is limited by the corrected range, and the positions by both. An
// inverted range shrinks to its minimum; a page of 200 over 0 to 99 becomes 100, which leaves 0 as
// the only position.
void Clamp(ScrollBarState &b)
{
    if (b.max < b.min)
        b.max = b.min;
    b.page = std::min(b.page, UINT(b.max - b.min + 1));
    b.pos = std::clamp(b.pos, b.min, std::max(MaxPosition(b), b.min));
    b.trackPos = std::clamp(b.trackPos, b.min, std::max(MaxPosition(b), b.min));
}

// A page that covers the whole range needs no bar: over 0 to 99, a page of 99 still scrolls and a
// page of 100 does not.
bool Needed(const ScrollBarState &b)
{
    return b.max > b.min && (b.page == 0 || int(b.page) <= b.max - b.min);
}

// The window's bar, or null with ERROR_NO_SCROLLBARS when it has none.
ScrollBarState *ExistingBar(Window *w, int bar)
{
    // A bar that was ever set still exists after its style bit is cleared, so its values can be
    // read while it is hidden.
    ScrollBarState &b = BarOf(w, bar);
    if (b.used || (w->style & StyleOf(bar)))
        return &b;
    SetLastError(ERROR_NO_SCROLLBARS);
    return nullptr;
}

// Apart from bar, the numbers are pixel offsets along the bar from its top or left end.
struct Layout {
    RECT bar;  // window coordinates
    bool vertical;
    int length;
    int trackStart;
    int trackEnd;
    int thumbStart;
    int thumbLength;  // 0: no thumb
};

bool BarRect(const Window *w, int bar, RECT *out)
{
    if (!(w->style & StyleOf(bar)))
        return false;
    // The bars lie just outside the client area, so the corner where both would meet belongs to
    // neither.
    RECT c = ClientRectInWindow(w);
    if (bar == SB_VERT)
        *out = RECT{c.right, c.top, c.right + Metric(SM_CXVSCROLL), c.bottom};
    else
        *out = RECT{c.left, c.bottom, c.right, c.bottom + Metric(SM_CYHSCROLL)};
    return true;
}

bool ComputeLayout(Window *w, int bar, Layout *l)
{
    if (!BarRect(w, bar, &l->bar))
        return false;
    const ScrollBarState &b = BarOf(w, bar);
    l->vertical = bar == SB_VERT;
    l->length = l->vertical ? l->bar.bottom - l->bar.top : l->bar.right - l->bar.left;
    // Each arrow gets at most half the bar, so the track cannot become negative: a bar 20 long
    // with 13 pixel arrows gets two of 10 and no track.
    int arrow = std::min(Metric(l->vertical ? SM_CYVSCROLL : SM_CXHSCROLL), l->length / 2);
    l->trackStart = arrow;
    l->trackEnd = l->length - arrow;
    int track = l->trackEnd - l->trackStart;
    int range = b.max - b.min + 1;
    // The thumb's share of the track is the page's share of the range: a track of 174 with a page
    // of 10 in 100 gives 17. The product is 64-bit because a large page would overflow int.
    int thumb = b.page ? int(int64_t(track) * b.page / range) : Metric(l->vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    thumb = std::max(thumb, kMinimumThumb);
    // A thumb raised to the minimum may no longer fit a short track; it is then left out, as it is
    // for a range of one position.
    l->thumbLength = (b.max > b.min && thumb <= track) ? thumb : 0;
    int span = MaxPosition(b) - b.min;
    int room = track - l->thumbLength;
    // Position 45 of a span of 90, with 157 pixels of room, puts the thumb 78 pixels into the
    // track.
    l->thumbStart = l->trackStart + (span > 0 ? int(int64_t(b.pos - b.min) * room / span) : 0);
    return true;
}

// Offset along the bar of a point in window coordinates.
int Along(const Layout &l, POINT p)
{
    return l.vertical ? p.y - l.bar.top : p.x - l.bar.left;
}

RECT Span(const Layout &l, int from, int to)
{
    if (l.vertical)
        return RECT{l.bar.left, l.bar.top + from, l.bar.right, l.bar.top + to};
    return RECT{l.bar.left + from, l.bar.top, l.bar.left + to, l.bar.bottom};
}

void Offset(RECT *r, POINT by)
{
    r->left += by.x;
    r->right += by.x;
    r->top += by.y;
    r->bottom += by.y;
}

int SetInfoLocked(Lock &lock, const WindowRef &w, int bar, const SCROLLINFO &info)
{
    ScrollBarState &b = BarOf(w.get(), bar);
    // Measured before the style bits change, since NotifyClientResize is given the old client
    // area.
    RECT clientBefore = ClientRect(w.get());
    b.used = true;
    if (info.fMask & SIF_RANGE) {
        b.min = info.nMin;
        b.max = info.nMax;
    }
    if (info.fMask & SIF_PAGE)
        b.page = info.nPage;
    if (info.fMask & SIF_POS)
        b.pos = info.nPos;
    // Clamped only after the masked fields are stored, so a position passed along with a new range
    // is held to the new one.
    Clamp(b);
    // Copied before the notification, so the result is the position this call set.
    int pos = b.pos;
    // A change of position alone neither shows nor hides the bar.
    if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
        // The bar shows while the range needs it, or stays disabled.
        if (Needed(b))
            w->style |= StyleOf(bar);
        else if (!(info.fMask & SIF_DISABLENOSCROLL))
            w->style &= ~StyleOf(bar);
        NotifyClientResize(lock, w, clientBefore);
    }
    return pos;
}

}  // namespace

ScrollBarState &BarOf(Window *w, int bar)
{
    return w->bars[bar == SB_VERT ? 1 : 0];
}

bool ScrollBarAt(Window *w, POINT inWindow, int *bar)
{
    for (int candidate : {SB_VERT, SB_HORZ}) {
        RECT r;
        // Right and bottom edges are exclusive, so a point on the client area's edge falls to one
        // side only.
        if (BarRect(w, candidate, &r) && inWindow.x >= r.left && inWindow.x < r.right && inWindow.y >= r.top &&
            inWindow.y < r.bottom) {
            *bar = candidate;
            return true;
        }
    }
    return false;
}

// The tests run from the start of the bar to its end, each relying on the ones before. *grab, the
// distance from the thumb's start to the press, is set only for Thumb.
ScrollPart ScrollPartAt(Window *w, int bar, POINT inWindow, int *grab)
{
    Layout l;
    if (!ComputeLayout(w, bar, &l))
        return ScrollPart::None;
    int a = Along(l, inWindow);
    if (a < l.trackStart)
        return ScrollPart::LineUp;
    if (a >= l.trackEnd)
        return ScrollPart::LineDown;
    // Without a thumb, each half of the track pages its own way.
    if (!l.thumbLength)
        return a < (l.trackStart + l.trackEnd) / 2 ? ScrollPart::PageUp : ScrollPart::PageDown;
    if (a < l.thumbStart)
        return ScrollPart::PageUp;
    if (a >= l.thumbStart + l.thumbLength)
        return ScrollPart::PageDown;
    *grab = a - l.thumbStart;
    return ScrollPart::Thumb;
}

// The reverse of the thumb placement in ComputeLayout; it returns the position and leaves the
// bar's state alone. Subtracting grab keeps the thumb under the point where it was pressed.
int ScrollTrackPosition(Window *w, int bar, POINT inWindow, int grab)
{
    Layout l;
    ScrollBarState &b = BarOf(w, bar);
    if (!ComputeLayout(w, bar, &l) || !l.thumbLength)
        return b.pos;
    int room = l.trackEnd - l.trackStart - l.thumbLength;
    int start = std::clamp(Along(l, inWindow) - grab, l.trackStart, l.trackStart + room);
    int span = MaxPosition(b) - b.min;
    // A thumb that fills the track has no room to move, and the division below would be by zero.
    if (room <= 0 || span <= 0)
        return b.min;
    // Half the room is added to round to the nearest position: 78 pixels of 157 over a span of 90
    // give 45, as placed, where plain division would give 44.
    return b.min + int((int64_t(start - l.trackStart) * span + room / 2) / room);
}

bool GetScrollBarParts(HWND hwnd, int bar, ScrollBarParts *parts)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    Layout l;
    if (!w || !parts || !ComputeLayout(w.get(), bar, &l))
        return false;
    RECT screen = ScreenRect(w.get());
    // The layout is in window coordinates; adding the window's corner makes the results screen
    // coordinates.
    POINT origin{screen.left, screen.top};
    parts->bar = l.bar;
    parts->lineUp = Span(l, 0, l.trackStart);
    parts->lineDown = Span(l, l.trackEnd, l.length);
    parts->thumb = l.thumbLength ? Span(l, l.thumbStart, l.thumbStart + l.thumbLength) : RECT{};
    for (RECT *r : {&parts->bar, &parts->lineUp, &parts->lineDown})
        Offset(r, origin);
    // A missing thumb stays an empty rectangle at zero instead of being moved to the window's
    // corner.
    if (l.thumbLength)
        Offset(&parts->thumb, origin);
    return true;
}

}  // namespace plat::wm

using namespace plat::wm;

extern "C" PLATFORM_API int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w || !ValidBar(bar))
        return 0;
    if (!info || info->cbSize != sizeof(SCROLLINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return SetInfoLocked(lock, w, bar, *info);
}

extern "C" PLATFORM_API BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w || !ValidBar(bar))
        return FALSE;
    if (!info || info->cbSize != sizeof(SCROLLINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ScrollBarState *b = ExistingBar(w.get(), bar);
    if (!b)
        return FALSE;
    // Only the fields named in the mask are written; the caller's others stay as they were.
    if (info->fMask & SIF_RANGE) {
        info->nMin = b->min;
        info->nMax = b->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = b->page;
    if (info->fMask & SIF_POS)
        info->nPos = b->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = b->trackPos;
    return TRUE;
}

extern "C" PLATFORM_API int SetScrollPos(HWND hwnd, int bar, int pos, BOOL)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w || !ValidBar(bar))
        return 0;
    // Read before the change, because the caller gets the old position back, while SetScrollInfo
    // returns the new one.
    int previous = BarOf(w.get(), bar).pos;
    SetInfoLocked(lock, w, bar, SCROLLINFO{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0});
    return previous;
}

extern "C" PLATFORM_API int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    // A result of 0 can mean position 0 or a failed call.
    return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

extern "C" PLATFORM_API BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w || !ValidBar(bar))
        return FALSE;
    // The page and position are kept but clamped: position 80 with no page becomes 50 when the
    // range shrinks to 0 to 50.
    SetInfoLocked(lock, w, bar, SCROLLINFO{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0});
    return TRUE;
}

extern "C" PLATFORM_API BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    BOOL ok = GetScrollInfo(hwnd, bar, &info);
    // Either pointer may be null; after a failure the given ones receive 0.
    if (minPos)
        *minPos = ok ? info.nMin : 0;
    if (maxPos)
        *maxPos = ok ? info.nMax : 0;
    return ok;
}

extern "C" PLATFORM_API BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    WindowRef w = CheckWindow(hwnd);
    if (!w)
        return FALSE;
    // SB_BOTH is valid here, so ValidBar, which refuses it, is not used.
    DWORD flags = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : 0;
    if (!flags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the style changes, so a later call that sets the range or page decides again whether
    // the bar shows.
    RECT clientBefore = ClientRect(w.get());
    if (show)
        w->style |= flags;
    else
        w->style &= ~flags;
    NotifyClientResize(lock, w, clientBefore);
    return TRUE;
}
