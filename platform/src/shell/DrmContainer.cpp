/*
 * Reads and writes the protected content container as one byte string. ParseDrmContainer takes it
 * apart into type, URI, headers and data, and BuildDrmContainer writes the same fields in the same
 * order, so a change of layout has to be made in both. The headers stay raw text, which Header
 * scans anew at each lookup.
 */
#include "shell/DrmContainer.h"

#include <cstdint>

#include "internal/OctetReader.h"
#include "shell/DrmText.h"

namespace plat {
namespace {

constexpr uint8_t kVersion = 1;
constexpr size_t kMaxShortField = 255;

}  // namespace

std::string DrmContainer::Header(std::string_view name) const
{
    std::string_view rest = headers;
    // The first matching line wins. A line without a colon is skipped, and a last line without LF
    // still counts.
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        size_t colon = line.find(':');
        if (colon != std::string_view::npos && EqualsNoCase(TrimText(line.substr(0, colon)), name))
            return std::string(TrimText(line.substr(colon + 1)));
    }
    return std::string();
}

bool DrmContainer::IsEncrypted() const
{
    // Parameters after a semicolon are cut off: "AES128CBC;padding=RFC2630" gives "AES128CBC". A
    // missing header gives an empty algorithm, taken as not encrypted. `algorithm` is a view into
    // `method`, which must outlive it.
    std::string method = Header("Encryption-Method");
    std::string_view algorithm = TrimText(std::string_view(method).substr(0, method.find(';')));
    return !algorithm.empty() && !EqualsNoCase(algorithm, "none");
}

bool ParseDrmContainer(std::string_view bytes, DrmContainer *container)
{
    OctetReader reader(bytes);
    uint8_t version = 0, typeLength = 0, uriLength = 0;
    uint32_t headersLength = 0, dataLength = 0;
    DrmContainer parsed;
    // The chain reads in file order and stops at the first failure. AtEnd refuses trailing bytes,
    // and `container` is written only after every step has passed.
    if (!reader.Byte(&version) || version != kVersion || !reader.Byte(&typeLength) || !reader.Byte(&uriLength) ||
        typeLength == 0 || uriLength == 0 || !reader.Take(typeLength, &parsed.contentType) ||
        !reader.Take(uriLength, &parsed.uri) || !reader.Uintvar(&headersLength) || !reader.Uintvar(&dataLength) ||
        !reader.Take(headersLength, &parsed.headers) || !reader.Take(dataLength, &parsed.data) || !reader.AtEnd())
        return false;
    *container = std::move(parsed);
    return true;
}

bool BuildDrmContainer(const DrmContainer &container, std::string *bytes)
{
    // Checked before the casts below, which would cut a longer length short: 256 would be stored
    // as 0.
    if (container.contentType.empty() || container.contentType.size() > kMaxShortField || container.uri.empty() ||
        container.uri.size() > kMaxShortField || container.headers.size() > UINT32_MAX ||
        container.data.size() > UINT32_MAX)
        return false;
    std::string out;
    out += char(kVersion);
    out += char(container.contentType.size());
    out += char(container.uri.size());
    out += container.contentType;
    out += container.uri;
    AppendUintvar(uint32_t(container.headers.size()), &out);
    AppendUintvar(uint32_t(container.data.size()), &out);
    out += container.headers;
    out += container.data;
    *bytes = std::move(out);
    return true;
}

}  // namespace plat
