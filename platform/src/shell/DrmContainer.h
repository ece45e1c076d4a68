// The protected content container kept in a file: version 1 of the OMA DRM
// content format. Version, content type length, content URI length (one
// byte each), the type and URI, the header and data lengths (WAP uintvar),
// the "Name: value" CR LF header lines and the data.
#pragma once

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

// True when `bytes` is exactly one well-formed container.
bool ParseDrmContainer(std::string_view bytes, DrmContainer *container);
// False when the type or URI is empty or longer than the format holds.
bool BuildDrmContainer(const DrmContainer &container, std::string *bytes);

}  // namespace plat
