// UTF-8 <-> UTF-16 for the platform's own use (host paths, journals,
// databases). Unpaired surrogates become U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat {

std::string ToUtf8(std::u16string_view s);
inline std::string ToUtf8(LPCWSTR s)
{
    return s ? ToUtf8(std::u16string_view(s)) : std::string();
}
std::u16string FromUtf8(std::string_view s);
// One code point as UTF-16: a surrogate pair above U+FFFF, U+FFFD above
// U+10FFFF.
void AppendCodePoint(std::u16string &out, char32_t c);

// Simple case folding of one UTF-16 unit, for case-insensitive names.
WCHAR FoldCase(WCHAR c);
std::u16string FoldCase(std::u16string_view s);

}  // namespace plat
