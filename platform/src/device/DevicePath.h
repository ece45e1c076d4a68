// Device path parsing and mapping shared by the file, find and DRM calls.
#pragma once

#include <string>
#include <vector>

#include "internal/Device.h"

namespace plat {

enum class Wildcards { Refused, InLast };

// Splits a device path into its components: '\' and '/' separate, repeats
// collapse, no leading separator means from the root. "." and "..", control
// characters and the characters no device name may hold are refused with
// ERROR_INVALID_NAME; '*' and '?' only in the last component when allowed.
bool SplitDevicePath(LPCWSTR path, Wildcards wildcards, std::vector<std::u16string> *components);

// Maps split components as MapDevicePath does.
bool MapDeviceComponents(const std::vector<std::u16string> &components, PathUse use, std::string *hostPath);

// Host folder of the device file system, D/fs.
std::string DeviceFsRoot();

// The canonical device path ("\My Documents\a.txt") of a host path under
// D/fs, with the host's letter case; empty when the path lies outside.
std::u16string DevicePathOfHost(const std::string &hostPath);

}  // namespace plat
