#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "device/DevicePath.h"
#include "files/FileObject.h"
#include "files/HostError.h"
#include "files/HostStat.h"
#include "files/ShareTable.h"
#include "internal/Utf.h"
#include "platform/files.h"
#include "platform/kernel.h"

using namespace plat;

namespace {

bool IsFsRoot(const std::string &host)
{
    return host == DeviceFsRoot();
}

// Maps an existing device file or folder and reads what the host knows of it.
bool MapExisting(LPCWSTR path, std::string *host, HostStat *st)
{
    if (!MapDevicePath(path, PathUse::Existing, host))
        return false;
    if (StatHost(*host, st))
        return true;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
}

std::string ParentOf(const std::string &host)
{
    return host.substr(0, host.rfind('/'));
}

bool CopyBytes(int from, int to)
{
    std::vector<BYTE> buffer(64 * 1024);
    for (;;) {
        ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            done += w;
        }
    }
}

// The copy keeps the source's last write time and read-only attribute.
void CopyAttributes(int from, int to)
{
    struct stat source;
    if (::fstat(from, &source) != 0)
        return;
    timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    ::futimens(to, times);
    if (!(source.st_mode & S_IWUSR))
        ::fchmod(to, source.st_mode & 07777 & ~kHostWriteBits);
}

// The path names of a copy or a move may not reach MAX_PATH units with their
// terminator.

bool ExceedsMaxPath(LPCWSTR path)
{
    if (!path)
        return false;
    size_t length = 0;
    while (path[length] && length < MAX_PATH)
        ++length;
    return length >= MAX_PATH;
}

// Whether the device reports room for the whole file, so that a full device
// (also the free space a device is set to report) fails before anything is
// written.
bool FitsFreeSpace(int fd)
{
    struct stat st;
    ULARGE_INTEGER available{};
    if (::fstat(fd, &st) != 0 || !GetDiskFreeSpaceExW(nullptr, &available, nullptr, nullptr))
        return true;
    return ULONGLONG(st.st_size) <= available.QuadPart;
}

// Renames over nothing: a target made meanwhile is never replaced.
bool RenameNoReplace(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return Fail(ERROR_ALREADY_EXISTS);
    if (errno != EINVAL)
        return FailFromErrno();
    // A host file system without the no-replace rename.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return Fail(ERROR_ALREADY_EXISTS);
    return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : FailFromErrno();
}

BOOL Move(LPCWSTR source, LPCWSTR target, DWORD flags)
{
    if (ExceedsMaxPath(source) || ExceedsMaxPath(target))
        return Fail(ERROR_FILENAME_EXCED_RANGE);
    std::string from;
    HostStat src;
    if (!MapExisting(source, &from, &src))
        return FALSE;
    std::vector<std::u16string> components;
    std::string to;
    if (!SplitDevicePath(target, Wildcards::Refused, &components) ||
        !MapDeviceComponents(components, PathUse::CreateLast, &to))
        return FALSE;
    if (IsFsRoot(from) || IsFsRoot(to))
        return Fail(ERROR_ACCESS_DENIED);
    if (src.isFile && ShareTable::Instance().IsOpen(src.key))
        return Fail(ERROR_SHARING_VIOLATION);
    HostStat dst;
    if (!StatHost(to, &dst))
        return RenameNoReplace(from, to);
    if (dst.key == src.key) {
        // The same file under another letter case: the name takes the new case.
        std::string renamed = ParentOf(to) + "/" + ToUtf8(components.back());
        return renamed == from || ::rename(from.c_str(), renamed.c_str()) == 0 ? TRUE : FailFromErrno();
    }
    if (!(flags & MOVEFILE_REPLACE_EXISTING))
        return Fail(ERROR_ALREADY_EXISTS);
    if (src.isDir || dst.isDir || dst.readOnly)
        return Fail(ERROR_ACCESS_DENIED);
    if (ShareTable::Instance().IsOpen(dst.key))
        return Fail(ERROR_SHARING_VIOLATION);
    // One rename over the target: a reader finds the old file or the new one,
    // never a half-written one.
    return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : FailFromErrno();
}

}  // namespace

extern "C" {

PLATFORM_API DWORD GetFileAttributesW(LPCWSTR path)
{
    std::string host;
    HostStat st;
    return MapExisting(path, &host, &st) ? AttributesOf(host, st) : INVALID_FILE_ATTRIBUTES;
}

PLATFORM_API BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    std::string host;
    HostStat st;
    if (!MapExisting(path, &host, &st))
        return FALSE;
    // Read-only, hidden and system are kept; the others are accepted. The
    // host keeps the extended attribute of a writable file only.
    mode_t mode = st.mode & 07777;
    if (st.readOnly && ::chmod(host.c_str(), mode | S_IWUSR) != 0)
        return FailFromErrno();
    if (!KeepAttributes(host, attributes)) {
        int error = errno;
        ::chmod(host.c_str(), mode);
        errno = error;
        return FailFromErrno();
    }
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~kHostWriteBits) : (mode | S_IWUSR);
    return ::chmod(host.c_str(), mode) == 0 ? TRUE : FailFromErrno();
}

PLATFORM_API BOOL DeleteFileW(LPCWSTR path)
{
    std::string host;
    HostStat st;
    if (!MapExisting(path, &host, &st))
        return FALSE;
    if (!st.isFile || st.readOnly)
        return Fail(ERROR_ACCESS_DENIED);
    if (ShareTable::Instance().IsOpen(st.key))
        return Fail(ERROR_SHARING_VIOLATION);
    return ::unlink(host.c_str()) == 0 ? TRUE : FailFromErrno();
}

PLATFORM_API BOOL CopyFileW(LPCWSTR source, LPCWSTR target, BOOL failIfExists)
{
    if (ExceedsMaxPath(source) || ExceedsMaxPath(target))
        return Fail(ERROR_FILENAME_EXCED_RANGE);
    bool existed = false;
    KRef<FileObject> in(OpenDeviceFile(source, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, &existed));
    if (!in)
        return FALSE;
    if (!FitsFreeSpace(in->Fd()))
        return Fail(ERROR_DISK_FULL);
    DWORD disposition = failIfExists ? CREATE_NEW : CREATE_ALWAYS;
    KRef<FileObject> out(OpenDeviceFile(target, GENERIC_WRITE, 0, disposition, 0, &existed));
    if (!out)
        return FALSE;
    if (!CopyBytes(in->Fd(), out->Fd())) {
        DWORD error = ErrorFromErrno(errno);
        std::string host;
        // No half copy stays behind.
        if (MapDevicePath(out->DevicePath().c_str(), PathUse::Existing, &host))
            ::unlink(host.c_str());
        return Fail(error);
    }
    CopyAttributes(in->Fd(), out->Fd());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

PLATFORM_API BOOL MoveFileW(LPCWSTR source, LPCWSTR target)
{
    return Move(source, target, 0);
}

PLATFORM_API BOOL MoveFileExW(LPCWSTR source, LPCWSTR target, DWORD flags)
{
    if (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return Fail(ERROR_INVALID_PARAMETER);
    return Move(source, target, flags);
}

PLATFORM_API BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string host;
    if (!MapDevicePath(path, PathUse::CreateLast, &host))
        return FALSE;
    if (::mkdir(host.c_str(), 0777) == 0)
        return TRUE;
    if (errno == EEXIST)
        return Fail(ERROR_ALREADY_EXISTS);
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
}

PLATFORM_API BOOL RemoveDirectoryW(LPCWSTR path)
{
    std::string host;
    HostStat st;
    if (!MapExisting(path, &host, &st))
        return FALSE;
    if (IsFsRoot(host))
        return Fail(ERROR_ACCESS_DENIED);
    if (!st.isDir)
        return Fail(ERROR_DIRECTORY);
    if (::rmdir(host.c_str()) == 0)
        return TRUE;
    return Fail(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
}

}  // extern "C"
