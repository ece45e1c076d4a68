/*
 * Opens a package file, separates its root from its other parts and writes them out one at a time.
 * Open does all the reading, decoding and naming, and returns a reader only when the file decodes.
 * Part numbers given by callers index m_parts and m_names alike, so both are filled once, in the
 * same order, and stay unchanged. ExtractPart asks Describe which bytes and type to report, writes
 * them, then keeps the record's strings in members so that the pointers it gives out stay valid.
 */
#include "PackageReader.h"

#include "DeviceFile.h"
#include "ForwardLock.h"
#include "PartNames.h"
#include "WireText.h"
#include "wsp/WspTables.h"

namespace mm1 {

namespace {

constexpr std::string_view kDrmMessage = "application/vnd.oma.drm.message";
constexpr uint32_t kMibUtf8 = 106;

// A charset name the tables do not know is passed on only when it cannot
// break the content type it goes into.
bool IsCharsetToken(std::string_view name)
{
    // A ';' or a blank would start a new parameter or split the value. An empty name passes and
    // ends up as no charset at all.
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string_view("-_.:+").find(c) != std::string_view::npos))
            return false;
    return true;
}

// The system's tables spell UTF-8 their own way; every other charset goes
// by its IANA name.
std::string CharsetLabel(const wsp::ContentType &type)
{
    if (!type.charset)
        return IsCharsetToken(type.charsetText) ? type.charsetText : std::string();
    if (*type.charset == kMibUtf8)
        return "utf_8";
    // A number without a known name gives an empty label, and ExtractPart then leaves the charset
    // parameter out.
    return std::string(wsp::CharsetName(*type.charset).value_or(""));
}

// A plain file name the caller chose: no folder parts, no "." or "..".
bool IsPlainName(const WCHAR *name)
{
    if (!name || !*name)
        return false;
    std::u16string_view view(name);
    if (view == u"." || view == u"..")
        return false;
    // A separator would let the name reach outside the folder it is joined to.
    for (char16_t c : view)
        if (c == u'\\' || c == u'/' || c < 0x20)
            return false;
    return true;
}

std::u16string WithSeparatorsReplaced(std::u16string text)
{
    for (char16_t &c : text)
        if (c == u'/' || c == u'\\')
            c = u'_';
    return text;
}

// The first of the sender's names for a part that is not empty.
std::string_view WantedName(const wsp::MultipartEntry &entry)
{
    // The location comes first, then the type's name parameter, then the Content-ID without its
    // brackets. An empty result makes NameParts fall back to the generated name.
    if (entry.contentLocation && !entry.contentLocation->empty())
        return *entry.contentLocation;
    if (entry.type.name && !entry.type.name->empty())
        return *entry.type.name;
    if (entry.contentId)
        return package::WithoutBrackets(*entry.contentId);
    return {};
}

}  // namespace

std::unique_ptr<PackageReader> PackageReader::Open(const WCHAR *path)
{
    if (!path || !*path)
        return nullptr;
    std::optional<std::vector<uint8_t>> file = device_file::Read(path);
    if (!file)
        return nullptr;
    std::unique_ptr<PackageReader> reader(new PackageReader());
    // The bytes move into the member before decoding because the image points into them; m_file
    // must not change afterwards.
    reader->m_file = std::move(*file);
    std::optional<package::PackageImage> image = package::DecodePackage(reader->m_file);
    if (!image)
        return nullptr;
    reader->m_image = std::move(*image);
    // Asked once here, so all parts of one package are treated alike.
    reader->m_unwrapForwardLock = UnwrapForwardLockWithoutAgent();
    // NameParts walks the list that FindRoot fills, so the order matters.
    reader->FindRoot();
    reader->NameParts();
    return reader;
}

// The part that the start parameter names by Content-ID, else the first
// SMIL part.
void PackageReader::FindRoot()
{
    m_root = package::FindRoot(m_image);
    for (size_t i = 0; i < m_image.entries.size(); ++i)
        if (i != m_root)
            m_parts.push_back(i);
}

void PackageReader::NameParts()
{
    // One set of claimed names covers the whole package. Of two parts both called "a.jpg", the
    // first keeps the name and the second becomes "a_1.jpg".
    UniquePartNames names;
    for (size_t index = 0; index < m_parts.size(); ++index) {
        const wsp::MultipartEntry &entry = m_image.entries[m_parts[index]];
        // The index counts parts without the root, the same number callers pass to ExtractPart.
        std::u16string generated = GeneratedPartName(index, wsp::LowerAscii(entry.type.media));
        std::u16string wanted = TextFromWire(WantedName(entry));
        m_names.push_back(names.Claim(SanitizedPartName(wanted, generated)));
    }
}

std::span<const uint8_t> PackageReader::PartOutput::Bytes() const
{
    if (!unwrapped)
        return wire;
    return {reinterpret_cast<const uint8_t *>(unwrapped->data()), unwrapped->size()};
}

// Without a DRM agent the content of a forward-lock message is handed over
// in its place, still marked forward-locked.
void PackageReader::Describe(const wsp::MultipartEntry &entry, PartOutput &output) const
{
    output.media = wsp::LowerAscii(entry.type.media);
    output.charset = CharsetLabel(entry.type);
    output.wire = entry.data;
    // Decided from the outer type before media may be replaced below, so an unwrapped part still
    // reports its lock.
    output.forwardLock = output.media == kDrmMessage;
    if (!output.forwardLock || !m_unwrapForwardLock)
        return;
    std::optional<ForwardLockedContent> content = UnwrapForwardLock(entry.data);
    std::optional<wsp::ContentType> inner = content ? wsp::ParseContentType(content->contentType) : std::nullopt;
    // When the message cannot be unwrapped or its inner type does not parse, the part stays as
    // received, with the DRM type and the wire bytes.
    if (!inner)
        return;
    output.media = wsp::LowerAscii(inner->media);
    output.charset = CharsetLabel(*inner);
    output.unwrapped = std::move(content->data);
}

bool PackageReader::ExtractRoot(const WCHAR *folder, const WCHAR *name) const
{
    // Only the root name comes from the caller; part names were already sanitized in NameParts.
    if (!m_root || !folder || !IsPlainName(name))
        return false;
    return device_file::Write(device_file::Join(folder, name), m_image.entries[*m_root].data);
}

bool PackageReader::ExtractPart(int index, MIME_PART_INFO &info)
{
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= m_parts.size() || !info.folder)
        return false;
    const wsp::MultipartEntry &entry = m_image.entries[m_parts[size_t(index)]];
    PartOutput output;
    Describe(entry, output);
    // A failed write returns before the members change, so the strings of the previous record are
    // left intact.
    if (!device_file::Write(device_file::Join(info.folder, m_names[size_t(index)]), output.Bytes()))
        return false;
    m_contentType = output.media;
    // A UTF-8 text part reads "text/plain;charset=utf_8".
    if (!output.charset.empty())
        m_contentType += ";charset=" + output.charset;
    m_fileName = m_names[size_t(index)];
    m_contentId = entry.contentId ? TextFromWire(*entry.contentId) : std::u16string();
    // "img/a.jpg" is reported as "img_a.jpg".
    m_contentLocation =
        entry.contentLocation ? WithSeparatorsReplaced(TextFromWire(*entry.contentLocation)) : std::u16string();
    info.contentType = m_contentType.c_str();
    info.fileName = m_fileName.c_str();
    // Null tells the caller that the header was absent, while an empty string means it was present
    // but empty.
    info.contentId = entry.contentId ? m_contentId.c_str() : nullptr;
    info.contentLocation = entry.contentLocation ? m_contentLocation.c_str() : nullptr;
    info.forwardLock = output.forwardLock ? 1 : 0;
    return true;
}

bool PackageReader::AnyForwardLocked() const
{
    // Looks at the parts' types as received, so the answer does not depend on unwrapping; the root
    // is not examined.
    for (size_t index : m_parts)
        if (wsp::SameAscii(m_image.entries[index].type.media, kDrmMessage))
            return true;
    return false;
}

}  // namespace mm1
