// Device paths as a user types them in a shell.
#pragma once

#include <algorithm>
#include <string>

#include "common/Utf8.h"

// Either slash separates the folders of a device path typed in a shell.
inline std::u16string DevicePath(const std::string &argument)
{
    std::u16string path = Widen(argument);
    std::replace(path.begin(), path.end(), u'/', u'\\');
    return path;
}
