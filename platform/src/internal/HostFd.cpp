/*
 * Loops over the raw read and write calls, which may move fewer bytes than asked or be interrupted
 * by a signal.
 */
#include "internal/HostFd.h"

#include <algorithm>
#include <cerrno>

namespace plat {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool ReadUpTo(int fd, size_t limit, std::string *bytes)
{
    bytes->clear();
    while (bytes->size() < limit) {
        size_t at = bytes->size();
        // Grown by one chunk at most and cut back to what arrived: a limit of 100000 asks for
        // 65536 bytes, then 34464.
        bytes->resize(at + std::min(kReadChunk, limit - at));
        ssize_t n = ::read(fd, bytes->data() + at, bytes->size() - at);
        bytes->resize(at + size_t(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
    }
    return true;
}

}  // namespace plat
