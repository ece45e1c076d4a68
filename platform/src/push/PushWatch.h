// Tells a router about every push renamed or written into the spool, on a
// thread of its own woken by inotify, so the router's event is set within
// moments of an arrival whichever process wrote it.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "internal/HostFd.h"

namespace plat::push {

class PushWatch {
public:
    using Arrival = std::function<void(const std::string &name)>;

    PushWatch() = default;
    ~PushWatch();
    PushWatch(const PushWatch &) = delete;
    PushWatch &operator=(const PushWatch &) = delete;

    // Watches the folder, calling onArrival with each new name that does not
    // start with '.', or with an empty name when the host dropped events (look
    // at the whole folder); false when the host cannot watch it.
    bool Start(const std::string &folder, Arrival onArrival);
    // Ends the thread; no call of onArrival runs once this returns.
    void Stop();

private:
    void Run();
    void Deliver(const char *events, size_t size);

    HostFd m_inotify;
    HostFd m_stop;
    Arrival m_arrival;
    std::thread m_thread;
};

}  // namespace plat::push
