/*
 * Implements the checks and reports that the codecs share. Encoders turn a caller's header into an
 * EncodeShape, while decoders fill headers and hand out colour tables, sizes and row counts. The
 * functions keep no state and work on what the caller passes in.
 */
#include "Codec.h"

#include <cstring>

namespace glimra {

int CheckPictureSize(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return GLIMRA_E_FORMAT;
    if (width > GLIMRA_MAX_DIMENSION || height > GLIMRA_MAX_DIMENSION)
        return GLIMRA_E_TOO_LARGE;
    return GLIMRA_OK;
}

void FillInfoHeader(BITMAPINFOHEADER *header, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                    uint32_t tableEntries, uint32_t compression)
{
    std::memset(header, 0, sizeof(*header));
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = static_cast<LONG>(width);
    header->biHeight = static_cast<LONG>(height);
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bitsPerPixel);
    header->biCompression = compression;
    // Counts padded rows: 3 pixels at 24 bits take 12 bytes a row.
    header->biSizeImage = RowStride(width, bitsPerPixel) * height;
    header->biClrUsed = tableEntries;
}

int ReadEncodeShape(const BITMAPINFOHEADER *header, EncodeShape *shape)
{
    if (!header)
        return GLIMRA_E_ARGUMENT;
    // A top-down header describes the same picture; the rows still arrive as
    // each encoder documents.
    int64_t height = header->biHeight < 0 ? -static_cast<int64_t>(header->biHeight) : header->biHeight;
    // The height was widened before it was negated, so even the most negative LONG does not
    // overflow.
    int result = CheckPictureSize(header->biWidth, height);
    // A size of zero or less is the caller's mistake here, not a malformed file, hence the changed
    // code.
    if (result != GLIMRA_OK)
        return result == GLIMRA_E_FORMAT ? GLIMRA_E_ARGUMENT : result;
    shape->width = static_cast<uint32_t>(header->biWidth);
    shape->height = static_cast<uint32_t>(height);
    shape->bitsPerPixel = header->biBitCount;
    // Depths above 8 bits give 0, which also discards any biClrUsed. At 4 bits the full table is
    // 16: biClrUsed 10 is kept, while 0 or 300 becomes 16.
    uint32_t full = shape->bitsPerPixel <= 8 ? 1u << shape->bitsPerPixel : 0;
    shape->tableEntries = header->biClrUsed == 0 || header->biClrUsed > full ? full : header->biClrUsed;
    return GLIMRA_OK;
}

int ReportColorTable(const RGBQUAD *table, uint32_t entries, RGBQUAD *out, int *size)
{
    if (!size)
        return GLIMRA_E_ARGUMENT;
    if (entries == 0) {
        *size = 0;
        return GLIMRA_E_STATE;
    }
    int bytes = static_cast<int>(entries * sizeof(RGBQUAD));
    // A null table asks for the size in bytes, 1024 for 256 entries.
    if (!out) {
        *size = bytes;
        return GLIMRA_OK;
    }
    // The capacity has to be read before *size is overwritten. A buffer that is too small gets no
    // entries, but the caller learns the size needed.
    int capacity = *size;
    *size = bytes;
    if (capacity < bytes)
        return GLIMRA_E_ARGUMENT;
    std::memcpy(out, table, static_cast<size_t>(bytes));
    return GLIMRA_OK;
}

void ReportInfo(int *width, int *height, int *bitsPerPixel, uint32_t w, uint32_t h, uint32_t bpp)
{
    if (width)
        *width = static_cast<int>(w);
    if (height)
        *height = static_cast<int>(h);
    if (bitsPerPixel)
        *bitsPerPixel = static_cast<int>(bpp);
}

void ReportRows(int *rowIndex, int *lines, int first, int count)
{
    if (rowIndex)
        *rowIndex = first;
    if (lines)
        *lines = count;
}

}  // namespace glimra
