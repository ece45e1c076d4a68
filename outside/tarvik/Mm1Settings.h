// The system's MM1 settings the protocol calls obey, read from the registry
// each time (the settings page may change them at any moment).
#pragma once

#include "platform/types.h"

namespace mm1 {

// The key the MM1 settings are read from.
inline constexpr WCHAR kMm1Key[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";

// X-Mms-Report-Allowed: Yes unless "ReportAllowed" is 0 (default 1).
bool ReportAllowed();
// "RecvSizeLimitType" (default 0): non-zero lifts the receive limit of
// WAP 2.0 profiles.
DWORD ReceiveLimitType();

}  // namespace mm1
