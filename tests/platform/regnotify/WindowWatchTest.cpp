// The window form: the notification thread posts to a window of this thread.
#include <thread>

#include "NotifyTestSupport.h"
#include "platform/user.h"

using namespace std::chrono_literals;

namespace {

// Messages from WM_APP upwards are left to applications, so the system's own messages cannot be
// mistaken for a notice.
constexpr UINT kChanged = WM_APP + 1;

// A plain top-level window of the test's thread, destroyed with the test.
class TestWindow {
public:
    TestWindow()
    {
        WNDCLASSW wc{};
        // The default procedure is enough, because the tests take the messages from the queue
        // themselves and never dispatch them.
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = u"RegNotifyTarget";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, u"RegNotifyTarget", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    ~TestWindow()
    {
        // The window goes first, since a class cannot be unregistered while a window of it exists.
        if (m_hwnd)
            DestroyWindow(m_hwnd);
        UnregisterClassW(u"RegNotifyTarget", nullptr);
    }
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    HWND Get() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

// The next posted kChanged message, waiting up to `limit` of real time.
bool NextChange(HWND hwnd, MSG *msg, std::chrono::milliseconds limit = 5000ms)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        // The filter takes kChanged alone and leaves other messages in the queue. The loop looks
        // once before it checks the time, so even a limit of 0 finds a message already posted.
        if (PeekMessageW(msg, hwnd, kChanged, kChanged, PM_REMOVE))
            return true;
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace

using WindowWatch = NotifyTest;

TEST_F(WindowWatch, PostsTheNewDwordValueAndTheUserData)
{
    TestWindow window;
    ASSERT_NE(nullptr, window.Get());
    // Declared after the window, so it is closed first and no watch is left posting to a destroyed
    // window.
    WatchHandle watch;
    ASSERT_EQ(S_OK, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"Security\\RIL", u"LastScannedNetworkType",
                                         window.Get(), kChanged, 0x77, nullptr, watch.Out()));

    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Security\\RIL", u"LastScannedNetworkType", 9));
    // The text 9 is not turned into a number: wParam is 0 for it.
    ASSERT_EQ(ERROR_SUCCESS, WriteText(u"Security\\RIL", u"LastScannedNetworkType", u"9"));
    ASSERT_EQ(ERROR_SUCCESS, DeleteValue(u"Security\\RIL", u"LastScannedNetworkType"));

    const WPARAM expected[] = {9, 0, 0};  // a string and a deletion carry 0
    for (WPARAM wParam : expected) {
        MSG msg{};
        ASSERT_TRUE(NextChange(window.Get(), &msg));
        EXPECT_EQ(window.Get(), msg.hwnd);
        EXPECT_EQ(wParam, msg.wParam);
        EXPECT_EQ(LPARAM(0x77), msg.lParam);
    }
    // Once the barrier's notice is here, any further message would already be posted, so a single
    // look without waiting is enough.
    Barrier();
    MSG extra{};
    EXPECT_FALSE(PeekMessageW(&extra, window.Get(), kChanged, kChanged, PM_REMOVE));
}

TEST_F(WindowWatch, PolicyConditionPostsOnlyWhenBitZeroBecomesClear)
{
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Security\\Policies\\Policies", u"00001033", 1));
    TestWindow window;
    ASSERT_NE(nullptr, window.Get());
    NOTIFICATIONCONDITION condition{REG_CT_EQUAL, 1, {}};
    condition.TargetValue.dw = 0;
    WatchHandle watch;
    ASSERT_EQ(S_OK, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"Security\\Policies\\Policies", u"00001033",
                                         window.Get(), kChanged, 0, &condition, watch.Out()));

    // With mask 1 and target 0, 3 leaves 1 and posts nothing, 6 leaves 0 and posts, the second 6
    // is no change, and 1 posts nothing.
    for (DWORD value : {3u, 6u, 6u, 1u})
        ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"Security\\Policies\\Policies", u"00001033", value));
    Barrier();

    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, window.Get(), kChanged, kChanged, PM_REMOVE));
    // wParam carries the whole new value, not the masked bit, which would be 0.
    EXPECT_EQ(WPARAM(6), msg.wParam);
    EXPECT_EQ(LPARAM(0), msg.lParam);
    EXPECT_FALSE(PeekMessageW(&msg, window.Get(), kChanged, kChanged, PM_REMOVE));
}
