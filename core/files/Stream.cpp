/*
 * Implements one stream record over two backings, told apart by its kind. The open functions turn
 * a mode into CreateFileW arguments, go through the shell's DRM calls, or wrap a caller's buffer,
 * and end in a heap record from NewStream. Reads, writes, seeks and tells on a file go to the
 * system, which keeps the file position; on memory they use the record's own size and position,
 * held within 0..size. A record lives until Stream_Close frees it, and nothing here locks it.
 */
#include "core/files/Stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/media/ShellDrm.h"

namespace {

// The CreateFileW arguments for a stream mode, and whether the file pointer must then be moved to
// the end.
struct OpenMode {
    DWORD access;
    DWORD share;
    DWORD disposition;
    bool toEnd;
};

// Looks at the low word only: 0x10002 opens as 2, for writing. Values without a case,
// STREAM_MODE_DRM_READ among them, open for reading. Modes that can write share the file with
// nobody; plain reading lets other readers in.
OpenMode OpenModeOf(DWORD mode)
{
    switch (LOWORD(mode)) {
    case STREAM_MODE_WRITE:
        return {GENERIC_WRITE, 0, CREATE_ALWAYS, false};
    case STREAM_MODE_APPEND:
        return {GENERIC_WRITE, 0, OPEN_ALWAYS, true};
    case STREAM_MODE_READWRITE:
        return {GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, false};
    case STREAM_MODE_CREATE_RW:
        return {GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, false};
    case STREAM_MODE_APPEND_RW:
        return {GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, true};
    default:
        return {GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, false};
    }
}

// Gives null when memory runs out and leaves the handle untouched, so the caller must decide what
// becomes of it.
IO_STREAM *NewStream(HANDLE handle, DWORD kind, DWORD size)
{
    auto *stream = static_cast<IO_STREAM *>(malloc(sizeof(IO_STREAM)));
    if (stream)
        *stream = {handle, kind, size, 0};
    return stream;
}

// The stream owns the file from here on; without a record the file is closed.
IO_STREAM *NewFileStream(HANDLE file)
{
    IO_STREAM *stream = NewStream(file, STREAM_KIND_FILE, 0);
    if (!stream)
        CloseHandle(file);
    return stream;
}

// Keeps the order verify, open, commit: the rights are checked by path, but are committed on the
// open file's handle, so a file that fails to open uses none up. Null means that a step before the
// commit failed or that no record could be made.
IO_STREAM *OpenProtectedFile(const ShellDrm &shell, LPCWSTR path, const DRM_OPEN_OPTIONS &options)
{
    DWORD status = 0;
    DWORD verifyFlags = options.ownerWindow ? 0 : 1;
    HRESULT result = shell.verifyRights(options.ownerWindow, path, options.right, verifyFlags, &status);
    if (FAILED(result)) {
        // Only a caller that means to use the content hears about missing rights.
        if (options.consume)
            shell.handleError(options.ownerWindow, result, path, 0, &status);
        return nullptr;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    result = shell.createFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr, &file);
    // Unlike missing rights, a failure to open after the rights were verified is reported whatever
    // options.consume says.
    if (FAILED(result)) {
        shell.handleError(options.ownerWindow, result, path, 0, &status);
        return nullptr;
    }
    if (options.consume)
        shell.commitRights(file, options.right, 1);
    return NewFileStream(file);
}

// Points one past the buffer when position equals size, so use it only after MemoryLeft has given
// a non-zero count.
BYTE *MemoryAt(const IO_STREAM *stream)
{
    return static_cast<BYTE *>(stream->handle) + stream->position;
}

// The comparison keeps the unsigned subtraction from wrapping: size 10 and position 12 give 0, not
// 4294967294.
DWORD MemoryLeft(const IO_STREAM *stream)
{
    return stream->position < stream->size ? stream->size - stream->position : 0;
}

// Works out the target in 64 bits, so that neither a negative offset nor a large size wraps before
// the clamp. With size 100 and position 90, +20 from the current position gives 110 and lands on
// 100; -120 from the end gives -20 and lands on 0. Both count as success. An unknown origin leaves
// the position alone and returns 1.
int SeekMemory(IO_STREAM *stream, int origin, LONG offset)
{
    int64_t target = stream->position;
    int result = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        target = offset;
        break;
    case STREAM_SEEK_END:
        target = int64_t{stream->size} + offset;
        break;
    case STREAM_SEEK_CUR:
        target = int64_t{stream->position} + offset;
        break;
    default:
        result = 1;
        break;
    }
    stream->position = static_cast<DWORD>(std::clamp<int64_t>(target, 0, stream->size));
    return result;
}

// The numbers cannot be passed straight through: STREAM_SEEK_END is 1, which is the platform's
// FILE_CURRENT. An unknown origin counts from the beginning, where a memory stream would refuse to
// move.
DWORD FileMethodOf(int origin)
{
    if (origin == STREAM_SEEK_END)
        return FILE_END;
    if (origin == STREAM_SEEK_CUR)
        return FILE_CURRENT;
    return FILE_BEGIN;
}

}  // namespace

IO_STREAM *Stream_OpenFile(LPCWSTR path, DWORD mode)
{
    OpenMode open = OpenModeOf(mode);
    HANDLE file = CreateFileW(path, open.access, open.share, nullptr, open.disposition, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    // The move to the end happens once, at opening; after a later seek, writes go wherever that
    // seek left the pointer.
    if (open.toEnd)
        SetFilePointer(file, 0, nullptr, FILE_END);
    return NewFileStream(file);
}

IO_STREAM *Stream_OpenDrmFile(LPCWSTR path, DWORD mode, const DRM_OPEN_OPTIONS *options)
{
    if (LOWORD(mode) != STREAM_MODE_DRM_READ || !options)
        return nullptr;
    // Without the shell's DRM calls a protected file cannot be told from a
    // plain one, so nothing is opened.
    const ShellDrm &shell = ShellDrm::Get();
    if (!shell.isDrm || !shell.createFile || !shell.handleError || !shell.verifyRights || !shell.commitRights)
        return nullptr;
    BOOL isDrm = FALSE;
    if (FAILED(shell.isDrm(path, &isDrm)))
        return nullptr;
    // The mode passed on is STREAM_MODE_DRM_READ, which OpenModeOf turns into plain shared
    // reading.
    if (!isDrm)
        return Stream_OpenFile(path, mode);
    return OpenProtectedFile(shell, path, *options);
}

IO_STREAM *Stream_OpenMemory(void *buffer, DWORD size)
{
    return NewStream(buffer, STREAM_KIND_MEMORY, size);
}

int Stream_Close(IO_STREAM *stream)
{
    if (!stream)
        return 0;
    int result = 0;
    if (stream->kind == STREAM_KIND_FILE)
        result = CloseHandle(stream->handle);
    else if (stream->kind == STREAM_KIND_MEMORY)
        result = 1;
    else
        return 0;
    // The record goes even when CloseHandle fails, so the pointer must not be used again whatever
    // the result says.
    free(stream);
    return result;
}

DWORD Stream_GetSize(IO_STREAM *stream)
{
    if (!stream)
        return 0;
    if (stream->kind == STREAM_KIND_FILE) {
        DWORD size = GetFileSize(stream->handle, nullptr);
        // A failed query and an empty file both give 0.
        return size == INVALID_FILE_SIZE ? 0 : size;
    }
    return stream->kind == STREAM_KIND_MEMORY ? stream->size : 0;
}

DWORD Stream_Read(IO_STREAM *stream, void *buffer, DWORD count)
{
    if (!stream || !buffer)
        return 0;
    if (stream->kind == STREAM_KIND_FILE) {
        DWORD read = 0;
        return ReadFile(stream->handle, buffer, count, &read, nullptr) ? read : 0;
    }
    if (stream->kind != STREAM_KIND_MEMORY)
        return 0;
    // With size 10, position 8 and count 5, n is 2 and the position becomes 10; the next read
    // gives 0, the sign of the end.
    DWORD n = std::min(count, MemoryLeft(stream));
    if (n)
        memcpy(buffer, MemoryAt(stream), n);
    stream->position += n;
    return n;
}

DWORD Stream_Write(IO_STREAM *stream, const void *buffer, DWORD count)
{
    if (!stream || !buffer)
        return 0;
    if (stream->kind == STREAM_KIND_FILE) {
        DWORD written = 0;
        return WriteFile(stream->handle, buffer, count, &written, nullptr) ? written : 0;
    }
    if (stream->kind != STREAM_KIND_MEMORY)
        return 0;
    // The buffer never grows: what does not fit is not written.
    DWORD n = std::min(count, MemoryLeft(stream));
    if (n)
        memcpy(MemoryAt(stream), buffer, n);
    stream->position += n;
    return n;
}

int Stream_Seek(IO_STREAM *stream, int origin, LONG offset)
{
    if (!stream)
        return -1;
    if (stream->kind == STREAM_KIND_FILE)
        return SetFilePointer(stream->handle, offset, nullptr, FileMethodOf(origin)) == INVALID_SET_FILE_POINTER
                   ? -1
                   : 0;
    return stream->kind == STREAM_KIND_MEMORY ? SeekMemory(stream, origin, offset) : 0;
}

DWORD Stream_Tell(IO_STREAM *stream)
{
    if (!stream)
        return 0;
    if (stream->kind == STREAM_KIND_FILE) {
        // Moving by zero bytes from the current place changes nothing and returns the file
        // position.
        DWORD position = SetFilePointer(stream->handle, 0, nullptr, FILE_CURRENT);
        return position == INVALID_SET_FILE_POINTER ? 0 : position;
    }
    return stream->kind == STREAM_KIND_MEMORY ? stream->position : 0;
}
