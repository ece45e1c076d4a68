/*
 * Writes and reads multipart bodies as a count followed by entries that each carry two lengths, a
 * content type with headers, and data. DecodeMultipart calls DecodeEntry once per counted entry;
 * that cuts off the header part as a sub-decoder, so a bad header cannot read into the data.
 * Header reading is handed to DecodeHeaderBlock, with one callback for coded fields and one for
 * names in text. Decoded data is not copied, so the input bytes must outlive the entries.
 */
#include "WspMultipart.h"

namespace wsp {

namespace {

// Each entry takes at least its two lengths and a one-byte content type.
constexpr size_t kMinEntryBytes = 3;

bool DecodeWellKnownHeader(Decoder &in, uint8_t field, bool defaultPage, MultipartEntry &entry)
{
    // Field codes have this meaning only on the default code page; the same number on another page
    // is a different header and is skipped.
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
    // Other names are dropped, but their value has already been read, so the decoder stands at the
    // next header.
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
    // Sub and Take both move the decoder on, so their order must match the wire: headers, then
    // data.
    std::optional<Decoder> headers = in.Sub(*headersLength);
    std::optional<std::span<const uint8_t>> data = in.Take(*dataLength);
    if (!headers || !data)
        return std::nullopt;
    MultipartEntry entry;
    // The content type comes first in the header part and has no length of its own in the entry;
    // what is left after it is headers.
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
    return DecodeHeaderBlock(
        in,
        [&](uint8_t field, bool onDefaultPage) { return DecodeWellKnownHeader(in, field, onDefaultPage, entry); },
        [&] { return DecodeApplicationHeader(in, entry); });
}

void EncodeMultipart(Encoder &out, const std::vector<MultipartEntry> &entries)
{
    out.Uintvar(uint32_t(entries.size()));
    for (const MultipartEntry &entry : entries) {
        // Collected separately because the header length, which includes the content type,
        // precedes the bytes.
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
    // Bounds the count before memory is reserved for it: with 10 bytes left, at most 3 entries can
    // follow, so a count of 4 is refused at once.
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
