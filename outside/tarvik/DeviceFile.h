// Whole-file reads and writes of device files through the platform's file
// functions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace device_file {

// The folder and a plain name joined with exactly one "\".
std::u16string Join(std::u16string_view folder, std::u16string_view name);

// None when the file cannot be opened or read whole.
std::optional<std::vector<uint8_t>> Read(const std::u16string &path);
// Creates or truncates the file; a failed write leaves no file behind.
bool Write(const std::u16string &path, std::span<const uint8_t> bytes);
// Writes a temporary file beside the path, then puts it in the path's place
// in one step: the file at path is the old one or the new one, never a
// half-written one.
bool Replace(const std::u16string &path, std::span<const uint8_t> bytes);

}  // namespace device_file
