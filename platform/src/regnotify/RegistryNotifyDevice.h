// Registry watches between the processes of one device: each watch is
// recorded in the device's run table, each write of this process is told to
// the other processes whose watches it concerns, and their notices reach this
// process's hub.
#pragma once

#include <cstdint>

#include "regnotify/RegistryNotifyState.h"

namespace plat::regnotify {

// Records a watch for the other processes and makes sure this process
// listens for their notices; its row id, 0 when the device has no run table.
int64_t PublishWatch(const WatchTarget &target);
void WithdrawWatch(int64_t id);

}  // namespace plat::regnotify
