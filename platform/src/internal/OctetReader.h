// A forward-only reader over octets that came from outside (push PDUs, DRM
// containers), with the WAP encodings they carry. Every read is checked
// against the octets there are: one that would run past the end fails and
// leaves the reader where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat {

class OctetReader {
public:
    OctetReader() = default;
    explicit OctetReader(std::string_view bytes) : m_bytes(bytes) {}

    bool AtEnd() const { return m_pos == m_bytes.size(); }
    size_t Pos() const { return m_pos; }
    // The next octet, left unread; only when not AtEnd.
    BYTE Peek() const { return BYTE(m_bytes[m_pos]); }

    bool Byte(BYTE *value);
    bool Skip(size_t count);
    bool Take(size_t count, std::string *out);
    // A reader over the next count octets; this one moves past them.
    bool Sub(size_t count, OctetReader *sub);
    // Octets up to a NUL, which is read but not kept.
    bool Text(std::string *text);

    // Uintvar: seven bits an octet, the top bit set on all but the last; at
    // most five octets, and the value must fit 32 bits.
    bool Uintvar(uint32_t *value);
    // Value-length: a short length (0-30), or the length quote (31) and a
    // uintvar.
    bool ValueLength(uint32_t *length);
    // Short-integer: one octet with the top bit set, the value in the rest.
    // False, reading nothing, when the next octet is not one.
    bool ShortInteger(BYTE *value);
    // Long-integer: a short length (0-30) and that many big-endian octets.
    // False when the length is not short or the octets run out; the value is
    // empty when there are no octets or more than 32 bits of them.
    bool LongInteger(std::optional<uint32_t> *value);

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

// The uintvar encoding of value, appended to out.
void AppendUintvar(uint32_t value, std::string *out);

}  // namespace plat
