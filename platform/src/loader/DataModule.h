// A module loaded as data only: its resource image, nothing run.
#pragma once

#include <string>

#include "loader/ModuleImage.h"

namespace plat {

struct DataModule {
    std::string file;   // host path, which identifies it
    ModuleImage image;
    int loads = 0;
};

}  // namespace plat
