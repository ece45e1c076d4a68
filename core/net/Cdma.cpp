/*
 * Turns the CDMA library's clock, zone and error answers, together with the settings, into message
 * times, the own number and system error numbers. The time and number functions share one
 * condition, the time stamp setting plus the network's CDMA rules, while the service error tests a
 * setting of its own. Entry points are looked up on each call, so a missing one is an ordinary
 * path with its own result. The only state kept here is the flag for the carrier header.
 */
#include "core/net/Cdma.h"

#include <atomic>

#include "core/framework/Global.h"
#include "core/net/MessageTime.h"
#include "core/net/Network.h"
#include "core/net/OwnNumber.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

// The library's entry points, found by ordinal.
constexpr WORD kOrdinalGetServiceError = 2;
constexpr WORD kOrdinalGetNetworkTime = 3;
typedef BOOL (*PFN_GET_NETWORK_TIME)(SYSTEMTIME *time);
typedef BOOL (*PFN_GET_SERVICE_ERROR)(int result[2]);

constexpr int kNoServiceError = -1;
constexpr int kNoNetworkTime = -1;
// Zone fields above this are negative hours, counted down from 65536.
constexpr WORD kMaxPositiveZoneField = 20;

// One hour in FILETIME units: 3600 seconds of 10,000,000 steps of 100 ns.
constexpr LONGLONG kUnitsPerHour = 36000000000LL;

// The own number goes into the carrier header once per process.
std::atomic<bool> g_mdnWritten{false};

bool CdmaTimeStampsApply(CMsgProps *props)
{
    return Config_GetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP) && Net_UsesCdmaRules(props);
}

template <typename Fn>
Fn Entry(HINSTANCE library, WORD ordinal)
{
    return ProcAs<Fn>(GetProcAddressW(library, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(ordinal))));
}

// The device's own zone shift, on a time held as one 100-ns count.
void ShiftByDeviceZone(ULONGLONG *time, BOOL toLocal)
{
    FILETIME units = {DWORD(*time), DWORD(*time >> 32)};
    Time_ShiftByTimeZone(&units, toLocal);
    *time = (ULONGLONG(units.dwHighDateTime) << 32) | units.dwLowDateTime;
}

// The field is unsigned, so 65531 is read as 65531 - 65536 = -5 hours, while 9 stays 9.
LONGLONG ZoneHours(WORD field)
{
    return field > kMaxPositiveZoneField ? LONGLONG(field) - 65536 : LONGLONG(field);
}

// A number that is no longer than the code, or already starts with it, is left alone; with code
// "1", "5551234" becomes "15551234". An empty code changes nothing, because comparing zero
// characters gives equality.
void PrefixCountryCode(CString *number)
{
    CString code;
    Config_GetString(SETTING_STRING_COUNTRY_CODE, &code, Config_StringCapacity(SETTING_STRING_COUNTRY_CODE));
    int length = code.GetLength();
    if (number->GetLength() > length && wcsncmp(*number, code, size_t(length)) != 0)
        *number = code + *number;
}

int MdnHeaderSetting()
{
    MDN_HEADER_SETTINGS edition = Config_GetMdnHeaderSettings();
    return Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) == 1 ? edition.second : edition.first;
}

// The system's error number of a service error the network reports.
int ServiceErrorNumber(int kind, int code)
{
    // Kind 0 maps codes 1 to 12 onto -300 to -311, so code 5 gives -304. Kind 1 carries on with
    // codes 1 to 4 at -312 to -315.
    if (kind == 0 && code >= 1 && code <= 12)
        return -299 - code;
    if (kind == 1 && code >= 1 && code <= 4)
        return -311 - code;
    return kNoServiceError;
}

}  // namespace

int Time_GetCdmaNetworkTime()
{
    // With CdmaTime set the callers stamp messages with the device clock.
    if (!CdmaTimeStampsApply(nullptr) || Config_GetDword(SETTING_DWORD_CDMA_TIME))
        return kNoNetworkTime;
    HINSTANCE library = QVR_Global::GetCdmaDll();
    if (!library)
        return kNoNetworkTime;
    auto getTime = Entry<PFN_GET_NETWORK_TIME>(library, kOrdinalGetNetworkTime);
    SYSTEMTIME time{};
    if (!getTime || !getTime(&time)) {
        GetLocalTime(&time);
        return int(Time_SystemTimeToSeconds(&time, nullptr));
    }
    // The field carries the network's zone, not milliseconds.
    time.wMilliseconds = 0;
    return int(Time_SystemTimeToSeconds(&time, nullptr));
}

ULONGLONG Time_ApplyCdmaZoneOffset(ULONGLONG *time, BOOL toLocal, CMsgProps *props)
{
    if (!time)
        return CDMA_NO_TIME;
    if (!CdmaTimeStampsApply(props))
        return *time;
    if (Config_GetDword(SETTING_DWORD_CDMA_TIME)) {
        ShiftByDeviceZone(time, toLocal);
        return *time;
    }
    HINSTANCE library = QVR_Global::GetCdmaDll();
    if (!library)
        return *time;
    auto getTime = Entry<PFN_GET_NETWORK_TIME>(library, kOrdinalGetNetworkTime);
    if (!getTime)
        return CDMA_NO_TIME;
    SYSTEMTIME network{};
    if (!getTime(&network)) {
        ShiftByDeviceZone(time, toLocal);
        return *time;
    }
    // A negative shift wraps to a large unsigned number, and the addition wraps back: for -5
    // hours, adding 2^64 - 180,000,000,000 takes off exactly five hours.
    ULONGLONG shift = ULONGLONG(ZoneHours(network.wMilliseconds) * kUnitsPerHour);
    *time = toLocal ? *time + shift : *time - shift;
    return *time;
}

BOOL Time_ApplyCdmaTimeStamp(SYSTEMTIME *time, CMsgProps *props)
{
    const BOOL on = Config_GetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP) ? TRUE : FALSE;
    if (!on || !Net_UsesCdmaRules(props))
        return on;
    FILETIME units{};
    if (!time || !SystemTimeToFileTime(time, &units))
        return FALSE;
    ULONGLONG value = (ULONGLONG(units.dwHighDateTime) << 32) | units.dwLowDateTime;
    // The result can be ignored because the value is shifted in place; where no shift can be made
    // it stays as it was and converts back to the same time.
    Time_ApplyCdmaZoneOffset(&value, TRUE, props);
    units = FILETIME{DWORD(value), DWORD(value >> 32)};
    // A separate record takes the conversion, so a failure leaves the caller's time intact.
    SYSTEMTIME shifted{};
    if (!FileTimeToSystemTime(&units, &shifted))
        return FALSE;
    *time = shifted;
    return TRUE;
}

CString *Addr_GetOwnCdmaNumber(CString *out, BOOL withPlus)
{
    if (!out)
        return out;
    out->Empty();
    if (!CdmaTimeStampsApply(nullptr) || Config_GetDword(SETTING_DWORD_CDMA_TIME) == DWORD(-1))
        return out;
    Sms_GetOwnNumber(out);
    if (out->IsEmpty())
        Config_GetString(SETTING_STRING_CDMA_MDN, out, Config_StringCapacity(SETTING_STRING_CDMA_MDN));
    if (out->IsEmpty())
        return out;
    PrefixCountryCode(out);
    // The exchange sets the flag and returns its old value in one step, so only one of several
    // threads arriving together writes the header. It runs before the plus is inserted below, so
    // withPlus has no effect on what is stored.
    if (!g_mdnWritten.exchange(true))
        Config_SetString(MdnHeaderSetting(), *out, FALSE);
    if (withPlus && (*out)[0] != u'+')
        out->Insert(0, u"+");
    return out;
}

int Cdma_GetServiceError()
{
    if (!Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) || !Net_UsesCdmaRules(nullptr))
        return kNoServiceError;
    // Loading the library makes the process singleton that keeps it.
    HINSTANCE library = QVR_Global::GetCdmaDll();
    if (!library)
        return kNoServiceError;
    auto getError = Entry<PFN_GET_SERVICE_ERROR>(library, kOrdinalGetServiceError);
    // The pair is the error's kind, then its code. Kind starts at -1, which matches no range, so a
    // call that succeeds without filling the pair still counts as no error.
    int result[2] = {kNoServiceError, 0};
    if (!getError || !getError(result))
        return kNoServiceError;
    return ServiceErrorNumber(result[0], result[1]);
}
