/*
 * Opens or creates the host file behind a device path under the Win32 rules for disposition,
 * sharing and the read-only attribute. OpenDeviceFile maps the path, looks at the file with
 * StatHost and hands over to OpenExisting or CreateNew. Both enter the open in the ShareTable, and
 * the ticket goes into the FileObject along with the descriptor.
 */
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device/DevicePath.h"
#include "files/FileObject.h"
#include "files/HostError.h"
#include "files/HostStat.h"
#include "files/ShareTable.h"
#include "platform/files.h"
#include "platform/kernel.h"

namespace plat {
namespace {

struct OpenRequest {
    std::string host;
    std::u16string devicePath;
    DWORD access;
    DWORD share;
    DWORD disposition;
    DWORD attributes;
};

int HostFlags(DWORD access)
{
    // O_NOFOLLOW makes the open fail if the last component is a symlink, in line with StatHost. An
    // access with neither read nor write still needs a host mode and gets O_RDONLY.
    int flags = O_CLOEXEC | O_NOFOLLOW;
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
        return flags | O_RDWR;
    return flags | ((access & GENERIC_WRITE) ? O_WRONLY : O_RDONLY);
}

bool WritesFile(const OpenRequest &req)
{
    // CREATE_ALWAYS empties the file even for a caller that asks only to read, so it counts as
    // writing against a read-only file.
    return (req.access & GENERIC_WRITE) || req.disposition == CREATE_ALWAYS || req.disposition == TRUNCATE_EXISTING;
}

// A file created with the read-only attribute is read-only for later opens;
// the handle that made it may still write.
void ApplyCreateAttributes(int fd, const OpenRequest &req)
{
    if (!(req.attributes & FILE_ATTRIBUTE_READONLY))
        return;
    struct stat st;
    // The mask 07777 drops the file type bits; a mode of 0644 then becomes 0444.
    if (::fstat(fd, &st) == 0)
        ::fchmod(fd, st.st_mode & 07777 & ~kHostWriteBits);
}

FileObject *OpenExisting(const OpenRequest &req, const HostStat &st)
{
    if (st.isDir || !st.isFile)
        return FailNull(ERROR_ACCESS_DENIED);
    if (req.disposition == CREATE_NEW)
        return FailNull(ERROR_FILE_EXISTS);
    if (st.readOnly && WritesFile(req))
        return FailNull(ERROR_ACCESS_DENIED);
    // Admitted before opening, so a refused open never truncates the file.
    uint64_t ticket = ShareTable::Instance().Admit(st.key, req.access, req.share);
    if (!ticket)
        return FailNull(ERROR_SHARING_VIOLATION);
    bool truncate = req.disposition == CREATE_ALWAYS || req.disposition == TRUNCATE_EXISTING;
    int fd = ::open(req.host.c_str(), HostFlags(req.access) | (truncate ? O_TRUNC : 0));
    HostStat opened;
    // The ticket was issued for st.key, so a descriptor that turns out to be another file must not
    // go on with it.
    if (fd < 0 || !StatHost(fd, &opened) || opened.key != st.key) {
        // Gone or replaced between the look and the open.
        DWORD error = fd < 0 ? ErrorFromErrno(errno) : ERROR_SHARING_VIOLATION;
        if (fd >= 0)
            ::close(fd);
        // Without this the failed open would stay in the table and could refuse later ones.
        ShareTable::Instance().Remove(st.key, ticket);
        return FailNull(error);
    }
    if (req.disposition == CREATE_ALWAYS)
        ApplyCreateAttributes(fd, req);
    return new FileObject(fd, st.key, ticket, req.access, req.devicePath);
}

FileObject *CreateNew(const OpenRequest &req)
{
    // O_EXCL makes the call fail with EEXIST if the file has appeared meanwhile; OpenDeviceFile
    // relies on that error to look again.
    int fd = ::open(req.host.c_str(), HostFlags(req.access) | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        // The file itself is being created, so ENOENT here means that a folder above it is
        // missing.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return nullptr;
    }
    HostStat st;
    uint64_t ticket = StatHost(fd, &st) ? ShareTable::Instance().Admit(st.key, req.access, req.share) : 0;
    if (!ticket) {
        ::close(fd);
        return FailNull(ERROR_SHARING_VIOLATION);
    }
    ApplyCreateAttributes(fd, req);
    return new FileObject(fd, st.key, ticket, req.access, req.devicePath);
}

bool ValidDisposition(DWORD access, DWORD disposition)
{
    // The range test relies on the dispositions being consecutive, from CREATE_NEW to
    // TRUNCATE_EXISTING.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING)
        return false;
    return disposition != TRUNCATE_EXISTING || (access & GENERIC_WRITE);
}

}  // namespace

FileObject *OpenDeviceFile(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, DWORD attributes,
                           bool *existed)
{
    *existed = false;
    if (!ValidDisposition(access, disposition))
        return FailNull(ERROR_INVALID_PARAMETER);
    bool mustExist = disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING;
    OpenRequest req{std::string(), std::u16string(), access, share, disposition, attributes};
    if (!MapDevicePath(path, mustExist ? PathUse::Existing : PathUse::CreateLast, &req.host))
        return nullptr;
    req.devicePath = DevicePathOfHost(req.host);
    // A second round only when another thread made the file between the look
    // and the exclusive create.
    for (int round = 0; round < 2; ++round) {
        HostStat st;
        if (StatHost(req.host, &st)) {
            *existed = true;
            return OpenExisting(req, st);
        }
        // Only ENOENT means the name is free; any other failure ends the open.
        if (errno != ENOENT)
            return FailNull(ErrorFromErrno(errno));
        if (mustExist)
            return FailNull(ERROR_FILE_NOT_FOUND);
        FileObject *created = CreateNew(req);
        // CREATE_NEW has to report the collision itself, while the other creating dispositions go
        // on to open the file just found.
        if (created || GetLastError() != ERROR_FILE_EXISTS || disposition == CREATE_NEW)
            return created;
    }
    // Reached when the file was absent at both looks but present at both creates.
    return FailNull(ERROR_SHARING_VIOLATION);
}

}  // namespace plat
