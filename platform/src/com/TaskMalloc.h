// The task allocator object of the process, for the calls that hand it out.
#pragma once

#include "platform/com.h"

namespace plat::com {

// One object for the life of the process; references on it are not counted.
IMalloc *TaskMalloc();

}  // namespace plat::com
