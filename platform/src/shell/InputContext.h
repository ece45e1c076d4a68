// The input class SHSetInputContext recorded for a window, which the input
// panel reads to offer the keys that suit the field.
#pragma once

#include <string>

#include "platform/user.h"

namespace plat::shellui {

// Empty when none was recorded.
std::u16string InputClassOf(HWND hwnd);

}  // namespace plat::shellui
