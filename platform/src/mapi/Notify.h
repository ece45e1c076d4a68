// The advise sinks of this process and the thread that hands them the store
// journal: changes of every process of the device, in sequence order.
#pragma once

#include <cstdint>

#include "platform/mapi.h"

namespace plat::mapi {

namespace notify {

// Registers a sink (AddRef'ed) for the events of one store; starts the
// thread, at the journal's end, for the first registration of the process.
HRESULT Advise(int64_t store, ULONG eventMask, LPMAPIADVISESINK sink, ULONG *connection);
// After it returns the sink is not called again; it is released.
HRESULT Unadvise(ULONG connection);
// A change of this process was committed: look at the journal now.
void Wake();
// Every registration ends and the thread stops (bounded wait).
void StopAll();
// Waits until the journal as it stands has been delivered; true when no
// thread runs or delivery caught up within timeoutMs.
bool WaitDelivered(DWORD timeoutMs);

}  // namespace notify

}  // namespace plat::mapi
