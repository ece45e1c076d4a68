// The protected content container kept in a file: version 1 of the OMA DRM
// content format. Version, content type length, content URI length (one
// byte each), the type and URI, the header and data lengths (WAP uintvar),
// the "Name: value" CR LF header lines and the data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct DrmContainer {
    std::string contentType;
    std::string uri;
    std::string headers;
    std::string data;

    // The value of a header line, the name matched without case; empty when
    // there is none.
    std::string Header(std::string_view name) const;
    // Data under an Encryption-Method other than none can be checked and sent
    // on, never opened: this device holds no content keys.
    bool IsEncrypted() const;
};

// Leading bytes enough for DrmContainerSize: the three length bytes, the
// longest type and URI, and two five-byte uintvars.
constexpr size_t kDrmContainerHeadBytes = 3 + 255 + 255 + 2 * 5;

// True when `bytes` is exactly one well-formed container.
bool ParseDrmContainer(std::string_view bytes, DrmContainer *container);
// The length of the whole container that `head` (the first bytes of a file,
// up to kDrmContainerHeadBytes) begins, so that a file of another length can
// be told apart without reading it. False when they cannot begin one.
bool DrmContainerSize(std::string_view head, uint64_t *size);
// False when the type or URI is empty or longer than the format holds.
bool BuildDrmContainer(const DrmContainer &container, std::string *bytes);

}  // namespace plat
