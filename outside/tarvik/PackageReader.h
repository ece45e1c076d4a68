// A package file opened for unpacking: validated whole when it is opened,
// then the root and the parts are written into a part folder on request.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MimeHandle.h"
#include "tarvik/Tarvik.h"
#include "wsp/PackageFile.h"

namespace mm1 {

class PackageReader : public MimeHandle {
public:
    static constexpr Kind kKind = Kind::Reader;

    // Null when the file cannot be read or is no valid package.
    static std::unique_ptr<PackageReader> Open(const WCHAR *path);

    // Writes the root to folder\name; false when there is none or the
    // write fails.
    bool ExtractRoot(const WCHAR *folder, const WCHAR *name) const;
    // The parts besides the root.
    int PartCount() const { return int(m_parts.size()); }
    // Writes part index into info.folder under its safe name and fills the
    // record; its strings stay valid until the next call or the reader's end.
    bool ExtractPart(int index, MIME_PART_INFO &info);
    bool AnyForwardLocked() const;

private:
    // What is written for a part and reported of it.
    struct PartOutput {
        std::string media;  // lower case
        std::string charset;
        std::span<const uint8_t> wire;
        std::optional<std::string> unwrapped;  // the content of a forward-lock message
        bool forwardLock = false;

        std::span<const uint8_t> Bytes() const;
    };

    PackageReader() : MimeHandle(kKind) {}
    void FindRoot();
    void NameParts();
    void Describe(const wsp::MultipartEntry &entry, PartOutput &output) const;

    std::vector<uint8_t> m_file;
    package::PackageImage m_image;  // points into m_file
    std::optional<size_t> m_root;   // index into m_image.entries
    std::vector<size_t> m_parts;    // indexes into m_image.entries
    std::vector<std::u16string> m_names;
    bool m_unwrapForwardLock = false;

    // The strings of the record handed out last.
    std::string m_contentType;
    std::u16string m_fileName;
    std::u16string m_contentId;
    std::u16string m_contentLocation;
};

}  // namespace mm1
