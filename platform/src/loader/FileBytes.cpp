#include "loader/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

const BYTE kEmptyImage[1] = {0};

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

}  // namespace

MappedFile::~MappedFile()
{
    if (m_owned)
        munmap(const_cast<BYTE *>(m_data), m_size);
}

bool MappedFile::Map(const std::string &path)
{
    if (IsMapped())
        return false;
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_size == 0) {
        m_data = kEmptyImage;
        return true;
    }
    void *p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd.Get(), 0);
    if (p == MAP_FAILED)
        return false;
    m_data = static_cast<const BYTE *>(p);
    m_size = size_t(st.st_size);
    m_owned = true;
    return true;
}

}  // namespace plat
