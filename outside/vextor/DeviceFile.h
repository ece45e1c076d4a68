// Whole-file reads and writes of device files through the platform's file
// calls, and the inflation of gzip-compressed drawings.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace vextor {

// Drawings larger than this, stored or inflated, are refused.
constexpr size_t kMaxDrawingBytes = 32u << 20;

std::optional<std::string> ReadDeviceFile(LPCWSTR path);
bool WriteDeviceFile(LPCWSTR path, const std::string &bytes);
bool IsGzip(const std::string &bytes);
std::optional<std::string> Gunzip(const std::string &bytes);

}  // namespace vextor
