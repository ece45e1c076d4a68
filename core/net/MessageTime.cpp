/*
 * Converts message times between SYSTEMTIME and seconds since 1970, and fills in report texts. The
 * two seconds conversions share one epoch, picked per message by StampsFollowCdma, so a round trip
 * needs the same props both ways. Times pass through 64-bit counts of 100 ns units, as FILETIME
 * has no arithmetic of its own. Time_ParseCompact and Report_ExpandText work on text alone and use
 * none of this.
 */
#include "core/net/MessageTime.h"

#include <new>

#include "core/framework/ResModule.h"
#include "core/net/Cdma.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/StringFunctions.h"
#include "resources/tessaly_res.h"

namespace {

// 1970-01-01 00:00, a Thursday.
constexpr SYSTEMTIME kEpoch = {1970, 1, 4, 1, 0, 0, 0, 0};
constexpr ULONGLONG kUnitsPerSecond = 10000000ULL;
// Signed, because a zone bias may be negative.
constexpr LONGLONG kUnitsPerMinute = 60LL * 10000000;

ULONGLONG Units(const FILETIME &time)
{
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FileTime(ULONGLONG units)
{
    return {DWORD(units), DWORD(units >> 32)};
}

bool StampsFollowCdma(CMsgProps *props)
{
    return Config_GetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP) && Net_UsesCdmaRules(props);
}

// The epoch as it is, or as the device's local time.
bool EpochUnits(bool local, ULONGLONG *units)
{
    FILETIME epoch{};
    if (!SystemTimeToFileTime(&kEpoch, &epoch))
        return false;
    // Shifting the epoch cancels the zone in times counted from it: at UTC+1 the epoch becomes
    // 01:00 local, so 02:00 local on that day counts as 3600 seconds, the same as 01:00 UTC.
    if (local) {
        FILETIME local{};
        if (!FileTimeToLocalFileTime(&epoch, &local))
            return false;
        epoch = local;
    }
    *units = Units(epoch);
    return true;
}

// The epoch on the clock the message's times are counted on: the network's
// UTC, else the device's local time.
bool MessageEpochUnits(CMsgProps *props, ULONGLONG *units)
{
    return EpochUnits(!StampsFollowCdma(props), units);
}

// The decimal number of up to count characters from first, stopping at the
// first non-digit or the text's end.
WORD CompactField(LPCWSTR text, int length, int first, int count)
{
    WORD value = 0;
    // The length is tested before the character is read, so a field may start beyond the end of
    // the text. Callers ask for four digits at most, and 9999 fits a WORD.
    for (int i = first; i < first + count && i < length && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = WORD(value * 10 + (text[i] - u'0'));
    return value;
}

constexpr WCHAR kReportMark[] = u"VELM_PREFIX_";

struct REPORT_FIELD {
    LPCWSTR name;
    const CString *value;
};

}  // namespace

DWORD Time_SystemTimeToSeconds(const SYSTEMTIME *time, CMsgProps *props)
{
    FILETIME given{};
    ULONGLONG epoch = 0;
    if (!time || !SystemTimeToFileTime(time, &given) || !MessageEpochUnits(props, &epoch))
        return 0;
    ULONGLONG units = Units(given);
    // The counts are unsigned, so subtracting from an earlier time would wrap to a huge number
    // instead of going negative.
    if (units < epoch)
        return 0;
    return DWORD((units - epoch) / kUnitsPerSecond);
}

SYSTEMTIME *Time_SecondsToSystemTime(DWORD seconds, CMsgProps *props)
{
    ULONGLONG epoch = 0;
    if (!MessageEpochUnits(props, &epoch))
        return nullptr;
    FILETIME units = FileTime(epoch + seconds * kUnitsPerSecond);
    auto *time = new (std::nothrow) SYSTEMTIME{};
    if (time && !FileTimeToSystemTime(&units, time)) {
        delete time;
        return nullptr;
    }
    return time;
}

DWORD Time_CdmaUtcSecondsToLocal(DWORD seconds, CMsgProps *props)
{
    ULONGLONG epoch = 0;
    if (!StampsFollowCdma(props) || !EpochUnits(false, &epoch))
        return 0;
    ULONGLONG units = epoch + seconds * kUnitsPerSecond;
    Time_ApplyCdmaZoneOffset(&units, TRUE, props);
    FILETIME local = FileTime(units);
    SYSTEMTIME time{};
    if (!FileTimeToSystemTime(&local, &time))
        return 0;
    // With CDMA stamps in force this counts from the unshifted epoch, so the zone offset added
    // above stays in the result.
    return Time_SystemTimeToSeconds(&time, props);
}

void Time_ShiftByTimeZone(FILETIME *time, BOOL toLocal)
{
    if (!time)
        return;
    TIME_ZONE_INFORMATION zone{};
    DWORD state = GetTimeZoneInformation(&zone);
    if (state == TIME_ZONE_ID_INVALID)
        return;
    // A zone without daylight saving reports an unknown state and still has
    // its standard bias.
    LONG bias = zone.Bias + (state == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
    // A negative bias wraps to a large unsigned value, and the arithmetic modulo 2^64 still comes
    // out right: a bias of -60 gives -36000000000 units, so subtracting it moves the time one hour
    // ahead.
    ULONGLONG shift = ULONGLONG(LONGLONG(bias) * kUnitsPerMinute);
    // Local time is UTC minus the bias.
    ULONGLONG units = Units(*time);
    *time = FileTime(toLocal ? units - shift : units + shift);
}

BOOL Time_ParseCompact(LPCWSTR text, COMPACT_TIME *out)
{
    if (!text || !*text || !out)
        return FALSE;
    // Fields sit at fixed offsets, so a bad one does not move the next: "20240315" gives 2024, 3
    // and 15 with a time of 00:00:00.
    const int length = lstrlenW(text);
    *out = COMPACT_TIME{CompactField(text, length, 0, 4),  CompactField(text, length, 4, 2),
                        CompactField(text, length, 6, 2),  CompactField(text, length, 8, 2),
                        CompactField(text, length, 10, 2), CompactField(text, length, 12, 2)};
    return TRUE;
}

void Report_ExpandText(CString *text, const CString &subject, const CString &recipients, const CString &date,
                       const CString &time)
{
    if (!text || text->IsEmpty())
        return;
    LPCWSTR mark = Str_Find(*text, kReportMark);
    if (!mark) {
        CString when;
        when.Format(Res_LoadUiString(IDS_BUBBLE_REPORT_DATE_TIME), static_cast<LPCWSTR>(time),
                    static_cast<LPCWSTR>(date));
        // Format writes into *text, so the format string needs a copy of its own.
        const CString format = *text;
        text->Format(format, static_cast<LPCWSTR>(subject), static_cast<LPCWSTR>(recipients),
                     static_cast<LPCWSTR>(when));
        return;
    }
    CString marked = *text;
    // The offset is measured in *text, because mark points there and not into the copy.
    marked.Delete(int(mark - static_cast<LPCWSTR>(*text)), lstrlenW(kReportMark));
    // An empty subject has no last character to drop, and Left would be given -1.
    const CString quoted = subject.IsEmpty() ? subject : subject.Left(subject.GetLength() - 1);
    const REPORT_FIELD fields[] = {
        {u"VELM_SUBJ", &quoted}, {u"VELM_RECP", &recipients}, {u"VELM_DATE", &date}, {u"VELM_TIME", &time}};
    CString expanded;
    for (int i = 0; i < marked.GetLength();) {
        const REPORT_FIELD *found = nullptr;
        for (const REPORT_FIELD &field : fields) {
            // wcsncmp stops at the terminator, so a name longer than the rest of the text does not
            // read past its end.
            if (wcsncmp(static_cast<LPCWSTR>(marked) + i, field.name, size_t(lstrlenW(field.name))) == 0) {
                found = &field;
                break;
            }
        }
        if (found) {
            expanded += *found->value;
            i += lstrlenW(found->name);
        } else {
            expanded += marked[i++];
        }
    }
    *text = expanded;
}
