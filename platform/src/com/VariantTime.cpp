// DATE values: days since 1899-12-30 with the time of day as the fraction.
// Below zero the whole part counts days back while the fraction still runs
// forward through the day, so -1.25 is 1899-12-29 06:00.
#include <cmath>

#include "platform/com.h"

namespace {

// The range of years both conversions accept, 100 to 9999 inclusive.
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;
constexpr long kSecondsPerDay = 86400;

// Days from 1970-01-01 to a proleptic Gregorian date (era arithmetic).
long DaysFromCivil(long y, unsigned m, unsigned d)
{
    // The year is counted from March, which puts the leap day last. For 1970-01-01, y becomes
    // 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + long(doe) - 719468;
}

// The inverse of DaysFromCivil. Day 0 gives era 4, yoe 369, doy 306 and mp 10, which is January 1,
// and the year goes up by one to 1970 because January and February close the March-based year.
void CivilFromDays(long z, long *year, unsigned *month, unsigned *day)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = long(yoe) + era * 400 + (*month <= 2);
}

bool IsLeap(long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(long y, unsigned m)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Day -25569 counted from 1970-01-01; adding it turns a DATE's whole days into civil days.
const long kEpoch = DaysFromCivil(1899, 12, 30);

// The month is checked before DaysInMonth uses it as an index. Milliseconds and day of week are
// not looked at.
bool IsValid(const SYSTEMTIME &t)
{
    if (t.wYear < kMinYear || t.wYear > kMaxYear || t.wMonth < 1 || t.wMonth > 12)
        return false;
    if (t.wDay < 1 || t.wDay > DaysInMonth(t.wYear, t.wMonth))
        return false;
    return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

}  // namespace

extern "C" {

INT VariantTimeToSystemTime(DATE time, LPSYSTEMTIME out)
{
    if (!out || !std::isfinite(time))
        return FALSE;
    double whole = std::trunc(time);
    // Far outside the valid years; also keeps the cast below in range.
    if (std::fabs(whole) > 4e6)
        return FALSE;
    long days = long(whole);
    // The fraction is taken without its sign, as it runs forward on both sides of zero: -1.25
    // gives day -1 and 21600 seconds, 06:00.
    long seconds = std::lround(std::fabs(time - whole) * kSecondsPerDay);
    // Rounding can reach a full 86400 seconds, which is midnight of the next day. The year is
    // checked after this carry, so a time that rounds into year 10000 fails.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++days;
    }
    long year;
    unsigned month, day;
    CivilFromDays(kEpoch + days, &year, &month, &day);
    if (year < kMinYear || year > kMaxYear)
        return FALSE;
    long civil = kEpoch + days;
    out->wYear = WORD(year);
    out->wMonth = WORD(month);
    out->wDay = WORD(day);
    // 1970-01-01 was a Thursday.
    out->wDayOfWeek = WORD(((civil % 7) + 7 + 4) % 7);
    out->wHour = WORD(seconds / 3600);
    out->wMinute = WORD(seconds / 60 % 60);
    out->wSecond = WORD(seconds % 60);
    out->wMilliseconds = 0;
    return TRUE;
}

INT SystemTimeToVariantTime(LPSYSTEMTIME time, DATE *out)
{
    if (!time || !out || !IsValid(*time))
        return FALSE;
    // Below zero the time of day is subtracted to move away from zero: 1899-12-29 06:00 has days
    // -1 and fraction 0.25, so it becomes -1.25.
    long days = DaysFromCivil(time->wYear, time->wMonth, time->wDay) - kEpoch;
    double fraction = double(time->wHour * 3600 + time->wMinute * 60 + time->wSecond) / kSecondsPerDay;
    *out = days < 0 ? double(days) - fraction : double(days) + fraction;
    return TRUE;
}

}  // extern "C"
