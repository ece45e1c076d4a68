// Content types and application ids as routers and clients name them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat::push {

// ASCII case-insensitive equality, as media types and URNs compare.
bool SameName(std::string_view a, std::string_view b);

// The name as ASCII when it is 1 to PUSH_MAX_NAME_CHARS printable characters
// without spaces or backslashes (so it can be part of a registry key name).
std::optional<std::string> PushName(LPCWSTR text);

}  // namespace plat::push
