// The host map: which device programs run as which host programs. Lines
// "<device program path> = <host program>" in the file TESSALY_HOSTMAP names,
// else the project's own map.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat {

bool SameDevicePath(std::u16string_view a, std::u16string_view b);
// "peghelp.exe" is "\Windows\peghelp.exe", as on the device; every path is
// taken from the root.
std::u16string DeviceProgramPath(LPCWSTR program);

// The host program mapped to a device program.
std::optional<std::string> HostMapFind(const std::u16string &devicePath);
// The device program whose host program has this file name.
std::optional<std::u16string> HostMapDevicePathOf(const std::string &hostFileName);

}  // namespace plat
