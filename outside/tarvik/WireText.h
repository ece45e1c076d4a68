// Header texts on the wire are UTF-8; the library's callers hand UTF-16.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace wire_text {

// Null gives the empty text.
std::string ToUtf8(const WCHAR *text);
// UTF-8 when the bytes are valid UTF-8, else ISO-8859-1.
std::u16string FromWire(std::string_view bytes);

}  // namespace wire_text
