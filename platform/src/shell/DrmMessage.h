// The DRM message of forward-lock and combined delivery: boundary-delimited
// MIME parts (the first line is "--" and the boundary), each with its header
// lines, an empty line and its data; one content part, optionally after a
// rights part "application/vnd.oma.drm.rights+xml".
#pragma once

#include <string>
#include <string_view>

namespace plat {

struct DrmMessage {
    std::string contentType;
    std::string contentId;
    std::string data;        // decoded from its transfer encoding
    bool hasRights = false;
    std::string rightsXml;   // decoded too
};

// False for anything but one well-formed message, closing delimiter included.
bool ParseDrmMessage(std::string_view bytes, DrmMessage *message);

// The bytes after a "Content-Type: ..." CR LF CR LF header that the message
// code puts in front of a part it installs; `bytes` itself when there is none.
std::string_view SkipContentHeader(std::string_view bytes);

}  // namespace plat
