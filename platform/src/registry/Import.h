// Laying a registry export file into the database: imports by the user, and
// the seed a device's registry starts with.
#pragma once

#include <vector>

#include "registry/RegFile.h"
#include "internal/DeviceDb.h"
#include "registry/Store.h"

namespace plat::reg {

// Writes the file's keys and values in the caller's transaction, reporting
// each key made and each value written or deleted. Deleting what is not
// there is no error.
LONG ApplyRegFile(Database &db, const RegFile &file, std::vector<Change> *changes);

// Lays the seed into a registry being created, inside the transaction that
// creates it. The seed is TESSALY_REGISTRY_SEED, else the project's default
// file. A seed that cannot be read is reported on stderr and left out whole:
// the registry starts without it rather than half seeded.
LONG ApplySeed(Database &db);

}  // namespace plat::reg
