// The phone and connection state of a new device and its data destinations,
// written when its registry is made, whatever seed file the device starts
// from.
#pragma once

#include "internal/DeviceDb.h"

namespace plat::reg {

// Writes the state in the caller's transaction; nobody is notified, as the
// registry is only being made.
LONG AddPlatformState(devicedb::Database &db);

}  // namespace plat::reg
