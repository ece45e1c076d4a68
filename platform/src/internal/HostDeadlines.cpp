/*
 * Sleeps on a condition variable until the earliest deadline is due, then fires it with the
 * caller's lock held, asking for the deadline afresh after every wake-up.
 */
#include "internal/HostDeadlines.h"

#include <chrono>

#include "internal/Clock.h"

namespace plat {

void WaitForHostDeadlines(std::unique_lock<std::mutex> &lock, std::condition_variable &changed,
                          HostDeadlineClock clock, const std::function<uint64_t()> &next,
                          const std::function<void(uint64_t now)> &fire)
{
    for (;;) {
        uint64_t due = next();
        // This wait has no timeout, so a notify on `changed` has to end it.
        if (due == UINT64_MAX || ClockDriven()) {
            changed.wait(lock);
            continue;
        }
        uint64_t now = clock.now();
        if (due > now) {
            // Rounded up, so the wake-up never comes before the deadline.
            changed.wait_for(lock, ClockHostWait((due - now + clock.unitsPerMs - 1) / clock.unitsPerMs));
            continue;
        }
        fire(now);
    }
}

}  // namespace plat
