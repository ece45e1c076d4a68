// Assigned numbers: the well-known content types of WSP and the character
// sets by IANA MIBenum, looked up in both directions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace wsp {

// The content type of a well-known code, as the assigned-numbers table
// spells it.
std::optional<std::string_view> MediaName(uint32_t code);
// The code of a content type (ASCII case ignored); none when it has none.
std::optional<uint32_t> MediaCode(std::string_view name);

// MIBenum of Any-charset ("*").
constexpr uint32_t kAnyCharset = 0;

// The IANA name of a character set, in lower case; none when unknown.
std::optional<std::string_view> CharsetName(uint32_t mibenum);
// The MIBenum of a character set name: the IANA name, one of its aliases,
// or the spellings with '_' for '-' ("utf_8"), ASCII case ignored; "*" is
// Any-charset.
std::optional<uint32_t> CharsetFromName(std::string_view name);

}  // namespace wsp
