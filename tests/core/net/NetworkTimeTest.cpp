/*
 * Exercises the shift between UTC and the CDMA network's local time, the reading of the network's
 * clock, and the time stamp applied to a calendar time. A helper library supplies the network's
 * time, and the tests set its zone and make it fail or vanish. Each fallback row starts from
 * Baseline() and then makes its one change. The functions react differently to the same fallback,
 * so expected values cannot be carried from one table to another.
 */
#include "CdmaFixture.h"

namespace {

// A way the phone, its settings or its helper keep the network's zone out.
struct Fallback {
    const char *name;
    // A plain function pointer, so a row can hold a function or a lambda, but the lambda must
    // capture nothing and can call only static members of the fixture.
    void (*setUp)();
};

TEST_F(CdmaTest, NetworkZoneShiftsBetweenUtcAndLocalTime)
{
    const struct {
        int zoneHours;
        BOOL toLocal;
        LONGLONG hours;
    } cases[] = {{-8, TRUE, -8}, {-8, FALSE, 8}, {9, TRUE, 9}, {9, FALSE, -9}, {0, TRUE, 0}, {-1, FALSE, 1}};
    const ULONGLONG now = Units(kNow);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoneHours << (c.toLocal ? " to local" : " to UTC"));
        SetHelper(FERROW_ZONE_HOURS, c.zoneHours);
        ULONGLONG time = now;
        ULONGLONG shifted = Time_ApplyCdmaZoneOffset(&time, c.toLocal, nullptr);
        EXPECT_EQ(shifted, now + ULONGLONG(c.hours * kHour));
        EXPECT_EQ(time, shifted);
    }
}

TEST_F(CdmaTest, ZoneShiftFallsBackToTheDeviceZoneOrLeavesTheTime)
{
    const ULONGLONG now = Units(kNow);
    const ULONGLONG deviceLocal = now - ULONGLONG(LONGLONG(kDeviceBiasMinutes) * 600000000LL);
    // Result and time are checked apart because they can differ: without the time call the
    // function returns CDMA_NO_TIME yet leaves the time as it was. A missing library gives the
    // time back unshifted, while a failing call shifts it by the device's zone.
    const struct {
        Fallback fallback;
        ULONGLONG result;
        ULONGLONG time;
    } cases[] = {
        {{"time stamps off", [] { SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, 0); }}, now, now},
        {{"GSM network", &UseGsm}, now, now},
        {{"CdmaTime on", [] { SetDword(SETTING_DWORD_CDMA_TIME, 1); }}, deviceLocal, deviceLocal},
        {{"time call fails", [] { SetHelper(FERROW_TIME_FAILS, 1); }}, deviceLocal, deviceLocal},
        {{"no library", &HideHelper}, now, now},
        {{"no time call", &UseHelperWithoutCalls}, CDMA_NO_TIME, now},
    };
    SetHelper(FERROW_ZONE_HOURS, -8);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fallback.name);
        Baseline();
        c.fallback.setUp();
        ULONGLONG time = now;
        EXPECT_EQ(Time_ApplyCdmaZoneOffset(&time, TRUE, nullptr), c.result);
        EXPECT_EQ(time, c.time);
    }
    EXPECT_EQ(Time_ApplyCdmaZoneOffset(nullptr, TRUE, nullptr), CDMA_NO_TIME);
}

TEST_F(CdmaTest, NetworkTimeIsTheNetworksUtcWhateverItsZone)
{
    // The zone rides in the milliseconds field: -8 hours would add 65 seconds
    // if it were taken for time.
    for (int zone : {-8, 0, 9}) {
        // As an unsigned 16-bit field, -8 reads as 65528 milliseconds, hence the 65 seconds.
        SetHelper(FERROW_ZONE_HOURS, zone);
        EXPECT_EQ(Time_GetCdmaNetworkTime(), int(kNowSeconds)) << zone;
    }
}

TEST_F(CdmaTest, NetworkTimeDeclinesOrFallsBackToTheDeviceClock)
{
    const int deviceLocal = int(kNowSeconds) - kDeviceBiasMinutes * 60;
    // Here -1 means that no network time is given, while a helper that is present but cannot tell
    // the time yields the device's local time. CdmaTime on gives -1, though the zone shift above
    // uses the device's zone for it.
    const struct {
        Fallback fallback;
        int seconds;
    } cases[] = {
        {{"time stamps off", [] { SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, 0); }}, -1},
        {{"GSM network", &UseGsm}, -1},
        {{"CdmaTime on", [] { SetDword(SETTING_DWORD_CDMA_TIME, 1); }}, -1},
        {{"CdmaTime -1", [] { SetDword(SETTING_DWORD_CDMA_TIME, DWORD(-1)); }}, -1},
        {{"no library", &HideHelper}, -1},
        {{"time call fails", [] { SetHelper(FERROW_TIME_FAILS, 1); }}, deviceLocal},
        {{"no time call", &UseHelperWithoutCalls}, deviceLocal},
    };
    SetHelper(FERROW_ZONE_HOURS, -8);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fallback.name);
        Baseline();
        c.fallback.setUp();
        EXPECT_EQ(Time_GetCdmaNetworkTime(), c.seconds);
    }
}

TEST_F(CdmaTest, TimeStampsMoveATimeIntoTheNetworksLocalTimeOnlyWhereTheyApply)
{
    SetHelper(FERROW_ZONE_HOURS, -8);
    const struct {
        Fallback fallback;
        // TRUE does not mean that the time moved: on the GSM network the call succeeds and the
        // time stays as it was.
        BOOL result;
        LONGLONG hours;
    } cases[] = {
        {{"CDMA", [] {}}, TRUE, -8},
        {{"time stamps off", [] { SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, 0); }}, FALSE, 0},
        {{"GSM network", &UseGsm}, TRUE, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fallback.name);
        Baseline();
        c.fallback.setUp();
        SYSTEMTIME time = kNow;
        EXPECT_EQ(Time_ApplyCdmaTimeStamp(&time, nullptr), c.result);
        EXPECT_EQ(Units(time), Units(kNow) + ULONGLONG(c.hours * kHour));
    }

    // A time that has no file time is left alone.
    Baseline();
    // Month 13 has no file time, and the baseline leaves that as the reason to fail. Units()
    // expects a valid time, so the field is compared directly.
    SYSTEMTIME bad = kNow;
    bad.wMonth = 13;
    EXPECT_FALSE(Time_ApplyCdmaTimeStamp(&bad, nullptr));
    EXPECT_EQ(bad.wMonth, 13);
}

}  // namespace
