// Mutexes seen from the waits.
#pragma once

#include "platform/types.h"

namespace plat {

// Waits for h as WaitForSingleObject does when h is a mutex: true with the
// wait's result; false, untouched, for any other handle.
bool WaitIfMutex(HANDLE h, DWORD ms, DWORD *result);

}  // namespace plat
