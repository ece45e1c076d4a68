// What the device sees of a host file: identity, kind, size, times, the
// read-only attribute kept as the owner's write bit, and the hidden and
// system attributes kept in an extended attribute of the host file.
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
DWORD AttributesOf(const std::string &hostPath, const HostStat &st);

// Keeps the hidden and system bits of attributes with the host file. False
// with errno set when the host file system refuses; one that keeps no
// extended attributes keeps none of them and is no failure.
bool KeepAttributes(const std::string &hostPath, DWORD attributes);

}  // namespace plat
