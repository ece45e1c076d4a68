// Timers on the driven platform clock.

#include <atomic>
#include <thread>

#include "WmFixture.h"

namespace wmtest {
namespace {

// Timers run on a clock that moves only through Test_AdvanceClock, so the tests need no real
// waiting. A test sets a timer, advances the clock and pumps, and Ticks then counts the recorded
// messages. Thread timers have no window to record for them, so RecordTimerProc collects their
// calls in g_procCalls, which those tests clear first.
class Timers : public WmTest {
protected:
    size_t Ticks(HWND hwnd, UINT_PTR id)
    {
        // Both window and id are compared, because two windows may use the same id.
        size_t n = 0;
        for (const Event &e : g_recorder.Of({WM_TIMER}))
            n += e.hwnd == hwnd && e.wParam == id;
        return n;
    }
};

TEST_F(Timers, FireOnlyWhenTheDrivenClockMoves)
{
    HWND w = Create(WS_POPUP);
    ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
    Pump();
    EXPECT_EQ(Ticks(w, 7), 0u);
    Test_AdvanceClock(99);
    Pump();
    EXPECT_EQ(Ticks(w, 7), 0u);
    Test_AdvanceClock(1);
    Pump();
    EXPECT_EQ(Ticks(w, 7), 1u);
    // Pumping again without moving the clock must not repeat the tick.
    Pump();
    EXPECT_EQ(Ticks(w, 7), 1u);
}

TEST_F(Timers, PeriodsThatWentByGiveOneMessageAndTheNextPeriodStartsAtRetrieval)
{
    HWND w = Create(WS_POPUP);
    SetTimer(w, 1, 100, nullptr);
    // Three whole periods pass but leave one message. It is retrieved at 350, so the next is due
    // at 450; on a fixed grid one would already come at 400, within the next 99.
    Test_AdvanceClock(350);
    Pump();
    EXPECT_EQ(Ticks(w, 1), 1u);
    Test_AdvanceClock(99);
    Pump();
    EXPECT_EQ(Ticks(w, 1), 1u);
    Test_AdvanceClock(1);
    Pump();
    EXPECT_EQ(Ticks(w, 1), 2u);
}

TEST_F(Timers, KillTimerDropsAPendingTickAndTimersDieWithTheirWindow)
{
    HWND w = Create(WS_POPUP);
    HWND other = Create(WS_POPUP);
    SetTimer(w, 1, 50, nullptr);
    SetTimer(other, 1, 50, nullptr);
    // Both timers are overdue but not yet retrieved, so killing one and destroying the other's
    // window must each discard a tick.
    Test_AdvanceClock(60);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    DestroyWindow(other);
    Pump();
    EXPECT_EQ(g_recorder.Of({WM_TIMER}).size(), 0u);
}

TEST_F(Timers, ShortElapsesCountAsTenMilliseconds)
{
    HWND w = Create(WS_POPUP);
    SetTimer(w, 3, 1, nullptr);
    // The 1 ms asked for is raised to 10, so 9 is still too early.
    Test_AdvanceClock(9);
    Pump();
    EXPECT_EQ(Ticks(w, 3), 0u);
    Test_AdvanceClock(1);
    Pump();
    EXPECT_EQ(Ticks(w, 3), 1u);
}

TEST_F(Timers, SettingAnExistingTimerAgainRestartsIt)
{
    HWND w = Create(WS_POPUP);
    SetTimer(w, 1, 100, nullptr);
    Test_AdvanceClock(80);
    SetTimer(w, 1, 100, nullptr);
    // By now 160 ms have passed since the first call, but the restart at 80 moved the due time to
    // 180.
    Test_AdvanceClock(80);
    Pump();
    EXPECT_EQ(Ticks(w, 1), 0u);
    Test_AdvanceClock(20);
    Pump();
    EXPECT_EQ(Ticks(w, 1), 1u);
}

struct ProcCall {
    HWND hwnd;
    UINT msg;
    UINT_PTR id;
    DWORD thread;
};
std::vector<ProcCall> g_procCalls;

void RecordTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD)
{
    // The thread id is taken inside the call, to show where the procedure really runs.
    g_procCalls.push_back(ProcCall{hwnd, msg, id, GetCurrentThreadId()});
}

TEST_F(Timers, AThreadTimerCallsItsProcedureOnTheThreadThatSetIt)
{
    g_procCalls.clear();
    std::atomic<UINT_PTR> id{0};
    std::atomic<bool> advanced{false};
    DWORD tid = 0;
    std::thread t([&] {
        tid = GetCurrentThreadId();
        id = SetTimer(nullptr, 0, 40, RecordTimerProc);
        MSG msg;
        // GetMessageW sleeps until the clock moves far enough.
        ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
        EXPECT_TRUE(advanced);
        EXPECT_EQ(msg.hwnd, nullptr);
        EXPECT_EQ(msg.message, UINT(WM_TIMER));
        DispatchMessageW(&msg);
        EXPECT_TRUE(KillTimer(nullptr, id));
    });
    // The clock must not move before the timer exists, and a nonzero id is the sign that it does.
    while (!id)
        std::this_thread::yield();
    Test_AdvanceClock(39);
    // Raised before the last millisecond, so the other thread can tell a wake-up at 39 from one at
    // 40.
    advanced = true;
    Test_AdvanceClock(1);
    // Joining first makes it safe to read tid and g_procCalls, which have no lock.
    t.join();
    ASSERT_EQ(g_procCalls.size(), 1u);
    EXPECT_EQ(g_procCalls[0].hwnd, nullptr);
    EXPECT_EQ(g_procCalls[0].msg, UINT(WM_TIMER));
    EXPECT_EQ(g_procCalls[0].id, id.load());
    EXPECT_EQ(g_procCalls[0].thread, tid);
}

TEST_F(Timers, ThreadTimersGetDistinctIdsAndOnlyALiveTimersProcedureIsCalled)
{
    g_procCalls.clear();
    UINT_PTR a = SetTimer(nullptr, 0, 10, RecordTimerProc);
    UINT_PTR b = SetTimer(nullptr, 0, 10, RecordTimerProc);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    Test_AdvanceClock(10);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // The message is already out of the queue when both timers are killed, so dispatching it must
    // check that its timer is still alive.
    KillTimer(nullptr, a);
    KillTimer(nullptr, b);
    DispatchMessageW(&msg);
    EXPECT_TRUE(g_procCalls.empty());
}

}  // namespace
}  // namespace wmtest
