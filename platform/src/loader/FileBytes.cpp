#include "loader/FileBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

namespace {

const BYTE kEmptyImage[1] = {0};
constexpr size_t kReadChunk = 64 * 1024;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

int OpenForReading(const std::string &path)
{
    return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// The size of an open regular file; false for anything else.
bool RegularFileSize(int fd, size_t *size)
{
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *size = size_t(st.st_size);
    return true;
}

// Everything up to the end of the file as it is now, whatever size it had
// when it was opened.
bool ReadToEnd(int fd, size_t sizeHint, std::vector<BYTE> *out)
{
    out->clear();
    out->reserve(sizeHint);
    for (;;) {
        size_t at = out->size();
        out->resize(at + kReadChunk);
        ssize_t n = read(fd, out->data() + at, kReadChunk);
        if (n < 0 && errno == EINTR) {
            out->resize(at);
            continue;
        }
        out->resize(at + (n > 0 ? size_t(n) : 0));
        if (n <= 0)
            return n == 0;
    }
}

}  // namespace

FileBytes::~FileBytes()
{
    if (m_mapped)
        munmap(const_cast<BYTE *>(m_data), m_size);
}

bool FileBytes::Map(const std::string &path)
{
    if (IsHeld())
        return false;
    FileDescriptor fd(OpenForReading(path));
    size_t size = 0;
    if (!RegularFileSize(fd.Get(), &size))
        return false;
    if (size == 0) {
        m_data = kEmptyImage;
        return true;
    }
    void *p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
    if (p == MAP_FAILED)
        return false;
    m_data = static_cast<const BYTE *>(p);
    m_size = size;
    m_mapped = true;
    return true;
}

bool FileBytes::Read(const std::string &path)
{
    if (IsHeld())
        return false;
    FileDescriptor fd(OpenForReading(path));
    size_t size = 0;
    if (!RegularFileSize(fd.Get(), &size) || !ReadToEnd(fd.Get(), size, &m_copy)) {
        m_copy.clear();
        return false;
    }
    m_data = m_copy.empty() ? kEmptyImage : m_copy.data();
    m_size = m_copy.size();
    return true;
}

}  // namespace plat
