// The CDMA helper library, loaded as "Ferrow.dll" or "FerrowApi.dll" (the
// same library under two names). Its two calls are found by ordinal only.
//
// The device has no CDMA radio: the network the library reports is described
// by values under HKEY_LOCAL_MACHINE\FERROW_STATE_KEY, which tests, the demo
// and `tessaly reg` set and every call reads afresh:
//   "ZoneHours"  REG_DWORD  the network's time zone in whole hours, a signed
//                           32-bit value from -FERROW_MAX_ZONE_HOURS to
//                           FERROW_MAX_ZONE_HOURS (missing: 0); any other
//                           value makes the time query fail
//   "TimeFails"  REG_DWORD  non-zero: the time query fails
//   "ErrorKind"  REG_DWORD  the current service error's kind, signed
//                           (missing: -1, no error)
//   "ErrorCode"  REG_DWORD  its code, signed (missing: 0)
//   "ErrorFails" REG_DWORD  non-zero: the service error query fails
// A value of another type or size counts as missing.
#pragma once

#include "platform/types.h"

constexpr LPCWSTR FERROW_STATE_KEY = u"Software\\Ferrow\\Network";
constexpr LPCWSTR FERROW_ZONE_HOURS = u"ZoneHours";
constexpr LPCWSTR FERROW_TIME_FAILS = u"TimeFails";
constexpr LPCWSTR FERROW_ERROR_KIND = u"ErrorKind";
constexpr LPCWSTR FERROW_ERROR_CODE = u"ErrorCode";
constexpr LPCWSTR FERROW_ERROR_FAILS = u"ErrorFails";

// Beyond this the zone could not be told from a negative one in the time's
// milliseconds field.
constexpr int FERROW_MAX_ZONE_HOURS = 20;
constexpr int FERROW_NO_ERROR = -1;

#define FERROW_ORDINAL_GET_SERVICE_ERROR 2
#define FERROW_ORDINAL_GET_NETWORK_TIME 3

// The platform clock's UTC time, with wMilliseconds holding the network's
// zone in whole hours as an unsigned 16-bit number (a negative h as 65536 + h).
typedef BOOL (*PFN_FERROW_GET_NETWORK_TIME)(SYSTEMTIME *time);
// result[0] the error kind (FERROW_NO_ERROR for none), result[1] its code.
typedef BOOL (*PFN_FERROW_GET_SERVICE_ERROR)(int result[2]);
