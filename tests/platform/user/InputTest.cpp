// Input routing: keys to the focus window, typing, the mouse to the deepest
// window under the point, double clicks, and a capture taken mid-gesture.

#include "WmFixture.h"

namespace wmtest {
namespace {

using plat::wm::Click;

class Input : public WmTest {
protected:
    std::vector<Event> Keys() { return g_recorder.Of({WM_KEYDOWN, WM_KEYUP, WM_CHAR}); }
    std::vector<Event> Buttons() { return g_recorder.Of({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}); }
};

constexpr LPARAM kDown = 1;
// The lParam of a release: a repeat count of 1, with bits 30 and 31 set, which Win32 sets in
// WM_KEYUP to say that the key was down and is now let go.
constexpr LPARAM kUp = LPARAM(0xC0000001u);

TEST_F(Input, KeysGoToTheFocusWindowAndTranslateMessageAddsCharacters)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE);
    HWND edit = Create(WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, top, 0, 5);
    SetFocus(edit);
    g_recorder.Clear();
    plat::wm::KeyPress(VK_DOWN);
    plat::wm::KeyPress('Q');
    Pump();
    // VK_DOWN stands for no character, so it gives a press and a release only. 'Q' also gives a
    // WM_CHAR, small because no Shift is held, and that character must arrive before the release
    // of its key.
    std::vector<Event> expected = {{edit, WM_KEYDOWN, VK_DOWN, kDown}, {edit, WM_KEYUP, VK_DOWN, kUp},
                                   {edit, WM_KEYDOWN, 'Q', kDown},     {edit, WM_CHAR, 'q', kDown},
                                   {edit, WM_KEYUP, 'Q', kUp}};
    EXPECT_EQ(Keys(), expected);
}

TEST_F(Input, TypingGivesEachCharacterAndWmCharAloneWhereNoKeyMatches)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE);
    g_recorder.Clear();
    plat::wm::TypeText(u"aB!\n");
    Pump();
    // The key codes are capitals for 'a' and 'B' alike; the typed case shows only in WM_CHAR, and
    // no Shift stroke is expected around the 'B'. The newline goes through VK_RETURN but keeps
    // '\n' as its character.
    std::vector<Event> expected = {
        {top, WM_KEYDOWN, 'A', kDown},       {top, WM_CHAR, 'a', kDown},        {top, WM_KEYUP, 'A', kUp},
        {top, WM_KEYDOWN, 'B', kDown},       {top, WM_CHAR, 'B', kDown},        {top, WM_KEYUP, 'B', kUp},
        {top, WM_CHAR, '!', kDown},          {top, WM_KEYDOWN, VK_RETURN, kDown}, {top, WM_CHAR, '\n', kDown},
        {top, WM_KEYUP, VK_RETURN, kUp},
    };
    EXPECT_EQ(Keys(), expected);
}

TEST_F(Input, KeysWithoutAnActiveWindowAreDropped)
{
    Create(WS_POPUP);  // hidden, so never active
    plat::wm::KeyPress(VK_RETURN);
    Pump();
    EXPECT_TRUE(Keys().empty());
    EXPECT_TRUE(plat::wm::IsIdle());
}

TEST_F(Input, TheMouseGoesToTheDeepestVisibleEnabledChildUnderThePoint)
{
    HWND top = Create(WS_POPUP | WS_VISIBLE | WS_BORDER, {10, 10, 210, 210});
    HWND panel = Create(WS_CHILD | WS_VISIBLE, {20, 20, 120, 120}, top);
    HWND button = Create(WS_CHILD | WS_VISIBLE, {10, 10, 40, 30}, panel);
    HWND hidden = Create(WS_CHILD, {50, 50, 90, 90}, panel);
    HWND disabled = Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, {130, 130, 180, 180}, top);
    g_recorder.Clear();
    const int b = GetSystemMetrics(SM_CXBORDER);
    // A child's rectangle counts from its parent's client area, which starts one border in from
    // the window's corner. The button's corner is thus at 10 + b + 20 + 10 = 40 + b on the screen,
    // and the point 45 + b lies 5 pixels inside it.
    POINT onButton{10 + b + 20 + 10 + 5, 10 + b + 20 + 10 + 5};
    POINT onPanel{10 + b + 20 + 60, 10 + b + 20 + 60};  // where the hidden child would be
    POINT onDisabled{10 + b + 150, 10 + b + 150};
    Click(onButton);
    Click(onPanel);
    Click(onDisabled);
    Pump();
    std::vector<Event> downs = g_recorder.Of({WM_LBUTTONDOWN});
    // Three clicks give two presses: the one on the disabled child reaches neither that child nor
    // the parent behind it.
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0], (Event{button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)}));
    EXPECT_EQ(downs[1], (Event{panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 60)}));
    EXPECT_EQ(WindowFromPoint(onButton), button);
    EXPECT_EQ(ChildWindowFromPoint(panel, POINT{60, 60}), hidden);  // every child counts there
    (void)disabled;
}

TEST_F(Input, ASecondClickSoonAndNearIsADoubleClickOnlyForDoubleClickClasses)
{
    HWND w = Create(WS_POPUP | WS_VISIBLE);
    g_recorder.Clear();
    // Both limits are inclusive. The second click comes 500 later and 4 pixels off on both axes,
    // so it pairs with the first; the fourth comes 501 after the third, and the fifth lies 5
    // pixels from the fourth, so both are plain presses.
    Click(POINT{20, 20});
    Test_AdvanceClock(500);
    Click(POINT{24, 16});
    Click(POINT{24, 16});  // a third click starts over
    Test_AdvanceClock(501);
    Click(POINT{24, 16});
    Click(POINT{29, 16});  // too far
    Pump();
    std::vector<UINT> kinds;
    for (const Event &e : g_recorder.Of({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}))
        kinds.push_back(e.msg);
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDOWN,
                                        WM_LBUTTONDOWN}));

    // The style stays 0, without CS_DBLCLKS, so two clicks at one spot with no time between them
    // remain two plain presses.
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = u"WmTestSingleClicks";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND single = CreateWindowExW(0, u"WmTestSingleClicks", u"", WS_POPUP | WS_VISIBLE, 0, 100, 50, 50, nullptr,
                                  nullptr, kInstance, nullptr);
    g_recorder.Clear();
    Click(POINT{10, 110});
    Click(POINT{10, 110});
    Pump();
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONDBLCLK}).size(), 0u);
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONDOWN}).size(), 2u);
    DestroyWindow(single);
    UnregisterClassW(u"WmTestSingleClicks", kInstance);
    (void)w;
}

// Changes the capture before the message is recorded, so the log reads as with RecordingProc alone
// while later mouse messages are steered here.
LRESULT CapturingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN)
        SetCapture(hwnd);
    if (msg == WM_LBUTTONUP)
        ReleaseCapture();
    return RecordingProc(hwnd, msg, wParam, lParam);
}

TEST_F(Input, ACaptureTakenOnThePressSteersTheRestOfTheDrag)
{
    HWND source = Create(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND other = Create(WS_POPUP | WS_VISIBLE, {100, 0, 200, 100});
    SetWindowLongPtrW(source, GWLP_WNDPROC, LONG_PTR(CapturingProc));
    g_recorder.Clear();
    // The whole gesture is queued before any of it is handled.
    plat::wm::Drag(POINT{50, 50}, POINT{150, 50}, 2);
    Pump();
    // Two steps from x 50 to x 150 give moves at 100 and 150. Both points lie over the other
    // window, yet the source gets them in its own coordinates, past its right edge at 100. This
    // holds only if the target is picked when a message is taken out, as the capture did not exist
    // when the moves were queued.
    std::vector<Event> expected = {{source, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50)},
                                   {source, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 50)},
                                   {source, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 50)},
                                   {source, WM_LBUTTONUP, 0, MAKELPARAM(150, 50)}};
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}), expected);
    for (UINT msg : g_recorder.Messages(other))
        EXPECT_TRUE(msg < WM_MOUSEFIRST || msg > WM_MOUSELAST) << msg;
    EXPECT_EQ(GetCapture(), nullptr);
}

// A window holding the pen hands each press on to g_handedTo by a post; that
// window takes the pen when the press reaches it.
HWND g_handedTo = nullptr;

LRESULT HandingOnProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN) {
        // The shorts keep the sign: a window with the capture may get points left of or above its
        // client area.
        POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
        MapWindowPoints(hwnd, g_handedTo, &at, 1);
        PostMessageW(g_handedTo, WM_LBUTTONDOWN, wParam, MAKELPARAM(at.x, at.y));
    }
    return RecordingProc(hwnd, msg, wParam, lParam);
}

TEST_F(Input, APressPostedOnRunsBeforeTheQueuedReleaseWhichGoesToTheWindowThatTookThePen)
{
    HWND holder = Create(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND taker = Create(WS_POPUP | WS_VISIBLE, {100, 0, 200, 100});
    g_handedTo = taker;
    SetWindowLongPtrW(holder, GWLP_WNDPROC, LONG_PTR(HandingOnProc));
    SetWindowLongPtrW(taker, GWLP_WNDPROC, LONG_PTR(CapturingProc));
    SetCapture(holder);
    g_recorder.Clear();
    // Press and release are both queued before either is handled.
    Click(POINT{150, 50});
    Pump();
    // The press goes to the holder by its capture, and 150 there is 50 in the taker, which starts
    // at x 100. The posted press must overtake the release queued before it; taken first, the
    // release would still go to the holder.
    std::vector<Event> expected = {{holder, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 50)},
                                   {taker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50)},
                                   {taker, WM_LBUTTONUP, 0, MAKELPARAM(50, 50)}};
    EXPECT_EQ(Buttons(), expected);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, ClickWindowPressesTheClientCentre)
{
    HWND w = Create(WS_POPUP | WS_VISIBLE | WS_CAPTION, {20, 20, 120, 120});
    g_recorder.Clear();
    ASSERT_TRUE(plat::wm::ClickWindow(w));
    Pump();
    RECT client;
    GetClientRect(w, &client);
    // The caption makes the client area smaller than the window, so the expected point comes from
    // GetClientRect, whose left and top are 0; half of right and bottom is then the centre.
    EXPECT_EQ(Buttons(), (std::vector<Event>{{w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right / 2, client.bottom / 2)},
                                             {w, WM_LBUTTONUP, 0, MAKELPARAM(client.right / 2, client.bottom / 2)}}));
    EXPECT_FALSE(plat::wm::ClickWindow(HWND(uintptr_t(0x100000010))));
}

}  // namespace
}  // namespace wmtest
