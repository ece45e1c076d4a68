// The export tables of the platform's modules "cellcore.dll" (the Connection
// Manager), "ril.dll" (the radio interface) and "phone.dll" (calls and the
// call log).
#pragma once

#include "platform/loader.h"

namespace plat::comms {

// The enumeration is bound by its ordinal; the other calls go by name and
// their ordinals only number the table.
extern const MODULE_ORDINAL_EXPORT kCellcoreExports[];
// Bound by name; the ordinals only number the table.
extern const MODULE_ORDINAL_EXPORT kRilExports[];
// Bound by ordinal.
extern const MODULE_ORDINAL_EXPORT kPhoneExports[];

}  // namespace plat::comms
