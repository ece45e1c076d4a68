// The classes the platform serves itself, registered in HKEY_CLASSES_ROOT of
// every new device registry whatever seed file the device starts from.
#pragma once

#include "internal/DeviceDb.h"

namespace plat::reg {

// Writes the registrations in the caller's transaction.
LONG AddPlatformClasses(devicedb::Database &db);

}  // namespace plat::reg
