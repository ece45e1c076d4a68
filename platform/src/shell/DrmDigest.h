// SHA-256, for content URIs that name a DRM message by its bytes.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The digest of `bytes` as 64 lowercase hexadecimal digits.
std::string DrmDigestHex(std::string_view bytes);

}  // namespace plat
