// The device's Internet favourites as the tools read them: the store of the
// messaging forms, loaded through a hidden window of the program's own.
#pragma once

#include <memory>

#include "core/files/Favorites.h"

// The store read whole; null when its folder cannot be read.
std::unique_ptr<CFavorites> Tool_LoadFavorites();
