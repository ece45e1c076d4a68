// The transport window on a driven clock: the retry minute, the wake-up of
// the device and the busy timer while a job runs.
#include "TransportWndFixture.h"

namespace twnd {
namespace {

constexpr SYSTEMTIME kClockStart = {2026, 3, 1, 9, 8, 0, 0, 0};

bool RetryTimerArmed()
{
    for (const TEST_USER_NOTIFICATION &n : Test_ListUserNotifications()) {
        if (n.application == u"\\\\.\\Notifications\\NamedEvents\\RetryTimerEvent")
            return true;
    }
    return false;
}

class TransportWndClockTest : public TransportWndTest {
protected:
    void SetUp() override
    {
        Test_DriveClock(kClockStart);
        TransportWndTest::SetUp();
    }
    void TearDown() override
    {
        frame.reset();
        Test_UseHostClock();
        TransportWndTest::TearDown();
    }

    // Moves the clock on and lets the window see what came due.
    void Advance(ULONGLONG ms)
    {
        Test_AdvanceClock(ms);
        PumpFor(std::chrono::milliseconds(50));
    }
};

TEST_F(TransportWndClockTest, AJobWaitingForItsRetryRunsAfterAMinuteOnTheWindowsThreadWithTheDeviceWoken)
{
    auto send = Outgoing();
    const DWORD key = KeyOf(send.get());
    ASSERT_TRUE(send->GetProps()->SetRetryCountdown(1));
    ASSERT_TRUE(Enqueue(send, TRANSPORT_JOB_SEND, TRUE));
    ASSERT_TRUE(frame->Kick());
    ASSERT_TRUE(Until([] { return RetryTimerArmed(); }));
    ASSERT_TRUE(frame->RetryThreadSet());
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(frame->CallsOf(kJobDispatched).empty()) << "not due yet";
    EXPECT_TRUE(Test_ReadPowerJournal().empty());

    Advance(59000);
    EXPECT_TRUE(frame->CallsOf(kJobDispatched).empty());
    Advance(1000);
    ASSERT_TRUE(UntilDone(kSendDone));
    const std::vector<SlotCall> dispatched = frame->CallsOf(kJobDispatched);
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].key, key);
    EXPECT_EQ(dispatched[0].thread, GetCurrentThreadId());
    EXPECT_EQ(frame->CallsOf(kSendDone)[0].wParam, WPARAM(0));
    const std::vector<TEST_POWER_REQUEST> power = Test_ReadPowerJournal();
    ASSERT_EQ(power.size(), 1u);
    EXPECT_EQ(power[0].state, "");
    EXPECT_EQ(power[0].flags, POWER_STATE_ON);
    EXPECT_EQ(power[0].options, POWER_FORCE);
}

// A retry thread that ended for want of jobs, just as one was queued, says so;
// the window then starts another, and that notice counts no minute down.
TEST_F(TransportWndClockTest, AnEndedRetryThreadIsReplacedWhenJobsWait)
{
    auto send = Outgoing();
    ASSERT_TRUE(send->GetProps()->SetRetryCountdown(1));
    CMsgProps *props = send->GetProps();
    ASSERT_TRUE(Enqueue(send, TRANSPORT_JOB_SEND, TRUE));
    ASSERT_FALSE(frame->RetryThreadSet());

    frame->SendMessage(WM_TRANSPORT_RETRY_TICK, 1, 0);
    EXPECT_TRUE(frame->RetryThreadSet());
    EXPECT_EQ(props->GetRetryCountdown(), 1);
}

TEST_F(TransportWndClockTest, WhileAJobRunsTheBusyTimerKeepsTheDeviceAwakeEveryFiveSeconds)
{
    // The centre holds the send a while, so the job runs across the ticks.
    centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::StallFault(3000));
    auto send = Outgoing();
    ASSERT_TRUE(Enqueue(send, TRANSPORT_JOB_SEND));
    ASSERT_TRUE(frame->Kick());
    ASSERT_TRUE(UntilDone(kWorkerBusy));
    // The retry thread's own short sleep may move the clock a little, so
    // the checks keep clear of the tick's exact time.
    const DWORD before = Test_GetIdleTimerResets().count;
    Advance(4800);
    EXPECT_EQ(Test_GetIdleTimerResets().count, before);
    Advance(300);
    EXPECT_EQ(Test_GetIdleTimerResets().count, before + 1);
    Advance(5000);
    EXPECT_EQ(Test_GetIdleTimerResets().count, before + 2);
    // Another timer of the window is not the busy timer.
    frame->SendMessage(WM_TIMER, TRANSPORT_BUSY_TIMER_ID + 1, 0);
    EXPECT_EQ(Test_GetIdleTimerResets().count, before + 2);

    // The end of the job stops it.
    ASSERT_TRUE(UntilDone(kSendDone));
    EXPECT_EQ(frame->CallsOf(kSendDone)[0].wParam, WPARAM(0));
    Advance(20000);
    EXPECT_EQ(Test_GetIdleTimerResets().count, before + 2);

    // So does the shutdown.
    frame->SendMessage(WM_MMS_WORKER_BUSY, 0, 0);
    frame->Shutdown();
    Advance(20000);
    EXPECT_EQ(Test_GetIdleTimerResets().count, before + 2);
}

}  // namespace
}  // namespace twnd
