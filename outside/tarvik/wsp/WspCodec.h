// The basic value encodings of WSP and of the MMS encapsulation: uintvar,
// short and long integers, Value-length, Text-string and Quoted-string,
// and the generic value grammar that lets a reader step over any header it
// does not know. Decoding is bounds-checked: a value that runs past its
// buffer is a failure, never a read beyond it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wsp {

using Bytes = std::vector<uint8_t>;

// Largest value that a short integer carries.
constexpr uint32_t kShortIntegerMax = 0x7F;
// Lead bytes of the value grammar.
constexpr uint8_t kLengthQuote = 31;    // a uintvar length follows
constexpr uint8_t kTextQuote = 0x7F;    // before a text whose first byte is >= 0x80
constexpr uint8_t kStringQuote = 0x22;  // starts a Quoted-string
constexpr uint8_t kNoValue = 0x00;

// Where and why reading a PDU failed.
struct DecodeError {
    size_t offset = 0;
    std::string reason;
};

// Appends encoded values to a byte buffer.
class Encoder {
public:
    void Octet(uint8_t b) { m_bytes.push_back(b); }
    // Grown first, then filled: gcc 12 at -O3 takes the move of the old
    // bytes in a growing range insert for an overflowing copy.
    void Append(std::span<const uint8_t> bytes)
    {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + bytes.size());
        std::copy_n(bytes.data(), bytes.size(), m_bytes.data() + at);
    }
    void Uintvar(uint32_t value);
    // value must be at most kShortIntegerMax.
    void ShortInteger(uint8_t value) { Octet(uint8_t(0x80 | value)); }
    void LongInteger(uint32_t value);
    // Up to eight octets, as MMS sizes and dates may need.
    void LongInteger64(uint64_t value);
    // Short form when the value fits, else long.
    void IntegerValue(uint32_t value);
    void ValueLength(uint32_t length);
    // The text up to its first NUL, quoted when it starts with a byte >= 0x80.
    void TextString(std::string_view text);
    // Token-text: the text as it is, ended by NUL.
    void TokenText(std::string_view text);
    void QuotedString(std::string_view text);

    const Bytes &Data() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    void Terminated(std::string_view text);

    Bytes m_bytes;
};

// Reads encoded values from a byte range, front to back. Every read either
// succeeds and moves past the value, or fails (none) and leaves the position
// where the value started.
class Decoder {
public:
    Decoder() = default;
    explicit Decoder(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    // Offset of the next byte from the start of this decoder's bytes.
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_bytes.size() - m_pos; }
    std::optional<uint8_t> Peek() const;

    std::optional<uint8_t> Octet();
    std::optional<std::span<const uint8_t>> Take(size_t count);
    // A decoder over the next count bytes; this one moves past them.
    std::optional<Decoder> Sub(size_t count);

    // At most five bytes and a value that fits 32 bits.
    std::optional<uint32_t> Uintvar();
    std::optional<uint32_t> ShortInteger();
    // A long integer wider than 32 bits (leading zero bytes aside) fails.
    std::optional<uint32_t> LongInteger();
    std::optional<uint32_t> IntegerValue();
    // The same with values of up to 64 bits (leading zero bytes aside).
    std::optional<uint64_t> LongInteger64();
    std::optional<uint64_t> IntegerValue64();
    std::optional<uint32_t> ValueLength();
    // Text-string or Token-text: up to the NUL, the 0x7F quote removed.
    std::optional<std::string> TextString();
    // A Text-string that may also be a Quoted-string (its 0x22 removed).
    std::optional<std::string> TextOrQuoted();
    // Text-value: No-value (empty), Token-text or Quoted-string.
    std::optional<std::string> TextValue();
    // Steps over one value of any kind: a length-prefixed value, a text or
    // a single short-integer byte.
    bool SkipValue();

private:
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
};

// Header code page 1 holds the WSP header fields; the others are skipped.
constexpr uint8_t kDefaultCodePage = 1;
constexpr uint8_t kShortCutShiftMax = 0x1F;

// Walks a block of headers to its end, following code-page shifts (a shift
// delimiter with its page, or a short-cut shift). wellKnown(field, onDefault
// Page) reads the value of a header given by its field code, which is already
// taken; named() reads a header given by its name. *headerAt, when given,
// tells where the header being read starts, so a failure can be placed.
template <class WellKnown, class Named>
bool DecodeHeaderBlock(Decoder &in, WellKnown wellKnown, Named named, size_t *headerAt = nullptr)
{
    uint8_t page = kDefaultCodePage;
    while (!in.AtEnd()) {
        if (headerAt)
            *headerAt = in.Position();
        const uint8_t lead = *in.Peek();
        bool ok = true;
        if (lead >= 0x80) {
            in.Octet();
            ok = wellKnown(uint8_t(lead & 0x7F), page == kDefaultCodePage);
        } else if (lead == kTextQuote) {
            in.Octet();
            std::optional<uint8_t> next = in.Octet();
            ok = next.has_value();
            page = next.value_or(page);
        } else if (lead >= 32) {
            ok = named();
        } else if (lead >= 1 && lead <= kShortCutShiftMax) {
            in.Octet();
            page = lead;
        } else {
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

// ASCII case-insensitive equality and lower-casing, for names on the wire.
bool SameAscii(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view text);
// The text without the blanks (space, tab, CR, LF) at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace wsp
