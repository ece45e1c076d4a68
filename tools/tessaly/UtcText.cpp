/*
 * Converts between FILETIME and fixed-width UTC text through SYSTEMTIME in both directions, in
 * whole seconds: fractions are dropped on writing and are zero on reading.
 */
#include "tools/tessaly/UtcText.h"

#include <cstdio>

std::string UtcText(const FILETIME &time)
{
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&time, &st))
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    return text;
}

bool ParseUtcText(const std::string &text, FILETIME *time)
{
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u%n", &year, &month, &day, &hour, &minute, &second,
                    &used) != 6)
        return false;
    std::string rest = text.substr(size_t(used));
    // The full form is 19 characters, so "2024-1-02T03:04:05", with its one-digit month, stops at
    // 18 and is refused.
    if (used != 19 || (!rest.empty() && rest != "Z"))
        return false;
    SYSTEMTIME st{WORD(year), WORD(month), 0, WORD(day), WORD(hour), WORD(minute), WORD(second), 0};
    return hour < 24 && minute < 60 && second < 60 && SystemTimeToFileTime(&st, time);
}
