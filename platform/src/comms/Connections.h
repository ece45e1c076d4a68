// The connections and probes of this process, each behind a waitable handle
// that is signalled (auto-reset) at every status change, and the clock that
// brings a waiting request to its outcome.
#pragma once

#include "comms/Destinations.h"
#include "platform/connmgr.h"

namespace plat::comms {

// Accepts a checked request or probe of an existing destination, as the
// script says it turns out, and hands out its handle.
HANDLE OpenConnection(const CONNMGR_CONNECTIONINFO &info, const ConnMgrScript &script);
// False for a handle OpenConnection did not give.
bool ConnectionStatus(HANDLE handle, DWORD *status);
bool ConnectionRequest(HANDLE handle, CONNMGR_CONNECTIONINFO *info);
// Moves every open connection of the destination (of any destination for
// null) that is waiting, connected or suspended to status; returns how many
// changed. A connection so moved no longer waits for its outcome.
DWORD MoveConnections(const GUID *destination, DWORD status);

}  // namespace plat::comms
