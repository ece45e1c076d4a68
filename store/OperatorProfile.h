// The MMS centre profile of the network operator the phone is registered
// with, and the message size limits of the current profile.
#pragma once

#include "core/text/CString.h"

// Makes the operator's profile current, creating it from the carrier list
// when the protocol library has none; 1 when the operator is in the carrier
// list and the work was done.
BOOL Config_SelectOperatorMmscProfile();
// Largest message sizes, in bytes, of the current network's profile.
DWORD Config_GetMaxSendSize();
DWORD Config_GetMaxRecvSize();
