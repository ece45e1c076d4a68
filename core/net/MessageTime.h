// Message times: seconds since 1970-01-01 00:00. A time is the device's local
// time, except on a CDMA network with CDMA time stamps on, where it is the
// network's UTC taken as it is.
#pragma once

#include "platform/windows.h"

class CMsgProps;

// Seconds from 1970 to the time; 0 for a time that cannot be converted or
// lies before 1970. props are those of the message the time belongs to, or
// null.
DWORD Time_SystemTimeToSeconds(const SYSTEMTIME *time, CMsgProps *props);
// The reverse, in a new record the caller deletes; null when the seconds
// cannot be converted or the record cannot be allocated.
SYSTEMTIME *Time_SecondsToSystemTime(DWORD seconds, CMsgProps *props);
// A network UTC time moved to the network's local time; 0 unless CDMA time
// stamps apply to the message.
DWORD Time_CdmaUtcSecondsToLocal(DWORD seconds, CMsgProps *props);
// Moves a time between UTC and the device's local time by the bias in force
// now. Only a zone that cannot be read leaves it as it is.
void Time_ShiftByTimeZone(FILETIME *time, BOOL toLocal);
