// Run-length coded BMP pixel data (RLE8 and RLE4), expanded one row at a
// time from the bottom row up.
#pragma once

#include "ByteReader.h"

namespace glimra {

class BmpRle {
public:
    BmpRle(CodecStream *stream, uint32_t width, bool fourBit)
        : m_reader(stream), m_width(width), m_fourBit(fourBit) {}

    // One index byte per pixel; pixels the data leaves out are index 0.
    // False when the data ends before the row does.
    bool NextRow(BYTE *indices);

private:
    bool Run(BYTE count, BYTE value, BYTE *indices);
    bool Literal(BYTE count, BYTE *indices);
    void Put(BYTE *indices, BYTE value);

    ByteReader m_reader;
    uint32_t m_width;
    bool m_fourBit;
    uint32_t m_x = 0;
    uint32_t m_carriedX = 0;    // where a delta left the next row
    uint32_t m_blankRows = 0;   // rows a delta skipped
    bool m_ended = false;       // end of bitmap seen
};

}  // namespace glimra
