// The list a combo box drops ("ComboLBox"): a top-level list box that holds
// the pen while it shows. A release on a row chooses it, a press outside
// closes it without a choice; its combo box does the telling.
#include "controls/Controls.h"
#include "controls/ListBox.h"
#include "user/WindowManager.h"

namespace plat::controls {

namespace {

bool InWindow(HWND hwnd, POINT client)
{
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    RECT window{};
    GetWindowRect(hwnd, &window);
    return screen.x >= window.left && screen.x < window.right && screen.y >= window.top && screen.y < window.bottom;
}

bool Inside(const RECT &r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The pen is held, so a press on the list's own scroll bar comes here too.
void PressBar(HWND hwnd, POINT client)
{
    wm::ScrollBarParts parts{};
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    if (!wm::GetScrollBarParts(hwnd, SB_VERT, &parts) || !Inside(parts.bar, screen))
        return;
    WORD code = Inside(parts.lineUp, screen)     ? SB_LINEUP
                : Inside(parts.lineDown, screen) ? SB_LINEDOWN
                : screen.y < parts.thumb.top     ? SB_PAGEUP
                : screen.y >= parts.thumb.bottom ? SB_PAGEDOWN
                                                 : SB_ENDSCROLL;
    SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
}

// The pen moves a highlight the combo box takes on release.
void Track(HWND hwnd, ListState &s, POINT p)
{
    int row = ListRowAt(hwnd, s, p);
    if (row >= 0)
        ListSelect(hwnd, s, row);
}

// A press outside closes the list without a choice; a release on a row
// chooses it. The release of the press that opened the list lands outside
// and does nothing.
LRESULT DroppedMouse(HWND hwnd, ListState &s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    POINT p = PointOf(lParam);
    bool onRow = ListRowAt(hwnd, s, p) >= 0;
    switch (msg) {
    case WM_LBUTTONDOWN:
        if (!InWindow(hwnd, p)) {
            EndDrop(s.combo, false);
            return 0;
        }
        if (onRow)
            Track(hwnd, s, p);
        else
            PressBar(hwnd, p);
        return 0;
    case WM_MOUSEMOVE:
        if ((wParam & MK_LBUTTON) && onRow)
            Track(hwnd, s, p);
        return 0;
    default:
        if (!onRow)
            return 0;
        Track(hwnd, s, p);
        EndDrop(s.combo, true);
        return 0;
    }
}

LRESULT DroppedListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ListState *s = ListStateOf(hwnd);
    switch (msg) {
    case WM_CREATE: {
        auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        LRESULT created = ListBoxProc(hwnd, msg, wParam, lParam);
        if (created == 0)
            ListStateOf(hwnd)->combo = HWND(cs->lpCreateParams);
        return created;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return s && IsWindowVisible(hwnd) ? DroppedMouse(hwnd, *s, msg, wParam, lParam) : 0;
    case WM_CAPTURECHANGED:
        // Another window took the pen: the list goes without a choice.
        if (s && IsWindowVisible(hwnd) && HWND(lParam) != hwnd)
            EndDrop(s->combo, false);
        return 0;
    default:
        return ListBoxProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

WNDCLASSW ComboLBoxClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DroppedListProc;
    wc.cbWndExtra = kListExtraBytes;
    wc.lpszClassName = u"ComboLBox";
    return wc;
}

}  // namespace plat::controls
