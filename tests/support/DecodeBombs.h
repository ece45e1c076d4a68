// Decode bombs (tests/support/make_bombs.py) on a test device: bomb.wbmp,
// bomb.png, bomb.jpg, bomb.gif and bomb.bmp, each a small file declaring a
// picture far over the decode budget.
#pragma once

#include <cstdlib>
#include <string>

#include "support/TestDevice.h"

// Writes the bombs into the device folder; true when the generator ran.
inline bool WriteDecodeBombs(const TestDevice &device, const std::string &folder)
{
    device.WriteFile(folder + "/.keep", "");
    const std::string command = std::string("/usr/bin/python3 '") + TESSALY_SOURCE_DIR +
                                "/tests/support/make_bombs.py' '" + device.Host(folder) + "'";
    return std::system(command.c_str()) == 0;
}
