// Seconds since 1970: the caller's local times turned into the UTC the
// wire carries, through the device's time zone.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace mm1 {

uint64_t LocalToUtc(DWORD localSeconds);
// Now, UTC.
DWORD NowUtc();

}  // namespace mm1
