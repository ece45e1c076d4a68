// The export table of the platform's module "wininet.dll".
#pragma once

#include "platform/loader.h"

namespace plat::inet {

// Callers bind these by name; the ordinals only number the table.
constexpr DWORD kOrdinalCanonicalizeUrl = 1;
constexpr DWORD kOrdinalCrackUrl = 2;

extern const MODULE_ORDINAL_EXPORT kModuleExports[];

}  // namespace plat::inet
