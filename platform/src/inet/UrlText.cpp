/*
 * Cuts a URL into spans and rewrites URL text. SplitUrl goes left to right through scheme,
 * authority, path and the rest, and SplitAuthority divides the authority further. Spans are
 * offsets, so they mean something only together with the text that was split. The rewriting
 * functions build new text and keep nothing between calls.
 */
#include "inet/UrlText.h"

#include "internal/Hex.h"
#include "internal/Utf.h"

namespace plat::inet {

namespace {

bool IsAsciiLetter(WCHAR ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

bool IsAsciiDigit(WCHAR ch)
{
    return ch >= u'0' && ch <= u'9';
}

// The byte of "%XX" at text[i], or -1.
int EscapedByte(std::u16string_view text, size_t i)
{
    // Two more units must follow the '%', so "%4" at the end of the text is no escape.
    if (i + 2 >= text.size() || text[i] != u'%')
        return -1;
    int high = HexValue(text[i + 1]);
    int low = HexValue(text[i + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

void AppendBytes(std::u16string *out, const std::string &bytes)
{
    std::u16string wide = FromUtf8(bytes);
    // Bytes that are not UTF-8 do not survive the round trip. C3 A9 does and becomes the one
    // character U+00E9; a lone E9 does not and is widened by value below. One bad byte sends the
    // whole run that way.
    if (ToUtf8(wide) == bytes) {
        *out += wide;
        return;
    }
    for (unsigned char byte : bytes)
        *out += WCHAR(byte);
}

Span At(size_t pos, size_t len)
{
    return Span{pos, len, true};
}

// userinfo "@" host [":" port], the host possibly a bracketed IP literal.
void SplitAuthority(std::u16string_view url, UrlLayout *layout)
{
    const Span &authority = layout->authority;
    std::u16string_view text = Piece(url, authority);
    size_t hostStart = 0;
    // The last '@' ends the user info and the first ':' in it ends the user name: "a@b:c:d@h"
    // gives user "a@b", password "c:d" and host "h".
    if (size_t at = text.rfind(u'@'); at != std::u16string_view::npos) {
        std::u16string_view userInfo = text.substr(0, at);
        size_t colon = userInfo.find(u':');
        if (colon == std::u16string_view::npos) {
            layout->user = At(authority.pos, at);
        } else {
            layout->user = At(authority.pos, colon);
            layout->password = At(authority.pos + colon + 1, at - colon - 1);
        }
        hostStart = at + 1;
    }
    size_t searchFrom = hostStart;
    // Colons inside brackets belong to the address, so the port is sought from the ']' on:
    // "[::1]:80" gives host "[::1]" and port "80". Without a ']' nothing is found and the whole
    // remainder is the host.
    if (hostStart < text.size() && text[hostStart] == u'[') {
        size_t close = text.find(u']', hostStart);
        searchFrom = close == std::u16string_view::npos ? text.size() : close;
    }
    size_t colon = text.find(u':', searchFrom);
    if (colon == std::u16string_view::npos) {
        layout->host = At(authority.pos + hostStart, text.size() - hostStart);
        return;
    }
    layout->host = At(authority.pos + hostStart, colon - hostStart);
    layout->port = At(authority.pos + colon + 1, text.size() - colon - 1);
}

}  // namespace

size_t SchemeLength(std::u16string_view url)
{
    if (url.empty() || !IsAsciiLetter(url[0]))
        return 0;
    for (size_t i = 1; i < url.size(); ++i) {
        WCHAR ch = url[i];
        if (ch == u':')
            return i;
        if (!IsAsciiLetter(ch) && !IsAsciiDigit(ch) && ch != u'+' && ch != u'-' && ch != u'.')
            return 0;
    }
    return 0;
}

bool SplitUrl(std::u16string_view url, UrlLayout *layout)
{
    *layout = UrlLayout{};
    size_t schemeLength = SchemeLength(url);
    if (!schemeLength)
        return false;
    layout->scheme = At(0, schemeLength);
    size_t pos = schemeLength + 1;
    if (url.substr(pos, 2) == u"//") {
        size_t end = url.find_first_of(u"/?#", pos + 2);
        if (end == std::u16string_view::npos)
            end = url.size();
        layout->authority = At(pos + 2, end - pos - 2);
        SplitAuthority(url, layout);
        pos = end;
    }
    size_t extra = url.find_first_of(u"?#", pos);
    if (extra == std::u16string_view::npos)
        extra = url.size();
    layout->path = At(pos, extra - pos);
    if (extra < url.size())
        layout->extra = At(extra, url.size() - extra);
    return true;
}

std::u16string DecodePercent(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        std::string bytes;
        // The whole run is gathered first because one character may span several escapes. The
        // result is not scanned again: "%2541" gives "%41".
        for (int byte; (byte = EscapedByte(text, i)) >= 0; i += 3)
            bytes += char(byte);
        if (!bytes.empty()) {
            AppendBytes(&out, bytes);
            continue;
        }
        out += text[i++];
    }
    return out;
}

bool IsUnsafe(WCHAR ch)
{
    return ch <= u' ' || ch >= 0x7F || ch == u'"' || ch == u'<' || ch == u'>';
}

size_t AppendPercentEncoded(std::u16string *out, WCHAR ch, WCHAR next)
{
    static const char kHex[] = "0123456789ABCDEF";
    bool pair = ch >= 0xD800 && ch < 0xDC00 && next >= 0xDC00 && next < 0xE000;
    WCHAR units[2] = {ch, next};
    for (unsigned char byte : ToUtf8(std::u16string_view(units, pair ? 2 : 1))) {
        *out += u'%';
        *out += WCHAR(kHex[byte >> 4]);
        *out += WCHAR(kHex[byte & 0xF]);
    }
    return pair ? 2 : 1;
}

std::u16string RemoveDotSegments(std::u16string_view path)
{
    std::u16string input(path);
    std::u16string output;
    auto dropLastSegment = [&output] {
        // With no slash left the whole output goes, so ".." at the root adds nothing: "/../a"
        // gives "/a".
        size_t slash = output.rfind(u'/');
        output.erase(slash == std::u16string::npos ? 0 : slash);
    };
    while (!input.empty()) {
        if (input.starts_with(u"../")) {
            input.erase(0, 3);
        } else if (input.starts_with(u"./")) {
            input.erase(0, 2);
        } else if (input.starts_with(u"/./") || input == u"/.") {
            input.replace(0, input.size() == 2 ? 2 : 3, u"/");
        } else if (input.starts_with(u"/../") || input == u"/..") {
            input.replace(0, input.size() == 3 ? 3 : 4, u"/");
            dropLastSegment();
        } else if (input == u"." || input == u"..") {
            input.clear();
        } else {
            // Searching from 1 keeps a leading slash with its segment and makes end at least 1, so
            // the loop always advances. "/a/b/../c" grows to "/a/b", drops back to "/a" and ends
            // as "/a/c".
            size_t end = input.find(u'/', 1);
            if (end == std::u16string::npos)
                end = input.size();
            output.append(input, 0, end);
            input.erase(0, end);
        }
    }
    return output;
}

}  // namespace plat::inet
