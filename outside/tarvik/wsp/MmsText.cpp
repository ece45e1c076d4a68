/*
 * Converts MMS texts to UTF-8 and marks UTF-8 strings with their charset. ToUtf8 gets an iconv
 * name for the MIBenum, with a leading byte-order mark settling the UTF-16 order, and hands the
 * octets to Convert. Convert loops over iconv, lets PutBad stand in for what does not decode and
 * clears clean when that happens. Without a usable charset, Fallback runs Convert as UTF-8 and
 * turns to ISO-8859-1 unless the result was clean.
 */
#include "MmsText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>

namespace mms {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct IconvCharset {
    uint32_t mibenum;
    const char *name;
};

// The charsets a received text is converted from, besides the UTF-16 family.
constexpr IconvCharset kIconvCharsets[] = {
    {kMibAscii, "US-ASCII"},  {kMibUtf8, "UTF-8"},      {kMibLatin1, "ISO-8859-1"}, {5, "ISO-8859-2"},
    {17, "SHIFT_JIS"},        {18, "EUC-JP"},           {38, "EUC-KR"},             {113, "GBK"},
    {114, "GB18030"},         {2025, "GB2312"},         {2026, "BIG5"},             {2250, "WINDOWS-1250"},
    {2251, "WINDOWS-1251"},   {2252, "WINDOWS-1252"},   {2253, "WINDOWS-1253"},     {2254, "WINDOWS-1254"},
    {2255, "WINDOWS-1255"},   {2256, "WINDOWS-1256"},   {2257, "WINDOWS-1257"},     {2258, "WINDOWS-1258"},
};

// Owns one iconv descriptor and closes it on destruction; copying is deleted because a second
// owner would close the same descriptor again.
class Iconv {
public:
    explicit Iconv(const char *from) : m_cd(iconv_open("UTF-8", from)) {}
    ~Iconv()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

struct Converted {
    std::string text;
    bool clean = true;
};

// Writes one substitute per octet, not per character: with Escape the octets D8 00 become
// \xd8\x00, with Replace they become two U+FFFD.
void PutBad(std::string &out, std::string_view octets, BadOctet bad)
{
    for (char c : octets) {
        if (bad == BadOctet::Replace) {
            out += kReplacement;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(uint8_t(c)));
        out += escaped;
    }
}

// Converts the octets; a unit that does not decode is put as bad octets and
// stepped over, a unit cut off by the end likewise. None when iconv does not
// know the charset.
std::optional<Converted> Convert(std::string_view in, const char *from, size_t unit, BadOctet bad)
{
    Iconv cd(from);
    if (!cd.IsOpen())
        return std::nullopt;
    Converted result;
    char buffer[1024];
    while (!in.empty()) {
        char *src = const_cast<char *>(in.data());
        size_t srcLeft = in.size();
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd.Get(), &src, &srcLeft, &dst, &dstLeft);
        // Saved at once, since the append below may allocate and change errno.
        const int error = errno;
        result.text.append(buffer, size_t(dst - buffer));
        in.remove_prefix(in.size() - srcLeft);
        // E2BIG means that the buffer filled up; its contents are already appended, so the loop
        // goes on with the octets left.
        if (rc != size_t(-1) || error == E2BIG)
            continue;
        // An invalid sequence costs one unit, after which decoding resumes. Other errors, such as
        // EINVAL for a sequence cut off by the end, give up the rest: the UTF-16BE octets 00 41 00
        // yield A and one bad octet.
        const size_t skip = error == EILSEQ ? std::min(unit, in.size()) : in.size();
        PutBad(result.text, in.substr(0, skip), bad);
        in.remove_prefix(skip);
        result.clean = false;
    }
    return result;
}

std::string Fallback(std::string_view in, BadOctet bad)
{
    std::optional<Converted> utf8 = Convert(in, "UTF-8", 1, bad);
    if (utf8 && utf8->clean)
        return utf8->text;
    // ISO-8859-1 has a character for each octet value, so this pass meets no bad octets.
    std::optional<Converted> latin1 = Convert(in, "ISO-8859-1", 1, bad);
    return latin1 ? latin1->text : std::string();
}

// UCS-2 and UTF-16 without a byte-order mark are big-endian on the wire;
// the mark itself is no character.
const char *Utf16Name(std::string_view &in)
{
    if (in.size() >= 2 && uint8_t(in[0]) == 0xFF && uint8_t(in[1]) == 0xFE) {
        in.remove_prefix(2);
        return "UTF-16LE";
    }
    if (in.size() >= 2 && uint8_t(in[0]) == 0xFE && uint8_t(in[1]) == 0xFF)
        in.remove_prefix(2);
    return "UTF-16BE";
}

const char *IconvName(uint32_t mibenum, std::string_view &in)
{
    switch (mibenum) {
    case kMibUcs2:
    case kMibUtf16:
        return Utf16Name(in);
    case kMibUtf16Be:
        return "UTF-16BE";
    case kMibUtf16Le:
        return "UTF-16LE";
    default:
        break;
    }
    for (const IconvCharset &charset : kIconvCharsets)
        if (charset.mibenum == mibenum)
            return charset.name;
    return nullptr;
}

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (uint8_t(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

EncodedText Utf8Text(std::string utf8)
{
    EncodedText text;
    if (!IsAscii(utf8))
        text.charset = kMibUtf8;
    text.bytes = std::move(utf8);
    return text;
}

bool IsWideCharset(uint32_t mibenum)
{
    return mibenum == kMibUcs2 || mibenum == kMibUtf16 || mibenum == kMibUtf16Be || mibenum == kMibUtf16Le;
}

std::string ToUtf8(const EncodedText &text, BadOctet bad)
{
    std::string_view in = text.bytes;
    // The view is passed by reference: Utf16Name may drop the mark from it, so Convert must get
    // this view and not text.bytes.
    const char *name = text.charset ? IconvName(*text.charset, in) : nullptr;
    if (!name)
        return Fallback(in, bad);
    std::optional<Converted> converted = Convert(in, name, IsWideCharset(*text.charset) ? 2 : 1, bad);
    return converted ? converted->text : Fallback(in, bad);
}

}  // namespace mms
