// The CDMA network's part in message times, the own number and send and
// retrieve errors, on the editions for CDMA networks. The network is reached
// through the CDMA support library (QVR_Global::GetCdmaDll); without it every
// function falls back or declines as its comment says. Nothing is shown or
// logged: each reports only by its result.
#pragma once

#include "core/text/CString.h"

class CMsgProps;

// The result of Time_ApplyCdmaZoneOffset when the library has no time call.
constexpr ULONGLONG CDMA_NO_TIME = ~0ULL;

// Seconds since 1970 of the network's UTC time, or -1 when the network time
// is not used here (CDMA time stamps off, GSM rules, setting CdmaTime on, no
// library). The device's local time stands in when the library cannot tell.
int Time_GetCdmaNetworkTime();

// Shifts a time in 100-ns units between UTC and the network's local time,
// stores it back and returns it. Without CDMA time stamps it stays as it is;
// with setting CdmaTime on, or when the network cannot tell its zone, the
// device's own zone is used; without the library it stays as it is; when the
// library has no time call the result is CDMA_NO_TIME and the time is kept.
// props are those of the message the time belongs to, or null.
ULONGLONG Time_ApplyCdmaZoneOffset(ULONGLONG *time, BOOL toLocal, CMsgProps *props);

// Moves a time into the network's local time where CDMA time stamps apply
// (setting EnableCDMATimeStamp and a CDMA network for the message); otherwise
// the time stays as it is and the setting is returned. Where they apply, the
// result says whether the shifted time could be converted back; a time that
// cannot be converted gives 0 and stays as it is.
BOOL Time_ApplyCdmaTimeStamp(SYSTEMTIME *time, CMsgProps *props);

// The own number (the MDN) in international form: empty unless CDMA time
// stamps apply and setting CdmaTime is not -1. The first number found in a
// process is also written, unflushed, to the edition's MDN carrier header.
CString *Addr_GetOwnCdmaNumber(CString *out, BOOL withPlus);

// The network's current service error as one of the system's error numbers
// (-300 to -315), or -1 for none or when it cannot be asked.
int Cdma_GetServiceError();
