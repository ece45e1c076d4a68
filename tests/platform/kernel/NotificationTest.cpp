// User notifications: timed triggers on named events and programs, fired on
// the driven clock and on the host clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/systime.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

// Sets timed notifications with CeSetUserNotificationEx and checks what they lead to: a signalled
// named event, an entry in the launch journal, or a refusal with its last error. The fixture
// drives the clock from a fixed UTC time, puts the device in another zone and creates the event
// that most triggers name. A test takes a start from local now, sets the notification, advances
// the clock and looks at the event, the journal and the pending list straight away. The last test
// swaps the driven clock for the host's and has to wait instead.
const SYSTEMTIME kNotifyClockStart = {2024, 5, 0, 14, 9, 30, 0, 0};
const WCHAR kRetryEvent[] = u"\\\\.\\Notifications\\NamedEvents\\RetryTimerEvent";

// Local time now (the platform clock in the device's zone) moved by ms.
SYSTEMTIME LocalNowPlus(LONGLONG ms)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&now, &ft));
    // A FILETIME counts units of 100 ns, so one millisecond is 10000 of them. A negative ms works
    // too: -1000 becomes -10000000, which wraps in the unsigned sum and so subtracts one second.
    ULONGLONG t = ((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) + ms * 10000;
    ft = {DWORD(t), DWORD(t >> 32)};
    SYSTEMTIME st;
    EXPECT_TRUE(FileTimeToSystemTime(&ft, &st));
    return st;
}

CE_NOTIFICATION_TRIGGER TimeTrigger(const WCHAR *application, const WCHAR *arguments, const SYSTEMTIME &start)
{
    CE_NOTIFICATION_TRIGGER trigger{};
    // The size is that of the structure in this build. The refusal test below shows that 52, the
    // device's own size, is not taken for it.
    trigger.dwSize = sizeof trigger;
    trigger.dwType = CNT_TIME;
    // The structure's string fields are not const, hence the casts. The trigger holds bare
    // pointers, so both strings must outlive its use.
    trigger.lpszApplication = const_cast<WCHAR *>(application);
    trigger.lpszArguments = const_cast<WCHAR *>(arguments);
    trigger.stStartTime = start;
    trigger.stEndTime = start;
    return trigger;
}

HANDLE SetNotification(HANDLE replace, const WCHAR *application, const WCHAR *arguments, const SYSTEMTIME &start)
{
    CE_NOTIFICATION_TRIGGER trigger = TimeTrigger(application, arguments, start);
    // A null replace asks for a new notification, while an earlier handle asks for that one to be
    // changed and comes back as the result.
    return CeSetUserNotificationEx(replace, &trigger, nullptr);
}

bool IsSet(HANDLE event)
{
    // The zero timeout makes this a poll. The fixture's event is auto-reset, so a true answer also
    // consumes the signal and a second call right after it gives false.
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

bool SameTime(const SYSTEMTIME &a, const SYSTEMTIME &b)
{
    // The day of the week is not compared. It follows from the date, and SystemTimeToFileTime
    // ignores it, which is why the clock start can leave it at 0.
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

// The device two hours east of UTC, so a start time read as UTC would fire
// two hours early.
class UserNotifications : public DeviceTest {
protected:
    void SetUp() override
    {
        Test_DriveClock(kNotifyClockStart);
        TIME_ZONE_INFORMATION tz{};
        // UTC is local time plus the bias in minutes, so -120 puts local time two hours ahead:
        // 09:30 UTC is 11:30 here.
        tz.Bias = -120;
        ASSERT_TRUE(SetTimeZoneInformation(&tz));
        // The name is the last part of kRetryEvent, which is how a firing notification reaches
        // this event. It is auto-reset and starts unset.
        m_event = CreateEventW(nullptr, FALSE, FALSE, u"RetryTimerEvent");
        ASSERT_NE(m_event, nullptr);
    }
    void TearDown() override
    {
        // Whatever a test left pending is cleared before the event closes and the host clock
        // returns. A start in May 2024 would be long past on the host clock.
        for (const TEST_USER_NOTIFICATION &n : Test_ListUserNotifications())
            CeClearUserNotification(n.handle);
        CloseHandle(m_event);
        Test_UseHostClock();
    }

    // Null until SetUp creates the event, so TearDown has a defined value even when SetUp stops
    // early.
    HANDLE m_event = nullptr;
};

TEST_F(UserNotifications, ATimedNotificationSetsItsNamedEventOnceItsTimeHasCome)
{
    struct Case {
        // Counted from the moment the case sets its notification, since the advances of earlier
        // cases add up on the same clock.
        LONGLONG startMs;    // from local now
        ULONGLONG advanceMs;
        bool fired;
    };
    // The start itself is the boundary: 59999 ms into a 60000 ms wait is one too few, and 60000
    // fires. A start that is now or already past fires without time moving on.
    const Case cases[] = {
        {60000, 0, false}, {60000, 59999, false}, {60000, 60000, true}, {60000, 90000, true},
        {-60000, 0, true}, {0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startMs << " ms, advanced " << c.advanceMs << " ms");
        HANDLE h = SetNotification(nullptr, kRetryEvent, nullptr, LocalNowPlus(c.startMs));
        ASSERT_NE(h, nullptr);
        Test_AdvanceClock(c.advanceMs);
        // A fired case consumes the signal here, so the next case starts with the event unset
        // again.
        EXPECT_EQ(IsSet(m_event), c.fired);
        // A notification that fired is gone; one that did not stays pending.
        EXPECT_EQ(Test_ListUserNotifications().size(), c.fired ? 0u : 1u);
        // Besides checking the handle, this removes a notification that did not fire, so the next
        // case finds an empty list.
        EXPECT_EQ(CeClearUserNotification(h), c.fired ? FALSE : TRUE);
    }
}

TEST_F(UserNotifications, ANotificationFiresOnlyOnce)
{
    ASSERT_NE(SetNotification(nullptr, kRetryEvent, nullptr, LocalNowPlus(60000)), nullptr);
    Test_AdvanceClock(61000);
    EXPECT_TRUE(IsSet(m_event));
    // The first IsSet reset the event, so a second firing during these two minutes would show up
    // as a new signal.
    Test_AdvanceClock(120000);
    EXPECT_FALSE(IsSet(m_event));
}

TEST_F(UserNotifications, AClearedNotificationNeverFires)
{
    HANDLE h = SetNotification(nullptr, kRetryEvent, nullptr, LocalNowPlus(60000));
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CeClearUserNotification(h));
    Test_AdvanceClock(3600000);
    EXPECT_FALSE(IsSet(m_event));
    // Clearing the last error first proves that the code read below comes from the second, failing
    // clear.
    SetLastError(0);
    EXPECT_FALSE(CeClearUserNotification(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(UserNotifications, AGivenHandleIsReplaced)
{
    HANDLE other = CreateEventW(nullptr, FALSE, FALSE, u"Other");
    HANDLE h = SetNotification(nullptr, kRetryEvent, nullptr, LocalNowPlus(60000));
    ASSERT_NE(h, nullptr);
    SYSTEMTIME later = LocalNowPlus(120000);
    // The same handle comes back, now with both the event name and the start changed.
    EXPECT_EQ(SetNotification(h, u"\\\\.\\Notifications\\NamedEvents\\Other", nullptr, later), h);

    auto pending = Test_ListUserNotifications();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].application, u"\\\\.\\Notifications\\NamedEvents\\Other");
    EXPECT_TRUE(SameTime(pending[0].start, later));

    // This reaches the first start, 60 s on. Neither event may be set, because the replacement
    // moved the start to 120 s.
    Test_AdvanceClock(60000);
    EXPECT_FALSE(IsSet(m_event));
    EXPECT_FALSE(IsSet(other));
    Test_AdvanceClock(60000);
    EXPECT_FALSE(IsSet(m_event));
    EXPECT_TRUE(IsSet(other));

    // A handle that already fired is no longer there to replace.
    SetLastError(0);
    // By now the clock stands at later itself, so the start is as good as in the due cases above
    // and the handle is what gets refused.
    EXPECT_EQ(SetNotification(h, kRetryEvent, nullptr, later), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(other);
}

TEST_F(UserNotifications, TriggersOtherThanATimedOneOfThisSizeAreRefused)
{
    struct Case {
        const char *name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*change)(CE_NOTIFICATION_TRIGGER &);
    };
    // Each change spoils one field of a trigger that is otherwise good, so the refusal can be put
    // down to that field.
    const Case cases[] = {
        {"event trigger", [](CE_NOTIFICATION_TRIGGER &t) { t.dwType = CNT_EVENT; }},
        {"period trigger", [](CE_NOTIFICATION_TRIGGER &t) { t.dwType = CNT_PERIOD; }},
        {"the device's size", [](CE_NOTIFICATION_TRIGGER &t) { t.dwSize = 52; }},
        {"size one short", [](CE_NOTIFICATION_TRIGGER &t) { t.dwSize = sizeof t - 1; }},
        {"no application", [](CE_NOTIFICATION_TRIGGER &t) { t.lpszApplication = nullptr; }},
        {"no event name",
         [](CE_NOTIFICATION_TRIGGER &t) { t.lpszApplication = const_cast<WCHAR *>(u"\\\\.\\Notifications\\NamedEvents\\"); }},
        {"no date", [](CE_NOTIFICATION_TRIGGER &t) { t.stStartTime.wMonth = 13; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The start is a second in the past, so a trigger accepted by mistake would be due at once
        // and show in the event check after the loop.
        CE_NOTIFICATION_TRIGGER trigger = TimeTrigger(kRetryEvent, nullptr, LocalNowPlus(-1000));
        c.change(trigger);
        SetLastError(0);
        EXPECT_EQ(CeSetUserNotificationEx(nullptr, &trigger, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    SetLastError(0);
    EXPECT_EQ(CeSetUserNotificationEx(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(IsSet(m_event));
    EXPECT_TRUE(Test_ListUserNotifications().empty());
}

TEST_F(UserNotifications, AnotherApplicationIsStartedWithItsArguments)
{
    CE_USER_NOTIFICATION user{};
    CE_NOTIFICATION_TRIGGER trigger = TimeTrigger(u"\\Windows\\cprog.exe", u"-alarm \"wake up\"", LocalNowPlus(60000));
    ASSERT_NE(CeSetUserNotificationEx(nullptr, &trigger, &user), nullptr);
    // Setting the notification launches nothing by itself; the entry appears once the clock
    // reaches the start.
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());
    // The thread the clock advanced on keeps its last error.
    SetLastError(1234);
    Test_AdvanceClock(60000);
    EXPECT_EQ(GetLastError(), 1234u);

    auto launches = Test_ReadLaunchJournal();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, "\\Windows\\cprog.exe");
    EXPECT_EQ(launches[0].args, "-alarm \"wake up\"");
    EXPECT_EQ(launches[0].outcome, "journal");
    // The journal is in UTC: 09:30 plus one minute, although the trigger said 11:31 local time.
    EXPECT_EQ(launches[0].time, "2024-05-14T09:31:00Z");
}

TEST_F(UserNotifications, ThePendingOnesAreListedWithTheirLocalStart)
{
    SYSTEMTIME first = LocalNowPlus(60000);
    SYSTEMTIME second = LocalNowPlus(7200000);
    HANDLE a = SetNotification(nullptr, kRetryEvent, nullptr, first);
    HANDLE b = SetNotification(nullptr, u"\\Windows\\cprog.exe", u"-x", second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);

    auto pending = Test_ListUserNotifications();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].handle, a);
    EXPECT_EQ(pending[0].application, kRetryEvent);
    // Null arguments are listed as an empty string.
    EXPECT_EQ(pending[0].arguments, u"");
    EXPECT_TRUE(SameTime(pending[0].start, first));
    EXPECT_EQ(pending[1].handle, b);
    EXPECT_EQ(pending[1].application, u"\\Windows\\cprog.exe");
    EXPECT_EQ(pending[1].arguments, u"-x");
    EXPECT_TRUE(SameTime(pending[1].start, second));
    // Local 11:31 is 09:31 UTC: the first fires after one minute, not two hours.
    EXPECT_EQ(first.wHour, 11);
    Test_AdvanceClock(60000);
    // The one left is the second, whose start is two hours after the clock's beginning.
    EXPECT_EQ(Test_ListUserNotifications().size(), 1u);
}

TEST_F(UserNotifications, OnTheHostClockAPlatformThreadFiresThem)
{
    // The clock must change before LocalNowPlus runs, or the start would be reckoned from the
    // driven time in 2024.
    Test_UseHostClock();
    ASSERT_NE(SetNotification(nullptr, kRetryEvent, nullptr, LocalNowPlus(300)), nullptr);
    // Ten seconds is just the limit; the wait returns as soon as the event is set, some 300 ms on.
    EXPECT_EQ(WaitForSingleObject(m_event, 10000), WAIT_OBJECT_0);
    // Nothing waits between the two checks, so the entry has to be off the list by the time the
    // event can be seen set.
    EXPECT_TRUE(Test_ListUserNotifications().empty());
}

}  // namespace
