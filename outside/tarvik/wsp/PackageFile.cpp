/*
 * Writes and reads a package held in memory. EncodePackage emits the preamble, the optional
 * application ids, the content type and the multipart body in the one order that DecodeHeaders
 * accepts. DecodePackage checks the preamble, then runs a single Decoder through the headers and
 * the body, giving up at the first failure. FindRoot picks the presentation entry of an image.
 */
#include "PackageFile.h"

#include <algorithm>
#include <string_view>

namespace package {

namespace {

bool IsMultipart(std::string_view media)
{
    constexpr std::string_view kWapMultipart = "application/vnd.wap.multipart.";
    constexpr std::string_view kMultipart = "multipart/";
    auto startsWith = [&media](std::string_view prefix) {
        // The strict size test refuses a bare prefix with no subtype after it, such as multipart/.
        return media.size() > prefix.size() && wsp::SameAscii(media.substr(0, prefix.size()), prefix);
    };
    return startsWith(kWapMultipart) || startsWith(kMultipart);
}

// The header fields up to and including Content-Type, in their fixed order.
bool DecodeHeaders(wsp::Decoder &in, PackageImage &image)
{
    // At the end of input the field is empty and equals no code, so a truncated header fails at
    // the Content-Type test. A reply id placed before the application id fails there too.
    std::optional<uint8_t> field = in.Octet();
    if (field == kFieldApplicId) {
        if (!(image.appId = in.TextString()))
            return false;
        field = in.Octet();
    }
    if (field == kFieldReplyApplicId) {
        if (!(image.replyAppId = in.TextString()))
            return false;
        field = in.Octet();
    }
    if (field != kFieldContentType)
        return false;
    std::optional<wsp::ContentType> type = wsp::DecodeContentType(in);
    if (!type || !IsMultipart(type->media))
        return false;
    image.type = std::move(*type);
    return true;
}

}  // namespace

wsp::Bytes EncodePackage(const PackageImage &image)
{
    wsp::Encoder out;
    out.Append(kMagic);
    out.Octet(kVersion);
    if (image.appId) {
        out.Octet(kFieldApplicId);
        out.TextString(*image.appId);
    }
    if (image.replyAppId) {
        out.Octet(kFieldReplyApplicId);
        out.TextString(*image.replyAppId);
    }
    out.Octet(kFieldContentType);
    wsp::EncodeContentType(out, image.type);
    wsp::EncodeMultipart(out, image.entries);
    return out.Data();
}

std::optional<PackageImage> DecodePackage(std::span<const uint8_t> file)
{
    // The size test must come first: it keeps the magic comparison and file[4] within the span.
    if (file.size() < kPreambleBytes || !std::equal(std::begin(kMagic), std::end(kMagic), file.begin()) ||
        file[4] != kVersion)
        return std::nullopt;
    wsp::Decoder in(file.subspan(kPreambleBytes));
    PackageImage image;
    if (!DecodeHeaders(in, image))
        return std::nullopt;
    std::optional<std::vector<wsp::MultipartEntry>> entries = wsp::DecodeMultipart(in);
    if (!entries)
        return std::nullopt;
    image.entries = std::move(*entries);
    return image;
}

std::string_view WithoutBrackets(std::string_view id)
{
    // Both brackets must be there: <a> gives a, <a stays as it is and <> gives an empty id. The
    // result views the caller's characters.
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>')
        return id.substr(1, id.size() - 2);
    return id;
}

std::optional<size_t> FindRoot(const PackageImage &image)
{
    const std::vector<wsp::MultipartEntry> &entries = image.entries;
    // A start that matches no entry is no error; the search goes on by media type.
    if (image.type.start) {
        const std::string_view start = WithoutBrackets(*image.type.start);
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].contentId && WithoutBrackets(*entries[i].contentId) == start)
                return i;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (wsp::SameAscii(entries[i].type.media, "application/smil"))
            return i;
    return std::nullopt;
}

}  // namespace package
