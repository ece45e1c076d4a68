// Forward-locked parts on a device without a DRM agent: when the settings
// say so, the reader takes the content out of a forward-lock DRM message
// and marks the part forward-locked instead of handing over the message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace forward_lock {

// Enabledrmfl set and IsSupportDrm clear in the registry.
bool UnwrapWithoutAgent();

struct Content {
    std::string contentType;
    std::string data;  // transfer encoding undone
};

// The content of a forward-lock message: one that parses and carries no
// rights. None for anything else.
std::optional<Content> Unwrap(std::span<const uint8_t> message);

}  // namespace forward_lock
