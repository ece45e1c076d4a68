// A program started with TESSALY_CLOCK_RATE runs its clock that many times as
// fast as the host's: its sleeps, timed waits, timers and user notifications
// take that much less real time, and its tick count and wall time move on as
// far as they would have. Any value but an integer from 1 to 1000 is ignored.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "HelperProcess.h"
#include "platform/kernel.h"
#include "platform/systime.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace {

constexpr const char *kClockChildVariable = "TESSALY_CLOCK_CHILD";

uint64_t WallMs()
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return ((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000;
}

// Runs one way of waiting ms of the clock and prints
// "<what> <real microseconds> <ticks passed> <wall milliseconds passed>".
template <class Fn>
void MeasureClock(const char *what, Fn waitFor)
{
    auto realStart = std::chrono::steady_clock::now();
    DWORD ticks = GetTickCount();
    uint64_t wall = WallMs();
    waitFor();
    auto real = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - realStart);
    std::printf("%s %lld %u %llu\n", what, static_cast<long long>(real.count()), GetTickCount() - ticks,
                static_cast<unsigned long long>(WallMs() - wall));
    std::fflush(stdout);
}

void WaitForTimer(DWORD ms)
{
    SetTimer(nullptr, 0, ms, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_TIMER) {
    }
}

// Sets a user notification ms ahead on a named event and waits for it.
void WaitForNotification(DWORD ms)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, u"TessalyClockRate");
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    uint64_t due = ((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) + uint64_t(ms) * 10000;
    ft = {DWORD(due), DWORD(due >> 32)};
    CE_NOTIFICATION_TRIGGER trigger{};
    trigger.dwSize = sizeof trigger;
    trigger.dwType = CNT_TIME;
    trigger.lpszApplication = const_cast<WCHAR *>(u"\\\\.\\Notifications\\NamedEvents\\TessalyClockRate");
    FileTimeToSystemTime(&ft, &trigger.stStartTime);
    trigger.stEndTime = trigger.stStartTime;
    CeSetUserNotificationEx(nullptr, &trigger, nullptr);
    WaitForSingleObject(event, ms * 100);
    CloseHandle(event);
}

// This program started again with TESSALY_CLOCK_CHILD="sleep MS" (one
// sleep) or "all MS" (a sleep, a timed wait, a timer and a notification of
// MS each, then a sleep and a host pause on a driven clock).
int ClockChild(const std::string &role)
{
    std::istringstream words(role);
    std::string what;
    DWORD ms = 0;
    words >> what >> ms;
    MeasureClock("sleep", [&] { Sleep(ms); });
    if (what != "all")
        return 0;
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    MeasureClock("wait", [&] { WaitForSingleObject(never, ms); });
    MeasureClock("timer", [&] { WaitForTimer(ms); });
    MeasureClock("notification", [&] { WaitForNotification(ms); });
    Test_DriveClock({2024, 3, 0, 10, 6, 0, 0, 0});
    MeasureClock("driven-pause", [] { usleep(100000); });
    MeasureClock("driven-sleep", [&] { Sleep(ms); });
    return 0;
}

const bool kClockChild = [] {
    if (const char *role = std::getenv(kClockChildVariable))
        _exit(ClockChild(role));
    return false;
}();

struct ClockMeasure {
    std::string what;
    long long realUs = -1;
    unsigned long long ticks = 0;
    unsigned long long wallMs = 0;
};

class ClockRate : public DeviceTest {
protected:
    // Starts this program with the rate and role, and reads what it measured.
    std::vector<ClockMeasure> Measure(const std::string &rate, const std::string &role, size_t lines)
    {
        HelperProcess child(device.Root(), {"/proc/self/exe"},
                            {"TESSALY_CLOCK_RATE=" + rate, std::string(kClockChildVariable) + "=" + role});
        std::vector<ClockMeasure> measures;
        for (size_t i = 0; i < lines; ++i) {
            std::istringstream line(child.ReadLine(60000));
            ClockMeasure m;
            line >> m.what >> m.realUs >> m.ticks >> m.wallMs;
            measures.push_back(m);
        }
        EXPECT_EQ(child.Wait(kStartMs), 0);
        return measures;
    }
};

TEST_F(ClockRate, SleepsWaitsTimersAndNotificationsTakeTheirTimeDividedByTheRate)
{
    const long long rate = 50;
    const unsigned ms = 5000;
    std::vector<ClockMeasure> measures = Measure(std::to_string(rate), "all " + std::to_string(ms), 6);
    const char *kinds[] = {"sleep", "wait", "timer", "notification"};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const ClockMeasure &m = measures[i];
        SCOPED_TRACE(kinds[i]);
        EXPECT_EQ(m.what, kinds[i]);
        // A notification falls due on the wall clock, whose start was read
        // in whole milliseconds.
        EXPECT_GE(m.ticks, ms - 1);
        EXPECT_GE(m.wallMs, ms - 1);
        // Whole milliseconds of the clock may end a wait a little early in
        // real time; a wide margin above, as the machine may be busy, still
        // far below the host's own pace.
        EXPECT_GE(m.realUs, ms * 1000 / rate * 9 / 10);
        EXPECT_LT(m.realUs, ms * 1000ll / 2);
    }
    // A driven clock stands still through host time and moves only by what
    // the program sleeps.
    EXPECT_EQ(measures[4].what, "driven-pause");
    EXPECT_EQ(measures[4].ticks, 0u);
    EXPECT_EQ(measures[5].what, "driven-sleep");
    EXPECT_EQ(measures[5].ticks, ms);
    EXPECT_EQ(measures[5].wallMs, ms);
}

TEST_F(ClockRate, OnlyAnIntegerFrom1To1000SetsTheRate)
{
    // Each sleeps 200 ms of real time at the rate it should get: no faster
    // clock than that sleeps as long, no slower one half as long.
    struct Case {
        const char *value;
        unsigned rate;
    } cases[] = {{"1000", 1000}, {"0", 1},  {"1001", 1}, {"abc", 1}, {"12x", 1},
                 {" 5", 1},      {"+5", 1}, {"-4", 1},   {"", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const unsigned ms = 200 * c.rate;
        std::vector<ClockMeasure> measures = Measure(c.value, "sleep " + std::to_string(ms), 1);
        EXPECT_GE(measures[0].ticks, ms);
        EXPECT_GE(measures[0].realUs, 200000 * 9 / 10);
        if (c.rate > 1) {
            EXPECT_LT(measures[0].realUs, ms * 1000ll / 2);
        }
    }
}

}  // namespace
