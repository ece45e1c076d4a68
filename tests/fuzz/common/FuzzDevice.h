// What the fuzz harnesses share: one scratch device per process, made under
// a temporary folder before the platform first asks for its device and
// removed when the process ends, and received bytes put into its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"

// The host folder of the scratch device, named in TESSALY_DEVICE.
const std::string &FuzzDevice_Root();
// Writes the bytes as a device file, replacing it and making its folder.
bool FuzzDevice_WriteFile(LPCWSTR path, const uint8_t *data, size_t size);
// Removes a folder of the scratch device ("Fuzz" for "\Fuzz") and all it holds.
void FuzzDevice_RemoveFolder(const std::string &folder);
