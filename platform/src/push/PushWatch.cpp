/*
 * Turns inotify events of one folder into callbacks on a thread of its own. Start makes both
 * descriptors and the watch before it launches Run, which sleeps in poll until the folder changes
 * or Stop writes to the eventfd. Run hands what it reads to Deliver, which walks the records.
 */
#include "push/PushWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace plat::push {

PushWatch::~PushWatch()
{
    Stop();
}

bool PushWatch::Start(const std::string &folder, Arrival onArrival)
{
    m_inotify = HostFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    m_stop = HostFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!m_inotify || !m_stop)
        return false;
    // A writer renames a finished push in; a push written in place counts
    // once it is closed.
    if (::inotify_add_watch(m_inotify.Get(), folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR) < 0)
        return false;
    // Set before the thread starts, as that thread reads it without a lock.
    m_arrival = std::move(onArrival);
    m_thread = std::thread([this] { Run(); });
    return true;
}

void PushWatch::Stop()
{
    // There is no thread after a failed Start or an earlier Stop, so the destructor may follow
    // either.
    if (!m_thread.joinable())
        return;
    uint64_t one = 1;
    while (::write(m_stop.Get(), &one, sizeof(one)) < 0 && errno == EINTR) {
    }
    m_thread.join();
}

void PushWatch::Run()
{
    alignas(inotify_event) char buffer[4096];
    pollfd fds[2] = {{m_inotify.Get(), POLLIN, 0}, {m_stop.Get(), POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the folder's events, so a steady stream of arrivals cannot hold up a
        // stop.
        if (fds[1].revents)
            return;
        ssize_t n = ::read(m_inotify.Get(), buffer, sizeof(buffer));
        if (n > 0)
            Deliver(buffer, size_t(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

void PushWatch::Deliver(const char *events, size_t size)
{
    size_t offset = 0;
    while (offset + sizeof(inotify_event) <= size) {
        const auto *event = reinterpret_cast<const inotify_event *>(events + offset);
        // Records vary in length: len counts the name with its padding, and is 0 when there is no
        // name.
        offset += sizeof(inotify_event) + event->len;
        if (event->mask & IN_Q_OVERFLOW)
            m_arrival(std::string());
        else if (event->len != 0 && event->name[0] != '.')
            m_arrival(event->name);
    }
}

}  // namespace plat::push
