#include "WspMultipart.h"

namespace wsp {

namespace {

// Header code page 1 holds the WSP header fields; the others are skipped.
constexpr uint8_t kDefaultCodePage = 1;
constexpr uint8_t kShortCutShiftMax = 0x1F;
// Each entry takes at least its two lengths and a one-byte content type.
constexpr size_t kMinEntryBytes = 3;

bool DecodeWellKnownHeader(Decoder &in, uint8_t field, bool defaultPage, MultipartEntry &entry)
{
    if (defaultPage && field == kFieldContentId)
        return (entry.contentId = in.TextOrQuoted()).has_value();
    if (defaultPage && field == kFieldContentLocation)
        return (entry.contentLocation = in.TextString()).has_value();
    return in.SkipValue();
}

// Application-header: Token-text name, Text-string value.
bool DecodeApplicationHeader(Decoder &in, MultipartEntry &entry)
{
    std::optional<std::string> name = in.TextString();
    if (!name)
        return false;
    std::optional<std::string> value = in.TextOrQuoted();
    if (!value)
        return false;
    if (SameAscii(*name, "Content-ID"))
        entry.contentId = std::move(value);
    else if (SameAscii(*name, "Content-Location"))
        entry.contentLocation = std::move(value);
    return true;
}

std::optional<MultipartEntry> DecodeEntry(Decoder &in)
{
    std::optional<uint32_t> headersLength = in.Uintvar();
    std::optional<uint32_t> dataLength = in.Uintvar();
    if (!headersLength || !dataLength)
        return std::nullopt;
    std::optional<Decoder> headers = in.Sub(*headersLength);
    std::optional<std::span<const uint8_t>> data = in.Take(*dataLength);
    if (!headers || !data)
        return std::nullopt;
    MultipartEntry entry;
    std::optional<ContentType> type = DecodeContentType(*headers);
    if (!type || !DecodeEntryHeaders(*headers, entry))
        return std::nullopt;
    entry.type = std::move(*type);
    entry.data = *data;
    return entry;
}

}  // namespace

void EncodeEntryHeaders(Encoder &out, const MultipartEntry &entry)
{
    if (entry.contentId) {
        out.ShortInteger(kFieldContentId);
        out.QuotedString(*entry.contentId);
    }
    if (entry.contentLocation) {
        out.ShortInteger(kFieldContentLocation);
        out.TextString(*entry.contentLocation);
    }
}

bool DecodeEntryHeaders(Decoder &in, MultipartEntry &entry)
{
    uint8_t page = kDefaultCodePage;
    while (!in.AtEnd()) {
        uint8_t lead = *in.Peek();
        bool ok = true;
        if (lead >= 0x80) {
            in.Octet();
            ok = DecodeWellKnownHeader(in, lead & 0x7F, page == kDefaultCodePage, entry);
        } else if (lead == kTextQuote) {
            // Shift-delimiter and the page it shifts to.
            in.Octet();
            std::optional<uint8_t> next = in.Octet();
            ok = next.has_value();
            page = next.value_or(page);
        } else if (lead >= 32) {
            ok = DecodeApplicationHeader(in, entry);
        } else if (lead >= 1 && lead <= kShortCutShiftMax) {
            in.Octet();
            page = lead;
        } else {
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

void EncodeMultipart(Encoder &out, const std::vector<MultipartEntry> &entries)
{
    out.Uintvar(uint32_t(entries.size()));
    for (const MultipartEntry &entry : entries) {
        Encoder headers;
        EncodeContentType(headers, entry.type);
        EncodeEntryHeaders(headers, entry);
        out.Uintvar(uint32_t(headers.Size()));
        out.Uintvar(uint32_t(entry.data.size()));
        out.Append(headers.Data());
        out.Append(entry.data);
    }
}

std::optional<std::vector<MultipartEntry>> DecodeMultipart(Decoder &in)
{
    std::optional<uint32_t> count = in.Uintvar();
    if (!count || *count > in.Remaining() / kMinEntryBytes)
        return std::nullopt;
    std::vector<MultipartEntry> entries;
    entries.reserve(*count);
    for (uint32_t i = 0; i < *count; ++i) {
        std::optional<MultipartEntry> entry = DecodeEntry(in);
        if (!entry)
            return std::nullopt;
        entries.push_back(std::move(*entry));
    }
    if (!in.AtEnd())
        return std::nullopt;
    return entries;
}

}  // namespace wsp
