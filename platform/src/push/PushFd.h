// Owns one host file descriptor of the push router.
#pragma once

#include <unistd.h>

#include <utility>

namespace plat::push {

// Closes the descriptor on destruction, -1 standing for none; a move empties the source, while
// move assignment swaps, so the target's old descriptor stays open until the source object is
// destroyed.
class PushFd {
public:
    PushFd() = default;
    explicit PushFd(int fd) : m_fd(fd) {}
    PushFd(PushFd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    PushFd &operator=(PushFd &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~PushFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace plat::push
