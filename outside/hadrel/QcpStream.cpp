/*
 * Turns the caller's C stream calls into a size query and positioned reads; each read seeks from
 * the start, so the position Size leaves behind does not matter.
 */
#include "QcpStream.h"

#include <climits>

namespace hadrel {

namespace {
constexpr int kSeekSet = 0;
constexpr int kSeekEnd = 2;
}  // namespace

bool QcpStream::Size(uint64_t *size)
{
    if (m_ops.seek(m_file, 0, kSeekEnd) != 0)
        return false;
    long end = m_ops.tell(m_file);
    if (end < 0)
        return false;
    *size = static_cast<uint64_t>(end);
    return true;
}

bool QcpStream::ReadAt(uint64_t offset, void *buffer, size_t count)
{
    // Refused here because the cast below could change the offset.
    if (offset > static_cast<uint64_t>(LONG_MAX))
        return false;
    if (m_ops.seek(m_file, static_cast<long>(offset), kSeekSet) != 0)
        return false;
    return m_ops.read(buffer, 1, count, m_file) == count;
}

}  // namespace hadrel
