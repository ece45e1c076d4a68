// The broadcast handle: a post reaches every top-level window of the
// process, whatever its thread, and the other processes' windows that let
// the message in, unless it carries a pointer; a send and IsWindow refuse it.
#include <atomic>
#include <memory>
#include <thread>

#include "WmFixture.h"
#include "platform/automation.h"
#include "platform/crossproc/HelperProcess.h"

namespace wmtest {
namespace {

constexpr WPARAM kSetting = 0xF2;

class Broadcast : public WmTest {};

TEST_F(Broadcast, APostReachesEveryTopLevelWindowOfEachThreadButNoChild)
{
    HWND first = Create(WS_POPUP);
    HWND second = Create(WS_POPUP | WS_VISIBLE);
    HWND child = Create(WS_CHILD, {0, 0, 10, 10}, first);
    std::atomic<HWND> other{nullptr};
    std::atomic<bool> heard{false};
    std::atomic<DWORD> tid{0};
    std::thread thread([&] {
        other = CreateWindowExW(0, kClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, kInstance, nullptr);
        tid = GetCurrentThreadId();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            heard = heard || (msg.hwnd == other && msg.message == WM_SETTINGCHANGE);
            DispatchMessageW(&msg);
        }
        DestroyWindow(other);
    });
    ASSERT_TRUE(Auto_WaitFor([&] { return tid != 0; }, 10000));

    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, kSetting, 0));
    Pump();
    EXPECT_TRUE(Auto_WaitFor([&] { return heard.load(); }, 10000)) << "the other thread's window";
    PostThreadMessageW(tid, WM_QUIT, 0, 0);
    thread.join();

    const std::vector<Event> events = g_recorder.Of({WM_SETTINGCHANGE});
    auto count = [&events](HWND hwnd) {
        return std::count(events.begin(), events.end(), Event{hwnd, WM_SETTINGCHANGE, kSetting, 0});
    };
    EXPECT_EQ(count(first), 1);
    EXPECT_EQ(count(second), 1);
    EXPECT_EQ(count(other), 1);
    EXPECT_EQ(count(child), 0);
}

TEST_F(Broadcast, NoWindowHasTheHandleAndASendIsRefused)
{
    HWND window = Create(WS_POPUP);
    EXPECT_FALSE(IsWindow(HWND_BROADCAST));
    SetLastError(0);
    EXPECT_EQ(SendMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, kSetting, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    Pump();
    EXPECT_TRUE(g_recorder.Of({WM_SETTINGCHANGE}).empty());
    EXPECT_NE(window, nullptr);
}

// The helper prints each WM_SETTINGCHANGE it lets in. The pointer-carrying
// one goes first: had it crossed, its line would come before the other's.
TEST_F(Broadcast, AnotherProcessGetsTheMessagesItLetsInThatCarryNoPointer)
{
    HelperProcess helper(device.Root(), "BroadcastHelper", "Helper", WM_SETTINGCHANGE, 0);
    ASSERT_NE(WaitForWindow(u"BroadcastHelper", u"Helper", kStartMs), nullptr);
    HWND local = Create(WS_POPUP);
    static const char16_t kSection[] = u"intl";
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, LPARAM(kSection)));
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, kSetting, 0));
    EXPECT_EQ(helper.ReadLine(kStartMs), "26 242 0");
    Pump();
    EXPECT_EQ(g_recorder.Of({WM_SETTINGCHANGE}),
              (std::vector<Event>{{local, WM_SETTINGCHANGE, 0, LPARAM(kSection)},
                                  {local, WM_SETTINGCHANGE, kSetting, 0}}));
}

}  // namespace
}  // namespace wmtest
