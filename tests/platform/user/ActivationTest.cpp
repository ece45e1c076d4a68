// Activation and focus: the message order Win32 gives when windows are
// created, shown, hidden, destroyed and clicked, owners and popups, capture.

#include "WmFixture.h"

namespace wmtest {
namespace {

using plat::wm::Click;

class Activation : public WmTest {
protected:
    // Reduces the recording to the messages that show a change of activation or focus, a press or
    // a destruction, in the order they came. It covers everything since the last
    // g_recorder.Clear(), so a test clears just before the step it examines.
    std::vector<Event> Sequence()
    {
        return g_recorder.Of({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_LBUTTONDOWN, WM_DESTROY});
    }
};

// A handle as WM_ACTIVATE carries it: the other window of the change goes in lParam.
LPARAM L(HWND h)
{
    return LPARAM(h);
}
// A handle as WM_SETFOCUS and WM_KILLFOCUS carry it: the other window goes in wParam.
WPARAM W(HWND h)
{
    return WPARAM(h);
}

TEST_F(Activation, CreatingShowingHidingAndDestroyingMoveActivationInWin32Order)
{
    HWND a = Create(WS_POPUP | WS_VISIBLE, {0, 0, 100, 80});
    // Nothing was active before, so both messages name no other window.
    EXPECT_EQ(Sequence(), (std::vector<Event>{{a, WM_ACTIVATE, WA_ACTIVE, 0}, {a, WM_SETFOCUS, 0, 0}}));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);

    g_recorder.Clear();
    HWND b = Create(WS_POPUP | WS_VISIBLE, {120, 0, 220, 80});
    // The old window loses the focus before the new one hears that it is active. By the time b
    // gets WM_SETFOCUS no window has the focus, so its wParam is 0 and not a.
    std::vector<Event> toB = {{a, WM_ACTIVATE, WA_INACTIVE, L(b)},
                              {a, WM_KILLFOCUS, W(b), 0},
                              {b, WM_ACTIVATE, WA_ACTIVE, L(a)},
                              {b, WM_SETFOCUS, 0, 0}};
    EXPECT_EQ(Sequence(), toB);

    g_recorder.Clear();
    // Hiding the active window hands the activation on by the same four steps, with the roles of a
    // and b exchanged.
    ShowWindow(b, SW_HIDE);
    std::vector<Event> backToA = {{b, WM_ACTIVATE, WA_INACTIVE, L(a)},
                                  {b, WM_KILLFOCUS, W(a), 0},
                                  {a, WM_ACTIVATE, WA_ACTIVE, L(b)},
                                  {a, WM_SETFOCUS, 0, 0}};
    EXPECT_EQ(Sequence(), backToA);

    g_recorder.Clear();
    // SW_SHOWNA makes b visible without a single message of the sequence. The SW_SHOW after it
    // finds b already visible and must still activate it.
    ShowWindow(b, SW_SHOWNA);
    EXPECT_TRUE(Sequence().empty());
    EXPECT_EQ(GetActiveWindow(), a);
    ShowWindow(b, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), b);

    g_recorder.Clear();
    // The activation has moved to a before b gets WM_DESTROY, so b is still a valid window while
    // it is being deactivated.
    DestroyWindow(b);
    std::vector<Event> destroyB = {{b, WM_ACTIVATE, WA_INACTIVE, L(a)},
                                   {b, WM_KILLFOCUS, W(a), 0},
                                   {a, WM_ACTIVATE, WA_ACTIVE, L(b)},
                                   {a, WM_SETFOCUS, 0, 0},
                                   {b, WM_DESTROY, 0, 0}};
    EXPECT_EQ(Sequence(), destroyB);

    g_recorder.Clear();
    // With no window left to take over, the deactivation and the focus loss name 0, and the thread
    // ends with neither an active nor a focus window.
    DestroyWindow(a);
    EXPECT_EQ(Sequence(), (std::vector<Event>{{a, WM_ACTIVATE, WA_INACTIVE, 0}, {a, WM_KILLFOCUS, 0, 0},
                                              {a, WM_DESTROY, 0, 0}}));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Activation, AClickOnAnInactiveWindowActivatesItBeforeTheButtonMessage)
{
    HWND a = Create(WS_POPUP | WS_VISIBLE, {0, 0, 100, 80});
    HWND b = Create(WS_POPUP | WS_VISIBLE, {120, 0, 220, 80});
    g_recorder.Clear();
    // The point lies in a, which spans x 0 to 100, while b, created last, is active. As a sits at
    // the screen origin, the client coordinates in the button message equal the screen ones.
    Click(POINT{30, 20});
    Pump();
    std::vector<Event> expected = {{b, WM_ACTIVATE, WA_INACTIVE, L(a)},
                                   {b, WM_KILLFOCUS, W(a), 0},
                                   {a, WM_ACTIVATE, WA_CLICKACTIVE, L(b)},
                                   {a, WM_SETFOCUS, 0, 0},
                                   {a, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20)}};
    EXPECT_EQ(Sequence(), expected);
    g_recorder.Clear();
    // a is active by now, so a second click brings the button message alone.
    Click(POINT{40, 20});
    Pump();
    EXPECT_EQ(Sequence(), (std::vector<Event>{{a, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20)}}));
}

TEST_F(Activation, WindowsThatMustNotActivateStayInactive)
{
    HWND a = Create(WS_POPUP | WS_VISIBLE);
    // Both this window and the disabled one are created visible after a, yet neither takes the
    // activation from it.
    HWND noActivate = Create(WS_POPUP | WS_VISIBLE, {0, 100, 100, 180}, nullptr, WS_EX_NOACTIVATE);
    HWND disabled = Create(WS_POPUP | WS_VISIBLE | WS_DISABLED, {0, 200, 100, 280});
    EXPECT_EQ(GetActiveWindow(), a);
    g_recorder.Clear();
    Click(POINT{10, 210});  // a disabled window takes no click
    Pump();
    EXPECT_TRUE(Sequence().empty());
    EXPECT_EQ(GetActiveWindow(), a);
    Click(POINT{10, 110});  // a no-activate window takes the click but not the activation
    Pump();
    // Button coordinates are relative to the client area: the window starts at y 100, so the click
    // at y 110 arrives as 10.
    EXPECT_EQ(Sequence(), (std::vector<Event>{{noActivate, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)}}));
    EXPECT_EQ(GetActiveWindow(), a);
    (void)disabled;
}

TEST_F(Activation, ActivationGoesToAHiddenPopupsOwnerBeforeAnyWindowAbove)
{
    HWND other = Create(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    HWND owner = Create(WS_POPUP | WS_VISIBLE, {0, 0, 60, 60});
    HWND popup = Create(WS_POPUP | WS_VISIBLE, {0, 0, 40, 40}, owner);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_EQ(GetActiveWindow(), popup);
    // Puts an unrelated window at the top without activating it. If the next active window were
    // chosen by z-order alone, it would be this one, so hiding the popup now tells the two rules
    // apart.
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(other, GW_HWNDFIRST), other);
    ShowWindow(popup, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner);
    // With the owner hidden too, the topmost visible window takes over.
    ShowWindow(owner, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(Activation, OwnedWindowsStayAboveTheirOwnerAndDieWithIt)
{
    HWND owner = Create(WS_POPUP | WS_VISIBLE);
    HWND popup = Create(WS_POPUP | WS_VISIBLE, {0, 0, 40, 40}, owner);
    HWND child = Create(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, popup);
    // A window created with a child as parent is owned by its top-level window.
    HWND second = Create(WS_POPUP, {0, 0, 20, 20}, child);
    // The owner is popup, the top-level window above child, and not child itself. This makes a
    // chain: owner owns popup, which owns second.
    EXPECT_EQ(GetWindow(second, GW_OWNER), popup);
    // Asks for the owner to go to the very top; the windows it owns have to end up above it all
    // the same.
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Reads the z-order from the top down. With the owner third, popup and second are both above
    // it; second counts although it is hidden.
    HWND order[3] = {GetWindow(owner, GW_HWNDFIRST), nullptr, nullptr};
    order[1] = GetWindow(order[0], GW_HWNDNEXT);
    order[2] = GetWindow(order[1], GW_HWNDNEXT);
    EXPECT_EQ(order[2], owner);
    g_recorder.Clear();
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_FALSE(IsWindow(second));
    // Owned windows go first, each before its owner.
    std::vector<Event> destroys = g_recorder.Of({WM_DESTROY});
    // The four are owner, popup, child and second. Destroying the owner reaches second through
    // popup, which owns it.
    ASSERT_EQ(destroys.size(), 4u);
    EXPECT_EQ(destroys.back().hwnd, owner);
}

TEST_F(Activation, SetForegroundWithTheLowBitActivatesTheOpenPopup)
{
    HWND owner = Create(WS_POPUP | WS_VISIBLE);
    HWND popup = Create(WS_POPUP | WS_VISIBLE, {0, 0, 40, 40}, owner);
    HWND other = Create(WS_POPUP | WS_VISIBLE, {0, 100, 40, 140});
    EXPECT_EQ(GetActiveWindow(), other);
    // The low bit is a flag added to the handle. It asks for the window's open popup to be
    // activated in place of the window itself.
    EXPECT_TRUE(SetForegroundWindow(HWND(uintptr_t(owner) | 1)));
    EXPECT_EQ(GetForegroundWindow(), popup);
    SetForegroundWindow(other);
    // Without the bit the owner itself is activated, although its popup is still open.
    SetForegroundWindow(owner);
    EXPECT_EQ(GetActiveWindow(), owner);
    // With the popup gone, the flagged handle has nothing to redirect to and means the owner
    // again.
    DestroyWindow(popup);
    SetForegroundWindow(other);
    EXPECT_TRUE(SetForegroundWindow(HWND(uintptr_t(owner) | 1)));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(Activation, TheCaptureWindowGetsClicksOutsideItself)
{
    HWND a = Create(WS_POPUP | WS_VISIBLE, {0, 0, 100, 80});
    HWND b = Create(WS_POPUP | WS_VISIBLE, {120, 0, 220, 80});
    // b was created last and is active, so a has to be activated before it takes the capture.
    SetActiveWindow(a);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    g_recorder.Clear();
    // The point is over b, but the capture sends both button messages to a. They are in a's client
    // coordinates, so x is 150, beyond its width of 100. b is not activated either.
    Click(POINT{150, 30});
    Pump();
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<Event>{{a, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 30)},
                                  {a, WM_LBUTTONUP, 0, MAKELPARAM(150, 30)}}));
    EXPECT_EQ(GetActiveWindow(), a);
    ReleaseCapture();
    // No other window took the capture over, so the message carries 0.
    EXPECT_EQ(g_recorder.Of({WM_CAPTURECHANGED}), (std::vector<Event>{{a, WM_CAPTURECHANGED, 0, 0}}));
    EXPECT_EQ(GetCapture(), nullptr);
    g_recorder.Clear();
    Click(POINT{150, 30});
    Pump();
    // The same point now reaches b. Its left edge is at x 120, so 150 arrives as 30.
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONDOWN}), (std::vector<Event>{{b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30)}}));
}

TEST_F(Activation, SetFocusMovesFocusWithinTheThreadAndActivatesTheTopLevelWindow)
{
    HWND a = Create(WS_POPUP | WS_VISIBLE);
    HWND b = Create(WS_POPUP | WS_VISIBLE, {0, 100, 100, 180});
    HWND edit = Create(WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, a, 0, 10);
    g_recorder.Clear();
    // SetFocus returns the window that had the focus. That is b, since creating the child took
    // neither focus nor activation from it.
    EXPECT_EQ(SetFocus(edit), b);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), edit);
    // Focusing a child in an inactive window takes two rounds. Activating a first gives the focus
    // to a itself, and only then does it pass from a to edit. That is why a gets WM_SETFOCUS and
    // then WM_KILLFOCUS.
    std::vector<Event> expected = {{b, WM_ACTIVATE, WA_INACTIVE, L(a)},
                                   {b, WM_KILLFOCUS, W(a), 0},
                                   {a, WM_ACTIVATE, WA_ACTIVE, L(b)},
                                   {a, WM_SETFOCUS, 0, 0},
                                   {a, WM_KILLFOCUS, W(edit), 0},
                                   {edit, WM_SETFOCUS, W(a), 0}};
    EXPECT_EQ(Sequence(), expected);
    // Disabling the focus window takes the focus away.
    EnableWindow(edit, FALSE);
    // The focus does not fall back to the parent: no window has it.
    EXPECT_EQ(GetFocus(), nullptr);
}

// A child cannot be made active: the call fails without an error and leaves
// the activation with the window above, as a dialog over a view whose child
// page asks for it.
TEST_F(Activation, SetActiveWindowRefusesAChild)
{
    HWND view = Create(WS_POPUP | WS_VISIBLE);
    HWND page = Create(WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, view, 0, 10);
    HWND dialog = Create(WS_POPUP | WS_VISIBLE, {0, 100, 100, 180}, view);
    ASSERT_EQ(GetActiveWindow(), dialog);
    g_recorder.Clear();
    // A nonzero error is planted so that the 0 read below proves the call cleared it, and was not
    // simply left over.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetActiveWindow(page), nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_TRUE(g_recorder.Of({WM_ACTIVATE}).empty());
    // The child's top-level window can be activated, and the call returns the window that was
    // active before.
    EXPECT_EQ(SetActiveWindow(view), dialog);
    EXPECT_EQ(GetActiveWindow(), view);
}

}  // namespace
}  // namespace wmtest
