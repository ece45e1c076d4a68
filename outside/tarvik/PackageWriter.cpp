/*
 * Gathers message parts in memory and encodes them into one package file. AddPart and AddRoot read
 * the files at once, so later changes to those files do not affect the package. Write builds the
 * image from what has been collected and leaves the writer unchanged. Whether a root was added
 * decides the multipart type, so AddRoot has to come before Write but may come before or after the
 * parts.
 */
#include "PackageWriter.h"

#include <cstring>

#include "DeviceFile.h"
#include "WireText.h"
#include "wsp/PackageFile.h"

namespace mm1 {

namespace {

constexpr char kRootType[] = "application/smil";
// Used both as the root entry's Content-ID and as the package's start parameter; the two must stay
// equal, since a reader finds the root by matching them.
constexpr char kRootContentId[] = "<mms.smil>";
constexpr char kRootLocation[] = "mms.smil";
constexpr char kRelated[] = "application/vnd.wap.multipart.related";
constexpr char kMixed[] = "application/vnd.wap.multipart.mixed";
constexpr char kDefaultType[] = "application/octet-stream";

bool IsEmpty(const WCHAR *text)
{
    return !text || !*text;
}

std::optional<std::string> OptionalUtf8(const WCHAR *text)
{
    if (IsEmpty(text))
        return std::nullopt;
    return WireText(text);
}

std::optional<std::string> OptionalAscii(const char *text)
{
    if (!text || !*text)
        return std::nullopt;
    return std::string(text);
}

wsp::ContentType PartType(const char *text)
{
    // A missing type is parsed as empty text, and whatever does not parse becomes the default
    // type, so a bad type does not make AddPart fail.
    std::optional<wsp::ContentType> type = wsp::ParseContentType(text ? text : "");
    if (type)
        return std::move(*type);
    wsp::ContentType fallback;
    fallback.media = kDefaultType;
    return fallback;
}

}  // namespace

bool PackageWriter::AddPart(const MIME_PART_INFO &info)
{
    // The checks and the read come before the push, so a failed call adds nothing.
    if (IsEmpty(info.fileName) || !info.folder)
        return false;
    std::optional<std::vector<uint8_t>> data = device_file::Read(device_file::Join(info.folder, info.fileName));
    if (!data)
        return false;
    // The presentation refers to parts by file name, so that is the
    // location a part without one is found under.
    Part part{PartType(info.contentType), OptionalUtf8(info.contentId),
              WireText(IsEmpty(info.contentLocation) ? info.fileName : info.contentLocation),
              std::move(*data)};
    m_parts.push_back(std::move(part));
    return true;
}

bool PackageWriter::AddRoot(const WCHAR *folder, const WCHAR *name)
{
    if (!folder || IsEmpty(name))
        return false;
    std::optional<std::vector<uint8_t>> data = device_file::Read(device_file::Join(folder, name));
    if (!data)
        return false;
    wsp::ContentType type;
    type.media = kRootType;
    // A second call replaces the earlier root, whereas AddPart appends.
    m_root = Part{std::move(type), std::string(kRootContentId), kRootLocation, std::move(*data)};
    return true;
}

bool PackageWriter::Write(const WCHAR *path, const char *appId, const char *replyAppId) const
{
    if (IsEmpty(path))
        return false;
    package::PackageImage image;
    image.appId = OptionalAscii(appId);
    image.replyAppId = OptionalAscii(replyAppId);
    // A related package names its root through type and start. Without a root there is nothing to
    // point at, so the package is mixed and carries neither.
    if (m_root) {
        image.type.media = kRelated;
        image.type.type = kRootType;
        image.type.start = kRootContentId;
    } else {
        image.type.media = kMixed;
    }
    auto add = [&image](const Part &part) {
        image.entries.push_back({part.type, part.contentId, part.contentLocation, part.data});
    };
    // The root is written first and the parts follow in the order they were added, whatever the
    // order of the calls.
    if (m_root)
        add(*m_root);
    for (const Part &part : m_parts)
        add(part);
    return device_file::Replace(path, package::EncodePackage(image));
}

}  // namespace mm1
