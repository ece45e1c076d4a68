// The "SIPPREF" system class, registered with the standard controls so
// dialogs can hold one before the process's first shell call.
#pragma once

#include "platform/user.h"

namespace plat::shellui {

WNDCLASSW SipPrefClass();

}  // namespace plat::shellui
