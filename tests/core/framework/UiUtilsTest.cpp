/*
 * Tests DPI scaling, orientation tracking and the window helpers for scroll bars, class
 * registration, the wait cursor and finding a usable window. Much of what is tested is state that
 * outlives one call: the two DPI globals, the stored orientation, the wait cursor nesting and the
 * registered classes. The tests therefore run begin and end, set and clear, or create and destroy
 * sequences and check the state after each step.
 */
#include "FrameworkFixture.h"

namespace {

class UiUtils : public FrameworkTest {};

struct ScaleCase {
    int dpi;
    int value;
    int scaled;
};

TEST(DpiRule, ScalesFrom96RoundingUp)
{
    // The results match (value * dpi + 95) / 96 with truncation. 52 at 131 is 6812 / 96, just
    // under 71, and gives 71; 1 at 120 is 1.25 and gives 2. The same rule turns -5 at 96 into -4,
    // so negative values are not kept unchanged even at the base DPI.
    const ScaleCase cases[] = {
        {192, 8, 16}, {192, 7, 14}, {131, 52, 71}, {96, 0, 0}, {96, 1, 1}, {96, 7, 7}, {96, 240, 240}, {96, -5, -4},
        {120, 1, 2},  {144, 13, 20},
    };
    for (const ScaleCase &c : cases)
        EXPECT_EQ(Ui_ScaleForDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
}

TEST(DpiRule, AxesUseTheirOwnDpi)
{
    // The DPI globals are shared by the whole program, so they are put back at the end. Only
    // non-fatal checks stand in between, so the restore is reached.
    const int savedX = g_nDpiX, savedY = g_nDpiY;
    g_nDpiX = 192;
    g_nDpiY = 131;
    EXPECT_EQ(Ui_ScaleX(8), 16);
    EXPECT_EQ(Ui_ScaleY(52), 71);
    g_nDpiX = savedX;
    g_nDpiY = savedY;
}

class Screen : public ScreenTest {};

TEST_F(Screen, DpiIsReadOnceFromTheScreen)
{
    SetScreen(240, 320, 192);
    // Zero marks the DPI as not read yet, which makes the next call ask the screen.
    g_nDpiX = 0;
    g_nDpiY = 0;
    Ui_InitScreenDpi();
    EXPECT_EQ(g_nDpiX, 192);
    EXPECT_EQ(g_nDpiY, 192);
    EXPECT_EQ(Ui_ScaleX(8), 16);
    EXPECT_EQ(Ui_ScaleY(7), 14);

    // The globals are non-zero now, so the new screen DPI of 131 is ignored and 192 stays.
    SetScreen(240, 320, 131);
    Ui_InitScreenDpi();
    EXPECT_EQ(g_nDpiX, 192);
}

TEST_F(Screen, OnlyANarrowerThanHighScreenIsPortrait)
{
    SetScreen(240, 320, 96);
    EXPECT_TRUE(Ui_IsPortrait());
    SetScreen(320, 240, 96);
    EXPECT_FALSE(Ui_IsPortrait());
    // Equal sides count as landscape, because the width must be strictly smaller.
    SetScreen(240, 240, 96);
    EXPECT_FALSE(Ui_IsPortrait());
}

// Lays out when the rule says the orientation changed.
class COrientedWnd : public CBaseWnd {
public:
    const MSGMAP *GetMessageMap() const override { return &s_messageMap; }
    LRESULT OnSettingChange(WPARAM wParam, LPARAM)
    {
        // The call both compares and stores: it writes the new orientation through the pointer,
        // which is why a repeated notice finds no difference and counts no layout.
        if (Ui_OrientationChanged(wParam, &m_bPortrait))
            ++layouts;
        return 0;
    }

    // Taken from the screen at construction, so a test must set the screen before it creates the
    // object.
    BOOL m_bPortrait = Ui_IsPortrait();
    int layouts = 0;

protected:
    static const MSGMAP s_messageMap;
};

// The handler is named here outside the class, so OnSettingChange has to stay public.
const MSGMAP_ENTRY kOrientedEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&COrientedWnd::OnSettingChange>(WM_SETTINGCHANGE),
    MsgMap_End(),
};
const MSGMAP COrientedWnd::s_messageMap = {&CBaseWnd::s_messageMap, kOrientedEntries};

TEST_F(Screen, RotationLaysOutOnceAndARepeatedNoticeNothing)
{
    SetScreen(240, 320, 96);
    COrientedWnd wnd;
    ASSERT_TRUE(wnd.Create(u"FrameworkOriented", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, MainInstance(),
                           nullptr, nullptr, WhiteStockBrush()));
    ASSERT_TRUE(wnd.m_bPortrait);

    RotateScreen();
    EXPECT_EQ(wnd.layouts, 1);
    EXPECT_FALSE(wnd.m_bPortrait);
    // The same notice again with the screen unchanged. The stored orientation already matches, so
    // the count stays at 1.
    SendMessageW(wnd.GetHwnd(), WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    EXPECT_EQ(wnd.layouts, 1);

    // A resize that keeps the orientation asks for nothing either.
    SetScreen(400, 240, 96);
    EXPECT_EQ(wnd.layouts, 1);
    // Turns 400x240 into a screen higher than wide, so this is a real change back to portrait and
    // the second layout.
    RotateScreen();
    EXPECT_EQ(wnd.layouts, 2);
    EXPECT_TRUE(wnd.m_bPortrait);
}

TEST_F(Screen, OtherSettingChangesNeverCallForALayout)
{
    SetScreen(240, 320, 96);
    // FALSE differs from the portrait screen on purpose. A change is there to be reported, and
    // only the wParam keeps the first three calls from reporting it or updating the variable.
    BOOL last = FALSE;
    for (WPARAM wParam : {WPARAM(0), WPARAM(0x3001), WPARAM(0xF2)})
        EXPECT_FALSE(Ui_OrientationChanged(wParam, &last)) << wParam;
    EXPECT_FALSE(last);
    EXPECT_TRUE(Ui_OrientationChanged(SETTINGCHANGE_RESET, &last));
    EXPECT_TRUE(last);
}

TEST_F(UiUtils, ScrollStyleChangesTheClientAreaAtOnce)
{
    ASSERT_NE(Wnd_RegisterSimpleClass(MainInstance(), u"FrameworkScroll", DefWindowProcW), 0);
    HWND hwnd = CreateWindowExW(0, u"FrameworkScroll", u"", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr,
                                MainInstance(), nullptr);
    ASSERT_NE(hwnd, nullptr);
    RECT plain{};
    // The client area without bars is the baseline for the checks below.
    GetClientRect(hwnd, &plain);

    // The second argument picks the bar, TRUE for vertical and FALSE for horizontal; the third
    // turns it on or off. The result tells whether the style changed.
    EXPECT_TRUE(Wnd_SetScrollStyle(hwnd, TRUE, TRUE));
    EXPECT_TRUE(Wnd_HasVScroll(hwnd));
    RECT rect{};
    GetClientRect(hwnd, &rect);
    // A vertical bar takes width only, and the client rectangle must be smaller right after the
    // call, without a resize by the caller.
    EXPECT_EQ(rect.right, plain.right - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(rect.bottom, plain.bottom);
    // Already set: nothing to write.
    EXPECT_FALSE(Wnd_SetScrollStyle(hwnd, TRUE, TRUE));

    EXPECT_TRUE(Wnd_SetScrollStyle(hwnd, FALSE, TRUE));
    GetClientRect(hwnd, &rect);
    EXPECT_EQ(rect.bottom, plain.bottom - GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_TRUE(Wnd_HasVScroll(hwnd));

    EXPECT_TRUE(Wnd_SetScrollStyle(hwnd, TRUE, FALSE));
    EXPECT_FALSE(Wnd_HasVScroll(hwnd));
    EXPECT_TRUE(Wnd_SetScrollStyle(hwnd, FALSE, FALSE));
    GetClientRect(hwnd, &rect);
    EXPECT_TRUE(SameRect(rect, plain));
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);

    DestroyWindow(hwnd);
    // A destroyed window is no error: nothing is changed and both helpers answer FALSE.
    EXPECT_FALSE(Wnd_SetScrollStyle(hwnd, TRUE, TRUE));
    EXPECT_FALSE(Wnd_HasVScroll(hwnd));
}

// Answers WM_USER with 99, which shows that a window really runs this procedure and not the
// default one.
LRESULT OtherProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return msg == WM_USER ? 99 : DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(UiUtils, SimpleClassIsRegisteredAfresh)
{
    ASSERT_NE(Wnd_RegisterSimpleClass(MainInstance(), u"FrameworkSimple", DefWindowProcW), 0);
    // Windows refuses to register a class name twice in one module, so a non-zero atom means that
    // the old class was removed first.
    ATOM atom = Wnd_RegisterSimpleClass(MainInstance(), u"FrameworkSimple", OtherProc);
    ASSERT_NE(atom, 0);
    WNDCLASSW wc{};
    ASSERT_TRUE(GetClassInfoW(MainInstance(), u"FrameworkSimple", &wc));
    EXPECT_EQ(wc.lpfnWndProc, &OtherProc);
    EXPECT_EQ(wc.style, UINT(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.hbrBackground, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HWND hwnd = CreateWindowExW(0, u"FrameworkSimple", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                MainInstance(), nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 99);
    // While the class has a window it cannot be replaced.
    EXPECT_EQ(Wnd_RegisterSimpleClass(MainInstance(), u"FrameworkSimple", DefWindowProcW), 0);
    DestroyWindow(hwnd);
}

TEST_F(UiUtils, WaitCursorNests)
{
    // Any cursor other than the wait cursor would do; it has to differ for the restore to be
    // visible.
    HCURSOR before = LoadCursorW(nullptr, IDC_IBEAM);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before, wait);
    SetCursor(before);

    Ui_BeginWaitCursor();
    EXPECT_EQ(GetCursor(), wait);
    // Two begins and one end leave one level open, so the wait cursor stays. Only the last end
    // restores the cursor that was there before the first begin.
    Ui_BeginWaitCursor();
    Ui_EndWaitCursor();
    EXPECT_EQ(GetCursor(), wait);
    Ui_EndWaitCursor();
    EXPECT_EQ(GetCursor(), before);
    // An end without a begin changes nothing.
    Ui_EndWaitCursor();
    EXPECT_EQ(GetCursor(), before);
    // If the surplus end had taken the nesting below zero, this begin would not count as the first
    // and the wait cursor would not appear.
    Ui_BeginWaitCursor();
    EXPECT_EQ(GetCursor(), wait);
    Ui_EndWaitCursor();
    EXPECT_EQ(GetCursor(), before);
}

// The FrameworkFinder class must be registered before the first call. The windows have no owner or
// parent, so the caller destroys each one.
HWND MakeTopLevel(LPCWSTR title, DWORD style, DWORD exStyle = 0)
{
    return CreateWindowExW(exStyle, u"FrameworkFinder", title, WS_POPUP | style, 0, 0, 50, 50, nullptr, nullptr,
                           MainInstance(), nullptr);
}

TEST_F(UiUtils, FinderTakesTheTopmostUsableWindowOfTheThread)
{
    ASSERT_NE(Wnd_RegisterSimpleClass(MainInstance(), u"FrameworkFinder", DefWindowProcW), 0);
    // Made bottom to top: each new window goes above the ones before it.
    HWND lower = MakeTopLevel(u"lower", WS_VISIBLE);
    HWND upper = MakeTopLevel(u"upper", WS_VISIBLE);
    // This window and the next two lie above "upper", and each is unusable for one reason: not
    // visible, disabled, or not activatable. A finder that just took the top window would return
    // one of them.
    HWND hidden = MakeTopLevel(u"hidden", 0);
    HWND disabled = MakeTopLevel(u"disabled", WS_VISIBLE | WS_DISABLED);
    HWND inactive = MakeTopLevel(u"no activate", WS_VISIBLE, WS_EX_NOACTIVATE);
    HWND foreign = nullptr;
    // The loop below reads the handle at once, so the window must exist by the time the
    // constructor returns.
    WindowThread other([&] { foreign = MakeTopLevel(u"foreign", WS_VISIBLE); });
    for (HWND hwnd : {lower, upper, hidden, disabled, inactive, foreign})
        ASSERT_NE(hwnd, nullptr);

    // The argument only selects the thread. It need not be usable itself, as the hidden window
    // shows, and it is not preferred over a higher one.
    EXPECT_EQ(Wnd_FindVisibleWindowOfSameThread(lower), upper);
    EXPECT_EQ(Wnd_FindVisibleWindowOfSameThread(hidden), upper);
    EXPECT_EQ(Wnd_FindVisibleWindowOfSameThread(foreign), foreign);

    SetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(Wnd_FindVisibleWindowOfSameThread(upper), lower);

    // A disabled owner, as under a message box, is passed over too.
    EnableWindow(lower, FALSE);
    EXPECT_EQ(Wnd_FindVisibleWindowOfSameThread(upper), upper);
    ShowWindow(upper, SW_HIDE);
    // Lower is disabled and upper hidden, so no usable window is left on this thread.
    EXPECT_EQ(Wnd_FindVisibleWindowOfSameThread(upper), nullptr);

    other.Stop();
    // The window went away with its thread, so its handle no longer leads to any window. That is
    // also why it is absent from the cleanup loop.
    EXPECT_EQ(Wnd_FindVisibleWindowOfSameThread(foreign), nullptr);
    for (HWND hwnd : {lower, upper, hidden, disabled, inactive})
        DestroyWindow(hwnd);
}

}  // namespace
