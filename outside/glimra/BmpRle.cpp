/*
 * Expands RLE8 and RLE4 data into one index byte per pixel, one row for each NextRow call. A row
 * ends at an end-of-line, end-of-bitmap or downward delta code, not when its width is filled. What
 * a delta skips is carried between calls in m_blankRows and m_carriedX.
 */
#include "BmpRle.h"

#include <cstring>

namespace glimra {

void BmpRle::Put(BYTE *indices, BYTE value)
{
    // Pixels beyond the width are dropped but still counted, so overlong runs cannot write outside
    // the row.
    if (m_x < m_width)
        indices[m_x] = value;
    ++m_x;
}

bool BmpRle::Run(BYTE count, BYTE value, BYTE *indices)
{
    // RLE4 alternates the two nibbles, high one first: count 5 with value 0x1A gives 1, A, 1, A,
    // 1.
    for (BYTE i = 0; i < count; ++i)
        Put(indices, m_fourBit ? static_cast<BYTE>(i % 2 ? value & 0x0F : value >> 4) : value);
    return true;
}

// Literal pixels are padded to a 16-bit boundary.
bool BmpRle::Literal(BYTE count, BYTE *indices)
{
    // Five RLE4 pixels take 3 bytes, so one padding byte is skipped at the end; four take 2 and
    // need none.
    uint32_t bytes = m_fourBit ? (count + 1u) / 2 : count;
    BYTE value = 0;
    for (BYTE i = 0; i < count; ++i) {
        if ((!m_fourBit || i % 2 == 0) && !m_reader.Next(&value))
            return false;
        Put(indices, m_fourBit ? static_cast<BYTE>(i % 2 ? value & 0x0F : value >> 4) : value);
    }
    return bytes % 2 == 0 || m_reader.Skip(1);
}

bool BmpRle::NextRow(BYTE *indices)
{
    std::memset(indices, 0, m_width);
    if (m_blankRows > 0) {
        --m_blankRows;
        return true;
    }
    if (m_ended)
        return true;
    m_x = m_carriedX;
    m_carriedX = 0;
    for (;;) {
        BYTE first = 0;
        BYTE second = 0;
        if (!m_reader.Next(&first) || !m_reader.Next(&second))
            return false;
        if (first > 0) {
            Run(first, second, indices);
            continue;
        }
        switch (second) {
        case 0:  // end of line
            return true;
        case 1:  // end of bitmap
            m_ended = true;
            return true;
        case 2: {  // delta
            BYTE dx = 0;
            BYTE dy = 0;
            if (!m_reader.Next(&dx) || !m_reader.Next(&dy))
                return false;
            m_x += dx;
            if (dy == 0)
                break;
            // With dy 3 this row ends here, the next two calls return blank rows, and the one
            // after resumes at m_carriedX.
            m_blankRows = dy - 1u;
            m_carriedX = m_x;
            return true;
        }
        default:
            if (!Literal(second, indices))
                return false;
        }
    }
}

}  // namespace glimra
