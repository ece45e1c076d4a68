// Calendar conversions between SYSTEMTIME and FILETIME, and the system time
// on the platform clock.

#include "internal/Clock.h"
#include "platform/kernel.h"
#include "platform/systime.h"

namespace plat {
namespace {

// A FILETIME counts units of 100 ns, so 10000 of them make a millisecond.
constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kTicksPerDay = 86400ull * 1000 * kTicksPerMs;
// The largest value that still fits a signed 64-bit integer.
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

bool IsLeapYear(int year)
{
    // Centuries are leap years only when 400 divides them: 1900 is not one, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1601-01-01 (a Monday) to the given date of the Gregorian calendar.
int64_t DaysFromCivil(int year, int month, int day)
{
    // 1601 opens a 400-year cycle, so the leap days of the y full years before this one are y/4 -
    // y/100 + y/400. For 1605-01-01, y is 4 and the result is 1460 + 1 = 1461 days.
    int64_t y = year - 1601;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return days + day - 1;
}

// The inverse of DaysFromCivil: takes off whole 400-year blocks, then years, then months. Day 59
// leaves 28 after January and 0 after February, which gives 1601-03-01.
void CivilFromDays(int64_t days, int *year, int *month, int *day)
{
    // 146097 days make 400 Gregorian years.
    int y = 1601 + int(days / 146097) * 400;
    days %= 146097;
    while (days >= (IsLeapYear(y) ? 366 : 365)) {
        days -= IsLeapYear(y) ? 366 : 365;
        ++y;
    }
    int m = 1;
    while (days >= DaysInMonth(y, m)) {
        days -= DaysInMonth(y, m);
        ++m;
    }
    *year = y;
    *month = m;
    *day = int(days) + 1;
}

bool IsValid(const SYSTEMTIME &st)
{
    // The month is checked before DaysInMonth uses it as an index. Year 30827 is the last one that
    // lies wholly below kMaxFileTime.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12)
        return false;
    if (st.wDay < 1 || st.wDay > DaysInMonth(st.wYear, st.wMonth))
        return false;
    // wDayOfWeek is not looked at, so callers may leave it unset.
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

uint64_t ToUint64(const FILETIME &ft)
{
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME ToFileTime(uint64_t v)
{
    return {DWORD(v), DWORD(v >> 32)};
}

void ToSystemTime(uint64_t t, SYSTEMTIME *st)
{
    int64_t days = int64_t(t / kTicksPerDay);
    // Whatever is finer than a millisecond is cut off, not rounded.
    uint64_t ms = (t % kTicksPerDay) / kTicksPerMs;
    int year, month, day;
    CivilFromDays(days, &year, &month, &day);
    st->wYear = WORD(year);
    st->wMonth = WORD(month);
    st->wDay = WORD(day);
    // Sunday is 0, so day 0 gives 1.
    st->wDayOfWeek = WORD((days + 1) % 7);  // 1601-01-01 was a Monday
    st->wHour = WORD(ms / 3600000);
    st->wMinute = WORD(ms / 60000 % 60);
    st->wSecond = WORD(ms / 1000 % 60);
    st->wMilliseconds = WORD(ms % 1000);
}

}  // namespace
}  // namespace plat

extern "C" {

PLATFORM_API BOOL SystemTimeToFileTime(const SYSTEMTIME *st, LPFILETIME ft)
{
    if (!st || !ft || !plat::IsValid(*st)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint64_t days = uint64_t(plat::DaysFromCivil(st->wYear, st->wMonth, st->wDay));
    // 01:02:03.004 becomes 3723 seconds and then 3723004 ms.
    uint64_t ms = ((uint64_t(st->wHour) * 60 + st->wMinute) * 60 + st->wSecond) * 1000 + st->wMilliseconds;
    *ft = plat::ToFileTime(days * plat::kTicksPerDay + ms * plat::kTicksPerMs);
    return TRUE;
}

PLATFORM_API BOOL FileTimeToSystemTime(const FILETIME *ft, LPSYSTEMTIME st)
{
    // The null tests come first, as ToUint64 reads through the pointer.
    if (!ft || !st || plat::ToUint64(*ft) > plat::kMaxFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    plat::ToSystemTime(plat::ToUint64(*ft), st);
    return TRUE;
}

PLATFORM_API LONG CompareFileTime(const FILETIME *a, const FILETIME *b)
{
    // The halves are joined before comparing, so the high one decides first and both count as
    // unsigned.
    uint64_t x = plat::ToUint64(*a);
    uint64_t y = plat::ToUint64(*b);
    return x < y ? -1 : x > y ? 1 : 0;
}

PLATFORM_API void GetSystemTime(LPSYSTEMTIME st)
{
    plat::ToSystemTime(plat::ClockUtc(), st);
}

}  // extern "C"
