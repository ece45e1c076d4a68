/*
 * Reads and writes 1-bit WBMP pictures without an outside library. The decoder's Open parses the
 * header and checks the size, after which ScanLines copies packed rows from the stream into
 * buffers spaced by RowStride. The encoder mirrors this: Open writes the header at once, ScanLines
 * appends rows, and Finish only checks that all of them came. Both sides remember a stream failure
 * in m_failed and refuse rows after it.
 */
#include "Wbmp.h"

namespace glimra {

namespace {

// WBMP integers: 7 bits a byte, most significant first, bit 7 set on every
// byte but the last; at most 5 bytes.
bool ReadMultiByte(ByteReader *reader, uint64_t *value)
{
    *value = 0;
    // Bytes 0x82 0x2C give 2 * 128 + 44 = 300. Five bytes hold up to 35 bits, which is why the
    // value is 64 bits wide.
    for (int i = 0; i < 5; ++i) {
        BYTE byte = 0;
        if (!reader->Next(&byte))
            return false;
        *value = *value << 7 | (byte & 0x7Fu);
        if ((byte & 0x80) == 0)
            return true;
    }
    // The fifth byte still announced another one, so the number is rejected.
    return false;
}

// Splits off the low 7 bits first, then emits the groups in reverse: 300 yields 44 and 2, written
// as 0x82 0x2C. Zero still takes one byte, thanks to the do loop.
uint32_t PutMultiByte(uint32_t value, BYTE *out)
{
    BYTE groups[5];
    uint32_t count = 0;
    do {
        groups[count++] = static_cast<BYTE>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<BYTE>(groups[count - 1 - i] | (i + 1 < count ? 0x80 : 0));
    return count;
}

const RGBQUAD kBlackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

}  // namespace

// m_reader holds a pointer to m_stream, so m_stream must be declared first and the object must not
// be moved.
WbmpDecoder::WbmpDecoder(GLIMRA_STREAM *stream) : CodecObject(kKind), m_stream(stream), m_reader(&m_stream) {}

WbmpDecoder::~WbmpDecoder() = default;

int WbmpDecoder::Open()
{
    if (!m_stream.IsUsable())
        return GLIMRA_E_ARGUMENT;
    uint64_t type = 0;
    BYTE fixedHeader = 0;
    if (!ReadMultiByte(&m_reader, &type) || !m_reader.Next(&fixedHeader))
        return GLIMRA_E_FORMAT;
    // Type 0 has no extension headers.
    if (type != 0 || fixedHeader != 0)
        return GLIMRA_E_UNSUPPORTED;
    uint64_t width = 0;
    uint64_t height = 0;
    if (!ReadMultiByte(&m_reader, &width) || !ReadMultiByte(&m_reader, &height))
        return GLIMRA_E_FORMAT;
    // The size is checked in 64 bits, before narrowing: a width of 2^32 + 1 would otherwise be
    // stored as 1.
    int result = CheckPictureSize(static_cast<int64_t>(width), static_cast<int64_t>(height));
    if (result != GLIMRA_OK)
        return result;
    m_width = static_cast<uint32_t>(width);
    m_height = static_cast<uint32_t>(height);
    return GLIMRA_OK;
}

int WbmpDecoder::GetInfoHeader(BITMAPINFOHEADER *header) const
{
    if (!header)
        return GLIMRA_E_ARGUMENT;
    FillInfoHeader(header, m_width, m_height, 1, 2);
    return GLIMRA_OK;
}

int WbmpDecoder::GetColorTab(RGBQUAD *table, int *size) const
{
    return ReportColorTable(kBlackWhite, 2, table, size);
}

int WbmpDecoder::ScanLines(BYTE *rows, int count, int *rowIndex, int *lines)
{
    ReportRows(rowIndex, lines, 0, 0);
    if (!rows || count <= 0)
        return GLIMRA_E_ARGUMENT;
    if (m_failed || m_nextRow >= m_height)
        return GLIMRA_E_STATE;
    int first = static_cast<int>(m_nextRow);
    uint32_t stride = RowStride(m_width, 1);
    uint32_t data = RowDataBytes(m_width, 1);
    int done = 0;
    while (done < count && m_nextRow < m_height) {
        BYTE *row = rows + static_cast<size_t>(done) * stride;
        // Only the data bytes are filled; any padding up to the stride keeps what the caller had
        // there.
        for (uint32_t i = 0; i < data; ++i) {
            if (!m_reader.Next(row + i)) {
                // The broken row is left out of the count, though its first bytes may already be
                // overwritten. The stream now stands inside a row, so decoding cannot resume.
                m_failed = true;
                ReportRows(rowIndex, lines, first, done);
                return GLIMRA_E_IO;
            }
        }
        ++m_nextRow;
        ++done;
    }
    ReportRows(rowIndex, lines, first, done);
    return GLIMRA_OK;
}

WbmpEncoder::WbmpEncoder(GLIMRA_STREAM *stream) : CodecObject(kKind), m_stream(stream) {}

WbmpEncoder::~WbmpEncoder() = default;

int WbmpEncoder::Open(const BITMAPINFOHEADER *header)
{
    if (!m_stream.IsUsable())
        return GLIMRA_E_ARGUMENT;
    int result = ReadEncodeShape(header, &m_shape);
    if (result != GLIMRA_OK)
        return result;
    if (m_shape.bitsPerPixel != 1)
        return GLIMRA_E_UNSUPPORTED;
    // Two zero bytes for type and fixed header, then up to 5 bytes for each dimension, 12 at most.
    BYTE start[12] = {0, 0};
    uint32_t length = 2;
    length += PutMultiByte(m_shape.width, start + length);
    length += PutMultiByte(m_shape.height, start + length);
    return m_stream.WriteAll(start, length) ? GLIMRA_OK : GLIMRA_E_IO;
}

int WbmpEncoder::ScanLines(int count, const BYTE *rows, int *lines)
{
    if (lines)
        *lines = 0;
    if (!rows || count <= 0)
        return GLIMRA_E_ARGUMENT;
    // m_written never exceeds the height, so the subtraction cannot wrap. A block with too many
    // rows is refused before anything is written.
    if (m_failed || static_cast<uint32_t>(count) > m_shape.height - m_written)
        return GLIMRA_E_STATE;
    uint32_t stride = RowStride(m_shape.width, 1);
    uint32_t data = RowDataBytes(m_shape.width, 1);
    for (int done = 0; done < count; ++done) {
        if (!m_stream.WriteAll(rows + static_cast<size_t>(done) * stride, data)) {
            m_failed = true;
            return GLIMRA_E_IO;
        }
        ++m_written;
        // Updated after each row, so the count is right even when a later row fails.
        if (lines)
            *lines = done + 1;
    }
    return GLIMRA_OK;
}

int WbmpEncoder::Finish() const
{
    return !m_failed && m_written == m_shape.height ? GLIMRA_OK : GLIMRA_E_STATE;
}

}  // namespace glimra
