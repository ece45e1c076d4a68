// Forward-locked parts on a device without a DRM agent: when the settings
// say so, the reader takes the content out of a forward-lock DRM message
// and marks the part forward-locked instead of handing over the message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mm1 {

// Enabledrmfl set and IsSupportDrm clear in the registry.
bool UnwrapForwardLockWithoutAgent();

struct ForwardLockedContent {
    std::string contentType;
    std::string data;  // transfer encoding undone
};

// The content of a forward-lock message: one that parses and carries no
// rights. None for anything else.
std::optional<ForwardLockedContent> UnwrapForwardLock(std::span<const uint8_t> message);

}  // namespace mm1
