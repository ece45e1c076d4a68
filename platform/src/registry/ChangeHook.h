// The in-process listener told of every committed registry write.
#pragma once

#include <vector>

#include "platform/registry.h"
#include "registry/Store.h"

namespace plat::reg {

// Tells the listener, if any, of each change in order. Called with no
// registry lock held, so the listener may use the registry itself.
void NotifyChanges(const std::vector<Change> &changes);

// The one who tells other processes of the device; it hears of every
// change, whether or not this process watches anything.
using DeviceListener = void (*)(const std::vector<Change> &changes);
void SetDeviceListener(DeviceListener listener);

// This process's registry notifications, told of each change before the hook
// of Reg_SetChangeHook: that one is a program's to set and clear, and
// clearing it must not silence the process's watches.
void SetNotifyListener(REG_CHANGE_HOOK listener, void *context);

}  // namespace plat::reg
