// The phone's networks and which one the system works on now.
#pragma once

#include "platform/windows.h"

#define NET_GSM 1
#define NET_CDMA 2

// NET_CDMA when the phone serves two networks and last scanned a CDMA one;
// NET_GSM otherwise.
int Net_GetCurrentNetwork();
