/*
 * Drives a CEventHub by writing the phone status and the connection count, and checks which
 * callbacks it makes, with what value, when and on which thread. The usual path is to start the
 * monitor, set callbacks, write a value and call Settle, which returns the calls made since the
 * one before. Test_AdvanceClock moves the clock, so the delays need no real waiting. The later
 * tests also look at the hub's window, timers and registry notifications, which have to come and
 * go with the callbacks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "StateMonitor.h"
#include "core/net/EventHub.h"
#include "core/settings/Settings.h"

namespace {

using Calls = std::vector<HubCall>;

enum MonitorStepKind { kWriteStatus, kWriteCount, kAdvance };

// The kind decides whether value is a status word, a count or milliseconds. An empty expected list
// means that this step told nothing, since calls of earlier steps are already taken.
struct MonitorStep {
    MonitorStepKind kind;
    DWORD value;
    Calls expected;
};

// The rows show two kinds of delay. Roaming cleared at 0 ms and set again at 1000 is still told at
// 3000, so the first deadline stands. Count changes at 0 and 1000 are told once at 4000, so the
// second change restarts the delay.
struct MonitorScenario {
    const char *name;
    DWORD startStatus;
    std::vector<MonitorStep> steps;
};

// The state changes a phone goes through, each step followed by what the
// callbacks were told by the time it settled. The delay is kDelayMs.
const MonitorScenario kMonitorScenarios[] = {
    {"roaming starts", 0, {{kWriteStatus, 0x200, {{0, 1, {}}}}, {kAdvance, 3000, {}}}},
    {"roaming ends only after the delay",
     0x200,
     {{kWriteStatus, 0, {}}, {kAdvance, 2999, {}}, {kAdvance, 1, {{0, 0, {}}}}, {kAdvance, 3000, {}}}},
    {"roaming back within the delay is told by the timer",
     0x200,
     {{kWriteStatus, 0, {}}, {kAdvance, 1000, {}}, {kWriteStatus, 0x200, {}}, {kAdvance, 2000, {{0, 1, {}}}}}},
    {"roaming and call flip together: only roaming",
     0,
     {{kWriteStatus, 0x20000200, {{0, 1, {}}}}, {kAdvance, 3000, {}}}},
    {"a call starts and ends",
     0,
     {{kWriteStatus, 0x20000000, {{1, 1, {}}}}, {kWriteStatus, 0, {}}, {kAdvance, 3000, {{1, 0, {}}}}}},
    {"radio off at once, on after the delay",
     0,
     {{kWriteStatus, 0x10, {{3, 0, {}}}}, {kWriteStatus, 0, {}}, {kAdvance, 2999, {}}, {kAdvance, 1, {{3, 1, {}}}}}},
    {"other status bits tell nothing", 0, {{kWriteStatus, 0x4, {}}, {kAdvance, 3000, {}}}},
    {"two count changes within the delay give one callback",
     0,
     {{kWriteCount, 1, {}},
      {kAdvance, 1000, {}},
      {kWriteCount, 0, {}},
      {kAdvance, 2999, {}},
      {kAdvance, 1, {{2, 1, {}}}},
      {kAdvance, 3000, {}}}},
};

TEST_F(StateMonitorTest, PhoneAndCountChangesReachTheCallbacksAsDelayed)
{
    for (const MonitorScenario &scenario : kMonitorScenarios) {
        SCOPED_TRACE(scenario.name);
        // Written before the monitor starts, so that it takes these values as the known state and
        // not as changes to tell.
        WritePhoneStatus(scenario.startStatus);
        WriteConnectionCount(0);
        CEventHub &hub = StartMonitor();
        SetAllCallbacks(hub);
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const MonitorStep &step = scenario.steps[i];
            if (step.kind == kWriteStatus)
                WritePhoneStatus(step.value);
            else if (step.kind == kWriteCount)
                WriteConnectionCount(step.value);
            else
                Test_AdvanceClock(step.value);
            EXPECT_EQ(Settle(), step.expected);
        }
        // The monitor goes first, so that the starting values of the next scenario do not reach it
        // as changes.
        DropMonitor();
        Settle();
    }
}

TEST_F(StateMonitorTest, ReportedStateFollowsTheCallbacksRadioTheNotification)
{
    CEventHub &hub = StartMonitor();
    SetAllCallbacks(hub);
    // 0x210 is roaming (0x200) together with radio off (0x10); the radio bit is inverted, so set
    // means off.
    WritePhoneStatus(0x210);
    Settle();
    EXPECT_TRUE(hub.IsRoaming());
    EXPECT_FALSE(hub.IsRadioOn());
    WritePhoneStatus(0);
    Settle();
    // Roaming is still what was last told; the radio is on as notified.
    EXPECT_TRUE(hub.IsRoaming());
    EXPECT_TRUE(hub.IsRadioOn());
    Test_AdvanceClock(kDelayMs);
    Settle();
    EXPECT_FALSE(hub.IsRoaming());
}

// The data-context case on the timer: one cellular connection that
// is not the MMS destination uses the only context.
TEST_F(StateMonitorTest, CountTimerWithoutAFreeDataContextCallsNothing)
{
    CEventHub &hub = StartMonitor();
    SetAllCallbacks(hub);
    WriteConnectionCount(1);
    Settle();
    // Timer 3 belongs to the count, whose callback is event 2. It runs even here, where nothing
    // will be told: that is decided when it fires.
    EXPECT_NE(hub.m_nTimer[3], 0u);
    Test_AdvanceClock(kDelayMs);
    EXPECT_EQ(Settle(), Calls{});
    EXPECT_EQ(hub.m_nTimer[3], 0u);

    // With two contexts, one connection leaves one free, so the same count of 1 is now told. The
    // count already stands at 1 and has to pass through 2 to change.
    SetDword(SETTING_DWORD_CONTEXTS, 2);
    WriteConnectionCount(2);
    WriteConnectionCount(1);
    Settle();
    Test_AdvanceClock(kDelayMs);
    EXPECT_EQ(Settle(), (Calls{{2, 1, {}}}));
}

TEST_F(StateMonitorTest, BeforeAnyCallbackTheStatusIsOnlyKept)
{
    CEventHub &hub = StartMonitor();
    WritePhoneStatus(0x10);
    Settle();
    // The window exists only while a callback is set, but the status is followed without it.
    EXPECT_EQ(hub.m_hWnd, nullptr);
    EXPECT_FALSE(hub.IsRadioOn());
    EXPECT_EQ(HubCallLog::Instance().Take(), Calls{});
}

TEST_F(StateMonitorTest, CallbacksRunOnTheThreadThatSetThem)
{
    CEventHub &hub = StartMonitor();
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::thread::id owner;
    std::thread window([&] {
        owner = std::this_thread::get_id();
        SetAllCallbacks(hub);
        ready = true;
        while (!stop) {
            PumpHubMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Removed on the thread that set them, because a window can only be destroyed by the
        // thread that created it.
        for (int event = 0; event < EVENTHUB_EVENT_COUNT; ++event)
            hub.RemoveCallback(event);
    });
    while (!ready)
        std::this_thread::yield();
    // Two writes, as roaming and another bit flipping in one write may be told as roaming only.
    WritePhoneStatus(0x200);
    WritePhoneStatus(0x210);
    m_barrier->Pass();
    std::vector<HubCall> calls;
    // Calls arrive in real time on the other thread, perhaps one by one, so they are collected
    // over up to 5000 short waits.
    for (int i = 0; i < 5000 && calls.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (const HubCall &call : HubCallLog::Instance().Take())
            calls.push_back(call);
    }
    stop = true;
    window.join();
    // The comparison leaves the thread out, which is why it is checked separately below.
    ASSERT_EQ(calls, (Calls{{0, 1, {}}, {3, 0, {}}}));
    for (const HubCall &call : calls)
        EXPECT_EQ(call.thread, owner);
    EXPECT_EQ(hub.m_hWnd, nullptr);
}

TEST_F(StateMonitorTest, RemovingEveryCallbackClosesTheWatchesAndTheWindow)
{
    CEventHub &hub = StartMonitor();
    ASSERT_NE(hub.m_hPhoneNotify, nullptr);
    ASSERT_NE(hub.m_hCountNotify, nullptr);
    SetAllCallbacks(hub);
    // Copied now, because the hub clears its own fields when the last callback goes.
    HWND window = hub.m_hWnd;
    HREGNOTIFY phone = hub.m_hPhoneNotify;
    HREGNOTIFY count = hub.m_hCountNotify;
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(FindWindowW(u"MMSTOOLNOTIFYWND", u"MMSTOOLNOTIFYWND"), window);

    // A pending delay goes with its callback.
    WritePhoneStatus(0x10);
    WritePhoneStatus(0);
    EXPECT_EQ(Settle(), (Calls{{3, 0, {}}}));
    for (int event : {EVENTHUB_ROAMING, EVENTHUB_VOICE_CALL, EVENTHUB_RADIO}) {
        hub.RemoveCallback(event);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(hub.m_hPhoneNotify, phone);
    }
    Test_AdvanceClock(kDelayMs);
    EXPECT_EQ(Settle(), Calls{});

    hub.RemoveCallback(EVENTHUB_CONNECTIONS);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(hub.m_hWnd, nullptr);
    EXPECT_EQ(hub.m_hPhoneNotify, nullptr);
    EXPECT_EQ(hub.m_hCountNotify, nullptr);
    // Closing again finds nothing, which shows that the hub closed the handles and did not just
    // forget them.
    EXPECT_EQ(RegistryCloseNotification(phone), E_NOT_FOUND);
    EXPECT_EQ(RegistryCloseNotification(count), E_NOT_FOUND);
    WritePhoneStatus(0x200);
    WriteConnectionCount(1);
    EXPECT_EQ(Settle(), Calls{});
    Test_AdvanceClock(kDelayMs);
    EXPECT_EQ(Settle(), Calls{});

    // A callback set again watches again; the hub still holds the state it
    // last saw (no roaming).
    ASSERT_TRUE(hub.SetCallback(EVENTHUB_ROAMING, &HubCallLog::Record<EVENTHUB_ROAMING>));
    EXPECT_NE(hub.m_hPhoneNotify, nullptr);
    WritePhoneStatus(0x210);
    EXPECT_EQ(Settle(), (Calls{{0, 1, {}}}));
}

}  // namespace
