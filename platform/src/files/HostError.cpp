/*
 * Turns host errno values into Win32 error codes and sets the last error, with helpers whose fixed
 * result, FALSE or nullptr, lets a caller report a failure and return in one statement.
 */
#include "files/HostError.h"

#include <cerrno>

#include "platform/kernel.h"

namespace plat {

DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    default:
        // EACCES, EPERM, EISDIR, ELOOP, EXDEV and whatever else the host refuses.
        return ERROR_ACCESS_DENIED;
    }
}

BOOL FailFromErrno()
{
    // Reads errno at this moment, so a caller must not run anything that may change it between the
    // failed call and this one.
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

std::nullptr_t FailNull(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

}  // namespace plat
