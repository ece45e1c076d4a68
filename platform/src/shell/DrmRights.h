// Rights objects (OMA rights expression language 1.0, XML form) and what
// they grant. Elements are matched by local name, whatever the prefixes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat {

// One usable right: a count (-1 unlimited) and an optional window of dates
// in seconds since 1601 UTC (0: open on that side).
struct DrmGrant {
    DWORD right = 0;
    int remaining = -1;
    int64_t notBefore = 0;
    int64_t notAfter = 0;
};

struct DrmRightsObject {
    std::string assetUid;
    // Play, display, execute and print permissions that carry only count and
    // datetime constraints; a permission under any other constraint grants nothing.
    std::vector<DrmGrant> grants;
};

// False when the text is not a rights object.
bool ParseDrmRights(std::string_view xml, DrmRightsObject *rights);

// Seconds since 1601 UTC of "YYYY-MM-DDThh:mm:ss" with an optional "Z";
// false for any other text.
bool ParseDrmDateTime(std::string_view text, int64_t *seconds);

// The platform clock in the same unit.
int64_t DrmNow();

}  // namespace plat
