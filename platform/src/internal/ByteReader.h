// Reads little-endian records field by field from bytes that may come from a
// device file. Every read is checked against the end; the first one that
// does not fit fails the reader for good and yields zeros, so a caller reads
// a whole record and then checks Ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/types.h"

namespace plat {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const BYTE *data, size_t size) : m_data(data), m_size(data ? size : 0) {}
    explicit ByteReader(std::span<const BYTE> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    bool Ok() const { return m_ok; }
    size_t Offset() const { return m_offset; }
    size_t Remaining() const { return m_ok ? m_size - m_offset : 0; }
    bool AtEnd() const { return m_ok && m_offset == m_size; }
    // The bytes not read yet.
    std::span<const BYTE> Rest() const
    {
        return m_ok ? std::span<const BYTE>(m_data + m_offset, m_size - m_offset) : std::span<const BYTE>();
    }

    BYTE Byte()
    {
        const BYTE *p = Take(1);
        return p ? p[0] : 0;
    }
    WORD Word()
    {
        const BYTE *p = Take(2);
        return p ? WORD(p[0] | p[1] << 8) : 0;
    }
    DWORD Dword()
    {
        const BYTE *p = Take(4);
        return p ? DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24 : 0;
    }
    int16_t Short() { return int16_t(Word()); }
    int32_t Long() { return int32_t(Dword()); }

    void Skip(size_t count) { Take(count); }
    // Skips to the next offset that is a multiple of unit (counted from the
    // start of the bytes, which the formats keep aligned).
    void Align(size_t unit)
    {
        size_t over = m_offset % unit;
        if (over)
            Skip(unit - over);
    }

    // UTF-16 text ended by a NUL, which is read but not kept. Fails when the
    // bytes end first.
    std::u16string String()
    {
        std::u16string text;
        for (;;) {
            WORD unit = Word();
            if (!m_ok) {
                text.clear();
                return text;
            }
            if (unit == 0)
                return text;
            text.push_back(char16_t(unit));
        }
    }

    // A reader over the next count bytes; this one moves past them.
    ByteReader Sub(size_t count)
    {
        const BYTE *p = Take(count);
        ByteReader sub(p, m_ok ? count : 0);
        sub.m_ok = m_ok;
        return sub;
    }

private:
    const BYTE *Take(size_t count)
    {
        if (!m_ok || count > m_size - m_offset) {
            Fail();
            return nullptr;
        }
        const BYTE *p = m_data + m_offset;
        m_offset += count;
        return p;
    }
    void Fail() { m_ok = false; }

    const BYTE *m_data = nullptr;
    size_t m_size = 0;
    size_t m_offset = 0;
    bool m_ok = true;
};

}  // namespace plat
