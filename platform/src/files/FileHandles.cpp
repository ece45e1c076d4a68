/*
 * Implements the Win32 calls on file handles over host descriptors. CreateFileW puts an opened
 * FileObject behind a handle; the other calls turn the handle back into a KRef held until they
 * return, check the access it was opened with where they need it, and work on the descriptor.
 * ReadFile, WriteFile, SetFilePointer and SetEndOfFile share the descriptor's one position, so
 * concurrent calls on a handle affect each other.
 */
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileObject.h"
#include "files/HostError.h"
#include "files/HostStat.h"
#include "platform/files.h"
#include "platform/kernel.h"

using namespace plat;

namespace {

// Moves up to `count` bytes with the host call, resuming after interrupts and
// short transfers; stops at the end of the file.
template <class Transfer>
bool TransferAll(Transfer transfer, DWORD count, DWORD *done)
{
    *done = 0;
    // Each round asks for the rest: with 4 of 10 bytes moved, the next call gets offset 4 and
    // count 6. *done stays right on failure too, so callers can report a partial transfer.
    while (*done < count) {
        ssize_t n = transfer(*done, count - *done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // The end of the file is no error: ReadFile there returns TRUE with 0 bytes read.
        if (n == 0)
            break;
        *done += DWORD(n);
    }
    return true;
}

DWORD FailPointer(DWORD error)
{
    SetLastError(error);
    return INVALID_SET_FILE_POINTER;
}

}  // namespace

extern "C" {

PLATFORM_API HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                                DWORD flags, HANDLE)
{
    bool existed = false;
    FileObject *file = OpenDeviceFile(path, access, share, disposition, flags, &existed);
    if (!file)
        return INVALID_HANDLE_VALUE;
    HANDLE handle = HandleFromObject(file);
    // No handle owns the object on this path, so it must be released here or its descriptor and
    // sharing entry would stay taken.
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        file->Release();
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return INVALID_HANDLE_VALUE;
    }
    // The last error carries news on success too: for these two dispositions it tells a file that
    // was already there from a new one. It is set last so that no later call changes it.
    bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buf, DWORD toRead, LPDWORD read, LPOVERLAPPED ov)
{
    if (read)
        *read = 0;
    // Overlapped transfers are refused. A null buffer passes only with a count of 0.
    if (ov || (!buf && toRead))
        return Fail(ERROR_INVALID_PARAMETER);
    KRef<FileObject> f = FileFromHandle(file);
    if (!f)
        return FALSE;
    if (!f->CanRead())
        return Fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    bool ok = TransferAll(
        [&](DWORD at, DWORD n) { return ::read(f->Fd(), static_cast<BYTE *>(buf) + at, n); }, toRead, &done);
    if (read)
        *read = done;
    return ok ? TRUE : FailFromErrno();
}

PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buf, DWORD toWrite, LPDWORD written, LPOVERLAPPED ov)
{
    if (written)
        *written = 0;
    if (ov || (!buf && toWrite))
        return Fail(ERROR_INVALID_PARAMETER);
    KRef<FileObject> f = FileFromHandle(file);
    if (!f)
        return FALSE;
    if (!f->CanWrite())
        return Fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    bool ok = TransferAll(
        [&](DWORD at, DWORD n) { return ::write(f->Fd(), static_cast<const BYTE *>(buf) + at, n); }, toWrite,
        &done);
    // Stored before the result is decided, so bytes written ahead of a host error are still
    // reported.
    if (written)
        *written = done;
    return ok ? TRUE : FailFromErrno();
}

// Computes an absolute 64-bit target, checks it and only then seeks, so a refused target leaves
// the position alone. With a high part both halves form one signed distance: high 0 and low -1
// mean 4294967295 bytes forward, high -1 and low -1 one byte back.
PLATFORM_API DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method)
{
    KRef<FileObject> f = FileFromHandle(file);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    // Without the high part the distance is a signed 32-bit value.
    int64_t offset = distanceHigh ? int64_t((uint64_t(uint32_t(*distanceHigh)) << 32) | uint32_t(distance))
                                  : int64_t(distance);
    int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(f->Fd(), 0, SEEK_CUR);
    } else if (method == FILE_END) {
        HostStat st;
        // -1 marks a failed stat the way lseek does, so that one check below covers both.
        base = StatHost(f->Fd(), &st) ? int64_t(st.size) : -1;
    } else if (method != FILE_BEGIN) {
        return FailPointer(ERROR_INVALID_PARAMETER);
    }
    if (base < 0)
        return FailPointer(ErrorFromErrno(errno));
    // base is not negative here, so only a positive offset can overflow. That test comes first and
    // keeps the sum from being computed when it would.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return FailPointer(ERROR_NEGATIVE_SEEK);
    int64_t target = base + offset;
    // Without a high part the position must fit the return value: 0xFFFFFFFF would read as
    // INVALID_SET_FILE_POINTER, and anything larger would be cut.
    if (!distanceHigh && target > int64_t(0xFFFFFFFEu))
        return FailPointer(ERROR_INVALID_PARAMETER);
    if (::lseek(f->Fd(), target, SEEK_SET) < 0)
        return FailPointer(ErrorFromErrno(errno));
    if (distanceHigh)
        *distanceHigh = LONG(uint64_t(target) >> 32);
    // A low part of 0xFFFFFFFF with a high part is a real position; callers
    // tell it from a failure by the cleared last error.
    SetLastError(ERROR_SUCCESS);
    return DWORD(uint64_t(target) & 0xFFFFFFFFu);
}

PLATFORM_API BOOL SetEndOfFile(HANDLE file)
{
    KRef<FileObject> f = FileFromHandle(file);
    if (!f)
        return FALSE;
    if (!f->CanWrite())
        return Fail(ERROR_ACCESS_DENIED);
    // The file ends at the current position: ftruncate cuts what follows or fills the gap with
    // zeros, and does not move the position.
    off_t at = ::lseek(f->Fd(), 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(f->Fd(), at) != 0)
        return FailFromErrno();
    return TRUE;
}

PLATFORM_API DWORD GetFileSize(HANDLE file, LPDWORD high)
{
    KRef<FileObject> f = FileFromHandle(file);
    HostStat st;
    if (!f)
        return INVALID_FILE_SIZE;
    if (!StatHost(f->Fd(), &st)) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    // A file of 5368709120 bytes gives high 1 and low 1073741824. A caller passing no high pointer
    // gets the low half alone.
    if (high)
        *high = DWORD(st.size >> 32);
    // A low half of 0xFFFFFFFF equals INVALID_FILE_SIZE; the cleared last error marks it as a real
    // size.
    SetLastError(ERROR_SUCCESS);
    return DWORD(st.size & 0xFFFFFFFFu);
}

PLATFORM_API BOOL FlushFileBuffers(HANDLE file)
{
    KRef<FileObject> f = FileFromHandle(file);
    if (!f)
        return FALSE;
    if (!f->CanWrite())
        return Fail(ERROR_ACCESS_DENIED);
    // fdatasync writes the data and the size needed to read it back, but may leave the timestamps
    // for later.
    return ::fdatasync(f->Fd()) == 0 ? TRUE : FailFromErrno();
}

PLATFORM_API BOOL GetFileTime(HANDLE file, LPFILETIME created, LPFILETIME accessed, LPFILETIME written)
{
    KRef<FileObject> f = FileFromHandle(file);
    if (!f)
        return FALSE;
    HostStat st;
    if (!StatHost(f->Fd(), &st))
        return FailFromErrno();
    if (created)
        *created = st.created;
    if (accessed)
        *accessed = st.accessed;
    if (written)
        *written = st.written;
    return TRUE;
}

}  // extern "C"
