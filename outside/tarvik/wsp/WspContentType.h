// Content-type-value: a media type with its parameters, read from the
// ASCII form "type/sub; name=value" and written in the shortest WSP form
// (a well-known code or a text when there are no parameters, else the
// general form). The decoder takes every standard form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "WspCodec.h"

namespace wsp {

struct UntypedParameter {
    std::string name;
    std::string value;

    bool operator==(const UntypedParameter &) const = default;
};

struct ContentType {
    std::string media;
    // MIBenum of the charset parameter (kAnyCharset for "*").
    std::optional<uint32_t> charset;
    // A charset named by a text the tables do not know.
    std::string charsetText;
    std::optional<std::string> type;   // of a multipart/related body
    std::optional<std::string> start;  // Content-ID of the root
    std::optional<std::string> name;
    std::vector<UntypedParameter> untyped;

    bool operator==(const ContentType &) const = default;
};

// None when the text names no media type.
std::optional<ContentType> ParseContentType(std::string_view text);
void EncodeContentType(Encoder &out, const ContentType &type);
std::optional<ContentType> DecodeContentType(Decoder &in);

}  // namespace wsp
