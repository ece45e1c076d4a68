// Message times: seconds since 1970-01-01 00:00. A time is the device's local
// time, except on a CDMA network with CDMA time stamps on, where it is the
// network's UTC taken as it is.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

class CMsgProps;

// A time as the contacts and calendar texts give it, "yyyymmddhhmmss",
// taken apart.
struct COMPACT_TIME {
    WORD year;
    WORD month;
    WORD day;
    WORD hour;
    WORD minute;
    WORD second;
};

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

// Reads "yyyymmddhhmmss" into *out, each field as a decimal number up to its
// first non-digit; a field the text stops before reads 0. An empty or null
// text leaves *out as it is and gives FALSE.
BOOL Time_ParseCompact(LPCWSTR text, COMPACT_TIME *out);

// Fills a report's text. A text marked "VELM_PREFIX_" loses the mark and has
// its fields VELM_SUBJ, VELM_RECP, VELM_DATE and VELM_TIME replaced in one
// pass, so that a value holding a field's name stays as it is; the subject
// loses its last character there (callers give it quoted and followed by a
// blank). Any other text is a format of the subject, the recipients and the
// time and date joined by UI string 41093. An empty text stays empty.
void Report_ExpandText(CString *text, const CString &subject, const CString &recipients, const CString &date,
                       const CString &time);
