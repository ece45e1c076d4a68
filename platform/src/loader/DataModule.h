// A module loaded as data only: its file mapped read-only, nothing run.
#pragma once

#include <string>

#include "loader/MappedFile.h"

namespace plat {

struct DataModule {
    std::string file;   // host path, which identifies it
    MappedFile image;
    int loads = 0;
};

}  // namespace plat
