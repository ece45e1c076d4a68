#include "core/net/MessageTime.h"

#include <new>

#include "core/net/Cdma.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

// 1970-01-01 00:00, a Thursday.
constexpr SYSTEMTIME kEpoch = {1970, 1, 4, 1, 0, 0, 0, 0};
constexpr ULONGLONG kUnitsPerSecond = 10000000ULL;
constexpr LONGLONG kUnitsPerMinute = 60LL * 10000000;

ULONGLONG Units(const FILETIME &time)
{
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FileTime(ULONGLONG units)
{
    return {DWORD(units), DWORD(units >> 32)};
}

bool CdmaTimeStampsApply(CMsgProps *props)
{
    return Config_GetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP) && Net_UsesCdmaRules(props);
}

// The epoch as it is, or as the device's local time.
bool EpochUnits(bool local, ULONGLONG *units)
{
    FILETIME epoch{};
    if (!SystemTimeToFileTime(&kEpoch, &epoch))
        return false;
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
    return EpochUnits(!CdmaTimeStampsApply(props), units);
}

}  // namespace

DWORD Time_SystemTimeToSeconds(const SYSTEMTIME *time, CMsgProps *props)
{
    FILETIME given{};
    ULONGLONG epoch = 0;
    if (!time || !SystemTimeToFileTime(time, &given) || !MessageEpochUnits(props, &epoch))
        return 0;
    ULONGLONG units = Units(given);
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
    if (!CdmaTimeStampsApply(props) || !EpochUnits(false, &epoch))
        return 0;
    ULONGLONG units = epoch + seconds * kUnitsPerSecond;
    Time_ApplyCdmaZoneOffset(&units, TRUE, props);
    FILETIME local = FileTime(units);
    SYSTEMTIME time{};
    if (!FileTimeToSystemTime(&local, &time))
        return 0;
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
    ULONGLONG shift = ULONGLONG(LONGLONG(bias) * kUnitsPerMinute);
    // Local time is UTC minus the bias.
    ULONGLONG units = Units(*time);
    *time = FileTime(toLocal ? units - shift : units + shift);
}
