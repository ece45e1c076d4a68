// What the device sees of a host file: identity, kind, size, times and the
// read-only attribute kept as the owner's write bit.
#pragma once

#include <string>
#include <sys/types.h>

#include "files/FileObject.h"

namespace plat {

// Clearing these makes a host file read-only for the device.
constexpr mode_t kHostWriteBits = 0222;

struct HostStat {
    FileKey key;
    mode_t mode = 0;
    bool isDir = false;
    bool isFile = false;
    bool readOnly = false;
    ULONGLONG size = 0;
    FILETIME created{};
    FILETIME accessed{};
    FILETIME written{};
};

// Never follows a symlink. False with errno set on failure.
bool StatHost(const std::string &hostPath, HostStat *st);
bool StatHost(int fd, HostStat *st);

// The device attributes of a host file.
DWORD AttributesOf(const HostStat &st);

}  // namespace plat
