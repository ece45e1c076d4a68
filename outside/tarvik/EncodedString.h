// An encoded string: bytes in a character set named by its MIBenum. Two zero
// bytes always follow the bytes (not counted), so a text in any of the
// library's charsets, UTF-16 included, can be read up to its terminator.
#pragma once

#include <cstdint>

namespace mm1 {

class EncodedString {
public:
    // Null for a negative count, missing bytes or no memory.
    static EncodedString *Create(const uint8_t *bytes, int count, int mibenum);
    ~EncodedString();
    EncodedString(const EncodedString &) = delete;
    EncodedString &operator=(const EncodedString &) = delete;

    int Charset() const { return m_mibenum; }
    const uint8_t *Bytes() const { return m_bytes; }
    int Length() const { return m_count; }
    // Puts the bytes in front of the text or after it; false (unchanged)
    // when the bytes are invalid or memory runs out.
    bool Insert(const uint8_t *bytes, int count, bool atFront);

private:
    EncodedString(uint8_t *storage, int count, int mibenum);

    uint8_t *m_bytes;
    int m_count;
    int m_mibenum;
};

}  // namespace mm1
