/*
 * Converts between seconds since 1970 and the platform's FILETIME ticks, so that the platform's
 * own calls can do the time zone and calendar work.
 */
#include "Mm1Clock.h"

#include "platform/systime.h"

namespace mm1 {

namespace {

// 100-nanosecond intervals from 1601 to 1970, and per second.
constexpr uint64_t kEpochOffset = 116444736000000000ULL;
constexpr uint64_t kTicksPerSecond = 10000000ULL;

FILETIME ToFileTime(uint64_t seconds)
{
    const uint64_t ticks = seconds * kTicksPerSecond + kEpochOffset;
    return FILETIME{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
}

uint64_t ToSeconds(const FILETIME &time)
{
    const uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // The subtraction is unsigned, so a time before 1970 becomes 0 here and does not wrap to a
    // huge value.
    return ticks < kEpochOffset ? 0 : (ticks - kEpochOffset) / kTicksPerSecond;
}

}  // namespace

uint64_t LocalToUtc(DWORD localSeconds)
{
    const FILETIME local = ToFileTime(localSeconds);
    FILETIME utc{};
    // If the conversion fails, the local time is returned unshifted.
    if (!LocalFileTimeToFileTime(&local, &utc))
        return localSeconds;
    return ToSeconds(utc);
}

DWORD NowUtc()
{
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FILETIME time{};
    if (!SystemTimeToFileTime(&now, &time))
        return 0;
    return DWORD(ToSeconds(time));
}

}  // namespace mm1
