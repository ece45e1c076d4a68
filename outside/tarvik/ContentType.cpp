/*
 * Picks the bare media type or one named parameter out of a Content-Type header. The helpers
 * return views into the caller's header without copying; only the exported call copies, into a
 * caller's buffer with a terminating zero. Absent and empty parts are both reported as nullopt,
 * which becomes a return of 0.
 */
#include "ContentType.h"

#include <cstring>

#include "TarvikCalls.h"
#include "wsp/WspCodec.h"

namespace mm1 {

namespace {

// The end of the segment starting at from: the next ';' outside quotes.
size_t SegmentEnd(std::string_view header, size_t from)
{
    // Quote state starts afresh, so from must lie outside quotes. An unclosed quote makes the
    // segment run to the end.
    bool quoted = false;
    for (size_t i = from; i < header.size(); ++i) {
        if (header[i] == '"')
            quoted = !quoted;
        else if (header[i] == ';' && !quoted)
            return i;
    }
    return header.size();
}

std::string_view Unquote(std::string_view value)
{
    value = wsp::TrimBlanks(value);
    // The length test keeps a lone quote, which is both front and back, from being stripped.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = wsp::TrimBlanks(value.substr(1, value.size() - 2));
    return value;
}

std::optional<std::string_view> NonEmpty(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    return s;
}

}  // namespace

std::optional<std::string_view> BareContentType(std::string_view header)
{
    return NonEmpty(wsp::TrimBlanks(header.substr(0, header.find(';'))));
}

std::optional<std::string_view> ContentTypeParameter(std::string_view header, std::string_view name)
{
    name = wsp::TrimBlanks(name);
    if (name.empty())
        return std::nullopt;
    // Skips the media type; from here at rests on a ';' or the end. In text/plain; name="a;b" it
    // starts at 10, and the quoted ';' does not split the value a;b.
    size_t at = SegmentEnd(header, 0);
    while (at < header.size()) {
        size_t end = SegmentEnd(header, at + 1);
        std::string_view segment = header.substr(at + 1, end - at - 1);
        at = end;
        size_t equals = segment.find('=');
        if (equals == std::string_view::npos || !wsp::SameAscii(wsp::TrimBlanks(segment.substr(0, equals)), name))
            continue;
        // The first match decides, even when its value is empty.
        return NonEmpty(Unquote(segment.substr(equals + 1)));
    }
    return std::nullopt;
}

}  // namespace mm1

using namespace mm1;

extern "C" int Tarvik_ContentTypePart(const char *contentType, char *out, int outCapacity,
                                      const char *parameterName)
{
    if (!out || outCapacity <= 0)
        return 0;
    // Cleared first so that later failures leave an empty string.
    out[0] = 0;
    if (!contentType)
        return 0;
    std::string_view header(contentType);
    std::optional<std::string_view> part =
        parameterName ? ContentTypeParameter(header, parameterName) : BareContentType(header);
    // Equality is refused too, since the terminator needs a byte; a part that does not fit is
    // never truncated.
    if (!part || part->size() >= size_t(outCapacity))
        return 0;
    std::memcpy(out, part->data(), part->size());
    out[part->size()] = 0;
    return 1;
}
