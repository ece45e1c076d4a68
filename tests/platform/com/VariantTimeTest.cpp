// DATE values against calendar dates, both ways.
#include <gtest/gtest.h>

#include "platform/com.h"

namespace {

// One moment in both forms, used as input and as expected result in turn.
struct DateCase {
    DATE date;
    SYSTEMTIME time;   // wDayOfWeek as the conversion reports it
};

// The arguments follow the field order of SYSTEMTIME, with the day of the week (0 is Sunday)
// between month and day. Milliseconds are fixed at 0.
SYSTEMTIME At(WORD y, WORD mo, WORD dow, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0)
{
    return {y, mo, dow, d, h, mi, s, 0};
}

// The whole part counts days from 30 December 1899 and the fraction is the time of day: 64830 /
// 86400 is 18 * 3600 + 30 seconds, or 18:00:30. Below zero the fraction still runs forward within
// its day, so -1.25 is 29 December at 06:00, not the 28th at 18:00. The last two rows are the ends
// of the range, years 100 and 9999.
const DateCase kCases[] = {
    {0.0, At(1899, 12, 6, 30)},
    {2.0, At(1900, 1, 1, 1)},
    {36526.5, At(2000, 1, 6, 1, 12)},
    {39999.0 + 64830.0 / 86400, At(2009, 7, 0, 5, 18, 0, 30)},
    {949998.0, At(4501, 1, 6, 1)},
    {949998.0 + 23.0 / 24 + 59.0 / 1440 + 59.0 / 86400, At(4501, 1, 6, 1, 23, 59, 59)},
    {-1.25, At(1899, 12, 5, 29, 6)},
    {-657434.0, At(100, 1, 5, 1)},
    {2958465.0, At(9999, 12, 5, 31)},
};

// Compares field by field so that a failure names the wrong field. The date argument serves the
// trace message alone.
void ExpectSame(const SYSTEMTIME &want, const SYSTEMTIME &got, DATE date)
{
    SCOPED_TRACE(testing::Message() << "DATE " << date);
    EXPECT_EQ(want.wYear, got.wYear);
    EXPECT_EQ(want.wMonth, got.wMonth);
    EXPECT_EQ(want.wDay, got.wDay);
    EXPECT_EQ(want.wDayOfWeek, got.wDayOfWeek);
    EXPECT_EQ(want.wHour, got.wHour);
    EXPECT_EQ(want.wMinute, got.wMinute);
    EXPECT_EQ(want.wSecond, got.wSecond);
    EXPECT_EQ(0, got.wMilliseconds);
}

TEST(VariantTime, ConvertsBothWays)
{
    for (const DateCase &c : kCases) {
        SYSTEMTIME got = {};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &got)) << c.date;
        ExpectSame(c.time, got, c.date);
        SYSTEMTIME in = c.time;
        DATE back = -1;
        ASSERT_TRUE(SystemTimeToVariantTime(&in, &back)) << c.date;
        // The tolerance is in days: 1e-9 of a day is about 0.09 milliseconds, far below the
        // one-second resolution.
        EXPECT_NEAR(c.date, back, 1e-9);
    }
}

TEST(VariantTime, RoundsToTheSecondAndCarriesIntoTheNextDay)
{
    SYSTEMTIME got = {};
    // 0.4 seconds past noon rounds down to 12:00:00.
    ASSERT_TRUE(VariantTimeToSystemTime(0.5 + 0.4 / 86400, &got));
    ExpectSame(At(1899, 12, 6, 30, 12), got, 0.5);
    // 0.2 seconds before midnight rounds up, and the carry must reach the day and the weekday too:
    // Saturday the 30th becomes Sunday the 31st at 00:00:00.
    ASSERT_TRUE(VariantTimeToSystemTime(1.0 - 0.2 / 86400, &got));
    ExpectSame(At(1899, 12, 0, 31), got, 1.0);
}

TEST(VariantTime, MillisecondsAreIgnored)
{
    SYSTEMTIME t = At(2000, 1, 6, 1, 12);
    // If milliseconds counted, 999 of them would move the result by almost a second; the exact
    // value for noon is expected.
    t.wMilliseconds = 999;
    DATE d = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&t, &d));
    EXPECT_DOUBLE_EQ(36526.5, d);
}

TEST(VariantTime, RefusesOutOfRangeValues)
{
    SYSTEMTIME got = {};
    // This value and the next are one day past either end of the range that kCases reaches.
    EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &got));
    EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &got));
    // Far too large for any integer type, so the range has to be judged on the floating-point
    // value.
    EXPECT_FALSE(VariantTimeToSystemTime(1e300, &got));
    EXPECT_FALSE(VariantTimeToSystemTime(0.0, nullptr));

    // In turn: 29 February in a common year, months 13 and 0, years 99 and 10000, hour 24, minute
    // 60 and day 0.
    const SYSTEMTIME bad[] = {At(2001, 2, 0, 29), At(2000, 13, 0, 1), At(2000, 0, 0, 1), At(99, 12, 0, 31),
                              At(10000, 1, 0, 1), At(2000, 1, 0, 1, 24),   At(2000, 1, 0, 1, 0, 60),
                              At(2000, 1, 0, 0)};
    for (SYSTEMTIME t : bad) {
        DATE d = 0;
        EXPECT_FALSE(SystemTimeToVariantTime(&t, &d)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    }
    // 29 February 2000 was a Tuesday, yet the weekday given is 0. The conversion is expected to
    // succeed, so the weekday is not checked on input.
    SYSTEMTIME leap = At(2000, 2, 0, 29);
    DATE d = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&leap, &d));
}

}  // namespace
