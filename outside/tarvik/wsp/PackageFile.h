// The package file: "TSPK", version 1, then the MMS encapsulation header
// fields X-Mms-Applic-ID and X-Mms-Reply-Applic-ID (each when present) and
// Content-Type (always, last), then the WSP multipart body. Everything
// after the first five bytes is what follows the other headers of an
// m-send-req.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "WspCodec.h"
#include "WspContentType.h"
#include "WspMultipart.h"

namespace package {

constexpr uint8_t kMagic[4] = {'T', 'S', 'P', 'K'};
constexpr uint8_t kVersion = 1;
constexpr size_t kPreambleBytes = 5;

// MMS encapsulation header field codes, with the short-integer bit.
constexpr uint8_t kFieldApplicId = 0xB7;
constexpr uint8_t kFieldReplyApplicId = 0xB8;
constexpr uint8_t kFieldContentType = 0x84;

struct PackageImage {
    std::optional<std::string> appId;
    std::optional<std::string> replyAppId;
    wsp::ContentType type;  // a multipart type
    std::vector<wsp::MultipartEntry> entries;
};

wsp::Bytes EncodePackage(const PackageImage &image);
// Validates the whole file; the entries' data point into it. None when
// anything is wrong.
std::optional<PackageImage> DecodePackage(std::span<const uint8_t> file);
// The presentation root: the entry the start parameter names by Content-ID
// (brackets aside), else the first application/smil entry; none without.
std::optional<size_t> FindRoot(const PackageImage &image);
// A Content-ID without its angle brackets.
std::string_view WithoutBrackets(std::string_view id);

}  // namespace package
