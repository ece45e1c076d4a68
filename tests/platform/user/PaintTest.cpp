// The paint cycle: update rectangles, WM_PAINT and WM_ERASEBKGND, children,
// and the device contexts BeginPaint and GetDC give.

#include "WmFixture.h"

namespace wmtest {
namespace {

// What one WM_PAINT brought, copied out because the PAINTSTRUCT ends with the call.
struct PaintRecord {
    HWND hwnd;
    RECT rcPaint;
    BOOL fErase;
    bool hadDc;
};
std::vector<PaintRecord> g_paints;
// The answer to WM_ERASEBKGND. 0 says that the background was not erased, and BeginPaint then
// leaves fErase set.
LRESULT g_eraseResult = 1;

LRESULT PaintingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND) {
        g_recorder.Add(Event{hwnd, msg, 0, 0});
        return g_eraseResult;
    }
    if (msg != WM_PAINT)
        return RecordingProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    // BeginPaint sends the WM_ERASEBKGND that a pending erase asks for, so the first branch above
    // runs inside this call. It also validates the window; without that, WM_PAINT would come again
    // and again.
    HDC dc = BeginPaint(hwnd, &ps);
    g_paints.push_back(PaintRecord{hwnd, ps.rcPaint, ps.fErase, dc != nullptr && GetDeviceCaps(dc, PLANES) == 1});
    EndPaint(hwnd, &ps);
    return 0;
}

class Paint : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        g_paints.clear();
        g_eraseResult = 1;
    }

    HWND CreatePainting(DWORD style, RECT r, HWND parent = nullptr)
    {
        HWND w = Create(style, r, parent);
        // The procedure is swapped after creation, so what is sent while the window is being made
        // goes to the class's own procedure and does not show up in g_paints.
        SetWindowLongPtrW(w, GWLP_WNDPROC, LONG_PTR(PaintingProc));
        return w;
    }

    // A shown window with nothing left to paint.
    HWND Settled(DWORD style = WS_POPUP | WS_VISIBLE, RECT r = {0, 0, 100, 80}, HWND parent = nullptr)
    {
        HWND w = CreatePainting(style, r, parent);
        // Pump handles the paint that showing the window causes. Clearing both logs after it
        // leaves only what the test itself sets off.
        Pump();
        g_paints.clear();
        g_recorder.Clear();
        return w;
    }
};

bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(Paint, TwoInvalidationsGiveOnePaintWithTheirUnion)
{
    HWND w = Settled();
    RECT a{10, 10, 20, 20};
    RECT b{30, 5, 40, 15};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    // Left and bottom come from a, top and right from b: min(10, 30) = 10, min(10, 5) = 5, max(20,
    // 40) = 40, max(20, 15) = 20.
    EXPECT_TRUE(SameRect(update, RECT{10, 5, 40, 20}));
    Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_TRUE(SameRect(g_paints[0].rcPaint, RECT{10, 5, 40, 20}));
    EXPECT_TRUE(g_paints[0].hadDc);
    // Neither invalidation asked for an erase.
    EXPECT_TRUE(g_recorder.Of({WM_ERASEBKGND}).empty());
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST_F(Paint, EraseSendsEraseBackgroundAndAnUnerasedBackgroundSetsFErase)
{
    HWND w = Settled();
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    ASSERT_EQ(g_recorder.Of({WM_ERASEBKGND}).size(), 1u);
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_FALSE(g_paints[0].fErase);
    EXPECT_TRUE(SameRect(g_paints[0].rcPaint, RECT{0, 0, 100, 80}));

    g_eraseResult = 0;
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    ASSERT_EQ(g_paints.size(), 2u);
    EXPECT_TRUE(g_paints[1].fErase);
}

TEST_F(Paint, InvalidatingAParentInvalidatesTheVisibleChildrenItOverlaps)
{
    HWND parent = Settled(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
    HWND inside = Settled(WS_CHILD | WS_VISIBLE, {50, 50, 100, 100}, parent);
    HWND outside = Settled(WS_CHILD | WS_VISIBLE, {150, 150, 190, 190}, parent);
    HWND hidden = Settled(WS_CHILD, {50, 50, 100, 100}, parent);
    RECT r{0, 0, 70, 60};
    InvalidateRect(parent, &r, FALSE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(inside, &update, FALSE));
    // The invalid part {0, 0, 70, 60} meets the child at {50, 50, 70, 60} in the parent, which is
    // {0, 0, 20, 10} counted from the child's own corner.
    EXPECT_TRUE(SameRect(update, RECT{0, 0, 20, 10}));
    EXPECT_FALSE(GetUpdateRect(outside, &update, FALSE));
    EXPECT_FALSE(GetUpdateRect(hidden, &update, FALSE));
    Pump();
    // The parent paints before its child.
    ASSERT_EQ(g_paints.size(), 2u);
    EXPECT_EQ(g_paints[0].hwnd, parent);
    EXPECT_EQ(g_paints[1].hwnd, inside);
}

TEST_F(Paint, HiddenWindowsGetNoPaintAndShowingPaintsThemWhole)
{
    // Made without Settled, as the first paint of a window that has not been shown yet is what the
    // test looks at.
    HWND w = CreatePainting(WS_POPUP, {0, 0, 60, 40});
    InvalidateRect(w, nullptr, FALSE);
    Pump();
    EXPECT_TRUE(g_paints.empty());
    ShowWindow(w, SW_SHOWNA);
    Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_TRUE(SameRect(g_paints[0].rcPaint, RECT{0, 0, 60, 40}));
}

TEST_F(Paint, ValidateRectTakesOffWholeBandsOfTheUpdateRectangle)
{
    HWND w = Settled();
    RECT r{0, 0, 100, 40};
    InvalidateRect(w, &r, FALSE);
    // The band spans the full width, so what remains is still one rectangle and its top moves from
    // 0 to 10.
    RECT band{0, 0, 100, 10};
    ValidateRect(w, &band);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_TRUE(SameRect(update, RECT{0, 10, 100, 40}));
    RECT middle{10, 20, 20, 30};  // a hole a rectangle cannot express
    ValidateRect(w, &middle);
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_TRUE(SameRect(update, RECT{0, 10, 100, 40}));
    ValidateRect(w, nullptr);
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST_F(Paint, UpdateWindowPaintsAtOnce)
{
    HWND w = Settled();
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    // No Pump here: UpdateWindow calls the procedure itself. The second call finds nothing to
    // update and so adds no paint.
    EXPECT_EQ(g_paints.size(), 1u);
    UpdateWindow(w);
    EXPECT_EQ(g_paints.size(), 1u);
}

TEST_F(Paint, ResizingRedrawsAllWithRedrawStylesElseOnlyTheNewStrip)
{
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = PaintingProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = u"WmTestRedraw";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND redraw = CreateWindowExW(0, u"WmTestRedraw", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr,
                                  nullptr, kInstance, nullptr);
    m_windows.push_back(redraw);
    HWND plain = Settled();
    Pump();
    // Only the width grows, from 100 to 120, but CS_HREDRAW marks the whole client area invalid.
    MoveWindow(redraw, 0, 0, 120, 80, TRUE);
    // Growing both ways uncovers {100, 0, 120, 90} and {0, 80, 100, 90}, whose bounding box is the
    // whole window.
    MoveWindow(plain, 0, 0, 120, 90, TRUE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(redraw, &update, FALSE));
    EXPECT_TRUE(SameRect(update, RECT{0, 0, 120, 80}));
    ASSERT_TRUE(GetUpdateRect(plain, &update, FALSE));
    EXPECT_TRUE(SameRect(update, RECT{0, 0, 120, 90}));  // bounding box of the right and bottom strips
    // Emptied first, since new invalid parts are joined to the old ones; the next move then shows
    // the strip from 120 to 130 alone.
    ValidateRect(plain, nullptr);
    MoveWindow(plain, 0, 0, 130, 90, TRUE);
    ASSERT_TRUE(GetUpdateRect(plain, &update, FALSE));
    EXPECT_TRUE(SameRect(update, RECT{120, 0, 130, 90}));
    DestroyWindow(redraw);
    UnregisterClassW(u"WmTestRedraw", kInstance);
}

TEST_F(Paint, DeviceContextsComeFromOneHandleTable)
{
    HWND w = Settled(WS_POPUP | WS_VISIBLE, {10, 20, 110, 100});
    HDC window = GetDC(w);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(window, screen);
    EXPECT_EQ(GetDeviceCaps(window, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 240);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 320);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
    EXPECT_EQ(ReleaseDC(nullptr, window), 0);  // not the screen's
    EXPECT_EQ(ReleaseDC(w, window), 1);
    // The first release ended the handle, so a second one fails and its device caps read 0.
    EXPECT_EQ(ReleaseDC(w, window), 0);
    EXPECT_EQ(GetDeviceCaps(window, LOGPIXELSX), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetDC(HWND(uintptr_t(0x100000010))), nullptr);
}

TEST_F(Paint, StockObjectsAreStableHandlesOfTheirKind)
{
    const int ids[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                       WHITE_PEN,   BLACK_PEN,    NULL_PEN,   SYSTEM_FONT};
    std::vector<HGDIOBJ> seen;
    for (int id : ids) {
        HGDIOBJ h = GetStockObject(id);
        ASSERT_NE(h, nullptr) << id;
        EXPECT_EQ(GetStockObject(id), h);
        // Each handle must be new, so no two of these ids may share one.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), h), 0) << id;
        seen.push_back(h);
        // A stock brush is no device context.
        EXPECT_EQ(GetDeviceCaps(HDC(h), LOGPIXELSX), 0);
    }
    // Indexes that name no stock object.
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
}

}  // namespace
}  // namespace wmtest
