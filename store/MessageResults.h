// The time conversion the stored protocol results use for the dates the
// MMS centre sends (seconds since 1970 UTC).
#pragma once

#include "platform/windows.h"

// A date of the MMS centre on the clock message times are kept on: shifted
// by the CDMA network's zone when CDMA time stamps apply, else by the
// device's time zone.
DWORD Msg_UtcSecondsToLocal(DWORD seconds);
