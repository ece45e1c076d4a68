// The WSP multipart body: a uintvar entry count, then per entry the length
// of its content type and headers, the length of its data, the content
// type, the headers and the data. Of the entry headers Content-ID and
// Content-Location are kept; every other header is stepped over.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "WspCodec.h"
#include "WspContentType.h"

namespace wsp {

// Header field codes of entries, without the short-integer bit.
constexpr uint8_t kFieldContentLocation = 0x0E;
constexpr uint8_t kFieldContentId = 0x40;

struct MultipartEntry {
    ContentType type;
    std::optional<std::string> contentId;        // as on the wire, brackets kept
    std::optional<std::string> contentLocation;
    std::span<const uint8_t> data;               // owned by the caller
};

void EncodeEntryHeaders(Encoder &out, const MultipartEntry &entry);
// Reads headers to the decoder's end into the entry.
bool DecodeEntryHeaders(Decoder &in, MultipartEntry &entry);

void EncodeMultipart(Encoder &out, const std::vector<MultipartEntry> &entries);
// Reads the body to the decoder's end; the entries' data point into the
// decoder's bytes. None when a count or length exceeds what is left, an
// entry does not parse, or bytes follow the last entry.
std::optional<std::vector<MultipartEntry>> DecodeMultipart(Decoder &in);

}  // namespace wsp
