// Owns one host file descriptor (a file, a socket, an inotify or event
// descriptor) and closes it when it goes.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace plat {

class HostFd {
public:
    HostFd() = default;
    explicit HostFd(int fd) : m_fd(fd) {}
    HostFd(HostFd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    HostFd &operator=(HostFd &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~HostFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Writes every byte, through interruptions; false on an error.
bool WriteAll(int fd, std::string_view bytes);
// Reads to the end of the file as it is now, or until limit bytes; false on
// an error.
bool ReadUpTo(int fd, size_t limit, std::string *bytes);

}  // namespace plat
