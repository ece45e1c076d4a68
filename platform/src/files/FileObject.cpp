/*
 * Ties a host descriptor to its entry in the sharing table. Closing the handle drops the entry,
 * while the descriptor lasts as long as the object, so a call still holding a reference can finish
 * on it.
 */
#include "files/FileObject.h"

#include <unistd.h>

#include "files/ShareTable.h"
#include "platform/files.h"

namespace plat {

FileObject::FileObject(int fd, FileKey key, uint64_t ticket, DWORD access, std::u16string devicePath)
    : KObject(KType::File), m_fd(fd), m_key(key), m_ticket(ticket), m_access(access),
      m_devicePath(std::move(devicePath))
{
}

FileObject::~FileObject()
{
    // Covers an object that was never given a handle, such as those CopyFileW opens.
    LeaveShareTable();
    ::close(m_fd);
}

void FileObject::OnClose()
{
    LeaveShareTable();
}

void FileObject::LeaveShareTable()
{
    if (m_ticket)
        ShareTable::Instance().Remove(m_key, m_ticket);
    // 0 means no entry is held, so the destructor's call after OnClose removes nothing twice.
    m_ticket = 0;
}

bool FileObject::CanRead() const
{
    return (m_access & GENERIC_READ) != 0;
}

bool FileObject::CanWrite() const
{
    return (m_access & GENERIC_WRITE) != 0;
}

KRef<FileObject> FileFromHandle(HANDLE file)
{
    // Only this area makes objects of the file type.
    return RefFromHandle<FileObject>(file, KType::File);
}

}  // namespace plat
