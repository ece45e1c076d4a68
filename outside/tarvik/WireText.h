// Header texts on the wire are UTF-8; the library's callers hand UTF-16.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace mm1 {

// Null gives the empty text.
std::string WireText(const WCHAR *text);
// UTF-8 when the bytes are valid UTF-8, else ISO-8859-1.
std::u16string TextFromWire(std::string_view bytes);

}  // namespace mm1
