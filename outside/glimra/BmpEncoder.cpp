/*
 * Writes an uncompressed BMP to the caller's stream. Open checks the requested shape, allocates
 * one row buffer and fills a grey table, which SetColorTab may replace while no row has been
 * accepted. The first valid ScanLines call writes both headers and the table, and then rows go out
 * one by one in the order given. A failed write is latched in m_failed, which refuses further rows
 * and makes Finish report an error.
 */
#include "BmpEncoder.h"

#include <cstring>

namespace glimra {

namespace {

void Put16(BYTE *p, uint32_t value)
{
    p[0] = static_cast<BYTE>(value);
    p[1] = static_cast<BYTE>(value >> 8);
}

void Put32(BYTE *p, uint32_t value)
{
    Put16(p, value);
    Put16(p + 2, value >> 16);
}

// 72 dpi.
constexpr uint32_t kPixelsPerMeter = 2835;

}  // namespace

BmpEncoder::BmpEncoder(GLIMRA_STREAM *stream) : CodecObject(kKind), m_stream(stream) {}

BmpEncoder::~BmpEncoder() = default;

int BmpEncoder::Open(const BITMAPINFOHEADER *header)
{
    if (!m_stream.IsUsable())
        return GLIMRA_E_ARGUMENT;
    int result = ReadEncodeShape(header, &m_shape);
    if (result != GLIMRA_OK)
        return result;
    uint32_t bpp = m_shape.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24)
        return GLIMRA_E_UNSUPPORTED;
    // One padded output row, reused for each row written. Three pixels at 24 bits need 9 data
    // bytes and a stride of 12.
    m_row.reset(new (std::nothrow) BYTE[RowStride(m_shape.width, bpp)]);
    if (!m_row)
        return GLIMRA_E_MEMORY;
    // Until a table is set, indices are grey levels.
    for (uint32_t i = 0; i < m_shape.tableEntries; ++i) {
        // Spreads the levels evenly over 0 to 255: 16 entries step by 17, and 2 entries give 0 and
        // 255. A single entry becomes black, which avoids dividing by zero.
        auto level = static_cast<BYTE>(m_shape.tableEntries > 1 ? i * 255 / (m_shape.tableEntries - 1) : 0);
        m_table[i] = RGBQUAD{level, level, level, 0};
    }
    return GLIMRA_OK;
}

int BmpEncoder::SetColorTab(const RGBQUAD *table)
{
    if (!table)
        return GLIMRA_E_ARGUMENT;
    if (m_shape.tableEntries == 0)
        return GLIMRA_E_UNSUPPORTED;
    // The table goes out with the headers, so it cannot change once they are written.
    if (m_started || m_failed)
        return GLIMRA_E_STATE;
    std::memcpy(m_table, table, m_shape.tableEntries * sizeof(RGBQUAD));
    for (uint32_t i = 0; i < m_shape.tableEntries; ++i)
        m_table[i].rgbReserved = 0;
    return GLIMRA_OK;
}

int BmpEncoder::WriteHeaders()
{
    uint32_t tableBytes = m_shape.tableEntries * static_cast<uint32_t>(sizeof(RGBQUAD));
    uint32_t bitsOffset = 14 + 40 + tableBytes;
    uint64_t pixelBytes = static_cast<uint64_t>(RowStride(m_shape.width, m_shape.bitsPerPixel)) * m_shape.height;
    // The sum is taken in 64 bits because the file size field holds 32.
    if (bitsOffset + pixelBytes > 0xFFFFFFFFu)
        return GLIMRA_E_TOO_LARGE;
    // Fields not set below stay zero, among them the compression field, which means BI_RGB.
    BYTE headers[54] = {'B', 'M'};
    Put32(headers + 2, static_cast<uint32_t>(bitsOffset + pixelBytes));
    Put32(headers + 10, bitsOffset);
    BYTE *info = headers + 14;
    Put32(info, 40);
    Put32(info + 4, m_shape.width);
    Put32(info + 8, m_shape.height);
    Put16(info + 12, 1);
    Put16(info + 14, m_shape.bitsPerPixel);
    Put32(info + 20, static_cast<uint32_t>(pixelBytes));
    Put32(info + 24, kPixelsPerMeter);
    Put32(info + 28, kPixelsPerMeter);
    Put32(info + 32, m_shape.tableEntries);
    // At 16 and 24 bits tableBytes is 0, and WriteAll of nothing counts as success.
    if (!m_stream.WriteAll(headers, sizeof(headers)) || !m_stream.WriteAll(m_table, tableBytes))
        return GLIMRA_E_IO;
    return GLIMRA_OK;
}

int BmpEncoder::ScanLines(int count, const BYTE *rows, int *lines)
{
    if (lines)
        *lines = 0;
    if (!rows || count <= 0)
        return GLIMRA_E_ARGUMENT;
    // m_written cannot pass the height, so the subtraction does not wrap. A call with too many
    // rows is refused whole, before anything is written.
    if (m_failed || static_cast<uint32_t>(count) > m_shape.height - m_written)
        return GLIMRA_E_STATE;
    if (!m_started) {
        int result = WriteHeaders();
        if (result != GLIMRA_OK) {
            m_failed = true;
            return result;
        }
        m_started = true;
    }
    uint32_t stride = RowStride(m_shape.width, m_shape.bitsPerPixel);
    uint32_t data = RowDataBytes(m_shape.width, m_shape.bitsPerPixel);
    for (int done = 0; done < count; ++done) {
        // The padding is written as zeros whatever the caller's buffer holds.
        std::memcpy(m_row.get(), rows + static_cast<size_t>(done) * stride, data);
        std::memset(m_row.get() + data, 0, stride - data);
        if (!m_stream.WriteAll(m_row.get(), stride)) {
            m_failed = true;
            return GLIMRA_E_IO;
        }
        ++m_written;
        if (lines)
            *lines = done + 1;
    }
    return GLIMRA_OK;
}

int BmpEncoder::Finish()
{
    // The headers already promise the full height, so a picture with rows outstanding is an error.
    return !m_failed && m_written == m_shape.height ? GLIMRA_OK : GLIMRA_E_STATE;
}

}  // namespace glimra
