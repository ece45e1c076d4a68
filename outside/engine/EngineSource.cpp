/*
 * Opens a file for reading and offers sequential reads, 64-bit seeks and a bounded whole-file read
 * over one handle. Open asks the callbacks whether the path is protected and picks the plain or
 * the rights-checked route; after that both kinds of handle are used alike. The size is taken
 * once, at construction, and ReadAll depends on it.
 */
#include "EngineSource.h"

#include <cstdio>

#include "platform/shell.h"

namespace {

constexpr DWORD kNoUiFlag = 1;
constexpr DWORD kCommitFlags = 1;

// Without a check callback every file counts as plain.
bool IsProtected(LPCWSTR path, const ENGINE_CALLBACKS &callbacks) {
    return callbacks.pfnDrmCheckFile && callbacks.pfnDrmCheckFile(path, FALSE, nullptr) != 0;
}

// The rights are verified before a byte is read and, when the request asks
// for it, committed on the opened handle.
HANDLE OpenProtected(LPCWSTR path, const ENGINE_CALLBACKS &callbacks, EngineUse use) {
    if (callbacks.pfnDrmCanUse && !callbacks.pfnDrmCanUse(path))
        return INVALID_HANDLE_VALUE;
    DRM_OPEN_OPTIONS options = {0, nullptr, 1};
    if (callbacks.pfnDrmOpenOptions)
        callbacks.pfnDrmOpenOptions(&options, path, use);
    DWORD status = 0;
    HRESULT hr = FileDrmVerifyRights(options.ownerWindow, path, options.right,
                                     options.ownerWindow ? 0 : kNoUiFlag, &status);
    if (FAILED(hr)) {
        // A failed rights check is reported to the user only when the request would consume
        // rights; otherwise it fails quietly.
        if (options.consume)
            FileDrmHandleError(options.ownerWindow, hr, path, 0, &status);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    hr = FileDrmCreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr, &file);
    if (FAILED(hr) || file == INVALID_HANDLE_VALUE || !file) {
        FileDrmHandleError(options.ownerWindow, hr, path, 0, &status);
        return INVALID_HANDLE_VALUE;
    }
    // Committing comes last, so a file that could not be opened commits nothing.
    if (options.consume)
        FileDrmCommitRights(file, options.right, kCommitFlags);
    return file;
}

}  // namespace

std::unique_ptr<EngineSource> EngineSource::Open(LPCWSTR path, const ENGINE_CALLBACKS &callbacks, EngineUse use,
                                                 bool *refused) {
    if (refused)
        *refused = false;
    if (!path || !*path)
        return nullptr;
    const bool isProtected = IsProtected(path, callbacks);
    HANDLE file = isProtected ? OpenProtected(path, callbacks, use)
                              : CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE || !file) {
        // Set for a protected file that failed at any step, the opening itself included.
        if (refused)
            *refused = isProtected;
        return nullptr;
    }
    return std::unique_ptr<EngineSource>(new EngineSource(file));
}

EngineSource::EngineSource(HANDLE file) : m_file(file) {
    DWORD high = 0;
    // A low half of 0xFFFFFFFF can be part of a real size, so the last error, cleared beforehand,
    // tells it from a failure. On failure the size stays 0.
    SetLastError(NO_ERROR);
    DWORD low = GetFileSize(m_file.Get(), &high);
    if (low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR)
        m_size = (static_cast<int64_t>(high) << 32) | low;
}

int EngineSource::Read(uint8_t *buffer, int count) {
    if (count <= 0)
        return 0;
    DWORD read = 0;
    if (!ReadFile(m_file.Get(), buffer, static_cast<DWORD>(count), &read, nullptr))
        return -1;
    return static_cast<int>(read);
}

int64_t EngineSource::Seek(int64_t offset, int whence) {
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return -1;
    DWORD method = whence == SEEK_SET ? FILE_BEGIN : whence == SEEK_END ? FILE_END : FILE_CURRENT;
    // Carries the offset's upper half in and the new position's upper half out. An offset of 5 GiB
    // splits into high 1 and low 0x40000000.
    LONG high = static_cast<LONG>(offset >> 32);
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(m_file.Get(), static_cast<LONG>(offset & 0xFFFFFFFF), &high, method);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return -1;
    return (static_cast<int64_t>(high) << 32) | low;
}

bool EngineSource::ReadAll(std::string *bytes, int64_t limit) {
    // The limit is checked before any memory is allocated, and reading starts at the beginning
    // wherever the position was.
    if (m_size > limit || Seek(0, SEEK_SET) != 0)
        return false;
    bytes->assign(static_cast<size_t>(m_size), '\0');
    int64_t done = 0;
    // One read may return less than asked, so it repeats until the recorded size is reached; an
    // earlier end counts as failure.
    while (done < m_size) {
        int n = Read(reinterpret_cast<uint8_t *>(bytes->data()) + done, static_cast<int>(m_size - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
