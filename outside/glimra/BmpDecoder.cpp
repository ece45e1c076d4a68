/*
 * Decodes a Windows bitmap from a stream into rows delivered bottom row first, whatever order the
 * file stores them in. Open must succeed first: it reads the headers, masks and colour table, then
 * sets up the row buffer and, for RLE, the expander. ScanLines then fetches rows through ReadRow,
 * which passes each one to ConvertRow for repacking at the delivered depth. The next row and a
 * failure flag persist between calls, so a picture can be taken in several batches.
 */
#include "BmpDecoder.h"

#include <bit>
#include <cstring>

namespace glimra {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

uint32_t Read16(const BYTE *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t Read32(const BYTE *p)
{
    return Read16(p) | Read16(p + 2) << 16;
}

// One colour of a bit-field pixel widened (or narrowed) to 8 bits.
BYTE MaskedComponent(uint32_t pixel, uint32_t mask)
{
    // A zero mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined.
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    uint32_t value = (pixel & mask) >> shift;
    int width = std::bit_width(mask >> shift);
    if (width >= 8)
        return static_cast<BYTE>(value >> (width - 8));
    // Scales so that the largest value becomes 255: with a 5-bit mask, 31 gives 255 and 16 gives
    // 131. Wider masks keep their top 8 bits instead, so a 10-bit 1023 gives 255.
    return static_cast<BYTE>(value * 255 / ((1u << width) - 1));
}

}  // namespace

BmpDecoder::BmpDecoder(GLIMRA_STREAM *stream) : CodecObject(kKind), m_stream(stream) {}

BmpDecoder::~BmpDecoder() = default;

int BmpDecoder::Open()
{
    if (!m_stream.IsUsable() || !m_stream.Tell(&m_base))
        return GLIMRA_E_ARGUMENT;
    int result = ReadHeaders();
    if (result != GLIMRA_OK)
        return result;
    bool rle = m_compression == kRle8 || m_compression == kRle4;
    // Two-bit pixels are delivered as 8-bit indexes; the other depths keep their size.
    m_outBits = rle ? (m_compression == kRle8 ? 8 : 4) : m_fileBits == 2 ? 8 : m_fileBits;
    // RLE expands to one index byte per pixel before packing.
    m_fileRow.reset(new (std::nothrow) BYTE[rle ? m_width : RowStride(m_width, m_fileBits)]);
    if (!m_fileRow)
        return GLIMRA_E_MEMORY;
    if (rle) {
        // The table read left the stream elsewhere, and the RLE path of ReadRow never seeks, so
        // the position must be set here.
        if (!m_stream.SeekTo(m_base + m_bitsOffset))
            return GLIMRA_E_IO;
        m_rle.reset(new (std::nothrow) BmpRle(&m_stream, m_width, m_compression == kRle4));
        if (!m_rle)
            return GLIMRA_E_MEMORY;
    }
    return GLIMRA_OK;
}

int BmpDecoder::ReadHeaders()
{
    // The extra 4 bytes are the info header's own size field, needed before the rest can be read.
    BYTE file[kFileHeaderBytes + 4];
    if (!m_stream.ReadAll(file, sizeof(file)))
        return GLIMRA_E_IO;
    if (file[0] != 'B' || file[1] != 'M')
        return GLIMRA_E_FORMAT;
    m_bitsOffset = Read32(file + 10);
    uint32_t headerSize = Read32(file + 14);
    if (headerSize < 40 || headerSize > 124)
        return GLIMRA_E_UNSUPPORTED;
    BYTE header[124] = {};
    // Reading in at offset 4 keeps the header's standard field offsets; fields beyond a short
    // header stay zero.
    if (!m_stream.ReadAll(header + 4, headerSize - 4))
        return GLIMRA_E_IO;
    auto width = static_cast<int32_t>(Read32(header + 4));
    auto height = static_cast<int32_t>(Read32(header + 8));
    m_topDown = height < 0;
    // Widened before negating, since the lowest 32-bit height has no positive 32-bit counterpart.
    int64_t rows = m_topDown ? -static_cast<int64_t>(height) : height;
    int result = CheckPictureSize(width, rows);
    if (result != GLIMRA_OK)
        return result;
    m_width = static_cast<uint32_t>(width);
    m_height = static_cast<uint32_t>(rows);
    m_fileBits = Read16(header + 14);
    m_compression = Read32(header + 16);
    result = CheckLayout();
    if (result != GLIMRA_OK)
        return result;
    // Must come straight after the header is read: masks that follow a 40-byte header are taken
    // from the current stream position.
    result = ReadMasks(headerSize, header);
    if (result != GLIMRA_OK)
        return result;
    m_tableEntries = Read32(header + 32);
    return ReadTable(headerSize);
}

int BmpDecoder::ReadMasks(uint32_t headerSize, const BYTE *header)
{
    if (m_compression != kBitFields) {
        bool fiveFiveFive = m_fileBits == 16;
        m_masks[0] = fiveFiveFive ? 0x7C00 : 0xFF0000;
        m_masks[1] = fiveFiveFive ? 0x03E0 : 0xFF00;
        m_masks[2] = fiveFiveFive ? 0x001F : 0xFF;
        return GLIMRA_OK;
    }
    // A 40-byte header is followed by the masks; longer ones hold them.
    BYTE follow[12];
    const BYTE *masks = header + 40;
    if (headerSize < 52) {
        if (!m_stream.ReadAll(follow, sizeof(follow)))
            return GLIMRA_E_IO;
        masks = follow;
    }
    for (int i = 0; i < 3; ++i)
        m_masks[i] = Read32(masks + 4 * i);
    return GLIMRA_OK;
}

int BmpDecoder::ReadTable(uint32_t headerSize)
{
    if (m_fileBits > 8) {
        m_tableEntries = 0;
        return GLIMRA_OK;
    }
    uint32_t full = 1u << m_fileBits;
    // Zero means a full table, and a larger count is cut to what the depth can index, for example
    // 16 entries at 4 bits.
    if (m_tableEntries == 0 || m_tableEntries > full)
        m_tableEntries = full;
    if (!m_stream.SeekTo(m_base + kFileHeaderBytes + headerSize))
        return GLIMRA_E_IO;
    return m_stream.ReadAll(m_table, m_tableEntries * sizeof(RGBQUAD)) ? GLIMRA_OK : GLIMRA_E_IO;
}

int BmpDecoder::CheckLayout() const
{
    switch (m_compression) {
    case kRgb:
        if (m_fileBits != 1 && m_fileBits != 2 && m_fileBits != 4 && m_fileBits != 8 && m_fileBits != 16 &&
            m_fileBits != 24 && m_fileBits != 32)
            return GLIMRA_E_UNSUPPORTED;
        break;
    case kRle8:
    case kRle4:
        // RLE rows can only be expanded in file order, so a top-down one could not be delivered
        // bottom row first.
        if (m_fileBits != (m_compression == kRle8 ? 8u : 4u) || m_topDown)
            return GLIMRA_E_FORMAT;
        break;
    case kBitFields:
        if (m_fileBits != 16 && m_fileBits != 32)
            return GLIMRA_E_FORMAT;
        break;
    default:
        return GLIMRA_E_UNSUPPORTED;
    }
    return GLIMRA_OK;
}

int BmpDecoder::GetInfoHeader(BITMAPINFOHEADER *header) const
{
    if (!header)
        return GLIMRA_E_ARGUMENT;
    // Only 16-bit pixels leave with their file masks; 32-bit ones are rearranged by ConvertRow and
    // so count as plain RGB.
    uint32_t compression = m_fileBits == 16 && m_compression == kBitFields ? kBitFields : kRgb;
    FillInfoHeader(header, m_width, m_height, m_outBits, m_tableEntries, compression);
    return GLIMRA_OK;
}

int BmpDecoder::GetColorTab(RGBQUAD *table, int *size) const
{
    return ReportColorTable(m_table, m_tableEntries, table, size);
}

int BmpDecoder::GetMask(DWORD *masks) const
{
    if (!masks)
        return GLIMRA_E_ARGUMENT;
    if (m_fileBits == 16) {
        std::memcpy(masks, m_masks, sizeof(m_masks));
        return GLIMRA_OK;
    }
    if (m_fileBits != 32)
        return GLIMRA_E_STATE;
    // Describes the delivered layout, not the file's masks, which ConvertRow has already applied.
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
    return GLIMRA_OK;
}

// Delivered row `index` counts from the bottom of the picture.
int BmpDecoder::ReadRow(uint32_t index, BYTE *target)
{
    // The index is not used here: each call yields the next row, so rows must be asked for in
    // sequence.
    if (m_rle) {
        if (!m_rle->NextRow(m_fileRow.get()))
            return GLIMRA_E_IO;
        ConvertRow(m_fileRow.get(), target);
        return GLIMRA_OK;
    }
    uint32_t stride = RowStride(m_width, m_fileBits);
    // In a top-down file of 10 rows, index 0 reads file row 9.
    uint32_t fileRow = m_topDown ? m_height - 1 - index : index;
    // Summed in 64 bits so that an offset past the stream's 32-bit range is refused instead of
    // wrapping.
    uint64_t offset = static_cast<uint64_t>(m_base) + m_bitsOffset + static_cast<uint64_t>(fileRow) * stride;
    if (offset > 0xFFFFFFFFu || !m_stream.SeekTo(static_cast<uint32_t>(offset)) ||
        !m_stream.ReadAll(m_fileRow.get(), stride))
        return GLIMRA_E_IO;
    ConvertRow(m_fileRow.get(), target);
    return GLIMRA_OK;
}

void BmpDecoder::ConvertRow(const BYTE *source, BYTE *target) const
{
    if (m_compression == kRle4) {
        // Packs two index bytes into one, the left pixel in the high half: 3 and 10 become 0x3A.
        // An odd width leaves the last low half zero.
        for (uint32_t x = 0; x < m_width; x += 2) {
            BYTE high = source[x] & 0x0F;
            BYTE low = x + 1 < m_width ? source[x + 1] & 0x0F : 0;
            target[x / 2] = static_cast<BYTE>(high << 4 | low);
        }
        return;
    }
    if (m_fileBits == 2) {
        // The leftmost pixel sits in the top two bits: 0x1B unpacks to 0, 1, 2, 3.
        for (uint32_t x = 0; x < m_width; ++x)
            target[x] = (source[x / 4] >> (6 - 2 * (x % 4))) & 3;
        return;
    }
    if (m_fileBits == 32) {
        for (uint32_t x = 0; x < m_width; ++x, source += 4, target += 4) {
            uint32_t pixel = Read32(source);
            // The masks are held red first, while the delivered pixel is blue first.
            target[0] = MaskedComponent(pixel, m_masks[2]);
            target[1] = MaskedComponent(pixel, m_masks[1]);
            target[2] = MaskedComponent(pixel, m_masks[0]);
            target[3] = 0;
        }
        return;
    }
    std::memcpy(target, source, RowDataBytes(m_width, m_outBits));
}

int BmpDecoder::ScanLines(BYTE *rows, int count, int *rowIndex, int *lines)
{
    // Cleared first so that an early error reports no rows.
    ReportRows(rowIndex, lines, 0, 0);
    if (!rows || count <= 0)
        return GLIMRA_E_ARGUMENT;
    if (m_failed || m_nextRow >= m_height)
        return GLIMRA_E_STATE;
    int first = static_cast<int>(m_nextRow);
    uint32_t stride = RowStride(m_width, m_outBits);
    int done = 0;
    int result = GLIMRA_OK;
    while (done < count && m_nextRow < m_height) {
        result = ReadRow(m_nextRow, rows + static_cast<size_t>(done) * stride);
        if (result != GLIMRA_OK) {
            // A failure is permanent, as later calls return GLIMRA_E_STATE; rows finished before
            // it in this call are still reported.
            m_failed = true;
            break;
        }
        ++m_nextRow;
        ++done;
    }
    // With 10 rows and a count of 4, successive calls report 0 and 4, 4 and 4, then 8 and 2; a
    // fourth gets GLIMRA_E_STATE.
    ReportRows(rowIndex, lines, first, done);
    return result;
}

}  // namespace glimra
