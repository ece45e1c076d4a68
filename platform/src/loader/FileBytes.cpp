/*
 * Fills a FileBytes object from a regular file, by a private read-only mapping or by a copy in
 * memory. A non-null data pointer marks the object as held, so it is set only once everything has
 * succeeded, and a held object refuses to be filled again.
 */
#include "loader/FileBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "internal/HostFd.h"

namespace plat {

namespace {

// Gives an empty file a non-null address, so that IsHeld is true with a size of 0.
const BYTE kEmptyImage[1] = {0};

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
    HostFd fd(OpenForReading(path));
    size_t size = 0;
    if (!RegularFileSize(fd.Get(), &size))
        return false;
    if (size == 0) {
        m_data = kEmptyImage;
        return true;
    }
    // The mapping does not need the descriptor once it is made.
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
    HostFd fd(OpenForReading(path));
    size_t size = 0;
    if (!RegularFileSize(fd.Get(), &size) || !ReadUpTo(fd.Get(), SIZE_MAX, &m_copy)) {
        // Drops what a failed read left behind, so a later attempt starts empty.
        m_copy.clear();
        return false;
    }
    m_data = m_copy.empty() ? kEmptyImage : reinterpret_cast<const BYTE *>(m_copy.data());
    m_size = m_copy.size();
    return true;
}

}  // namespace plat
