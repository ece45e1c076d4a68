/*
 * Parses a boundary-delimited DRM message into its content and optional rights text. ReadBoundary
 * takes the boundary from the first line that is not empty; SplitParts then alternates between
 * reading headers and searching for the next delimiter until the closing one. Part bodies are
 * views into the caller's bytes, which must outlive them, and decoding copies them into the
 * result. One malformed part rejects the whole message, and the output is written only after the
 * last check.
 */
#include "shell/DrmMessage.h"

#include <cstdint>
#include <vector>

#include "shell/DrmText.h"

namespace plat {
namespace {

constexpr std::string_view kRightsType = "application/vnd.oma.drm.rights+xml";
// RFC 2046 boundaries hold at most 70 characters.
constexpr size_t kMaxBoundary = 70;
// Header lines of one part, and the content header in front of a message.
constexpr size_t kMaxHeaderBlock = 8192;
constexpr size_t kMaxContentHeader = 1024;

struct Part {
    std::string type;
    std::string encoding;
    std::string id;
    std::string_view body;
};

// The line at `at` without its CR LF (or lone LF); `next` is where the following line starts.
std::string_view LineAt(std::string_view text, size_t at, size_t *next)
{
    size_t end = text.find('\n', at);
    // An unfinished last line puts `next` at the end of the text, the same place as a finished
    // one; callers that care must look at the last character.
    if (end == std::string_view::npos) {
        *next = text.size();
        return text.substr(at);
    }
    *next = end + 1;
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Collects six bits per character and emits a byte once eight are held. For "TQ==", T is 19 and Q
// is 16, so bits is 19 * 64 + 16 = 1232 with 12 held; 1232 >> 4 is 77, "M", and the four bits left
// over are dropped. Padding is optional, so "TQ" gives the same byte.
bool DecodeBase64(std::string_view text, std::string *out)
{
    out->clear();
    uint32_t bits = 0;
    int held = 0;
    bool padded = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        int value = Base64Value(c);
        // After the first "=" only blanks and further "=" may follow.
        if (value < 0 || padded)
            return false;
        // At most 12 bits are in use at a time, so older bits may fall off the top of the word
        // without harm.
        bits = (bits << 6) | uint32_t(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            *out += char((bits >> held) & 0xFF);
        }
    }
    // Six leftover bits cannot end a valid text.
    return held < 6;
}

bool Decode(const Part &part, std::string *out)
{
    std::string_view encoding = TrimText(part.encoding);
    if (encoding.empty() || EqualsNoCase(encoding, "binary") || EqualsNoCase(encoding, "8bit") ||
        EqualsNoCase(encoding, "7bit")) {
        out->assign(part.body);
        return true;
    }
    // Any other encoding, such as quoted-printable, fails the part, so encoded text is not stored
    // as content.
    if (EqualsNoCase(encoding, "base64"))
        return DecodeBase64(part.body, out);
    return false;
}

// Reads the header lines from `at` up to the empty line; folded lines
// continue the header before them.
bool ParseHeaders(std::string_view text, size_t *at, Part *part)
{
    size_t start = *at;
    std::string *last = nullptr;
    while (*at < text.size()) {
        if (*at - start > kMaxHeaderBlock)
            return false;
        size_t next = 0;
        std::string_view line = LineAt(text, *at, &next);
        // The text ended inside this line, so the empty line that closes the headers can no longer
        // come.
        if (next == text.size() && text.back() != '\n')
            return false;
        *at = next;
        if (line.empty())
            return true;
        if (line.front() == ' ' || line.front() == '\t') {
            if (!last)
                return false;
            *last += ' ';
            *last += TrimText(line);
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return false;
        std::string_view name = TrimText(line.substr(0, colon));
        std::string value(TrimText(line.substr(colon + 1)));
        last = nullptr;
        if (EqualsNoCase(name, "Content-Type"))
            last = &(part->type = value);
        else if (EqualsNoCase(name, "Content-Transfer-Encoding"))
            last = &(part->encoding = value);
        else if (EqualsNoCase(name, "Content-ID"))
            last = &(part->id = value);
    }
    return false;
}

// The boundary of the first line; leading empty lines are passed over.
bool ReadBoundary(std::string_view text, size_t *at, std::string *boundary)
{
    size_t next = 0;
    std::string_view line;
    do {
        line = LineAt(text, *at, &next);
        *at = next;
    } while (line.empty() && *at < text.size());
    if (line.size() < 3 || line.substr(0, 2) != "--")
        return false;
    std::string_view name = TrimText(line.substr(2));
    if (name.empty() || name.size() > kMaxBoundary)
        return false;
    boundary->assign(name);
    return true;
}

// Splits the parts; false unless the closing delimiter ends them.
bool SplitParts(std::string_view text, std::vector<Part> *parts)
{
    size_t at = 0;
    std::string boundary;
    if (!ReadBoundary(text, &at, &boundary))
        return false;
    // The leading LF ties the delimiter to the start of a line; the same characters in the middle
    // of a data line do not end the body.
    const std::string delimiter = "\n--" + boundary;
    for (;;) {
        Part part;
        if (!ParseHeaders(text, &at, &part))
            return false;
        // An empty body sits right against its delimiter's line end.
        size_t end = at > 0 && text.substr(at - 1).starts_with(delimiter) ? at - 1 : text.find(delimiter, at);
        if (end == std::string_view::npos)
            return false;
        // A CR before the delimiter belongs to the line break, not to the data. With a body "abc"
        // CR LF starting at 100, the LF is at 104 and the CR at 103, so the body is 100 to 102. An
        // empty body has `end` at `at` - 1, which the comparison with `at` keeps out of the
        // subtraction.
        size_t bodyEnd = end > at && text[end - 1] == '\r' ? end - 1 : end;
        part.body = bodyEnd > at ? text.substr(at, bodyEnd - at) : std::string_view();
        parts->push_back(std::move(part));
        size_t after = end + delimiter.size();
        // "--" right after the boundary closes the message; whatever follows it is ignored.
        if (text.substr(after).starts_with("--"))
            return true;
        size_t next = 0;
        // Only blanks may follow the boundary on its line. This also refuses a longer word that
        // merely begins with it, such as "abcd" for the boundary "abc". Another part is due, so
        // the text must go on.
        if (!TrimText(LineAt(text, after, &next)).empty() || next >= text.size())
            return false;
        at = next;
    }
}

bool IsRights(const Part &part)
{
    // Parameters after ";" do not count. Without a ";" the find gives npos and the whole type is
    // taken.
    std::string_view type = TrimText(std::string_view(part.type).substr(0, part.type.find(';')));
    return EqualsNoCase(type, kRightsType);
}

}  // namespace

bool ParseDrmMessage(std::string_view bytes, DrmMessage *message)
{
    std::vector<Part> parts;
    if (!SplitParts(bytes, &parts) || parts.empty() || parts.size() > 2)
        return false;
    DrmMessage parsed;
    // With two parts the rights must come first; a single part is the content, and the test
    // further down refuses it when it is a rights part.
    if (parts.size() == 2) {
        if (!IsRights(parts[0]) || !Decode(parts[0], &parsed.rightsXml))
            return false;
        parsed.hasRights = true;
    }
    const Part &content = parts.back();
    if (content.type.empty() || IsRights(content) || !Decode(content, &parsed.data))
        return false;
    parsed.contentType = content.type;
    parsed.contentId = content.id;
    *message = std::move(parsed);
    return true;
}

std::string_view SkipContentHeader(std::string_view bytes)
{
    if (!StartsWithNoCase(bytes, "Content-Type:"))
        return bytes;
    // The empty line must lie wholly within the first 1024 bytes, otherwise the input comes back
    // unchanged. The 4 steps over both CR LF pairs.
    size_t end = bytes.substr(0, kMaxContentHeader).find("\r\n\r\n");
    return end == std::string_view::npos ? bytes : bytes.substr(end + 4);
}

}  // namespace plat
