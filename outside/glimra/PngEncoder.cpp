/*
 * Encodes bitmap rows, top row first, into a PNG stream. Open checks the format and creates the
 * libpng objects but writes nothing; the PNG header goes out with the first ScanLines call, which
 * leaves room for SetColorTab in between. Rows must then arrive in order until the height is
 * reached, and Finish closes the file. A libpng failure while writing the header or rows sets
 * m_failed, after which further calls are refused.
 */
#include "PngEncoder.h"

namespace glimra {

namespace {

// Copies the top bits into the low ones so that the full range is reached: 31 becomes 248 | 7 =
// 255, 16 becomes 132, and 0 stays 0.
BYTE Widen5(unsigned value)
{
    return static_cast<BYTE>(value << 3 | value >> 2);
}

}  // namespace

PngEncoder::PngEncoder(GLIMRA_STREAM *stream) : CodecObject(kKind), m_channel(stream) {}

PngEncoder::~PngEncoder()
{
    if (m_png)
        png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
}

int PngEncoder::Open(const BITMAPINFOHEADER *header)
{
    if (!m_channel.stream.IsUsable())
        return GLIMRA_E_ARGUMENT;
    int result = ReadEncodeShape(header, &m_shape);
    if (result != GLIMRA_OK)
        return result;
    switch (m_shape.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 24:
        break;
    case 16:
        // Three bytes a pixel, allocated once so that PrepareRow can reuse it for each row.
        m_rgbRow.reset(new (std::nothrow) BYTE[static_cast<size_t>(m_shape.width) * 3]);
        if (!m_rgbRow)
            return GLIMRA_E_MEMORY;
        break;
    default:
        return GLIMRA_E_UNSUPPORTED;
    }
    m_png = PngCreateWriter(&m_channel);
    if (!m_png)
        return GLIMRA_E_MEMORY;
    m_info = png_create_info_struct(m_png);
    return m_info ? GLIMRA_OK : GLIMRA_E_MEMORY;
}

int PngEncoder::SetColorTab(const RGBQUAD *table)
{
    if (!table)
        return GLIMRA_E_ARGUMENT;
    if (m_shape.bitsPerPixel > 8)
        return GLIMRA_E_UNSUPPORTED;
    // Once the header is out, the palette can no longer be changed.
    if (m_started || m_failed)
        return GLIMRA_E_STATE;
    for (uint32_t i = 0; i < m_shape.tableEntries; ++i)
        m_palette[i] = png_color{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
    m_hasPalette = true;
    return GLIMRA_OK;
}

int PngEncoder::WriteHeader()
{
    if (setjmp(png_jmpbuf(m_png)))
        return m_channel.code;
    uint32_t bpp = m_shape.bitsPerPixel;
    // Depths up to 8 keep their bits as they are; whether these are indices or grey levels depends
    // only on SetColorTab having been called.
    int colorType = bpp > 8 ? PNG_COLOR_TYPE_RGB : m_hasPalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
    int depth = bpp > 8 ? 8 : static_cast<int>(bpp);
    png_set_IHDR(m_png, m_info, m_shape.width, m_shape.height, depth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(m_png, m_info, m_palette, static_cast<int>(m_shape.tableEntries));
    png_write_info(m_png, m_info);
    // 24-bit rows arrive as B,G,R and need swapping, while PrepareRow already puts 16-bit rows in
    // R,G,B order.
    if (bpp == 24)
        png_set_bgr(m_png);
    return GLIMRA_OK;
}

const BYTE *PngEncoder::PrepareRow(const BYTE *row)
{
    if (m_shape.bitsPerPixel != 16)
        return row;
    BYTE *target = m_rgbRow.get();
    for (uint32_t x = 0; x < m_shape.width; ++x, row += 2, target += 3) {
        // Pixels are little-endian words with red in bits 10 to 14, and the top bit is ignored:
        // 0x7C00 gives 255, 0, 0. The result is overwritten by the next row.
        unsigned word = static_cast<unsigned>(row[0]) | static_cast<unsigned>(row[1]) << 8;
        target[0] = Widen5(word >> 10 & 0x1F);
        target[1] = Widen5(word >> 5 & 0x1F);
        target[2] = Widen5(word & 0x1F);
    }
    return m_rgbRow.get();
}

int PngEncoder::WriteRows(const BYTE *rows, int count, int *done)
{
    if (setjmp(png_jmpbuf(m_png)))
        return m_channel.code;
    uint32_t stride = RowStride(m_shape.width, m_shape.bitsPerPixel);
    while (*done < count) {
        png_write_row(m_png, PrepareRow(rows + static_cast<size_t>(*done) * stride));
        ++m_written;
        ++*done;
    }
    return GLIMRA_OK;
}

int PngEncoder::ScanLines(int rowIndex, int count, const BYTE *rows, int *lines)
{
    if (lines)
        *lines = 0;
    if (!rows || count <= 0)
        return GLIMRA_E_ARGUMENT;
    // Rows must continue exactly where the last call stopped; a negative rowIndex turns into a
    // huge value and fails too. A block that is too long is refused whole: with 90 of 100 rows
    // written, a count of 11 writes nothing. m_written never passes the height, so the subtraction
    // cannot wrap.
    if (m_failed || static_cast<uint32_t>(rowIndex) != m_written ||
        static_cast<uint64_t>(count) > m_shape.height - m_written)
        return GLIMRA_E_STATE;
    if (!m_started) {
        int result = WriteHeader();
        if (result != GLIMRA_OK)
            return Fail(result);
        m_started = true;
    }
    int done = 0;
    int result = WriteRows(rows, count, &done);
    if (lines)
        *lines = done;
    return result == GLIMRA_OK ? GLIMRA_OK : Fail(result);
}

int PngEncoder::WriteEnd()
{
    if (setjmp(png_jmpbuf(m_png)))
        return m_channel.code;
    png_write_end(m_png, m_info);
    return GLIMRA_OK;
}

int PngEncoder::Finish()
{
    // An incomplete picture gets no end chunk; the caller learns of it through GLIMRA_E_STATE.
    if (m_failed || !m_started || m_written < m_shape.height)
        return GLIMRA_E_STATE;
    return WriteEnd();
}

int PngEncoder::Fail(int code)
{
    m_failed = true;
    return code;
}

}  // namespace glimra
