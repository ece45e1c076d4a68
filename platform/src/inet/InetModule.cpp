/*
 * Ties each exported name and ordinal to the function that serves it; a row of nulls ends the
 * table.
 */
#include "inet/InetModule.h"

#include "platform/inet.h"

namespace plat::inet {

const MODULE_ORDINAL_EXPORT kModuleExports[] = {
    {kOrdinalCanonicalizeUrl, "InternetCanonicalizeUrlW", reinterpret_cast<void *>(&InternetCanonicalizeUrlW)},
    {kOrdinalCrackUrl, "InternetCrackUrlW", reinterpret_cast<void *>(&InternetCrackUrlW)},
    {0, nullptr, nullptr},
};

}  // namespace plat::inet
