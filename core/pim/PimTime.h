// Times of calendar and task items as the pickers compare and show them:
// local SYSTEMTIMEs, compared on the FILETIME scale and written in the
// user's locale.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

// 1 when a is at or after b; 0 when either is null. A time that is no date
// on the calendar counts as the earliest moment, so an item without one is
// never taken as later than a real time.
BOOL Time_IsNotBefore(const SYSTEMTIME *a, const SYSTEMTIME *b);

// The time of day without seconds, a blank, then the long date, both in the
// user's default locale; a part the locale cannot write is left empty.
void PimItem_FormatTime(SYSTEMTIME time, CString *out);
