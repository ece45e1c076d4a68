// Small ASCII text helpers of the DRM formats (header names, types).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Without the spaces, tabs, CR and LF at either end.
std::string_view TrimText(std::string_view text);
// ASCII letters compared without case.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace plat
