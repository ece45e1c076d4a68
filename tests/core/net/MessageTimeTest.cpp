// Message times in seconds since 1970, on the device clock or on the CDMA
// network's, and shifts between UTC and local time.

#include <cstring>

#include "NetFixture.h"
#include "core/files/RegUtils.h"
#include "core/net/MessageTime.h"
#include "ferrow/Ferrow.h"

namespace {

constexpr LONG kDeviceBias = -120;  // two hours east of UTC, no daylight saving

class MessageTimeTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        TIME_ZONE_INFORMATION zone{};
        zone.Bias = kDeviceBias;
        ASSERT_TRUE(SetTimeZoneInformation(&zone));
    }

    static void SetHelper(LPCWSTR name, int value)
    {
        ASSERT_TRUE(Reg_WriteDword(FERROW_STATE_KEY, name, DWORD(value), FALSE, HKEY_LOCAL_MACHINE));
    }
};

struct Mode {
    const char *name;
    DWORD cdmaTimeStamps;
    DWORD multiNetwork;
    DWORD lastScanned;
};

// All three settings are written each time, so no table row inherits one from the row before. A
// failed write ends only this function; the calling test goes on.
void UseMode(const Mode &mode)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, mode.cdmaTimeStamps, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, mode.multiNetwork, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, mode.lastScanned, FALSE));
}

const Mode kCdmaStamps = {"CDMA time stamps", 1, 0, 0};
const Mode kDeviceClock = {"device clock", 0, 0, 0};
// Time stamps are on here too, but with two networks and 0 as the last scanned one the GSM side is
// in use, so message times follow the device clock.
const Mode kGsmOfTwo = {"GSM network of a two-network phone", 1, 1, 0};

// Milliseconds are left out because a count of seconds cannot carry them. The weekday is compared,
// so the conversion back has to work that out as well as the date.
bool SameTime(const SYSTEMTIME &a, const SYSTEMTIME &b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wDayOfWeek == b.wDayOfWeek &&
           a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

TEST_F(MessageTimeTest, SecondsCountFromTheEpochOfTheMessagesClockBothWays)
{
    // Under CDMA time stamps a time is the network's UTC; otherwise it is
    // the device's local time, two hours ahead of UTC.
    const struct {
        Mode mode;
        DWORD seconds;
    } cases[] = {
        {kCdmaStamps, kNowSeconds},
        {{"CDMA network of a two-network phone", 1, 1, 1}, kNowSeconds},
        {kDeviceClock, kNowSeconds + kDeviceBias * 60},
        {kGsmOfTwo, kNowSeconds + kDeviceBias * 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.name);
        UseMode(c.mode);
        EXPECT_EQ(Time_SystemTimeToSeconds(&kNow, nullptr), c.seconds);
        // The result is a new object that the caller must delete. The null check is fatal so that
        // the lines below it never dereference a missing result.
        SYSTEMTIME *back = Time_SecondsToSystemTime(c.seconds, nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(SameTime(*back, kNow)) << back->wYear << "-" << back->wMonth << "-" << back->wDay << " "
                                           << back->wHour << ":" << back->wMinute << ":" << back->wSecond;
        delete back;
    }
}

TEST_F(MessageTimeTest, TimesBeforeTheEpochOrMissingGiveZero)
{
    const SYSTEMTIME beforeEpoch = {1969, 12, 3, 31, 23, 59, 59, 0};
    // 01:00 local on the first day is 23:00 UTC the day before.
    const SYSTEMTIME firstHourLocal = {1970, 1, 4, 1, 1, 0, 0, 0};
    UseMode(kCdmaStamps);
    EXPECT_EQ(Time_SystemTimeToSeconds(&beforeEpoch, nullptr), 0u);
    EXPECT_EQ(Time_SystemTimeToSeconds(&firstHourLocal, nullptr), 3600u);
    EXPECT_EQ(Time_SystemTimeToSeconds(nullptr, nullptr), 0u);
    // The same time is now read as local: 3600 - 7200 is -3600, which an unsigned count cannot
    // hold, so the result must be 0 and not a value wrapped near 2^32.
    UseMode(kDeviceClock);
    EXPECT_EQ(Time_SystemTimeToSeconds(&firstHourLocal, nullptr), 0u);
}

TEST_F(MessageTimeTest, CdmaUtcMovesToTheNetworksLocalTime)
{
    // The network's zone hours are added to UTC: -8 gives 1773152730 - 28800 = 1773123930. When
    // the time call fails, the -8 is ignored and the device's two hours are added, giving
    // 1773159930. Where the CDMA clock is not in use the answer is 0, not the unshifted time.
    const struct {
        Mode mode;
        int zoneHours;
        int timeFails;
        DWORD seconds;
    } cases[] = {
        {kCdmaStamps, -8, 0, kNowSeconds - 8 * 3600},
        {kCdmaStamps, 9, 0, kNowSeconds + 9 * 3600},
        // The device's zone stands in when the network cannot tell its own.
        {kCdmaStamps, -8, 1, kNowSeconds - kDeviceBias * 60},
        {kDeviceClock, -8, 0, 0},
        {kGsmOfTwo, -8, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode.name << " zone " << c.zoneHours << " fails " << c.timeFails);
        // The singleton is dropped before the new settings are written, so nothing it holds from
        // one row reaches the next.
        QVR_Global::DestroyGlobal();
        UseMode(c.mode);
        SetHelper(FERROW_ZONE_HOURS, c.zoneHours);
        SetHelper(FERROW_TIME_FAILS, c.timeFails);
        EXPECT_EQ(Time_CdmaUtcSecondsToLocal(kNowSeconds, nullptr), c.seconds);
    }
}

TEST_F(MessageTimeTest, ZoneShiftUsesTheBiasInForceNow)
{
    TIME_ZONE_INFORMATION central{};
    central.Bias = -60;
    central.DaylightBias = -60;
    central.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};  // last Sunday of March, 02:00
    central.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};  // last Sunday of October, 03:00
    TIME_ZONE_INFORMATION plain{};
    plain.Bias = -330;
    TIME_ZONE_INFORMATION plainWithStandardBias{};
    plainWithStandardBias.Bias = 300;
    // Bias and StandardBias add up even without changeover dates: 300 + 60 puts local time 360
    // minutes behind UTC.
    plainWithStandardBias.StandardBias = 60;
    const struct {
        const char *name;
        const TIME_ZONE_INFORMATION *zone;
        // The instant the clock is set to, not the time being shifted. That time stays at 10
        // March, before the changeover, so the summer row gets its 120 minutes, -(-60 - 60), only
        // if the bias is chosen by the clock.
        SYSTEMTIME now;
        LONG localMinusUtcMinutes;
    } cases[] = {
        {"summer with daylight saving", &central, {2026, 7, 3, 15, 12, 0, 0, 0}, 120},
        {"winter with daylight saving", &central, {2026, 1, 4, 15, 12, 0, 0, 0}, 60},
        {"zone without daylight saving", &plain, {2026, 7, 3, 15, 12, 0, 0, 0}, 330},
        {"standard bias of a zone without daylight saving", &plainWithStandardBias, {2026, 1, 4, 15, 12, 0, 0, 0},
         -360},
    };
    const ULONGLONG utc = Units(kNow);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Test_DriveClock(c.now);
        ASSERT_TRUE(SetTimeZoneInformation(c.zone));
        // The signed product is cast to unsigned and the sum wraps modulo 2^64, so a negative
        // offset such as -360 minutes subtracts correctly.
        const ULONGLONG local = utc + ULONGLONG(LONGLONG(c.localMinusUtcMinutes) * kUnitsPerMinute);
        FILETIME time = {DWORD(utc), DWORD(utc >> 32)};
        Time_ShiftByTimeZone(&time, TRUE);
        EXPECT_EQ(Units(time), local);
        Time_ShiftByTimeZone(&time, FALSE);
        EXPECT_EQ(Units(time), utc);
    }
}

TEST_F(MessageTimeTest, AZoneThatCannotBeReadMovesNothing)
{
    // Four bytes are too short for a TIME_ZONE_INFORMATION, so there is no bias to read and the
    // time must stay as it is in both directions.
    const BYTE damaged[4] = {1, 2, 3, 4};
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Time", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"TimeZoneInformation", 0, REG_BINARY, damaged, sizeof damaged), ERROR_SUCCESS);
    RegCloseKey(key);
    const ULONGLONG utc = Units(kNow);
    for (BOOL toLocal : {TRUE, FALSE}) {
        FILETIME time = {DWORD(utc), DWORD(utc >> 32)};
        Time_ShiftByTimeZone(&time, toLocal);
        EXPECT_EQ(Units(time), utc);
    }
    Time_ShiftByTimeZone(nullptr, TRUE);
}

}  // namespace
