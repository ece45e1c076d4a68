// Another application taking the screen, as an incoming call does: the
// activation and the focus leave this process's windows in Win32 order and
// come back by the window manager's rules when it goes.
#include "../user/WmFixture.h"
#include "platform/automation.h"

using namespace wmtest;

namespace {

LPARAM L(HWND h)
{
    return LPARAM(h);
}
WPARAM W(HWND h)
{
    return WPARAM(h);
}

class ForeignWindow : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        Auto_ClearResponders();
    }
    void TearDown() override
    {
        Auto_ClearResponders();
        WmTest::TearDown();
    }

    static std::vector<Event> Sequence()
    {
        return g_recorder.Of({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_KEYDOWN});
    }
};

TEST_F(ForeignWindow, TakesTheActivationAndGivesItBackInWin32Order)
{
    HWND main = Create(WS_OVERLAPPED | WS_VISIBLE, {0, 0, 240, 320}, nullptr, 0, 0, u"Main");
    HWND field = Create(WS_CHILD | WS_VISIBLE, {10, 10, 100, 30}, main, 0, 5);
    SetFocus(field);
    Pump();
    g_recorder.Clear();

    HWND call = Auto_ShowForeignWindow(u"Incoming call");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(Sequence(), (std::vector<Event>{{main, WM_ACTIVATE, WA_INACTIVE, L(call)},
                                              {field, WM_KILLFOCUS, W(call), 0}}));
    EXPECT_EQ(GetActiveWindow(), call);
    EXPECT_EQ(GetFocus(), nullptr);
    AUTO_WINDOW_STATE state = Auto_GetState(call);
    EXPECT_TRUE(state.visible && state.active && state.focused);
    // Another application's window: its own class, another thread, above
    // this process's windows and covering the screen.
    EXPECT_EQ(Auto_GetClass(call), AUTO_FOREIGN_CLASS);
    EXPECT_EQ(Auto_FindWindow(AUTO_FOREIGN_CLASS, u"Incoming call"), call);
    EXPECT_NE(GetWindowThreadProcessId(call, nullptr), GetCurrentThreadId());
    RECT r = Auto_GetRect(call);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(WindowFromPoint(POINT{50, 20}), call);

    // Keys follow the activation to the other application.
    Auto_KeyPress(VK_RETURN);
    EXPECT_TRUE(g_recorder.Of({WM_KEYDOWN, WM_CHAR, WM_KEYUP}).empty());

    g_recorder.Clear();
    ASSERT_TRUE(Auto_CloseForeignWindow(call));
    EXPECT_EQ(Sequence(), (std::vector<Event>{{main, WM_ACTIVATE, WA_ACTIVE, L(call)}, {main, WM_SETFOCUS, 0, 0}}));
    EXPECT_FALSE(IsWindow(call));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);

    // Only a live foreign window closes.
    EXPECT_FALSE(Auto_CloseForeignWindow(call));
    EXPECT_FALSE(Auto_CloseForeignWindow(main));
    EXPECT_FALSE(Auto_CloseForeignWindow(nullptr));
    EXPECT_TRUE(IsWindow(main));
}

TEST_F(ForeignWindow, WhenTheActiveWindowWentTheTopmostOtherTakesOverOrNone)
{
    HWND a = Create(WS_POPUP | WS_VISIBLE, {0, 0, 100, 80});
    HWND b = Create(WS_POPUP | WS_VISIBLE, {0, 100, 100, 180});
    HWND hidden = Create(WS_POPUP, {0, 200, 100, 280});
    ASSERT_EQ(GetActiveWindow(), b);

    HWND call = Auto_ShowForeignWindow(u"Call");
    ASSERT_NE(call, nullptr);
    DestroyWindow(b);
    g_recorder.Clear();
    ASSERT_TRUE(Auto_CloseForeignWindow(call));
    EXPECT_EQ(Sequence(), (std::vector<Event>{{a, WM_ACTIVATE, WA_ACTIVE, L(call)}, {a, WM_SETFOCUS, 0, 0}}));

    call = Auto_ShowForeignWindow(u"Call");
    ASSERT_NE(call, nullptr);
    DestroyWindow(a);
    g_recorder.Clear();
    ASSERT_TRUE(Auto_CloseForeignWindow(call));
    // A hidden window is never activated.
    EXPECT_TRUE(Sequence().empty());
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_TRUE(IsWindow(hidden));
}

// The call comes while a message box runs; the box is answered during the
// call or after it.
TEST_F(ForeignWindow, ACallOverAMessageBoxGivesTheActivationBackByTheRules)
{
    HWND owner = Create(WS_OVERLAPPED | WS_VISIBLE, {0, 0, 240, 320}, nullptr, 0, 0, u"Main");
    for (bool answerDuringCall : {false, true}) {
        SCOPED_TRACE(answerDuringCall ? "answered during the call" : "answered after the call");
        struct Seen {
            HWND box = nullptr;
            HWND call = nullptr;
            HWND activeDuringCall = nullptr;
            HWND activeAfterCall = nullptr;
            bool ownerEnabled = true;
        } seen;
        Auto_ClearResponders();
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            if (!seen.call) {
                seen.box = modal.hwnd;
                seen.call = Auto_ShowForeignWindow(u"Call");
                seen.activeDuringCall = GetActiveWindow();
                return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
            }
            if (!answerDuringCall) {
                Auto_CloseForeignWindow(seen.call);
                seen.activeAfterCall = GetActiveWindow();
                seen.ownerEnabled = IsWindowEnabled(owner);
                EXPECT_EQ(seen.activeAfterCall, modal.hwnd);
            }
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
        });
        g_recorder.Clear();

        EXPECT_EQ(MessageBoxW(owner, u"Message sent", u"Info", MB_OK), IDOK);

        ASSERT_NE(seen.call, nullptr);
        EXPECT_EQ(seen.activeDuringCall, seen.call);
        if (answerDuringCall) {
            // The box was not active when it ended: its owner is enabled but
            // the call keeps the activation, until it goes.
            EXPECT_EQ(GetActiveWindow(), seen.call);
            EXPECT_TRUE(IsWindowEnabled(owner));
            ASSERT_TRUE(Auto_CloseForeignWindow(seen.call));
        } else {
            // The box's owner is disabled: the box took the activation back.
            EXPECT_FALSE(seen.ownerEnabled);
            EXPECT_FALSE(IsWindow(seen.call));
        }
        EXPECT_EQ(GetActiveWindow(), owner);
        EXPECT_EQ(GetFocus(), owner);
        // The owner hears of the box, never of the call, and gets the
        // activation back from whichever window held it last.
        HWND last = answerDuringCall ? seen.call : seen.box;
        EXPECT_EQ(Sequence(), (std::vector<Event>{{owner, WM_ACTIVATE, WA_INACTIVE, L(seen.box)},
                                                  {owner, WM_KILLFOCUS, W(seen.box), 0},
                                                  {owner, WM_ACTIVATE, WA_ACTIVE, L(last)},
                                                  {owner, WM_SETFOCUS, 0, 0}}));
    }
}

}  // namespace
