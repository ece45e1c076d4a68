// Where a request goes: the URL it names and the proxy it goes through,
// chosen from the session's current profile. A WAP 2.0 profile with a
// gateway goes through that gateway as an HTTP proxy, one without goes
// direct; WAP 1.x has no HTTP road.
#pragma once

#include <string>

#include "tarvik/Tarvik.h"

namespace mm1 {

struct Road {
    std::string url;
    // Empty for a direct road; else "http://host:port".
    std::string proxy;
};

// A location libcurl may fetch: http or https, no space, control character
// or byte outside ASCII, and a host.
bool IsFetchable(const std::string &location);

// The road of a POST to the profile's MMS centre: 0, or MM1_RESULT_FAILED
// (no profile, an address that is not http or https, a bad gateway) or
// MM1_RESULT_UNREACHABLE (WAP 1.x, no address).
int RoadToCentre(const MM1_CONFIG *profile, Road &road);

// The road of a GET of location through the profile's gateway, with the
// same results.
int RoadToLocation(const MM1_CONFIG *profile, const std::string &location, Road &road);

}  // namespace mm1
