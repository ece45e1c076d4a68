// The export table of the platform's module "cellcore.dll" (the Connection
// Manager).
#pragma once

#include "platform/loader.h"

namespace plat::comms {

// The enumeration is bound by its ordinal; the other calls go by name and
// their ordinals only number the table.
extern const MODULE_ORDINAL_EXPORT kCellcoreExports[];

}  // namespace plat::comms
