// ScrollWindowEx: the client's pixels move within the scroll and clip
// rectangles, the uncovered band is reported and invalidated, and children
// move along when asked.
#include <optional>

#include "../gdi/GdiFixture.h"
#include "WmFixture.h"
#include "platform/automation.h"

namespace wmtest {
namespace {

// ScrollWindowEx is judged by screen pixels, update rectangles and recorded messages. PatternProc
// paints every pixel in a colour made from its own coordinates, so a colour read back tells where
// that pixel was before the scroll. Repaint restores the pattern and empties g_recorder between
// cases. Pixels must be read before messages are pumped again, since a paint would put the
// unscrolled pattern back.
constexpr int kSide = 100;

// Each pixel of the pattern tells where it was painted.
COLORREF PatternAt(POINT p)
{
    // Coordinates 0..99 become 10..109, which fit a colour byte; the point (5, 10) gives red 15
    // and green 20.
    return RGB(p.x + 10, p.y + 10, 0x80);
}

LRESULT PatternProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT)
        return RecordingProc(hwnd, msg, wParam, lParam);
    // Paints never reach RecordingProc, so they are recorded here by hand.
    g_recorder.Add(Event{hwnd, msg, 0, 0});
    std::vector<DWORD> bits(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            COLORREF c = PatternAt(POINT{x, y});
            // A 32-bit DIB pixel keeps blue in its lowest byte while a COLORREF keeps red there,
            // hence the reordering.
            bits[size_t(y) * kSide + size_t(x)] = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
        }
    // The negative height asks for a top-down bitmap, so row 0 of bits is the window's top row.
    BITMAPINFO info = gditest::Header(kSide, -kSide, 32);
    PAINTSTRUCT ps;
    // BeginPaint clips to the update region and validates it, so drawing the whole pattern changes
    // only the pixels that were owed.
    HDC dc = BeginPaint(hwnd, &ps);
    SetDIBitsToDevice(dc, 0, 0, kSide, kSide, 0, 0, 0, kSide, bits.data(), &info, DIB_RGB_COLORS);
    EndPaint(hwnd, &ps);
    return 0;
}

class ScrollWindow : public WmTest {
protected:
    // A borderless window at the screen's corner showing the pattern, with
    // nothing left to paint.
    HWND Patterned()
    {
        HWND hwnd = Create(WS_POPUP | WS_VISIBLE, {0, 0, kSide, kSide});
        // The procedure is swapped after creation, so a paint is forced next to put the pattern on
        // screen.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(PatternProc));
        Repaint(hwnd);
        return hwnd;
    }
    static void Repaint(HWND hwnd)
    {
        // The order matters: invalidate, let the paint run, then clear, so that neither that paint
        // nor its erase is counted later.
        InvalidateRect(hwnd, nullptr, TRUE);
        Pump();
        g_recorder.Clear();
    }
};

TEST_F(ScrollWindow, PixelsMoveWithinTheRectanglesAndTheUncoveredBandIsInvalidated)
{
    struct Shows {
        POINT at;
        POINT paintedAt;  // the same point where nothing moved there
    };
    struct Case {
        const char *name;
        int dx, dy;
        std::optional<RECT> scroll, clip;
        int region;
        RectCorners update;
        std::vector<Shows> shows;
    };
    // Moving up by 10 takes row 99 to row 89 and uncovers rows 90..99, which keep their old pixels
    // until painted. Moving both ways uncovers two bands in an L shape: the region is complex and
    // its bounding box is the whole window.
    const Case cases[] = {
        {"up", 0, -10, {}, {}, SIMPLEREGION, {0, 90, 100, 100},
         {{{5, 0}, {5, 10}}, {{50, 89}, {50, 99}}, {{50, 95}, {50, 95}}}},
        // Without a clip rectangle the moved bits land outside the scroll one.
        {"down inside a scroll rectangle", 0, 10, RECT{0, 20, 100, 60}, {}, SIMPLEREGION, {0, 20, 100, 30},
         {{{5, 30}, {5, 20}}, {{5, 65}, {5, 55}}, {{5, 75}, {5, 75}}, {{5, 10}, {5, 10}}}},
        {"right inside a clip rectangle", 10, 0, {}, RECT{0, 0, 50, 100}, SIMPLEREGION, {0, 0, 10, 100},
         {{{20, 5}, {10, 5}}, {{49, 5}, {39, 5}}, {{60, 5}, {60, 5}}}},
        {"both ways", -5, -5, {}, {}, COMPLEXREGION, {0, 0, 100, 100}, {{{0, 0}, {5, 5}}, {{94, 94}, {99, 99}}}},
        {"further than the window", 0, -200, {}, {}, SIMPLEREGION, {0, 0, 100, 100}, {{{5, 5}, {5, 5}}}},
        {"not at all", 0, 0, {}, {}, NULLREGION, {0, 0, 0, 0}, {{{5, 5}, {5, 5}}}},
    };
    HWND hwnd = Patterned();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Repaint(hwnd);
        // The -1 values prove that the call writes the rectangle even when nothing moved and the
        // answer is all zeros.
        RECT update{-1, -1, -1, -1};
        EXPECT_EQ(ScrollWindowEx(hwnd, c.dx, c.dy, c.scroll ? &*c.scroll : nullptr, c.clip ? &*c.clip : nullptr,
                                 nullptr, &update, SW_INVALIDATE),
                  c.region);
        EXPECT_EQ(Corners(update), c.update);
        for (const Shows &s : c.shows)
            EXPECT_EQ(Auto_GetScreenPixel(s.at.x, s.at.y), PatternAt(s.paintedAt)) << s.at.x << "," << s.at.y;
        RECT pending{};
        // The pending update must match the rectangle reported by the call; passing FALSE leaves
        // the erase for later.
        EXPECT_EQ(GetUpdateRect(hwnd, &pending, FALSE) != FALSE, c.region != NULLREGION);
        EXPECT_EQ(Corners(pending), c.update);
    }
}

TEST_F(ScrollWindow, TheFlagsDecideWhatIsInvalidatedAndErased)
{
    HWND hwnd = Patterned();
    RECT update{};
    // With no flags the uncovered band is still reported but not invalidated.
    EXPECT_EQ(ScrollWindowEx(hwnd, 0, -10, nullptr, nullptr, nullptr, &update, 0), SIMPLEREGION);
    EXPECT_EQ(Corners(update), (RectCorners{0, 90, 100, 100}));
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));

    struct Case {
        UINT flags;
        bool erased;
    } cases[] = {{SW_INVALIDATE, false}, {SW_INVALIDATE | SW_ERASE, true}};
    for (const Case &c : cases) {
        Repaint(hwnd);
        ScrollWindowEx(hwnd, 0, -10, nullptr, nullptr, nullptr, nullptr, c.flags);
        // UpdateWindow sends the paint directly, without a pump. Both cases paint once; only
        // SW_ERASE adds a background erase.
        UpdateWindow(hwnd);
        EXPECT_EQ(g_recorder.Of({WM_PAINT}).size(), 1u) << c.flags;
        EXPECT_EQ(g_recorder.Of({WM_ERASEBKGND}).size(), c.erased ? 1u : 0u) << c.flags;
    }

    // A paint still owed moves with the pixels and stays owed where it was.
    Repaint(hwnd);
    // The owed rows 50..60 also become owed at 40..50 after the move, and the scroll uncovers
    // 90..100, so the bounding box runs from 40 to 100.
    RECT owed{0, 50, 100, 60};
    InvalidateRect(hwnd, &owed, FALSE);
    ScrollWindowEx(hwnd, 0, -10, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    RECT pending{};
    ASSERT_TRUE(GetUpdateRect(hwnd, &pending, FALSE));
    EXPECT_EQ(Corners(pending), (RectCorners{0, 40, 100, 100}));
}

TEST_F(ScrollWindow, ChildrenMeetingTheScrollRectangleMoveAlong)
{
    HWND parent = Create(WS_POPUP | WS_VISIBLE, {0, 0, kSide, kSide});
    HWND high = Create(WS_CHILD | WS_VISIBLE, {10, 10, 30, 30}, parent);
    HWND low = Create(WS_CHILD | WS_VISIBLE, {60, 60, 80, 80}, parent);
    HWND below = Create(WS_CHILD | WS_VISIBLE, {10, 105, 30, 125}, parent);  // out of sight
    // Pumping now settles the paints from creation, so what is pending later comes from the
    // scroll.
    Pump();
    g_recorder.Clear();

    // Without a scroll rectangle every child moves, one out of sight coming
    // into the uncovered band to be painted.
    EXPECT_EQ(ScrollWindowEx(parent, 0, -10, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE),
              SIMPLEREGION);
    EXPECT_EQ(PlaceInParentOf(high), (RectCorners{10, 0, 30, 20}));
    EXPECT_EQ(PlaceInParentOf(low), (RectCorners{60, 50, 80, 70}));
    EXPECT_EQ(PlaceInParentOf(below), (RectCorners{10, 95, 30, 115}));
    // One move message for each of the three children, sent during the call since nothing has been
    // pumped.
    EXPECT_EQ(g_recorder.Of({WM_MOVE}).size(), 3u);
    RECT pending{};
    ASSERT_TRUE(GetUpdateRect(below, &pending, FALSE));
    // The child now spans rows 95..115 of a parent 100 high, so only its own first 5 rows can be
    // seen and need painting.
    EXPECT_EQ(Corners(pending), (RectCorners{0, 0, 20, 5}));

    // With one, only the children that meet it.
    RECT top{0, 0, kSide, 40};
    // The rectangle covers rows 0..40. The first child, now at 0..20, meets it and moves by (5,
    // 10); the others start at rows 50 and 95 and stay.
    ScrollWindowEx(parent, 5, 10, &top, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
    EXPECT_EQ(PlaceInParentOf(high), (RectCorners{15, 10, 35, 30}));
    EXPECT_EQ(PlaceInParentOf(low), (RectCorners{60, 50, 80, 70}));
    EXPECT_EQ(PlaceInParentOf(below), (RectCorners{10, 95, 30, 115}));

    // And none without the flag.
    ScrollWindowEx(parent, 0, 10, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    EXPECT_EQ(PlaceInParentOf(high), (RectCorners{15, 10, 35, 30}));
}

TEST_F(ScrollWindow, ABadWindowOrARegionIsRefused)
{
    HWND hwnd = Create(WS_POPUP, {0, 0, kSide, kSide});
    EXPECT_EQ(ScrollWindowEx(HWND(uintptr_t(0xDEAD0)), 0, 5, nullptr, nullptr, nullptr, nullptr, 0), RGN_ERROR);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    // Any non-null value will do here, as the test expects the region argument itself to be
    // refused.
    EXPECT_EQ(ScrollWindowEx(hwnd, 0, 5, nullptr, nullptr, HRGN(uintptr_t(1)), nullptr, 0), RGN_ERROR);
}

}  // namespace
}  // namespace wmtest
