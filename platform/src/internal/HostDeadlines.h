// The host clock has no one to advance it, so a part of the platform that
// keeps deadlines gives them to a thread of its own, which waits for each one.
// On a driven clock that thread sleeps: the part fires from its clock
// listener, on the advancing thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace plat {

struct HostDeadlineClock {
    uint64_t (*now)();
    uint64_t unitsPerMs;
};

// Never returns: run it on a detached thread of an object that is never
// destroyed. `lock` holds the part's mutex; `next` (the earliest deadline on
// the clock's scale, UINT64_MAX for none) and `fire` (given the time now) run
// under it, and `fire` may release and retake it. Notify `changed` whenever a
// deadline is set or the clock switches mode.
[[noreturn]] void WaitForHostDeadlines(std::unique_lock<std::mutex> &lock, std::condition_variable &changed,
                                       HostDeadlineClock clock, const std::function<uint64_t()> &next,
                                       const std::function<void(uint64_t now)> &fire);

}  // namespace plat
