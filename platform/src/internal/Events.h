// Named events seen from inside the platform.
#pragma once

#include <string>

namespace plat {

// Sets the process's event of that name, as SetEvent would; false when no
// event has the name, which then stays unmade.
bool SetNamedEvent(const std::u16string &name);

}  // namespace plat
