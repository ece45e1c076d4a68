// Finding and reading windows, input, the screen, the clock and waiting
// through the automation interface.
#include <atomic>
#include <chrono>
#include <thread>

#include "../user/WmFixture.h"
#include "platform/automation.h"
#include "support/TestDevice.h"

using namespace wmtest;

namespace {

// Each test on its own device, so its windows meet no other test process's.
class AutomationTest : public WmTest {
protected:
    // Built before SetUp and destroyed after TearDown, so it spans the whole life of the test's
    // windows.
    TestDevice device;
};

TEST_F(AutomationTest, FindsAndReadsWindows)
{
    HWND main = Create(WS_OVERLAPPED | WS_VISIBLE, {0, 0, 200, 300}, nullptr, 0, 0, u"Main");
    HWND panel = Create(WS_CHILD | WS_VISIBLE, {0, 0, 100, 100}, main, 0, 10, u"Panel");
    // Two levels below main, so the child lookup has to descend through panel. The rectangle is
    // left, top, right, bottom: 60 - 10 and 40 - 20 give the 50 by 20 checked below.
    HWND field = Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, {10, 20, 60, 40}, panel, 0, 11, u"Field");

    EXPECT_EQ(Auto_FindWindow(u"wmtestwindow", u"Main"), main);
    EXPECT_EQ(Auto_FindWindow(nullptr, u"Main"), main);
    EXPECT_EQ(Auto_FindWindow(u"WmTestWindow", u"main"), nullptr);  // titles keep their case
    EXPECT_EQ(Auto_FindWindow(nullptr, u"Panel"), nullptr);         // children are not top-level
    EXPECT_EQ(Auto_FindChild(main, 11, nullptr, nullptr), field);   // found below a grandchild's parent
    // An id of -1 matches any id, and the class compares without regard to case, unlike the title.
    EXPECT_EQ(Auto_FindChild(main, -1, u"WMTESTWINDOW", u"Field"), field);
    // Id 10 belongs to panel and the title to field. All criteria must hold for one window, so
    // nothing matches.
    EXPECT_EQ(Auto_FindChild(main, 10, nullptr, u"Field"), nullptr);

    EXPECT_EQ(Auto_GetText(field), u"Field");
    EXPECT_EQ(Auto_GetClass(field), kClass);
    RECT r = Auto_GetRect(field);
    EXPECT_EQ(r.right - r.left, 50);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_TRUE(Auto_GetStyle(field) & WS_DISABLED);

    AUTO_WINDOW_STATE s = Auto_GetState(field);
    EXPECT_TRUE(s.exists && s.visible && !s.enabled && !s.active);
    s = Auto_GetState(main);
    EXPECT_TRUE(s.exists && s.enabled && s.active && s.focused);
    DestroyWindow(main);
    // A destroyed handle may still be queried; it reports that the window no longer exists.
    EXPECT_FALSE(Auto_GetState(main).exists);
}

TEST_F(AutomationTest, InputHelpersRunTheThreadBeforeReturning)
{
    HWND main = Create(WS_OVERLAPPED | WS_VISIBLE, {0, 0, 240, 320});
    HWND child = Create(WS_CHILD | WS_VISIBLE, {20, 20, 120, 80}, main, 0, 3);
    Pump();
    // Drops what creation and pumping recorded, so the counts below cover only the helpers' input.
    g_recorder.Clear();

    ASSERT_TRUE(Auto_Click(child));
    // There is no Pump between the click and this check: the messages must already have been
    // dispatched when the helper returns.
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONDOWN, WM_LBUTTONUP}).size(), 2u);
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONDOWN}).at(0).hwnd, child);

    g_recorder.Clear();
    // Inside main's 240 by 320 but outside the child's 20..120 by 20..80, so main itself gets the
    // button.
    Auto_ClickAt({200, 300});
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONDOWN}).at(0).hwnd, main);

    g_recorder.Clear();
    // Both ends lie within the child. The move count below is a lower bound, so extra moves are
    // allowed, but the button goes down and up just once.
    Auto_Drag({30, 30}, {100, 60}, 3);
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONDOWN}).size(), 1u);
    EXPECT_GE(g_recorder.Of({WM_MOUSEMOVE}).size(), 3u);
    EXPECT_EQ(g_recorder.Of({WM_LBUTTONUP}).size(), 1u);

    // Keys go to the focus window, wherever the mouse was last.
    SetFocus(child);
    g_recorder.Clear();
    Auto_KeyPress(VK_RETURN);
    std::vector<Event> keys = g_recorder.Of({WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].hwnd, child);
    EXPECT_EQ(keys[0].wParam, WPARAM(VK_RETURN));

    g_recorder.Clear();
    Auto_TypeText(u"a1");
    std::vector<Event> chars = g_recorder.Of({WM_CHAR});
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, WPARAM(u'a'));
    EXPECT_EQ(chars[1].wParam, WPARAM(u'1'));

    EXPECT_FALSE(Auto_Click(HWND(uintptr_t(0x7FFFFFF0))));
}

TEST_F(AutomationTest, ActivatesAWindow)
{
    HWND first = Create(WS_OVERLAPPED | WS_VISIBLE);
    HWND second = Create(WS_OVERLAPPED | WS_VISIBLE);
    // The window created last is active, so activating the first is a real change.
    ASSERT_EQ(GetActiveWindow(), second);
    EXPECT_TRUE(Auto_Activate(first));
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_FALSE(Auto_Activate(HWND(uintptr_t(0x7FFFFFF0))));
}

TEST_F(AutomationTest, ScreenChangesReachTopLevelWindows)
{
    HWND main = Create(WS_OVERLAPPED | WS_VISIBLE);
    g_recorder.Clear();
    Auto_SetScreen(480, 640, 192);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(plat::wm::GetScreen().dpi, 192);
    Auto_Rotate();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    std::vector<Event> changes = g_recorder.Of({WM_SETTINGCHANGE});
    // One notification for Auto_SetScreen and one for Auto_Rotate, which swaps 480 by 640 into 640
    // by 480.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].hwnd, main);
}

TEST_F(AutomationTest, AdvancingTheClockRunsDueTimers)
{
    HWND main = Create(WS_OVERLAPPED | WS_VISIBLE);
    SetTimer(main, 4, 100, nullptr);
    Pump();
    g_recorder.Clear();
    // The timer is due at 100: the first step stops at 50 and fires nothing, the second reaches
    // 100 and fires it once.
    Auto_AdvanceClock(50);
    EXPECT_TRUE(g_recorder.Of({WM_TIMER}).empty());
    Auto_AdvanceClock(50);
    EXPECT_EQ(g_recorder.Of({WM_TIMER}).size(), 1u);
}

TEST_F(AutomationTest, WaitsRunTheThreadUntilThePredicateHolds)
{
    // Atomic because the setter thread writes it while this thread polls it.
    std::atomic<bool> flag = false;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        flag = true;
    });
    EXPECT_TRUE(Auto_WaitFor([&] { return flag.load(); }, 5000));
    setter.join();

    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Auto_WaitFor([] { return false; }, 40));
    // A predicate that never holds uses up the whole timeout. Only the lower bound is checked,
    // since a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));

    // The window comes from a message this thread only runs while waiting.
    HWND main = Create(WS_OVERLAPPED | WS_VISIBLE);
    HWND late = nullptr;
    std::thread poster([&] { PostMessageW(main, WM_APP, 0, 0); });
    // After the join the message is surely posted, yet no window exists until this thread
    // dispatches it.
    poster.join();
    EXPECT_EQ(Auto_FindWindow(nullptr, u"Late"), nullptr);
    EXPECT_TRUE(Auto_WaitFor(
        [&] {
            // The predicate can run many times; testing late keeps it from creating a second
            // window.
            if (!g_recorder.Of({WM_APP}).empty() && !late)
                late = Create(WS_OVERLAPPED, {0, 0, 10, 10}, nullptr, 0, 0, u"Late");
            return late != nullptr;
        },
        5000));
    // The window was created without WS_VISIBLE, so the search also finds hidden windows.
    EXPECT_EQ(Auto_WaitForWindow(kClass, u"Late", 1000), late);
    EXPECT_EQ(Auto_WaitForWindow(kClass, u"Never", 20), nullptr);
}

}  // namespace
