/*
 * Parses a view of octets through one position, which stays moved only when a read succeeds.
 * Counts are compared with what is left, not added to the position, so a huge count cannot wrap
 * around the check. The larger encodings are built from the smaller reads and step back when a
 * later part fails. Nothing is copied into the reader, so the octets must outlive it and the
 * readers Sub makes.
 */
#include "internal/OctetReader.h"

namespace plat {
namespace {

// A uintvar holds 7 bits an octet; five octets cover 32 bits.
constexpr int kMaxUintvarOctets = 5;
constexpr BYTE kLengthQuote = 31;
constexpr BYTE kShortIntegerFlag = 0x80;

}  // namespace

bool OctetReader::Byte(BYTE *value)
{
    if (AtEnd())
        return false;
    *value = Peek();
    ++m_pos;
    return true;
}

bool OctetReader::Skip(size_t count)
{
    if (count > m_bytes.size() - m_pos)
        return false;
    m_pos += count;
    return true;
}

bool OctetReader::Take(size_t count, std::string *out)
{
    if (count > m_bytes.size() - m_pos)
        return false;
    out->assign(m_bytes.substr(m_pos, count));
    m_pos += count;
    return true;
}

bool OctetReader::Sub(size_t count, OctetReader *sub)
{
    if (count > m_bytes.size() - m_pos)
        return false;
    *sub = OctetReader(m_bytes.substr(m_pos, count));
    m_pos += count;
    return true;
}

bool OctetReader::Text(std::string *text)
{
    size_t end = m_bytes.find('\0', m_pos);
    if (end == std::string_view::npos)
        return false;
    text->assign(m_bytes.substr(m_pos, end - m_pos));
    m_pos = end + 1;
    return true;
}

bool OctetReader::Uintvar(uint32_t *value)
{
    size_t start = m_pos;
    uint64_t result = 0;
    for (int i = 0; i < kMaxUintvarOctets; ++i) {
        BYTE octet = 0;
        if (!Byte(&octet))
            break;
        // Five octets carry 35 bits, hence the 64-bit sum and the range check below. The octets
        // 0x81 0x00 give 1 * 128 + 0 = 128.
        result = (result << 7) | (octet & 0x7F);
        if (!(octet & 0x80)) {
            if (result > UINT32_MAX)
                break;
            *value = uint32_t(result);
            return true;
        }
    }
    m_pos = start;
    return false;
}

bool OctetReader::ValueLength(uint32_t *length)
{
    if (AtEnd() || Peek() > kLengthQuote)
        return false;
    if (Peek() < kLengthQuote) {
        *length = Peek();
        ++m_pos;
        return true;
    }
    ++m_pos;
    if (Uintvar(length))
        return true;
    // Uintvar has already gone back to its own start, so one step more returns to the quote.
    --m_pos;
    return false;
}

bool OctetReader::ShortInteger(BYTE *value)
{
    if (AtEnd() || !(Peek() & kShortIntegerFlag))
        return false;
    *value = Peek() & BYTE(~kShortIntegerFlag);
    ++m_pos;
    return true;
}

bool OctetReader::LongInteger(std::optional<uint32_t> *value)
{
    if (AtEnd() || Peek() >= kLengthQuote)
        return false;
    size_t length = Peek();
    // The length octet is still unread and counts too: a length of 2 needs three octets left.
    if (length >= m_bytes.size() - m_pos)
        return false;
    uint64_t result = 0;
    for (size_t i = 1; i <= length; ++i)
        result = (result << 8) | BYTE(m_bytes[m_pos + i]);
    m_pos += 1 + length;
    // A value too wide for 32 bits is still consumed, so the caller can go on with what follows
    // it.
    if (length == 0 || length > sizeof(uint32_t))
        *value = std::nullopt;
    else
        *value = uint32_t(result);
    return true;
}

void AppendUintvar(uint32_t value, std::string *out)
{
    char groups[kMaxUintvarOctets];
    int count = 0;
    // Groups come out lowest first and are written in reverse: 300 splits into 0x2C and 0x02 and
    // is stored as 0x82 0x2C. The loop runs once even for 0, which takes one octet.
    do {
        groups[count++] = char(value & 0x7F);
        value >>= 7;
    } while (value);
    while (count > 1)
        *out += char(groups[--count] | 0x80);
    *out += groups[0];
}

}  // namespace plat
