/*
 * Compares two system times by way of FILETIME and writes one as a clock time and a long date
 * through the platform's locale functions. No state is kept.
 */
#include "core/pim/PimTime.h"

#include "platform/nls.h"
#include "platform/systime.h"

namespace {

// Each part of the text gets a buffer of this size, terminator included.
constexpr int kPartChars = 260;

}  // namespace

BOOL Time_IsNotBefore(const SYSTEMTIME *a, const SYSTEMTIME *b)
{
    if (!a || !b)
        return FALSE;
    FILETIME fa{}, fb{};
    if (!SystemTimeToFileTime(a, &fa))
        fa = FILETIME{};
    if (!SystemTimeToFileTime(b, &fb))
        fb = FILETIME{};
    // CompareFileTime gives -1, 0 or 1, so equal times pass, as do two unconvertible ones, both
    // zero.
    return CompareFileTime(&fa, &fb) != -1;
}

void PimItem_FormatTime(SYSTEMTIME time, CString *out)
{
    if (!out)
        return;
    WCHAR clock[kPartChars] = {};
    WCHAR date[kPartChars] = {};
    if (!GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, kPartChars))
        clock[0] = 0;
    if (!GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &time, nullptr, date, kPartChars))
        date[0] = 0;
    *out = clock;
    *out += u" ";
    *out += date;
}
