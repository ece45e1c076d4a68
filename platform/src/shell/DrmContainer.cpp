#include "shell/DrmContainer.h"

#include <cstdint>

#include "shell/DrmText.h"

namespace plat {
namespace {

constexpr uint8_t kVersion = 1;
constexpr size_t kMaxShortField = 255;
// A uintvar holds 7 bits a byte; five bytes cover 32 bits.
constexpr int kMaxUintvarBytes = 5;

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    bool Byte(uint8_t *value)
    {
        if (m_at >= m_bytes.size())
            return false;
        *value = uint8_t(m_bytes[m_at++]);
        return true;
    }

    bool Uintvar(uint32_t *value)
    {
        uint64_t result = 0;
        for (int i = 0; i < kMaxUintvarBytes; ++i) {
            uint8_t byte = 0;
            if (!Byte(&byte))
                return false;
            result = (result << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) {
                if (result > UINT32_MAX)
                    return false;
                *value = uint32_t(result);
                return true;
            }
        }
        return false;
    }

    bool Take(size_t count, std::string *out)
    {
        if (count > m_bytes.size() - m_at)
            return false;
        out->assign(m_bytes.substr(m_at, count));
        m_at += count;
        return true;
    }

    bool Skip(size_t count)
    {
        if (count > m_bytes.size() - m_at)
            return false;
        m_at += count;
        return true;
    }

    bool AtEnd() const { return m_at == m_bytes.size(); }
    size_t Position() const { return m_at; }

private:
    std::string_view m_bytes;
    size_t m_at = 0;
};

void AppendUintvar(uint32_t value, std::string *out)
{
    char groups[kMaxUintvarBytes];
    int count = 0;
    do {
        groups[count++] = char(value & 0x7F);
        value >>= 7;
    } while (value);
    while (count > 1)
        *out += char(groups[--count] | 0x80);
    *out += groups[0];
}

}  // namespace

std::string DrmContainer::Header(std::string_view name) const
{
    std::string_view rest = headers;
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
    std::string method = Header("Encryption-Method");
    std::string_view algorithm = TrimText(std::string_view(method).substr(0, method.find(';')));
    return !algorithm.empty() && !EqualsNoCase(algorithm, "none");
}

bool ParseDrmContainer(std::string_view bytes, DrmContainer *container)
{
    Reader reader(bytes);
    uint8_t version = 0, typeLength = 0, uriLength = 0;
    uint32_t headersLength = 0, dataLength = 0;
    DrmContainer parsed;
    if (!reader.Byte(&version) || version != kVersion || !reader.Byte(&typeLength) || !reader.Byte(&uriLength) ||
        typeLength == 0 || uriLength == 0 || !reader.Take(typeLength, &parsed.contentType) ||
        !reader.Take(uriLength, &parsed.uri) || !reader.Uintvar(&headersLength) || !reader.Uintvar(&dataLength) ||
        !reader.Take(headersLength, &parsed.headers) || !reader.Take(dataLength, &parsed.data) || !reader.AtEnd())
        return false;
    *container = std::move(parsed);
    return true;
}

bool DrmContainerSize(std::string_view head, uint64_t *size)
{
    Reader reader(head);
    uint8_t version = 0, typeLength = 0, uriLength = 0;
    uint32_t headersLength = 0, dataLength = 0;
    if (!reader.Byte(&version) || version != kVersion || !reader.Byte(&typeLength) || !reader.Byte(&uriLength) ||
        typeLength == 0 || uriLength == 0 || !reader.Skip(typeLength) || !reader.Skip(uriLength) ||
        !reader.Uintvar(&headersLength) || !reader.Uintvar(&dataLength))
        return false;
    *size = uint64_t(reader.Position()) + headersLength + dataLength;
    return true;
}

bool BuildDrmContainer(const DrmContainer &container, std::string *bytes)
{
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
