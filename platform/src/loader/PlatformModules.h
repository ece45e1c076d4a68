// The modules libplatform.so serves itself: the names the device's own system
// libraries go by.
#pragma once

#include <string_view>

#include "platform/loader.h"

namespace plat {

struct PlatformModule {
    const char16_t *name;                    // folded file name
    bool servesPlatformExports;              // by name, every export of libplatform.so
    const MODULE_ORDINAL_EXPORT *ordinals;   // or null
};

const PlatformModule *FindPlatformModule(std::u16string_view key);

}  // namespace plat
