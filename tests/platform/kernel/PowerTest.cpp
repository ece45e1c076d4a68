// Power: requests for a power state are journalled for the device, and the
// idle timer's resets are counted with the time of the last one.

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

const SYSTEMTIME kPowerClockStart = {2024, 5, 0, 14, 9, 30, 0, 0};

class Power : public DeviceTest {
protected:
    void SetUp() override { Test_DriveClock(kPowerClockStart); }
    void TearDown() override { Test_UseHostClock(); }
};

TEST_F(Power, EveryPowerStateRequestIsJournalledAndSucceeds)
{
    struct Case {
        LPCWSTR state;
        DWORD flags;
        DWORD options;
        const char *journalled;
    };
    const Case cases[] = {
        {nullptr, POWER_STATE_ON, POWER_FORCE, ""},
        {u"unattended", 0, 0, "unattended"},
        {u"suspend\tnow", 0x00200000, 1, "suspend now"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SetSystemPowerState(c.state, c.flags, c.options), DWORD(ERROR_SUCCESS));
        Test_AdvanceClock(1000);
    }

    auto journal = Test_ReadPowerJournal();
    ASSERT_EQ(journal.size(), std::size(cases));
    const char *times[] = {"2024-05-14T09:30:00Z", "2024-05-14T09:30:01Z", "2024-05-14T09:30:02Z"};
    for (size_t i = 0; i < journal.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(journal[i].time, times[i]);
        EXPECT_EQ(journal[i].processId, GetCurrentProcessId());
        EXPECT_EQ(journal[i].state, cases[i].journalled);
        EXPECT_EQ(journal[i].flags, cases[i].flags);
        EXPECT_EQ(journal[i].options, cases[i].options);
    }
    EXPECT_EQ(journal[0].flags, 0x00010000u);
    EXPECT_EQ(journal[0].options, 0x00001000u);
}

TEST_F(Power, IdleTimerResetsAreCountedWithTheLastTime)
{
    TEST_IDLE_TIMER_RESETS none = Test_GetIdleTimerResets();
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.last.wYear, 0);

    for (int i = 0; i < 3; ++i) {
        SystemIdleTimerReset();
        Test_AdvanceClock(5000);
    }
    TEST_IDLE_TIMER_RESETS resets = Test_GetIdleTimerResets();
    EXPECT_EQ(resets.count, 3u);
    EXPECT_EQ(resets.last.wYear, 2024);
    EXPECT_EQ(resets.last.wMonth, 5);
    EXPECT_EQ(resets.last.wDay, 14);
    EXPECT_EQ(resets.last.wHour, 9);
    EXPECT_EQ(resets.last.wMinute, 30);
    EXPECT_EQ(resets.last.wSecond, 10);
}

}  // namespace
