// Window surfaces: where window DCs draw and what clips them, the class
// background, the frame the platform paints, and the screenshot of it all.
#include "GdiFixture.h"

#include <map>
#include "support/ScreenPixels.h"

namespace gditest {
namespace {

// FloodProc reads this at paint time, so a changed value shows only in pixels painted afterwards.
// The tests use that to tell fresh painting from old.
COLORREF g_fill = RGB(255, 0, 0);

// Paints its whole client area, and far beyond it, in g_fill.
LRESULT FloodProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Everything but painting keeps its default handling, so the class background and the frame do
    // not depend on this procedure.
    if (msg != WM_PAINT)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region. Without the BeginPaint and EndPaint pair,
    // WM_PAINT would keep coming back and the queue would never run idle.
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH brush = CreateSolidBrush(g_fill);
    // Client coordinates, so the fill overshoots on all four sides and the clipping of the DC
    // alone decides which pixels change.
    RECT huge{-1000, -1000, 1000, 1000};
    FillRect(dc, &huge, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return 0;
}

POINT ScreenOrigin(HWND hwnd)
{
    POINT p{0, 0};
    ClientToScreen(hwnd, &p);
    return p;
}

// Pixels of a colour inside a screen rectangle.
RECT ClientOnScreen(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    POINT o = ScreenOrigin(hwnd);
    // GetClientRect puts left and top at 0, so right and bottom are the width and height, and
    // adding the origin gives the far edges.
    return RECT{o.x, o.y, o.x + r.right, o.y + r.bottom};
}

// Puts the fill back to red before each test, because g_fill is a global that some tests change
// and the next test would otherwise inherit.
class Surfaces : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        g_fill = RGB(255, 0, 0);
    }
};

TEST_F(Surfaces, AChildPaintsOnlyItsClientAreaInsideItsParent)
{
    HWND parent = Create(WS_POPUP | WS_VISIBLE | WS_BORDER, {10, 20, 110, 100});
    // Reaches past the parent's client area into its border and beyond.
    HWND child = Create(WS_CHILD | WS_VISIBLE | WS_BORDER, {60, 50, 160, 150}, parent, FloodProc);
    plat::wm::RunUntilIdle();

    RECT parentArea = ClientOnScreen(parent);
    RECT childArea = ClientOnScreen(child);
    // The child begins inside the parent and ends beyond it, so the visible part runs from the
    // child's top left to the parent's bottom right. With one-pixel borders that is 72..109 by
    // 72..99, or 37 * 27 = 999 pixels.
    RECT shown{childArea.left, childArea.top, parentArea.right, parentArea.bottom};
    int shownArea = (shown.right - shown.left) * (shown.bottom - shown.top);
    EXPECT_EQ(CountOnScreen(g_fill, shown), shownArea);
    // The same count over the whole screen shows that no flooded pixel landed outside the visible
    // part.
    EXPECT_EQ(CountOnScreen(g_fill, RECT{0, 0, 240, 320}), shownArea);
    // The child's border, inside the parent, and the rest of the parent in
    // its class background.
    EXPECT_EQ(Auto_GetScreenPixel(childArea.left - 1, childArea.top - 1), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(Auto_GetScreenPixel(parentArea.left, parentArea.top), GetSysColor(COLOR_WINDOW));
    // The right and bottom edges are exclusive, so this point is already the corner of the border,
    // and one pixel further on is the desktop.
    EXPECT_EQ(Auto_GetScreenPixel(parentArea.right, parentArea.bottom), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(Auto_GetScreenPixel(parentArea.right + 1, parentArea.bottom + 1), GetSysColor(COLOR_BACKGROUND));

    // A DC of the child's is clipped the same way.
    HDC dc = GetDC(child);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT huge{-500, -500, 500, 500};
    // Drawn outside WM_PAINT, so no update region limits the fill, just the child's client area
    // and its parent's.
    FillRect(dc, &huge, blue);
    ReleaseDC(child, dc);
    DeleteObject(blue);
    EXPECT_EQ(CountOnScreen(RGB(0, 0, 255), RECT{0, 0, 240, 320}), shownArea);
}

TEST_F(Surfaces, AClassBackgroundMayCarryTheSystemColourFlag)
{
    constexpr uintptr_t kFlag = 0x40000000;
    const int colours[] = {COLOR_BTNFACE, COLOR_HIGHLIGHT, COLOR_SCROLLBAR, COLOR_INFOBK};
    for (int colour : colours) {
        SCOPED_TRACE(colour);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        // A class background names a system colour by its index plus one, which keeps colour 0
        // apart from a null brush. The flag is added on top of that value.
        wc.hbrBackground = HBRUSH(kFlag | uintptr_t(colour + 1));
        wc.lpszClassName = u"FlaggedBackground";
        ASSERT_NE(RegisterClassW(&wc), 0);
        HWND hwnd = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 10, 10, 50, 40, nullptr,
                                    nullptr, nullptr, nullptr);
        plat::wm::RunUntilIdle();
        // The window has no border, so its background must cover the full 50 by 40 pixels.
        EXPECT_EQ(CountOnScreen(GetSysColor(colour), RECT{10, 10, 60, 50}), 50 * 40);
        // The window goes before its class, and both go before the next pass, which registers the
        // same class name again.
        DestroyWindow(hwnd);
        UnregisterClassW(wc.lpszClassName, nullptr);
    }
    // Past the last colour the flag makes no brush.
    Canvas c(4, 4);
    RECT all{0, 0, 4, 4};
    // With the index stored plus one, this value names the colour just after COLOR_STATICTEXT.
    EXPECT_EQ(FillRect(c.Dc(), &all, HBRUSH(kFlag | uintptr_t(COLOR_STATICTEXT + 2))), 0);
    // The flag alone leaves 0, which would be colour index -1, so this fill fails too.
    EXPECT_EQ(FillRect(c.Dc(), &all, HBRUSH(kFlag)), 0);
}

TEST_F(Surfaces, BeginPaintClipsToTheUpdateRectangle)
{
    HWND w = Create(WS_POPUP | WS_VISIBLE, {0, 0, 60, 40}, nullptr, FloodProc);
    plat::wm::RunUntilIdle();
    EXPECT_EQ(CountOnScreen(g_fill, RECT{0, 0, 60, 40}), 2400);
    // Changed before the invalidation, so the new colour marks exactly what gets repainted.
    g_fill = RGB(0, 128, 0);
    RECT part{10, 5, 30, 15};
    InvalidateRect(w, &part, FALSE);
    plat::wm::RunUntilIdle();
    // The part is 20 by 10 pixels. Finding 200 both here and inside the part means that it was
    // filled completely and nothing else was touched.
    EXPECT_EQ(CountOnScreen(g_fill, RECT{0, 0, 240, 320}), 200);
    EXPECT_EQ(CountOnScreen(g_fill, part), 200);
}

TEST_F(Surfaces, OverlappingChildrenPaintBottomToTop)
{
    HWND parent = Create(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    // Children stack in creation order, the first on top.
    HWND upper = Create(WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, parent);
    HWND lower = Create(WS_CHILD | WS_VISIBLE, {30, 30, 70, 70}, parent);
    auto painter = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg != WM_PAINT)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // One procedure serves both children: nonzero user data paints blue, zero paints red.
        COLORREF color = GetWindowLongPtrW(hwnd, GWLP_USERDATA) ? RGB(0, 0, 200) : RGB(200, 0, 0);
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    };
    // The plus turns the captureless lambda into a plain function pointer, which can then be cast
    // to LONG_PTR.
    for (HWND child : {upper, lower})
        SetWindowLongPtrW(child, GWLP_WNDPROC, LONG_PTR(+painter));
    SetWindowLongPtrW(upper, GWLP_USERDATA, 1);
    InvalidateRect(parent, nullptr, TRUE);
    plat::wm::RunUntilIdle();
    // (40, 40) lies in both children, 10..50 and 30..70, so the upper one's blue must win. (60,
    // 60) is in the lower one alone, and (5, 5) is in neither.
    EXPECT_EQ(Auto_GetScreenPixel(40, 40), RGB(0, 0, 200));
    EXPECT_EQ(Auto_GetScreenPixel(60, 60), RGB(200, 0, 0));
    EXPECT_EQ(Auto_GetScreenPixel(5, 5), GetSysColor(COLOR_WINDOW));
}

TEST_F(Surfaces, ThePlatformDrawsCaptionBorderAndScrollBar)
{
    HWND w = Create(WS_POPUP | WS_CAPTION | WS_VSCROLL | WS_VISIBLE, {20, 30, 140, 150}, nullptr, nullptr,
                    u"Title");
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 100, 20, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    InvalidateRect(w, nullptr, TRUE);
    plat::wm::RunUntilIdle();

    EXPECT_EQ(Auto_GetScreenPixel(20, 30), GetSysColor(COLOR_WINDOWFRAME));
    RECT client = ClientOnScreen(w);
    // One pixel inside the window's edges at 20, 30 and 140, and down to where the client area
    // starts.
    RECT caption{21, 31, 139, client.top};
    EXPECT_EQ(caption.bottom - caption.top, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(Auto_GetScreenPixel(22, 32), GetSysColor(COLOR_ACTIVECAPTION));
    int captionArea = (caption.right - caption.left) * (caption.bottom - caption.top);
    int plainCaption = CountOnScreen(GetSysColor(COLOR_ACTIVECAPTION), caption);
    EXPECT_LT(plainCaption, captionArea);  // the title shows
    EXPECT_GT(CountOnScreen(GetSysColor(COLOR_CAPTIONTEXT), caption), 0);

    plat::wm::ScrollBarParts parts;
    ASSERT_TRUE(plat::wm::GetScrollBarParts(w, SB_VERT, &parts));
    EXPECT_EQ(Auto_GetScreenPixel(parts.thumb.left + 2, (parts.thumb.top + parts.thumb.bottom) / 2),
              GetSysColor(COLOR_BTNFACE));
    // Just above the bottom arrow. The scroll position is 0, so the thumb is at the other end and
    // this is bare track.
    EXPECT_EQ(Auto_GetScreenPixel(parts.bar.left + 2, parts.bar.bottom - 2 - GetSystemMetrics(SM_CYVSCROLL)),
              GetSysColor(COLOR_SCROLLBAR));

    // A new title shows at once.
    SetWindowTextW(w, u"");
    // No messages are pumped after the title changes, so the caption must be repainted within
    // SetWindowTextW itself.
    EXPECT_EQ(CountOnScreen(GetSysColor(COLOR_ACTIVECAPTION), caption), captionArea);
}

TEST_F(Surfaces, TheScreenshotIsAPngOfWhatGdiDrew)
{
    plat::wm::SetScreen(plat::wm::Screen{120, 90, 96});
    HWND back = Create(WS_POPUP | WS_VISIBLE | WS_BORDER, {5, 5, 100, 80}, nullptr, FloodProc);
    plat::wm::RunUntilIdle();
    // The back window has already painted in red. Had it painted again after this, the new colour
    // would replace the red looked for below.
    g_fill = RGB(10, 200, 30);
    HWND front = Create(WS_POPUP | WS_VISIBLE, {60, 40, 140, 120}, nullptr, nullptr, u"Front");
    plat::wm::RunUntilIdle();
    HDC dc = GetDC(front);
    SetTextColor(dc, RGB(200, 0, 100));
    SetBkMode(dc, TRANSPARENT);
    ExtTextOutW(dc, 2, 2, 0, nullptr, u"Hi", 2, nullptr);
    ReleaseDC(front, dc);
    ASSERT_NE(back, nullptr);

    std::string path = Test_GetDevice() + "/shot.png";
    ASSERT_TRUE(Auto_SaveScreenshot(path.c_str()));
    // An outside program judges the format and size, independently of the reader used for the
    // pixels below.
    std::string identified = HostOutput("/usr/bin/identify '" + path + "' 2>&1");
    EXPECT_NE(identified.find("PNG 120x90"), std::string::npos) << identified;

    Image shot = ReadImage(path);
    ASSERT_EQ(shot.width, 120);
    ASSERT_EQ(shot.height, 90);
    int mismatches = 0;
    std::map<COLORREF, int> colours;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            COLORREF expected = Auto_GetScreenPixel(x, y);
            mismatches += shot.At(x, y).color != expected;
            // Counts the screen's colours. With no mismatches these are the colours of the file as
            // well.
            colours[expected]++;
        }
    EXPECT_EQ(mismatches, 0);
    // What was drawn is in it: the desktop, the back window's fill and
    // border, the front window's background and text.
    for (COLORREF c : {GetSysColor(COLOR_BACKGROUND), RGB(255, 0, 0), GetSysColor(COLOR_WINDOWFRAME),
                       GetSysColor(COLOR_WINDOW), RGB(200, 0, 100)})
        EXPECT_GT(colours[c], 0) << std::hex << c;
    EXPECT_EQ(Auto_GetScreenPixel(70, 50), GetSysColor(COLOR_WINDOW));  // the front window covers the back one
    EXPECT_EQ(Auto_GetScreenPixel(-1, 0), CLR_INVALID);
    EXPECT_FALSE(Auto_SaveScreenshot((Test_GetDevice() + "/missing/dir/shot.png").c_str()));
}

}  // namespace
}  // namespace gditest
