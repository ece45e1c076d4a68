// Shared by the automation's input helpers.
#pragma once

namespace plat::automation {

// Called on a thread owning windows, outside a modal loop: runs the thread
// until idle, so the effects of input are there when a helper returns. A
// modal loop runs its own queue, and other threads' windows are run by their
// own loops.
void SettleInput();

}  // namespace plat::automation
