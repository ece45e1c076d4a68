// The basic value encodings of WSP and of the MMS encapsulation: uintvar,
// short and long integers, Value-length, Text-string and Quoted-string,
// and the generic value grammar that lets a reader step over any header it
// does not know. Decoding is bounds-checked: a value that runs past its
// buffer is a failure, never a read beyond it.
#pragma once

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

// Appends encoded values to a byte buffer.
class Encoder {
public:
    void Octet(uint8_t b) { m_bytes.push_back(b); }
    void Append(std::span<const uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    void Uintvar(uint32_t value);
    // value must be at most kShortIntegerMax.
    void ShortInteger(uint8_t value) { Octet(uint8_t(0x80 | value)); }
    void LongInteger(uint32_t value);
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

// ASCII case-insensitive equality and lower-casing, for names on the wire.
bool SameAscii(std::string_view a, std::string_view b);
std::string LowerAscii(std::string_view text);
// The text without the blanks (space, tab, CR, LF) at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace wsp
