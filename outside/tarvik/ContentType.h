// Reading a Content-Type header value: the bare type, or one parameter.
#pragma once

#include <optional>
#include <string_view>

namespace mm1 {

// The type before the first ';', blanks trimmed; none when empty.
std::optional<std::string_view> BareContentType(std::string_view header);
// The value of the first parameter called name (compared without regard to
// ASCII case), blanks and surrounding quotes removed; none when the header
// has no such parameter or its value is empty.
std::optional<std::string_view> ContentTypeParameter(std::string_view header, std::string_view name);

}  // namespace mm1
