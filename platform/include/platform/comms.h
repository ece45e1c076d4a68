// The SIM Manager and the SMS library's own-number query. The device has no
// radio: the SIM's state and the device's own number live in the registry,
// where tests and `tessaly reg` set them and every process of the device
// reads them afresh on each call.
//
// HKEY_LOCAL_MACHINE\Platform\Sim (SIM_STATE_KEY)
//   "Present"   REG_DWORD  non-zero when a SIM is inserted (missing: no SIM)
//   "FdnActive" REG_DWORD  non-zero when fixed dialling is enabled
//   "FdnTotal"  REG_DWORD  slots of the fixed-dialling phonebook (at most
//                          SIM_MAX_PHONEBOOK_ENTRIES; missing: 0)
//   "IMSI"      REG_SZ     the SIM's subscriber identity (missing: unknown)
// HKEY_LOCAL_MACHINE\Platform\Sim\Fdn (SIM_FDN_KEY)
//   "1" .. "<FdnTotal>" REG_SZ "number" or "number|text"; a missing value,
//                          an empty number or data of another type is an
//                          empty slot; values past FdnTotal are not read
// HKEY_LOCAL_MACHINE\Platform\Sms (SMS_STATE_KEY)
//   "OwnNumber" REG_SZ     the device's own number (missing or empty: unknown)
//
// Another process may have written anything there: numbers and texts are cut
// to SIM_TEXT_CHARS - 1 characters, and a value longer than
// COMMS_MAX_VALUE_BYTES is not read at all. A number starting with '+' is
// reported as international, any other as of unknown type.
#pragma once

#include "platform/com.h"
#include "platform/types.h"

constexpr LPCWSTR SIM_STATE_KEY = u"Platform\\Sim";
constexpr LPCWSTR SIM_FDN_KEY = u"Platform\\Sim\\Fdn";
constexpr LPCWSTR SMS_STATE_KEY = u"Platform\\Sms";
constexpr LPCWSTR SIM_IMSI_VALUE = u"IMSI";
constexpr DWORD SIM_MAX_PHONEBOOK_ENTRIES = 255;
constexpr DWORD COMMS_MAX_VALUE_BYTES = 64 * 1024;

#define SIM_TEXT_CHARS 256

// The phone and connection state the radio publishes. A new device starts as
// a phone at home on a 3G network with the radio on, no call and no data
// connection; tests and `tessaly reg set` change the values, and every write
// raises the registry change notifications as on a phone.
//
// HKEY_LOCAL_MACHINE\System\State\Phone (PHONE_STATE_KEY)
//   "Status" REG_DWORD                 PHONE_STATUS_* bits (0)
//   "Current Operator Name" REG_SZ     the network's name ("")
// HKEY_LOCAL_MACHINE\System\State\Connections (CONNECTIONS_STATE_KEY)
//   "Count" REG_DWORD                  data connections up (0)
// HKEY_LOCAL_MACHINE\System\State\Connections\Cellular (CELLULAR_CONNECTIONS_KEY)
//   "Count" REG_DWORD                  cellular data connections up (0)
// HKEY_LOCAL_MACHINE\System\OEM_State\RSSI (RSSI_STATE_KEY)
//   "CSAF" REG_DWORD                   signal indicator; RSSI_CSAF_3G* on 3G (0x40)
// HKEY_LOCAL_MACHINE\Security\RIL (RIL_STATE_KEY)
//   "LastScannedNetworkType" REG_DWORD 1 CDMA, 0 GSM (0)
// HKEY_CURRENT_USER\ControlPanel\Volume (VOLUME_KEY)
//   "Volume", "Ringer" REG_DWORD       0 silent .. 0xFFFFFFFF loudest (0xFFFFFFFF)
constexpr LPCWSTR PHONE_STATE_KEY = u"System\\State\\Phone";
constexpr LPCWSTR PHONE_STATUS_VALUE = u"Status";
constexpr LPCWSTR PHONE_OPERATOR_VALUE = u"Current Operator Name";
constexpr LPCWSTR CONNECTIONS_STATE_KEY = u"System\\State\\Connections";
constexpr LPCWSTR CELLULAR_CONNECTIONS_KEY = u"System\\State\\Connections\\Cellular";
constexpr LPCWSTR CONNECTIONS_COUNT_VALUE = u"Count";
constexpr LPCWSTR RSSI_STATE_KEY = u"System\\OEM_State\\RSSI";
constexpr LPCWSTR RSSI_CSAF_VALUE = u"CSAF";
constexpr LPCWSTR RIL_STATE_KEY = u"Security\\RIL";
constexpr LPCWSTR RIL_LAST_SCANNED_VALUE = u"LastScannedNetworkType";
constexpr LPCWSTR VOLUME_KEY = u"ControlPanel\\Volume";
constexpr LPCWSTR VOLUME_SYSTEM_VALUE = u"Volume";
constexpr LPCWSTR VOLUME_RINGER_VALUE = u"Ringer";

#define PHONE_STATUS_RADIO_OFF 0x00000010u
#define PHONE_STATUS_ROAMING 0x00000200u
#define PHONE_STATUS_VOICE_CALL 0x20000000u

// The two signal indicator values that mean the phone is camped on 3G.
#define RSSI_CSAF_3G 0x00000040u
#define RSSI_CSAF_3G_ALT 0x00000010u

#define VOLUME_LOUDEST 0xFFFFFFFFu

// Results beyond those of types.h and com.h.
#define SIM_E_NOSIM ((HRESULT)0x88000101)         // no SIM inserted
#define SIM_E_NOTSUPPORTED ((HRESULT)0x88000102)  // facility or storage without state here
#define SIM_E_INVALIDINDEX ((HRESULT)0x88000103)  // phonebook index outside 1..total
#define SIM_E_NOTFOUND ((HRESULT)0x88000104)      // empty phonebook slot
#define SMS_E_NOOWNNUMBER ((HRESULT)0x88000201)   // the device's own number is unknown

struct HSIM__;
typedef HSIM__ *HSIM;
typedef HSIM *LPHSIM;

// Notifications are accepted for compatibility; the stand-in never sends any.
typedef void (*SIMCALLBACK)(DWORD notifyCode, const void *data, DWORD dataSize, DWORD param);

#define SIM_INIT_NONE 0x00000000u
#define SIM_INIT_SIMCARD_NOTIFICATIONS 0x00000001u

#define SIM_LOCKFACILITY_SIM_FIXEDIALING 0x00000020u
#define SIM_PBSTORAGE_FIXEDDIALING 0x00000002u

#define SIM_PARAM_PBE_ADDRESS 0x00000001u
#define SIM_PARAM_PBE_ADDRESS_TYPE 0x00000002u
#define SIM_PARAM_PBE_NUMPLAN 0x00000004u
#define SIM_PARAM_PBE_TEXT 0x00000008u
#define SIM_PARAM_PBE_ALL 0x0000000Fu

#define SIM_ADDRTYPE_UNKNOWN 0x00000000u
#define SIM_ADDRTYPE_INTERNATIONAL 0x00000001u
#define SIM_NUMPLAN_TELEPHONE 0x00000001u

struct SIMPHONEBOOKENTRY {
    DWORD cbSize;
    DWORD dwParams;  // SIM_PARAM_PBE_* of the fields filled in
    WCHAR lpszAddress[SIM_TEXT_CHARS];
    DWORD dwAddressType;
    DWORD dwNumPlan;
    WCHAR lpszText[SIM_TEXT_CHARS];
};
typedef SIMPHONEBOOKENTRY *LPSIMPHONEBOOKENTRY;
static_assert(sizeof(SIMPHONEBOOKENTRY) == 1040);
static_assert(offsetof(SIMPHONEBOOKENTRY, dwParams) == 4);
static_assert(offsetof(SIMPHONEBOOKENTRY, lpszAddress) == 8);
static_assert(offsetof(SIMPHONEBOOKENTRY, dwAddressType) == 520);
static_assert(offsetof(SIMPHONEBOOKENTRY, dwNumPlan) == 524);
static_assert(offsetof(SIMPHONEBOOKENTRY, lpszText) == 528);

typedef DWORD SMS_ADDRESS_TYPE;
#define SMSAT_UNKNOWN 0u
#define SMSAT_INTERNATIONAL 1u

struct SMS_ADDRESS {
    SMS_ADDRESS_TYPE smsatAddressType;
    WCHAR ptsAddress[SIM_TEXT_CHARS];
};
typedef SMS_ADDRESS *LPSMS_ADDRESS;
static_assert(sizeof(SMS_ADDRESS) == 516);
static_assert(offsetof(SMS_ADDRESS, ptsAddress) == 4);

extern "C" {
// SIM_E_NOSIM when no SIM is inserted; E_POINTER for a null handle pointer.
PLATFORM_API HRESULT SimInitialize(DWORD flags, SIMCALLBACK callback, DWORD param, LPHSIM sim);
// E_HANDLE for a handle that is not open.
PLATFORM_API HRESULT SimDeinitialize(HSIM sim);
// Only the fixed-dialling facility is kept; the password is not checked.
PLATFORM_API HRESULT SimGetLockingStatus(HSIM sim, DWORD facility, LPWSTR password, BOOL *enabled);
// Only the fixed-dialling storage is kept: used = non-empty slots of 1..total.
PLATFORM_API HRESULT SimGetPhonebookStatus(HSIM sim, DWORD location, LPDWORD used, LPDWORD total);
// index counts from 1. The whole entry is written on success, cbSize included.
PLATFORM_API HRESULT SimReadPhonebookEntry(HSIM sim, DWORD location, DWORD index, LPSIMPHONEBOOKENTRY entry);
// SMS_E_NOOWNNUMBER when the device's own number is not set.
PLATFORM_API HRESULT SmsGetPhoneNumber(SMS_ADDRESS *address);
}

// The radio interface ("ril.dll"). A request is answered on a radio thread
// of the platform, never inside the call that made it, through the
// instance's result callback (result code, command id, data, size, param).
// The subscriber identity is the SIM's "IMSI" under SIM_STATE_KEY, answered
// as RIL_RESULT_OK with NUL-terminated ASCII (the size counts the NUL), cut
// to SIM_TEXT_CHARS - 1 characters; without a SIM, or without an IMSI in
// ASCII, the answer is RIL_RESULT_ERROR with no data. Notification classes
// are accepted; no notification is ever sent.
//
// HKEY_LOCAL_MACHINE\Platform\Radio (RADIO_STATE_KEY)
//   "Answer"          REG_DWORD  0: requests are never answered (missing: 1)
//   "HomeNetworkCode" REG_SZ     the home network the phone is configured
//                                for, the first digits of its SIMs' IMSI
//                                (missing: none)
constexpr LPCWSTR RADIO_STATE_KEY = u"Platform\\Radio";
constexpr LPCWSTR RADIO_ANSWER_VALUE = u"Answer";
constexpr LPCWSTR RADIO_HOME_NETWORK_VALUE = u"HomeNetworkCode";

#define RIL_RESULT_OK 0x00000001u
#define RIL_RESULT_ERROR 0x00000003u

struct HRIL__;
typedef HRIL__ *HRIL;

typedef void (*RILRESULTCALLBACK)(DWORD code, HRESULT command, const void *data, DWORD size, DWORD_PTR param);
typedef void (*RILNOTIFYCALLBACK)(DWORD code, const void *data, DWORD size, DWORD_PTR param);

extern "C" {
// E_POINTER for a null instance pointer.
PLATFORM_API HRESULT RIL_Initialize(DWORD index, RILRESULTCALLBACK result, RILNOTIFYCALLBACK notify,
                                    DWORD notificationClasses, DWORD_PTR param, HRIL *ril);
// Pending answers of the instance are dropped; an answer being delivered on
// another thread is waited for, so the callback's state may go afterwards.
// E_HANDLE for an instance that is not open.
PLATFORM_API HRESULT RIL_Deinitialize(HRIL ril);
// A positive command id, or E_FAIL without an open instance.
PLATFORM_API HRESULT RIL_GetUserIdentity(HRIL ril);
}

typedef HRESULT (*PFN_RIL_Initialize)(DWORD index, RILRESULTCALLBACK result, RILNOTIFYCALLBACK notify,
                                      DWORD notificationClasses, DWORD_PTR param, HRIL *ril);
typedef HRESULT (*PFN_RIL_Deinitialize)(HRIL ril);
typedef HRESULT (*PFN_RIL_GetUserIdentity)(HRIL ril);

// ---- Phone and call log ----------------------------------------------------------
// The phone library ("phone.dll"), bound by ordinal. The device places no
// calls: a call is written to the launch journal (program "phone", the number
// as its arguments, outcome "call") and, for a number, to the call log.
//
// The call log is registry state, one key per call:
// HKEY_LOCAL_MACHINE\Platform\CallLog\<8-digit serial> (CALLLOG_KEY)
//   "Start", "End" REG_BINARY  FILETIME, UTC (8 bytes)
//   "Type"         REG_DWORD   IOM_* of the call
//   "Number", "Name", "NameType", "Note" REG_SZ (missing: empty)
// A key whose values are missing where required, of another type or size, or
// of an unknown Type is not listed; texts are cut to CALLLOG_MAX_TEXT
// characters. The newest call (by start, then serial) is read first.
#define PHONE_ORDINAL_OPENCALLLOG 1
#define PHONE_ORDINAL_GETCALLLOGENTRY 2
#define PHONE_ORDINAL_CLOSECALLLOG 3
#define PHONE_ORDINAL_MAKECALL 5

constexpr LPCWSTR CALLLOG_KEY = u"Platform\\CallLog";
constexpr size_t CALLLOG_MAX_TEXT = 255;
// The longest number PhoneMakeCall takes.
constexpr size_t PHONE_MAX_NUMBER = 255;

#define PMCF_DEFAULT 0x00000001u

struct PHONEMAKECALLINFO {
    DWORD cbSize;
    DWORD dwFlags;
    LPCWSTR pszDestAddress;
    LPCWSTR pszAppName;
    LPCWSTR pszCalledParty;
    LPCWSTR pszComment;
};

enum IOM {
    IOM_MISSED = 0,
    IOM_INCOMING = 1,
    IOM_OUTGOING = 2,
};

enum CALLERIDTYPE {
    CALLERIDTYPE_UNAVAILABLE = 0,
    CALLERIDTYPE_BLOCKED = 1,
    CALLERIDTYPE_AVAILABLE = 2,
};

struct CALLLOGENTRY {
    DWORD cbSize;
    FILETIME ftStartTime;
    FILETIME ftEndTime;
    IOM iom;
    BOOL fOutgoing : 1;
    BOOL fConnected : 1;
    BOOL fEnded : 1;
    BOOL fRoam : 1;
    CALLERIDTYPE cidt;
    // LocalAlloc'ed for the caller, who frees each with LocalFree.
    LPWSTR pszNumber;
    LPWSTR pszName;
    LPWSTR pszNameType;
    LPWSTR pszNote;
};

typedef HRESULT (*PFN_PhoneMakeCall)(PHONEMAKECALLINFO *info);
typedef HRESULT (*PFN_PhoneOpenCallLog)(HANDLE *log);
typedef HRESULT (*PFN_PhoneGetCallLogEntry)(HANDLE log, CALLLOGENTRY *entry);
typedef HRESULT (*PFN_PhoneCloseCallLog)(HANDLE log);

extern "C" {
// E_INVALIDARG for a null record, a wrong cbSize or a number over
// PHONE_MAX_NUMBER characters. A null or empty number opens the dialer only,
// and is journalled without arguments.
PLATFORM_API HRESULT PhoneMakeCall(PHONEMAKECALLINFO *info);
// The log as it is now; the handle reads it newest first.
PLATFORM_API HRESULT PhoneOpenCallLog(HANDLE *log);
// S_OK with the next entry, S_FALSE after the last; E_INVALIDARG for a
// handle that is not open, a null record or a wrong cbSize.
PLATFORM_API HRESULT PhoneGetCallLogEntry(HANDLE log, CALLLOGENTRY *entry);
PLATFORM_API HRESULT PhoneCloseCallLog(HANDLE log);
}
