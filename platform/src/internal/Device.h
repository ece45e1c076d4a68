// The device folder: D = TESSALY_DEVICE, else ./device, or what a test set.
// The platform's own files (registry.db, drm.db, launch.journal) sit in D; the
// device's file system is D/fs.
#pragma once

#include <string>

#include "platform/types.h"

namespace plat {

// Host folder of the device, made on first use.
std::string DeviceRoot();
// D/<name> for the platform's own files.
std::string DeviceFile(const char *name);

enum class PathUse {
    Existing,    // every component must exist
    CreateLast,  // the folder must exist; the last component may be new
};

// Maps a device path to its host path under D/fs. Components match existing
// names case-insensitively; a new last component keeps its case. "." and ".."
// are refused (ERROR_INVALID_NAME). On failure returns false and sets the last
// error (ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND, ERROR_INVALID_NAME).
bool MapDevicePath(LPCWSTR devicePath, PathUse use, std::string *hostPath);

// True when two device paths name one existing device file.
bool SameDeviceFile(LPCWSTR a, LPCWSTR b);

}  // namespace plat
