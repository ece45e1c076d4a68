/*
 * Reduces a 24-bit bitmap to palette indices and writes them as a one-frame GIF. IndexPicture does
 * the whole reduction in memory, filling a colour table and an index buffer that WriteFrame then
 * reads. The target file is opened only after that has succeeded. The encoder takes global info,
 * colour table, frame info and rows in that order, and the result of its Uninit call decides
 * whether the save counts as done.
 */
#include "media/GifStill.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "media/ImageDriver.h"

namespace {

constexpr int kMaxColors = 256;
constexpr int kCubeLevels = 6;
constexpr int kGreyLevels = kMaxColors - kCubeLevels * kCubeLevels * kCubeLevels;   // 40
// WriteFrame narrows both sides to WORD; Gif_SaveDib checks them against this limit first, so the
// casts lose nothing.
constexpr int kMaxGifSide = 0xFFFF;

// Packs three bytes into one sortable number, the first byte lowest: bytes 0x10, 0x20, 0x30 give
// 0x302010. ExactColors sorts by this key and IndexPicture searches by it, so the two must keep
// using the same packing.
uint32_t PixelKey(const BYTE *pixel)
{
    return static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8 |
           static_cast<uint32_t>(pixel[2]) << 16;
}

// The picture's distinct colours, sorted by key; empty when it has more
// than 256.
std::vector<uint32_t> ExactColors(const PACKED_DIB *dib)
{
    std::vector<uint32_t> colors;
    const int width = dib->header.biWidth;
    const int64_t rowBytes = Dib_RowBytes(width, 24);
    const BYTE *row = Dib_GetBits(dib);
    for (LONG y = 0; y < dib->header.biHeight; ++y, row += rowBytes) {
        for (int x = 0; x < width; ++x) {
            const uint32_t key = PixelKey(row + 3 * x);
            // One search answers both questions: whether the colour is known, and where it belongs
            // if not. Inserting at that place keeps the list sorted and free of duplicates.
            auto at = std::lower_bound(colors.begin(), colors.end(), key);
            if (at != colors.end() && *at == key)
                continue;
            // Tested after the lookup, so a full list still accepts colours it already holds; only
            // a 257th distinct colour gives up.
            if (colors.size() == kMaxColors)
                return {};
            colors.insert(at, key);
        }
    }
    return colors;
}

// A 6 x 6 x 6 colour cube and 40 greys between its steps.
void FixedPalette(RGBQUAD *table)
{
    int i = 0;
    // Red varies slowest, so the colour of levels r, g, b sits at 36r + 6g + b: levels 1, 2, 3
    // land at entry 51. Steps of 51 run from 0 to 255 exactly.
    for (int r = 0; r < kCubeLevels; ++r)
        for (int g = 0; g < kCubeLevels; ++g)
            for (int b = 0; b < kCubeLevels; ++b)
                table[i++] = RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51),
                                     static_cast<BYTE>(r * 51), 0};
    for (int k = 0; k < kGreyLevels; ++k) {
        // Counting from k + 1 over 41 parts leaves out black and white, which the cube already
        // holds: k = 0 gives 6 and k = 39 gives 248.
        const BYTE level = static_cast<BYTE>((k + 1) * 255 / (kGreyLevels + 1));
        table[i++] = RGBQUAD{level, level, level, 0};
    }
}

// The picture as 8-bit indices (rows padded as bitmap rows, bottom row
// first) over `table`, of which `entries` are used.
bool IndexPicture(const PACKED_DIB *dib, RGBQUAD *table, int *entries, std::vector<BYTE> *indices)
{
    const int width = dib->header.biWidth;
    const int height = dib->header.biHeight;
    const int64_t rowBytes = Dib_RowBytes(width, 8);
    // The product is formed in 64 bits; two sides within the GIF limit can still exceed INT_MAX
    // together, as 65535 x 65535 does.
    if (rowBytes * height > INT_MAX)
        return false;
    indices->assign(static_cast<size_t>(rowBytes * height), 0);
    const std::vector<uint32_t> colors = ExactColors(dib);
    // Both sides are above 0 by now, so an empty list can only mean too many colours, not a
    // picture without pixels.
    if (colors.empty()) {
        FixedPalette(table);
        *entries = kMaxColors;
        return Dib_ToIndexed8(Dib_GetBits(dib), height, width, table, indices->data()) != 0;
    }
    // Table positions follow the sorted keys, which is what lets the search below yield an index
    // directly.
    for (size_t i = 0; i < colors.size(); ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(colors[i]), static_cast<BYTE>(colors[i] >> 8),
                           static_cast<BYTE>(colors[i] >> 16), 0};
    *entries = static_cast<int>(colors.size());
    const int64_t sourceBytes = Dib_RowBytes(width, 24);
    const BYTE *source = Dib_GetBits(dib);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t key = PixelKey(source + y * sourceBytes + 3 * x);
            // The search finds an exact match, because the list was gathered from these same
            // pixels. The distance from the start is at most 255 and fits a byte.
            const auto at = std::lower_bound(colors.begin(), colors.end(), key);
            (*indices)[static_cast<size_t>(y * rowBytes + x)] = static_cast<BYTE>(at - colors.begin());
        }
    }
    return true;
}

// The smallest bit count, at least 1, whose power of two holds the entries: 2 entries give 1, 3
// give 2, 5 give 3 and 256 give 8.
WORD TableBits(int entries)
{
    WORD bits = 1;
    while ((1 << bits) < entries)
        ++bits;
    return bits;
}

bool WriteFrame(GLIMRA_HANDLE encoder, const PACKED_DIB *dib, const RGBQUAD *table, int entries,
                const std::vector<BYTE> &indices)
{
    const WORD width = static_cast<WORD>(dib->header.biWidth);
    const WORD height = static_cast<WORD>(dib->header.biHeight);
    const WORD bits = TableBits(entries);
    const GIF_GLOBAL_INFO global{width, height, bits, 1, 0, 0};
    if (Codec_GIF_EncodeSetGlobalInfo(encoder, &global) != 0 ||
        Codec_GIF_EncodeSetColorTab(encoder, table, entries) != 0)
        return false;
    const GIF_FRAME_INFO frame{0, 0, width, height, bits, 0, 0, 0, 0, 0, 0};
    if (Codec_GIF_EncodeSetFrameInfo(encoder, &frame) != 0)
        return false;
    const int64_t rowBytes = Dib_RowBytes(width, 8);
    for (int row = 0; row < height; ++row) {
        // The index buffer has its bottom row first while the encoder is given rows from the top:
        // with a height of 3, row 0 is read from memory row 2.
        const BYTE *line = indices.data() + (height - 1 - row) * rowBytes;
        int lines = 0;
        if (Codec_GIF_EncodeScanLines(encoder, row, 1, line, &lines) != 0)
            return false;
    }
    return true;
}

}  // namespace

BOOL Gif_SaveDib(const PACKED_DIB *dib, LPCWSTR path)
{
    if (!Dib_IsUsable(dib) || dib->header.biBitCount != 24 || !path || !*path)
        return FALSE;
    // A negative height is refused too, since the row walks above count up to biHeight.
    if (dib->header.biWidth <= 0 || dib->header.biHeight <= 0 || dib->header.biWidth > kMaxGifSide ||
        dib->header.biHeight > kMaxGifSide)
        return FALSE;
    RGBQUAD table[kMaxColors] = {};
    int entries = 0;
    std::vector<BYTE> indices;
    if (!IndexPicture(dib, table, &entries, &indices))
        return FALSE;
    // The stream is declared before the encoder, so on an early return the encoder is released
    // while its stream is still open.
    StreamPtr stream(Stream_OpenFile(path, STREAM_MODE_WRITE));
    if (!stream)
        return FALSE;
    GIF_ENCODE_PARAMS params{};
    params.bitsPerPixel = 8;
    CCodecObject encoder(Codec_GIF_EncodeUninit);
    if (!encoder.Made(Codec_GIF_EncodeInit(stream.get(), &params, encoder.Out())))
        return FALSE;
    if (!WriteFrame(encoder.Get(), dib, table, entries, indices))
        return FALSE;
    // Released by hand because the destructor would drop the Uninit result; it then finds a null
    // handle and does nothing.
    return encoder.Release() == 0;
}
