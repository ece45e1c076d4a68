// The platform clock: host and driven mode, Sleep, the tick count and timed
// waits.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kernel.h"
#include "platform/systime.h"
#include "platform/testing.h"

namespace {

const SYSTEMTIME kStart = {2024, 3, 0, 10, 6, 0, 0, 0};

class DrivenClock : public ::testing::Test {
protected:
    void SetUp() override { Test_DriveClock(kStart); }
    void TearDown() override { Test_UseHostClock(); }
};

ULONGLONG Utc()
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

ULONGLONG StartUtc()
{
    FILETIME ft;
    SystemTimeToFileTime(&kStart, &ft);
    return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// A thread blocked in a timed wait on an event nobody sets.
class TimedWaiter {
public:
    explicit TimedWaiter(DWORD ms) : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        m_thread = std::thread([this, ms] { m_result = WaitForSingleObject(m_event, ms); });
        // Lets the thread reach its wait before the test moves the clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~TimedWaiter()
    {
        SetEvent(m_event);
        m_thread.join();
        CloseHandle(m_event);
    }
    // Waits a little host time for the wait to end.
    bool EndsWithin(int ms)
    {
        for (int i = 0; i < ms / 10 && m_result == kPending; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_result != kPending;
    }
    DWORD Result() const { return m_result; }

private:
    static constexpr DWORD kPending = 0xDEADBEEF;
    HANDLE m_event;
    std::atomic<DWORD> m_result{kPending};
    std::thread m_thread;
};

TEST_F(DrivenClock, TimedWaitEndsOnlyWhenTheClockReachesItsDeadline)
{
    TimedWaiter waiter(5000);
    // Host time alone never ends it.
    EXPECT_FALSE(waiter.EndsWithin(200));
    Test_AdvanceClock(4999);
    EXPECT_FALSE(waiter.EndsWithin(200));
    Test_AdvanceClock(1);
    ASSERT_TRUE(waiter.EndsWithin(5000));
    EXPECT_EQ(waiter.Result(), WAIT_TIMEOUT);
}

TEST_F(DrivenClock, SleepAdvancesTheClockAndReturnsAtOnce)
{
    DWORD ticks = GetTickCount();
    TimedWaiter waiter(60000);
    auto before = std::chrono::steady_clock::now();
    Sleep(60000);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(GetTickCount() - ticks, 60000u);
    EXPECT_EQ(Utc() - StartUtc(), 60000ull * 10000);
    // Another thread's deadline passed with it.
    ASSERT_TRUE(waiter.EndsWithin(5000));
    EXPECT_EQ(waiter.Result(), WAIT_TIMEOUT);
}

TEST_F(DrivenClock, WallTimeAndTicksMoveOnlyWhenAdvanced)
{
    DWORD ticks = GetTickCount();
    EXPECT_EQ(Utc(), StartUtc());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(GetTickCount(), ticks);
    Test_AdvanceClock(1500);
    EXPECT_EQ(GetTickCount() - ticks, 1500u);
    EXPECT_EQ(Utc() - StartUtc(), 1500ull * 10000);
}

TEST(HostClock, TimedWaitLastsItsTimeAndTicksNeverRunBack)
{
    Test_UseHostClock();
    HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(ev, 60), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(60));
    CloseHandle(ev);

    // A driven stretch far ahead of the host leaves the count where it got to
    // (a count that ran back would wrap to a huge difference).
    Test_DriveClock(kStart);
    Test_AdvanceClock(3600000);
    DWORD driven = GetTickCount();
    Test_UseHostClock();
    EXPECT_LT(GetTickCount() - driven, 60000u);
}

}  // namespace
