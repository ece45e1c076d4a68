// The clock the network tests drive: one instant, in the units the system
// keeps times in (100 ns since 1601).
#pragma once

#include <gtest/gtest.h>

#include "platform/windows.h"

constexpr SYSTEMTIME kNow = {2026, 3, 2, 10, 14, 25, 30, 0};
constexpr DWORD kNowSeconds = 1773152730;  // kNow taken as UTC

inline ULONGLONG Units(const FILETIME &time)
{
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

inline ULONGLONG Units(const SYSTEMTIME &time)
{
    FILETIME units{};
    EXPECT_TRUE(SystemTimeToFileTime(&time, &units));
    return Units(units);
}
