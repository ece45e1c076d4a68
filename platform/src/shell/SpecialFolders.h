// The shell's special folders by folder id, for the calls that name them by
// path and by item list.
#pragma once

#include "platform/types.h"

namespace plat {

// The folder's device path, or null for an id the device does not know.
LPCWSTR SpecialFolderPath(int id);

}  // namespace plat
