// Where an icon object came from, for the shell's notification bubbles, and
// its size, for the controls that show one.
#pragma once

#include "platform/user.h"

namespace plat::gdi {

// The module and resource id LoadIconW or LoadImageW loaded the icon from
// (null and 0 for one loaded by name or made otherwise); false for a handle
// that is no icon.
bool IconSource(HICON icon, HINSTANCE *module, UINT *id);
// The icon's own size; false for a handle that is no icon.
bool IconSize(HICON icon, SIZE *size);

}  // namespace plat::gdi
