// The Connection Manager ("cellcore.dll"). The device has no modem: its
// destination networks and the way a request turns out are registry state,
// which tests and `tessaly reg` set and every call reads afresh.
//
// HKEY_LOCAL_MACHINE\Platform\Connections\Destinations (CONNMGR_DESTINATIONS_KEY)
//   one subkey per destination network, enumerated in creation order:
//   "Description" REG_SZ   the name the user sees (missing: the subkey's name)
//   "Guid"        REG_SZ   the destination's GUID, braced; a subkey without
//                          a readable GUID is no destination
//   A new device has "The Internet" (CONNMGR_DEST_INTERNET) and
//   "WAP Network" (CONNMGR_DEST_WAP).
// HKEY_LOCAL_MACHINE\Platform\Connections (CONNMGR_SCRIPT_KEY), DWORDs:
//   "Refuse"     (0)    1: ConnMgrEstablishConnection fails with E_FAIL
//   "Path"       (1)    0: there is no data path to any destination
//   "Delay"      (1000) platform-clock milliseconds a request spends waiting
//   "Outcome"    (0x10) the status a request then reaches: connected, or a
//                       failure status 0x21-0x2F (anything else fails as
//                       CONNMGR_STATUS_CONNECTIONFAILED)
//   "ProbeReady" (0)    1: a probe of a destination with a path answers
//                       CONNMGR_STATUS_CONNECTIONDISABLED while nothing is
//                       connected to it
//
// A connected connection counts in "Count" of CONNECTIONS_STATE_KEY and of
// CELLULAR_CONNECTIONS_KEY (platform/comms.h); the counts are written through
// the registry, so change notifications fire as a data session opens and
// closes. Connections belong to the process that requested them.
#pragma once

#include "platform/com.h"
#include "platform/types.h"

constexpr LPCWSTR CONNMGR_SCRIPT_KEY = u"Platform\\Connections";
constexpr LPCWSTR CONNMGR_DESTINATIONS_KEY = u"Platform\\Connections\\Destinations";
constexpr LPCWSTR CONNMGR_DESCRIPTION_VALUE = u"Description";
constexpr LPCWSTR CONNMGR_GUID_VALUE = u"Guid";
constexpr LPCWSTR CONNMGR_REFUSE_VALUE = u"Refuse";
constexpr LPCWSTR CONNMGR_PATH_VALUE = u"Path";
constexpr LPCWSTR CONNMGR_DELAY_VALUE = u"Delay";
constexpr LPCWSTR CONNMGR_OUTCOME_VALUE = u"Outcome";
constexpr LPCWSTR CONNMGR_PROBEREADY_VALUE = u"ProbeReady";

// The destinations of a new device.
constexpr GUID CONNMGR_DEST_INTERNET = {0x436EF144, 0xB4FB, 0x4863, {0xA0, 0x41, 0x8F, 0x90, 0x5A, 0x62, 0xC5, 0x72}};
constexpr LPCWSTR CONNMGR_DEST_INTERNET_NAME = u"The Internet";
constexpr GUID CONNMGR_DEST_WAP = {0x7022E968, 0x5A97, 0x4051, {0xBC, 0x1C, 0xC5, 0x78, 0xE2, 0xFB, 0xA5, 0xD9}};
constexpr LPCWSTR CONNMGR_DEST_WAP_NAME = u"WAP Network";

// Statuses. 0x21-0x2F are failures and 0x40-0x4F waiting; no other status is
// defined.
#define CONNMGR_STATUS_CONNECTED 0x10u
#define CONNMGR_STATUS_SUSPENDED 0x11u
#define CONNMGR_STATUS_DISCONNECTED 0x20u
#define CONNMGR_STATUS_CONNECTIONFAILED 0x21u
#define CONNMGR_STATUS_CONNECTIONDISABLED 0x23u
#define CONNMGR_STATUS_NOPATHTODESTINATION 0x24u
#define CONNMGR_STATUS_WAITINGCONNECTION 0x40u
#define CONNMGR_STATUS_WAITINGFORRESOURCE 0x41u

// Fields of CONNMGR_CONNECTIONINFO that dwParams says are given.
#define CONNMGR_PARAM_GUIDDESTNET 0x1u
#define CONNMGR_PARAM_MAXCONNLATENCY 0x8u

#define CONNMGR_MAX_DESC 128

// The ordinal callers bind the enumeration by; the other calls go by name.
#define CONNMGR_ORDINAL_ENUMDESTINATIONS 125

// Byte for byte the device's record: it holds no pointer.
struct CONNMGR_DESTINATION_INFO {
    GUID guid;
    WCHAR szDescription[CONNMGR_MAX_DESC];
    BOOL fSecure;
};
static_assert(sizeof(CONNMGR_DESTINATION_INFO) == 276);
static_assert(offsetof(CONNMGR_DESTINATION_INFO, szDescription) == 16);
static_assert(offsetof(CONNMGR_DESTINATION_INFO, fSecure) == 272);

// The device's field order with native pointers: 64 bytes there, 80 here.
struct CONNMGR_CONNECTIONINFO {
    DWORD cbSize;  // sizeof(CONNMGR_CONNECTIONINFO)
    DWORD dwParams;  // CONNMGR_PARAM_*
    DWORD dwFlags;
    DWORD dwPriority;
    BOOL bExclusive;
    BOOL bDisabled;  // 1: a probe that makes no connection
    GUID guidDestNet;
    HWND hWnd;  // told of every status change by a post of uMsg
    UINT uMsg;  // wParam the status, lParam the record's lParam
    LPARAM lParam;
    ULONG ulMaxCost;
    ULONG ulMinRcvBw;
    ULONG ulMaxConnLatency;
};
static_assert(sizeof(CONNMGR_CONNECTIONINFO) == 80);
static_assert(offsetof(CONNMGR_CONNECTIONINFO, guidDestNet) == 24);
static_assert(offsetof(CONNMGR_CONNECTIONINFO, hWnd) == 40);
static_assert(offsetof(CONNMGR_CONNECTIONINFO, uMsg) == 48);
static_assert(offsetof(CONNMGR_CONNECTIONINFO, lParam) == 56);
static_assert(offsetof(CONNMGR_CONNECTIONINFO, ulMaxConnLatency) == 72);

extern "C" {
// The destination at index (from 0); E_FAIL past the end.
PLATFORM_API HRESULT ConnMgrEnumDestinations(int index, CONNMGR_DESTINATION_INFO *info);
// Returns at once with a handle that is signalled (auto-reset) on every
// status change. A request starts at CONNMGR_STATUS_WAITINGCONNECTION and
// after "Delay" reaches "Outcome" (CONNMGR_STATUS_NOPATHTODESTINATION without
// a path). A probe (bDisabled) is answered at once. E_INVALIDARG for a cbSize
// other than sizeof or a destination that does not exist.
PLATFORM_API HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO *info, HANDLE *connection);
PLATFORM_API HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD *status);
// Ends the connection at once whatever the cache time, and closes the handle.
PLATFORM_API HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cacheTime);
}

typedef HRESULT (*PFN_ConnMgrEnumDestinations)(int index, CONNMGR_DESTINATION_INFO *info);
typedef HRESULT (*PFN_ConnMgrEstablishConnection)(CONNMGR_CONNECTIONINFO *info, HANDLE *connection);
typedef HRESULT (*PFN_ConnMgrConnectionStatus)(HANDLE connection, DWORD *status);
typedef HRESULT (*PFN_ConnMgrReleaseConnection)(HANDLE connection, LONG cacheTime);
