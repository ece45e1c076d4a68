// The platform clock. Host mode follows the host clocks; driven mode moves
// only when a test advances it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace plat {

// Milliseconds of the tick counter.
uint64_t ClockTicks();
// UTC as 100-ns intervals since 1601.
uint64_t ClockUtc();
bool ClockDriven();
// The host time in which the host-mode clock moves ms on (less than ms when
// TESSALY_CLOCK_RATE speeds it up), for waits on host primitives that end at
// a deadline of the platform clock. Never shorter than that.
std::chrono::microseconds ClockHostWait(uint64_t ms);
// Told after every advance of the driven clock (with the new tick count), and
// when the clock switches between host and driven mode, so deadlines can be
// looked at again. Listeners run on the advancing thread, one at a time;
// RemoveClockListener waits for a call in progress on another thread, so
// never remove a listener while holding a lock the listener takes.
// Returns an id for RemoveClockListener.
int AddClockListener(std::function<void(uint64_t ticks)> listener);
void RemoveClockListener(int id);

}  // namespace plat
