// Collects the root and the parts of a message and writes them as a package
// file. Each part's bytes are read when it is added.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MimeHandle.h"
#include "tarvik/Tarvik.h"
#include "wsp/WspContentType.h"

namespace mm1 {

class PackageWriter : public MimeHandle {
public:
    static constexpr Kind kKind = Kind::Writer;

    PackageWriter() : MimeHandle(kKind) {}

    // False when the record has no file name or the file cannot be read.
    // The forward-lock value has no header of its own: on the wire a lock
    // is the part's DRM-message type, which the content type carries.
    bool AddPart(const MIME_PART_INFO &info);
    // folder\name becomes the root presentation; false when unreadable.
    bool AddRoot(const WCHAR *folder, const WCHAR *name);
    // App ids are ASCII; null or empty leaves the field out.
    bool Write(const WCHAR *path, const char *appId, const char *replyAppId) const;

private:
    struct Part {
        wsp::ContentType type;
        std::optional<std::string> contentId;
        std::string contentLocation;
        std::vector<uint8_t> data;
    };

    std::optional<Part> m_root;
    std::vector<Part> m_parts;
};

}  // namespace mm1
