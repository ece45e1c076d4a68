// Window scroll bars: clamping, showing and hiding with the range, and the
// codes a press on each part gives.

#include "WmFixture.h"

namespace wmtest {
namespace {

using plat::wm::ScrollBarParts;

// Scroll bar behaviour is checked through the Win32 calls and through simulated mouse input.
// Scrolling makes a window with a known range, Parts gives the rectangles that presses aim at, and
// Scrolls reduces the shared g_recorder to scroll messages, which are compared with expected
// events. Simulated input has to be pumped before the recorder is read, and the recorder cleared
// before a new gesture, or events of the previous one are counted again.
class ScrollBars : public WmTest {
protected:
    HWND Scrolling(DWORD bars = WS_VSCROLL)
    {
        HWND w = Create(WS_POPUP | WS_VISIBLE | bars, {0, 0, 100, 200});
        // With range 0..99 and a page of 10 the last reachable position is 99 - 10 + 1 = 90, the
        // number the drag test expects.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
        // If both style bits are passed, only the vertical bar gets the range.
        SetScrollInfo(w, (bars & WS_VSCROLL) ? SB_VERT : SB_HORZ, &si, TRUE);
        Pump();
        // Clearing after the pump drops the creation messages, so a test sees only what it causes
        // itself.
        g_recorder.Clear();
        return w;
    }

    ScrollBarParts Parts(HWND w, int bar = SB_VERT)
    {
        ScrollBarParts parts{};
        EXPECT_TRUE(plat::wm::GetScrollBarParts(w, bar, &parts));
        return parts;
    }

    std::vector<Event> Scrolls() { return g_recorder.Of({WM_VSCROLL, WM_HSCROLL}); }
};

// The code travels in the low word of wParam and the position in the high word; lParam is 0
// because the bar belongs to the window itself, not to a control.
Event V(HWND w, WORD code, WORD pos = 0)
{
    return Event{w, WM_VSCROLL, MAKEWPARAM(code, pos), 0};
}

TEST_F(ScrollBars, ThePositionIsClampedToTheLastFullPage)
{
    struct Case {
        int min, max;
        UINT page;
        int pos;
        int wantPos;
        UINT wantPage;
    };
    // The highest position is max - (page - 1), or max itself for page 0. In the first case 100 -
    // 9 = 91 replaces 95. Range 10..20 holds only 11 values, so page 30 is cut to 11 and 10 is the
    // one position left.
    const Case cases[] = {
        {0, 100, 10, 95, 91, 10},  {0, 100, 0, 150, 100, 0}, {0, 100, 10, -5, 0, 10},
        {0, 100, 1, 100, 100, 1},  {10, 20, 30, 15, 10, 11}, {-50, 50, 20, 40, 31, 20},
    };
    HWND w = Create(WS_POPUP | WS_VSCROLL);
    for (const Case &c : cases) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, c.min, c.max, c.page, c.pos, 0};
        // The return value is the position after clamping, not the one asked for. One window
        // serves all the cases, so the mask must set range, page and position together.
        EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, FALSE), c.wantPos) << c.min << ".." << c.max << " page " << c.page;
        SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &got));
        EXPECT_EQ(got.nPos, c.wantPos);
        EXPECT_EQ(got.nPage, c.wantPage);
        EXPECT_EQ(GetScrollPos(w, SB_VERT), c.wantPos);
    }
    // Page 0 makes 10 itself reachable; the page of 20 left by the last case must not linger.
    SCROLLINFO reset{sizeof reset, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 10, 0, 3, 0};
    SetScrollInfo(w, SB_VERT, &reset, FALSE);
    // SetScrollPos returns the previous position, so the clamped 10 shows only in the next query.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 50, FALSE), 3);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    // Shrinking the range pulls the stored position from 10 down to 5 with no separate call.
    SetScrollRange(w, SB_VERT, 0, 5, FALSE);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 5);
    int lo = -1;
    int hi = -1;
    EXPECT_TRUE(GetScrollRange(w, SB_VERT, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 5);
}

TEST_F(ScrollBars, TheBarShowsWhileTheRangeNeedsIt)
{
    HWND w = Create(WS_POPUP | WS_VSCROLL, {0, 0, 100, 200});
    RECT with;
    GetClientRect(w, &with);
    // Range 0..9 is ten values and a page of 10 covers them all, so there is nothing to scroll and
    // the style bit goes away.
    SCROLLINFO fits{sizeof fits, SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &fits, TRUE);
    EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
    RECT without;
    GetClientRect(w, &without);
    EXPECT_EQ(without.right - with.right, GetSystemMetrics(SM_CXVSCROLL));
    // The window has no border, so without the bar its client is the full 100 by 200.
    EXPECT_EQ(g_recorder.Of({WM_SIZE}).back(), (Event{w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 200)}));

    // One more value, eleven against a page of ten, is enough to bring the bar back.
    SCROLLINFO overflows{sizeof overflows, SIF_RANGE | SIF_PAGE, 0, 10, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &overflows, TRUE);
    EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
    // This flag keeps the bar in place although the same range fits again.
    fits.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(w, SB_VERT, &fits, TRUE);
    EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);

    ShowScrollBar(w, SB_BOTH, FALSE);
    EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}

TEST_F(ScrollBars, AWindowWithoutBarsHasNoScrollInfo)
{
    HWND plain = Create(WS_POPUP);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    SetLastError(0);
    EXPECT_FALSE(GetScrollInfo(plain, SB_VERT, &si));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_SCROLLBARS));
    ScrollBarParts parts;
    EXPECT_FALSE(plat::wm::GetScrollBarParts(plain, SB_VERT, &parts));
    HWND barred = Create(WS_POPUP | WS_VSCROLL);
    ASSERT_TRUE(GetScrollInfo(barred, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 100);
    // No SCROLLINFO is 3 bytes long, so the call must fail even for a window that has a bar.
    si.cbSize = 3;
    EXPECT_FALSE(GetScrollInfo(barred, SB_VERT, &si));
}

TEST_F(ScrollBars, ArrowAndTrackPressesGiveLineAndPageCodesThenEndScroll)
{
    HWND w = Scrolling();
    // Position 50 leaves track on both sides of the thumb, which the page presses below need.
    SetScrollPos(w, SB_VERT, 50, TRUE);
    ScrollBarParts p = Parts(w);
    EXPECT_EQ(p.bar.left, 100 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(p.lineUp.bottom - p.lineUp.top, GetSystemMetrics(SM_CYVSCROLL));
    ASSERT_LT(p.lineUp.bottom, p.thumb.top);
    ASSERT_LT(p.thumb.bottom, p.lineDown.top);

    struct Case {
        POINT at;
        WORD code;
    };
    const Case cases[] = {
        {Centre(p.lineUp), SB_LINEUP},
        {Centre(p.lineDown), SB_LINEDOWN},
        {POINT{Centre(p.bar).x, p.lineUp.bottom + 1}, SB_PAGEUP},
        {POINT{Centre(p.bar).x, p.lineDown.top - 1}, SB_PAGEDOWN},
    };
    for (const Case &c : cases) {
        g_recorder.Clear();
        plat::wm::Click(c.at);
        Pump();
        EXPECT_EQ(Scrolls(), (std::vector<Event>{V(w, c.code), V(w, SB_ENDSCROLL)})) << c.code;
        // The bar lies outside the client area, so the window gets no client button messages from
        // these presses.
        EXPECT_TRUE(g_recorder.Of({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
    }
    // The window moves its own position.
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 50);
}

TEST_F(ScrollBars, DraggingTheThumbTracksThenSetsThePosition)
{
    HWND w = Scrolling();
    ScrollBarParts p = Parts(w);
    POINT grab = Centre(p.thumb);
    // Far past the end of the track: the thumb stops at the last page.
    plat::wm::Drag(grab, POINT{grab.x, p.lineDown.bottom + 50}, 4);
    Pump();
    std::vector<Event> scrolls = Scrolls();
    ASSERT_GE(scrolls.size(), 3u);
    int last = -1;
    // The last two events are the final position and the end code. Writing i + 2 < size avoids
    // subtracting from an unsigned size.
    for (size_t i = 0; i + 2 < scrolls.size(); ++i) {
        EXPECT_EQ(LOWORD(scrolls[i].wParam), SB_THUMBTRACK);
        // Starting from -1 lets a first position of 0 pass; after that a repeated position fails.
        EXPECT_GT(int(HIWORD(scrolls[i].wParam)), last);
        last = HIWORD(scrolls[i].wParam);
    }
    EXPECT_EQ(last, 90);
    EXPECT_EQ(scrolls[scrolls.size() - 2], V(w, SB_THUMBPOSITION, 90));
    EXPECT_EQ(scrolls.back(), V(w, SB_ENDSCROLL));
    SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(w, SB_VERT, &si);
    // The tracked position outlives the release, while nPos stays 0 because nothing called
    // SetScrollPos.
    EXPECT_EQ(si.nTrackPos, 90);
    EXPECT_EQ(si.nPos, 0);

    // Halfway down the track is halfway through the positions.
    g_recorder.Clear();
    // The thumb can travel the track's length less its own. Positions 0..90 spread over that room,
    // so half of it gives 45, give or take one for rounding. The old grab point still holds
    // because the position never left 0.
    int room = (p.lineDown.top - p.lineUp.bottom) - (p.thumb.bottom - p.thumb.top);
    plat::wm::Drag(grab, POINT{grab.x, grab.y + room / 2}, 1);
    Pump();
    scrolls = Scrolls();
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_NEAR(HIWORD(scrolls[1].wParam), 45, 1);
}

TEST_F(ScrollBars, TheHorizontalBarGivesHorizontalCodes)
{
    HWND w = Scrolling(WS_HSCROLL);
    ScrollBarParts p = Parts(w, SB_HORZ);
    EXPECT_EQ(p.bar.top, 200 - GetSystemMetrics(SM_CYHSCROLL));
    // On a horizontal bar lineDown is the right-hand arrow; SB_LINERIGHT and SB_LINEDOWN share one
    // value.
    plat::wm::Click(Centre(p.lineDown));
    Pump();
    EXPECT_EQ(Scrolls(), (std::vector<Event>{{w, WM_HSCROLL, SB_LINERIGHT, 0}, {w, WM_HSCROLL, SB_ENDSCROLL, 0}}));
}

}  // namespace
}  // namespace wmtest
