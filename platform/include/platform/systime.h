// Wall time and time zones, on the platform clock.
#pragma once

#include "platform/types.h"

// The answers of GetTimeZoneInformation. Zero is a valid answer, so a caller must compare with
// TIME_ZONE_ID_INVALID to find a failure, not test for zero.
#define TIME_ZONE_ID_UNKNOWN 0u
#define TIME_ZONE_ID_STANDARD 1u
#define TIME_ZONE_ID_DAYLIGHT 2u
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu

extern "C" {
PLATFORM_API void GetSystemTime(LPSYSTEMTIME st);
PLATFORM_API void GetLocalTime(LPSYSTEMTIME st);
PLATFORM_API BOOL SystemTimeToFileTime(const SYSTEMTIME *st, LPFILETIME ft);
PLATFORM_API BOOL FileTimeToSystemTime(const FILETIME *ft, LPSYSTEMTIME st);
PLATFORM_API BOOL FileTimeToLocalFileTime(const FILETIME *ft, LPFILETIME local);
PLATFORM_API BOOL LocalFileTimeToFileTime(const FILETIME *local, LPFILETIME ft);
// Negative, zero or positive as a is earlier than, equal to or later than b.
PLATFORM_API LONG CompareFileTime(const FILETIME *a, const FILETIME *b);
PLATFORM_API DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi);
PLATFORM_API BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION *tzi);
}
