// The Connection Manager's registry state: its destination networks and the
// script that decides how requests turn out. Any process may have written
// it, so every read checks type and size.
#pragma once

#include <optional>
#include <string>

#include "platform/connmgr.h"

namespace plat::comms {

struct Destination {
    GUID guid;
    std::u16string description;
};

// The destination at index in creation order, counting only subkeys that
// name a readable GUID.
std::optional<Destination> DestinationAt(int index);
bool DestinationExists(REFGUID guid);

// The values of CONNMGR_SCRIPT_KEY, defaults filled in.
struct ConnMgrScript {
    bool refuse;
    bool path;
    DWORD delay;
    DWORD outcome;  // connected or a failure status
    bool probeReady;
};
ConnMgrScript ReadConnMgrScript();

bool IsFailureStatus(DWORD status);

}  // namespace plat::comms
