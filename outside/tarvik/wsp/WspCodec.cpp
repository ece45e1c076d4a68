/*
 * Encodes and decodes the WSP value forms, and holds the ASCII helpers for names. Encoder methods
 * append to one growing buffer, the larger forms being built from Octet. Decoder methods look at
 * the lead byte with Peek to tell the forms apart and advance the position once the value is known
 * to be whole. Where a value has several parts, they read from a copy of the decoder and assign it
 * back on success, which keeps a failed read from moving the position.
 */
#include "WspCodec.h"

namespace wsp {

namespace {

// Five groups of seven bits are enough for 32 bits.
constexpr size_t kUintvarMaxBytes = 5;
constexpr uint8_t kShortLengthMax = 30;
constexpr size_t kLongIntegerMaxBytes = 30;

}  // namespace

// Splits the value into seven-bit groups, lowest first, then writes them in reverse with the high
// bit set on all but the last: 300 gives groups 2C and 02 and is written 82 2C. Zero still takes
// one byte.
void Encoder::Uintvar(uint32_t value)
{
    uint8_t groups[kUintvarMaxBytes];
    size_t n = 0;
    do {
        groups[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        Octet(uint8_t(0x80 | groups[--n]));
    Octet(groups[0]);
}

// Writes a count and then the significant octets, highest first: 0x1234 becomes 02 12 34, and zero
// becomes 01 00.
void Encoder::LongInteger(uint32_t value)
{
    uint8_t bytes[4];
    size_t n = 0;
    do {
        bytes[n++] = uint8_t(value & 0xFF);
        value >>= 8;
    } while (value != 0);
    Octet(uint8_t(n));
    while (n > 0)
        Octet(bytes[--n]);
}

void Encoder::LongInteger64(uint64_t value)
{
    uint8_t bytes[8];
    size_t n = 0;
    do {
        bytes[n++] = uint8_t(value & 0xFF);
        value >>= 8;
    } while (value != 0);
    Octet(uint8_t(n));
    while (n > 0)
        Octet(bytes[--n]);
}

void Encoder::IntegerValue(uint32_t value)
{
    // 127 is written as the single octet FF, 128 as the long integer 01 80.
    if (value <= kShortIntegerMax)
        ShortInteger(uint8_t(value));
    else
        LongInteger(value);
}

void Encoder::ValueLength(uint32_t length)
{
    // Length 30 is the single octet 1E; 31 would read as the quote itself, so it is written 1F 1F.
    if (length <= kShortLengthMax) {
        Octet(uint8_t(length));
        return;
    }
    Octet(kLengthQuote);
    Uintvar(length);
}

void Encoder::Terminated(std::string_view text)
{
    // An embedded NUL would end the text early for the reader and leave the remainder to be taken
    // for the next value. Without a NUL, find gives npos and the whole text is kept.
    text = text.substr(0, text.find('\0'));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    Octet(0);
}

void Encoder::TextString(std::string_view text)
{
    // Without the quote, a first byte of 0x80 or more would look like a short integer.
    if (!text.empty() && uint8_t(text.front()) >= 0x80)
        Octet(kTextQuote);
    Terminated(text);
}

void Encoder::TokenText(std::string_view text)
{
    Terminated(text);
}

void Encoder::QuotedString(std::string_view text)
{
    Octet(kStringQuote);
    Terminated(text);
}

std::optional<uint8_t> Decoder::Peek() const
{
    if (AtEnd())
        return std::nullopt;
    return m_bytes[m_pos];
}

std::optional<uint8_t> Decoder::Octet()
{
    std::optional<uint8_t> b = Peek();
    if (b)
        ++m_pos;
    return b;
}

std::optional<std::span<const uint8_t>> Decoder::Take(size_t count)
{
    // Comparing with what remains, instead of adding count to the position, cannot overflow.
    if (count > Remaining())
        return std::nullopt;
    std::span<const uint8_t> part = m_bytes.subspan(m_pos, count);
    m_pos += count;
    return part;
}

std::optional<Decoder> Decoder::Sub(size_t count)
{
    std::optional<std::span<const uint8_t>> part = Take(count);
    if (!part)
        return std::nullopt;
    return Decoder(*part);
}

std::optional<uint32_t> Decoder::Uintvar()
{
    // Five groups can carry 35 bits, so the sum is kept in 64 bits and checked against the 32-bit
    // limit at the last group.
    uint64_t value = 0;
    for (size_t i = 0; i < kUintvarMaxBytes && m_pos + i < m_bytes.size(); ++i) {
        uint8_t b = m_bytes[m_pos + i];
        value = (value << 7) | (b & 0x7F);
        if (b & 0x80)
            continue;
        if (value > UINT32_MAX)
            return std::nullopt;
        m_pos += i + 1;
        return uint32_t(value);
    }
    return std::nullopt;
}

std::optional<uint32_t> Decoder::ShortInteger()
{
    std::optional<uint8_t> b = Peek();
    if (!b || *b < 0x80)
        return std::nullopt;
    ++m_pos;
    return uint32_t(*b & 0x7F);
}

std::optional<uint32_t> Decoder::LongInteger()
{
    Decoder rest = *this;
    std::optional<uint64_t> value = rest.LongInteger64();
    if (!value || *value > UINT32_MAX)
        return std::nullopt;
    *this = rest;
    return uint32_t(*value);
}

std::optional<uint64_t> Decoder::LongInteger64()
{
    std::optional<uint8_t> length = Peek();
    // The length must be 1 to 30, and the added one accounts for the length octet itself.
    if (!length || *length == 0 || *length > kLongIntegerMaxBytes || size_t(*length) + 1 > Remaining())
        return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 1; i <= *length; ++i) {
        // Another shift would push out a nonzero top octet. Leading zero octets pass, so a
        // nine-octet value starting with 00 still fits.
        if (value >> 56)
            return std::nullopt;
        value = (value << 8) | m_bytes[m_pos + i];
    }
    m_pos += size_t(*length) + 1;
    return value;
}

std::optional<uint64_t> Decoder::IntegerValue64()
{
    std::optional<uint8_t> b = Peek();
    if (!b)
        return std::nullopt;
    if (*b >= 0x80)
        return ShortInteger();
    return LongInteger64();
}

std::optional<uint32_t> Decoder::IntegerValue()
{
    std::optional<uint8_t> b = Peek();
    if (!b)
        return std::nullopt;
    return *b >= 0x80 ? ShortInteger() : LongInteger();
}

std::optional<uint32_t> Decoder::ValueLength()
{
    std::optional<uint8_t> b = Peek();
    if (!b || *b > kLengthQuote)
        return std::nullopt;
    // Up to 30 the octet is the length itself; the one value left, 31, announces a uintvar.
    if (*b <= kShortLengthMax) {
        ++m_pos;
        return uint32_t(*b);
    }
    Decoder rest = *this;
    rest.m_pos++;
    std::optional<uint32_t> length = rest.Uintvar();
    if (length)
        *this = rest;
    return length;
}

std::optional<std::string> Decoder::TextString()
{
    // One leading 0x7F is dropped. The position moves after a NUL is found, so an unterminated
    // text fails in place, while a lone NUL gives an empty string.
    size_t start = m_pos;
    if (start < m_bytes.size() && m_bytes[start] == kTextQuote)
        ++start;
    for (size_t end = start; end < m_bytes.size(); ++end) {
        if (m_bytes[end] != 0)
            continue;
        std::string text(reinterpret_cast<const char *>(m_bytes.data() + start), end - start);
        m_pos = end + 1;
        return text;
    }
    return std::nullopt;
}

std::optional<std::string> Decoder::TextOrQuoted()
{
    std::optional<uint8_t> b = Peek();
    if (!b)
        return std::nullopt;
    if (*b != kStringQuote)
        return TextString();
    Decoder rest = *this;
    rest.m_pos++;
    std::optional<std::string> text = rest.TextString();
    if (text)
        *this = rest;
    return text;
}

std::optional<std::string> Decoder::TextValue()
{
    std::optional<uint8_t> b = Peek();
    if (!b)
        return std::nullopt;
    // Tested before the range check below, which would refuse 0x00 as a control octet.
    if (*b == kNoValue) {
        ++m_pos;
        return std::string();
    }
    if (*b < 32 || *b >= 0x80)
        return std::nullopt;
    return TextOrQuoted();
}

bool Decoder::SkipValue()
{
    std::optional<uint8_t> b = Peek();
    if (!b)
        return false;
    if (*b >= 0x80) {
        ++m_pos;
        return true;
    }
    if (*b >= 32)
        return TextString().has_value();
    // Long integers are covered here as well, since their count octet reads as a Value-length of 1
    // to 30.
    Decoder rest = *this;
    std::optional<uint32_t> length = rest.ValueLength();
    if (!length || !rest.Take(*length))
        return false;
    *this = rest;
    return true;
}

bool SameAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Folds A to Z by hand, independent of the locale; other bytes must match exactly.
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

std::string_view TrimBlanks(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace wsp
