// The pieces of a URL as RFC 3986 lays them out, and the text operations the
// URL functions share: percent-decoding, unsafe characters, dot segments.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat::inet {

// A stretch of the URL text; present says whether the URL has the piece at
// all (an empty password after ':' is present, a missing one is not).
struct Span {
    size_t pos = 0;
    size_t len = 0;
    bool present = false;
};

struct UrlLayout {
    Span scheme;     // without its ':'
    Span authority;  // after "//", up to the path
    Span user;
    Span password;
    Span host;
    Span port;       // the text after the host's ':'
    Span path;
    Span extra;      // from the first '?' or '#' to the end
};

// The length of the scheme before the ':' (a letter, then letters, digits,
// '+', '-' or '.'); 0 when the text does not start with one.
size_t SchemeLength(std::u16string_view url);
// False when the URL has no scheme.
bool SplitUrl(std::u16string_view url, UrlLayout *layout);

inline std::u16string_view Piece(std::u16string_view url, const Span &span)
{
    return url.substr(span.pos, span.len);
}

// Every %XX to its character; a run of them that forms UTF-8 becomes the
// characters it encodes, any other byte the character of the same value.
std::u16string DecodePercent(std::u16string_view text);
// Blank, control characters, '"', '<', '>' and everything beyond ASCII.
bool IsUnsafe(WCHAR ch);
// Appends ch as the %XX of its UTF-8 bytes; a surrogate pair is one
// character, so next may be consumed (the return is the units used).
size_t AppendPercentEncoded(std::u16string *out, WCHAR ch, WCHAR next);
// RFC 3986's removal of "." and ".." segments.
std::u16string RemoveDotSegments(std::u16string_view path);

}  // namespace plat::inet
