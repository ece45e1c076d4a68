// Open device files behind file handles, shared with the shell's DRM calls.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "internal/KObject.h"

namespace plat {

// A host file's identity: the sharing rules and the same-file checks use it,
// so two device paths of one file (any letter case) meet in one entry.
struct FileKey {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileKey &) const = default;
    auto operator<=>(const FileKey &) const = default;
};

class FileObject : public KObject {
public:
    // Takes the descriptor and the admission ticket of the sharing table.
    FileObject(int fd, FileKey key, uint64_t ticket, DWORD access, std::u16string devicePath);
    ~FileObject() override;

    // Another open may take the file as soon as its handle is closed.
    void OnClose() override;

    int Fd() const { return m_fd; }
    FileKey Key() const { return m_key; }
    bool CanRead() const;
    bool CanWrite() const;
    // The canonical device path the file was opened by.
    const std::u16string &DevicePath() const { return m_devicePath; }

private:
    void LeaveShareTable();

    int m_fd;
    FileKey m_key;
    uint64_t m_ticket;
    DWORD m_access;
    std::u16string m_devicePath;
};

// The file object of a file handle; empty with ERROR_INVALID_HANDLE otherwise.
KRef<FileObject> FileFromHandle(HANDLE file);

// Opens a device file by CreateFileW's rules without giving out a handle.
// `existed` tells whether the file was there before. Null with the last error
// set on failure.
FileObject *OpenDeviceFile(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, DWORD attributes,
                           bool *existed);

}  // namespace plat
