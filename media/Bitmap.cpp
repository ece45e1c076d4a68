// Bitmap blocks and the row converters. Sizes that come from picture files
// are worked out in 64 bits and refused above 2^31 - 1 bytes, so a crafted
// width or height cannot shrink the block under the rows written into it.
#include "media/Bitmap.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr LONG kPelsPerMeter = 3780;  // 96 DPI
constexpr int kHeaderBytes = 40;

// Blocks here come from calloc and malloc, so they must go back through free; no destructor runs,
// which suits plain data only.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using HeapPtr = std::unique_ptr<T, FreeDeleter>;

int TableEntries(int bpp) { return bpp <= 8 ? 1 << bpp : 0; }

RGBQUAD *ColorTable(PACKED_DIB *dib) {
    return reinterpret_cast<RGBQUAD *>(reinterpret_cast<BYTE *>(dib) + kHeaderBytes);
}

void PutPixel(BYTE *target, BYTE blue, BYTE green, BYTE red) {
    target[0] = blue;
    target[1] = green;
    target[2] = red;
}

void PutEntry(BYTE *target, const RGBQUAD &entry) { PutPixel(target, entry.rgbBlue, entry.rgbGreen, entry.rgbRed); }

void PutGrey(BYTE *target, BYTE level) { PutPixel(target, level, level, level); }

// --- converters of n pixels at one depth into n 24-bit pixels -------------

void Convert1(BYTE *target, const BYTE *source, int n, const RGBQUAD *table) {
    for (int i = 0; i < n; ++i, target += 3) {
        int bit = (source[i / 8] >> (7 - i % 8)) & 1;
        if (table)
            PutEntry(target, table[bit]);
        else
            PutGrey(target, bit ? 255 : 0);
    }
}

// With a table the pairs are read high first; a last byte holding k < 4
// pixels keeps them in its low 2k bits. Without a table the pairs are read
// low first as four grey levels.
void Convert2(BYTE *target, const BYTE *source, int n, const RGBQUAD *table) {
    for (int i = 0; i < n; ++i, target += 3) {
        BYTE byte = source[i / 4];
        int slot = i % 4;
        int value;
        if (table) {
            // inByte is the number of pixels in this byte. With n = 6, pixel 4 has slot 0 and
            // inByte 2, so it shifts by 2, and pixel 5 shifts by 0; in a full byte slot 0 shifts
            // by 6.
            int inByte = std::min(4, n - (i - slot));
            value = (byte >> (2 * (inByte - 1 - slot))) & 3;
            PutEntry(target, table[value]);
        } else {
            value = (byte >> (2 * slot)) & 3;
            PutGrey(target, static_cast<BYTE>(value * 64));
        }
    }
}

void Convert4(BYTE *target, const BYTE *source, int n, const RGBQUAD *table) {
    for (int i = 0; i < n; ++i, target += 3) {
        BYTE byte = source[i / 2];
        // The nibble order depends on the table: with one, the even pixel is the high nibble;
        // without one, it is the low nibble, scaled by 16 to a grey from 0 to 240.
        bool first = i % 2 == 0;
        if (table)
            PutEntry(target, table[first ? byte >> 4 : byte & 0x0F]);
        else
            PutGrey(target, static_cast<BYTE>((first ? byte & 0x0F : byte >> 4) * 16));
    }
}

void Convert8(BYTE *target, const BYTE *source, int n, const RGBQUAD *table) {
    // The table is read without a check; IsConvertibleDepth refuses depth 8 without a table before
    // a row gets here.
    for (int i = 0; i < n; ++i, target += 3)
        PutEntry(target, table[source[i]]);
}

// How one colour of a 16-bit pixel is taken out and widened to 8 bits.
struct ChannelShift {
    int shift;
    // Left shift that lifts the channel's top bit to bit 7.
    int widen;
};

// Requires a mask other than 0, or the first loop never ends; Convert16 checks that. For 0x07E0
// five shifts leave 0x3F, whose highest bit is 5, so the result is shift 5, widen 2.
ChannelShift ShiftFor(DWORD mask) {
    ChannelShift ch{0, 0};
    while (!(mask & 1)) {
        mask >>= 1;
        ++ch.shift;
    }
    int highest = 0;
    for (DWORD m = mask; m > 1; m >>= 1)
        ++highest;
    ch.widen = highest >= 7 ? 0 : 7 - highest;
    return ch;
}

BYTE Channel16(unsigned pixel, ChannelShift ch) {
    if (ch.widen >= 8)
        return 0;
    unsigned c = ((pixel >> ch.shift) << ch.widen) & 0xFF;
    // Copies the channel's top bits into the gap that widening left, so that full intensity
    // reaches 255: a five-bit 31 becomes 248, and 248 >> 5 adds 7.
    if (ch.widen > 0)
        c |= c >> (8 - ch.widen);
    return static_cast<BYTE>(c);
}

// A mask of 0 comes only from a malformed bit-field bitmap: nothing is written.
void Convert16(BYTE *target, const BYTE *source, int n, const DIB_COLOR_MASKS *masks, BOOL useMasks) {
    // Without masks the pixel is 5-5-5 with red on top, the layout Dib_ToRgb555 writes.
    ChannelShift red{10, 3}, green{5, 3}, blue{0, 3};
    if (useMasks && masks) {
        if (!masks->red || !masks->green || !masks->blue)
            return;
        red = ShiftFor(masks->red);
        green = ShiftFor(masks->green);
        blue = ShiftFor(masks->blue);
    }
    for (int i = 0; i < n; ++i, target += 3) {
        unsigned pixel = source[2 * i] | (source[2 * i + 1] << 8);
        PutPixel(target, Channel16(pixel, blue), Channel16(pixel, green), Channel16(pixel, red));
    }
}

// Only the two byte orders of 32-bit pixels are understood; without masks the
// pixels are B,G,R,A.
void Convert32(BYTE *target, const BYTE *source, int n, const DIB_COLOR_MASKS *masks) {
    // The offset of the blue byte. With red at 0xFF0000 blue is byte 0; with red at 0xFF000000
    // blue is byte 1 and byte 0 is skipped. Other masks leave the target row untouched.
    int first;
    if (!masks || (masks->red == 0xFF0000 && masks->green == 0xFF00 && masks->blue == 0xFF))
        first = 0;
    else if (masks->red == 0xFF000000 && masks->green == 0xFF0000 && masks->blue == 0xFF00)
        first = 1;
    else
        return;
    for (int i = 0; i < n; ++i, target += 3)
        std::memcpy(target, source + 4 * i + first, 3);
}

bool IsConvertibleDepth(int bpp, const RGBQUAD *table) {
    switch (bpp) {
    case 1: case 2: case 4: case 16: case 24: case 32:
        return true;
    case 8:
        return table != nullptr;
    default:
        return false;
    }
}

void ConvertRow(BYTE *target, const BYTE *source, int n, const RGBQUAD *table, int bpp,
                const DIB_COLOR_MASKS *masks, BOOL useMasks) {
    switch (bpp) {
    case 1: Convert1(target, source, n, table); break;
    case 2: Convert2(target, source, n, table); break;
    case 4: Convert4(target, source, n, table); break;
    case 8: Convert8(target, source, n, table); break;
    case 16: Convert16(target, source, n, masks, useMasks); break;
    case 24: std::memcpy(target, source, static_cast<size_t>(n) * 3); break;
    case 32: Convert32(target, source, n, masks); break;
    default: break;
    }
}

// Nearest neighbour by a running position, so that the source pixel of
// target pixel i is (int)(i * step) as the sums fall.
template <typename Pick>
void StepResample(BYTE *target, int targetWidth, int sourceWidth, Pick pick) {
    double step = static_cast<double>(sourceWidth) / static_cast<double>(targetWidth);
    double position = 0.0;
    for (int i = 0; i < targetWidth; ++i, target += 3) {
        // From 6 pixels to 4 the step is 1.5, and the positions 0, 1.5, 3 and 4.5 pick pixels 0,
        // 1, 3 and 4. The cap keeps rounding in the running sum from picking a pixel past the row.
        int s = std::min(static_cast<int>(position), sourceWidth - 1);
        pick(target, s);
        position += step;
    }
}

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 4 words or
// 16 bytes.
int64_t RowBytes64(int64_t width, int64_t bpp) { return (width * bpp + 31) / 32 * 4; }

}  // namespace

// The two markers are pointer values that stand for no block, so they must be neither dereferenced
// nor freed.
bool Dib_IsUsable(const PACKED_DIB *dib) {
    return dib && dib != PACKED_DIB_MARKER_1 && dib != PACKED_DIB_MARKER_2;
}

PACKED_DIB *Image_AllocDib(int width, int height, int bpp) {
    if (width <= 0 || height <= 0 || bpp < 1 || bpp > 32)
        return nullptr;
    int entries = TableEntries(bpp);
    // Counted in 4-byte words: colour table, padded rows and 10 for the header. 5 by 2 pixels at
    // 24 bits need 0 + 2 * 4 + 10 = 18 words, or 72 bytes.
    int64_t words = entries + static_cast<int64_t>(height) * ((static_cast<int64_t>(width) * bpp + 31) / 32) + 10;
    int64_t bytes = words * 4;
    if (bytes > INT_MAX)
        return nullptr;
    auto *dib = static_cast<PACKED_DIB *>(std::calloc(1, static_cast<size_t>(bytes)));
    if (!dib)
        return nullptr;
    BITMAPINFOHEADER &h = dib->header;
    h.biSize = kHeaderBytes;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bpp);
    h.biCompression = 0;
    h.biSizeImage = static_cast<DWORD>(bytes);
    h.biXPelsPerMeter = kPelsPerMeter;
    h.biYPelsPerMeter = kPelsPerMeter;
    h.biClrUsed = static_cast<DWORD>(entries);
    return dib;
}

void Image_FreeDib(PACKED_DIB *dib) {
    if (Dib_IsUsable(dib))
        std::free(dib);
}

BYTE *Dib_GetBits(PACKED_DIB *dib) {
    if (!Dib_IsUsable(dib))
        return nullptr;
    return reinterpret_cast<BYTE *>(dib) + kHeaderBytes + 4 * static_cast<size_t>(dib->header.biClrUsed);
}

const BYTE *Dib_GetBits(const PACKED_DIB *dib) { return Dib_GetBits(const_cast<PACKED_DIB *>(dib)); }

int64_t Dib_RowBytes(int width, int bpp) {
    if (width < 0 || bpp < 0)
        return 0;
    return RowBytes64(width, bpp);
}

void Dib_Fill(PACKED_DIB *dib, BYTE b0, BYTE b1, BYTE b2) {
    if (!Dib_IsUsable(dib) || dib->header.biBitCount != 24)
        return;
    int width = dib->header.biWidth;
    int64_t rowBytes = Dib_RowBytes(width, 24);
    BYTE *row = Dib_GetBits(dib);
    for (LONG y = 0; y < dib->header.biHeight; ++y, row += rowBytes)
        for (int x = 0; x < width; ++x)
            PutPixel(row + 3 * x, b0, b1, b2);
}

int Dib_CopyFlipped(const PACKED_DIB *source, PACKED_DIB *target) {
    if (!Dib_IsUsable(source) || !Dib_IsUsable(target))
        return 0;
    const BITMAPINFOHEADER &s = source->header;
    const BITMAPINFOHEADER &t = target->header;
    // Whole rows are copied without conversion, so the blocks must agree in size, table length and
    // dimensions. The colour table itself is not copied.
    if (s.biSizeImage != t.biSizeImage || s.biClrUsed != t.biClrUsed || s.biWidth != t.biWidth ||
        s.biHeight != t.biHeight)
        return 0;
    if (s.biHeight <= 0)
        return 1;
    int64_t rowBytes = Dib_RowBytes(s.biWidth, s.biBitCount);
    // Reads from the last row back while writing from the first on: with 3 rows the order is 2, 1,
    // 0. Source and target must be different blocks, or rows would be overwritten before they are
    // read.
    const BYTE *from = Dib_GetBits(source) + (s.biHeight - 1) * rowBytes;
    BYTE *to = Dib_GetBits(target);
    for (LONG y = 0; y < s.biHeight; ++y, from -= rowBytes, to += rowBytes)
        std::memcpy(to, from, static_cast<size_t>(rowBytes));
    return 1;
}

void Row_ConvertTo24(BYTE *target, const BYTE *source, int targetWidth, int sourceWidth,
                     const RGBQUAD *colorTable, int sourceBpp, const DIB_COLOR_MASKS *masks, BOOL useMasks) {
    if (!target || !source || targetWidth <= 0 || sourceWidth <= 0 || !IsConvertibleDepth(sourceBpp, colorTable))
        return;
    if (targetWidth == sourceWidth) {
        ConvertRow(target, source, sourceWidth, colorTable, sourceBpp, masks, useMasks);
        return;
    }
    // Unconverted pixels (refused masks) read as black rather than as
    // whatever the heap held.
    HeapPtr<BYTE> wide(static_cast<BYTE *>(std::calloc(static_cast<size_t>(sourceWidth), 3)));
    if (!wide)
        return;
    // The whole source row is converted first and resampled afterwards, so that StepResample can
    // pick any pixel at a fixed 3 bytes, however the source depth packs its pixels.
    ConvertRow(wide.get(), source, sourceWidth, colorTable, sourceBpp, masks, useMasks);
    const BYTE *from = wide.get();
    StepResample(target, targetWidth, sourceWidth, [from](BYTE *to, int s) { std::memcpy(to, from + 3 * s, 3); });
}

void Row_Resample(BYTE *target, const BYTE *source, int targetWidth, int sourceWidth, int sourceBpp) {
    if (!target || !source || targetWidth <= 0 || sourceWidth <= 0)
        return;
    if (sourceBpp == 24) {
        if (targetWidth == sourceWidth)
            std::memcpy(target, source, static_cast<size_t>(sourceWidth) * 3);
        else
            StepResample(target, targetWidth, sourceWidth,
                         [source](BYTE *to, int s) { std::memcpy(to, source + 3 * s, 3); });
    } else if (sourceBpp == 8) {
        // The bytes are taken as grey levels, not as palette indexes. Equal widths need no case of
        // their own, since a step of 1 picks each pixel once.
        StepResample(target, targetWidth, sourceWidth, [source](BYTE *to, int s) { PutGrey(to, source[s]); });
    }
}

int Dib_To1Bit(const PACKED_DIB *source, PACKED_DIB *target) {
    if (!Dib_IsUsable(source) || !Dib_IsUsable(target) || source->header.biBitCount != 24)
        return 0;
    std::array<int, 256> t76, t150, t29;
    // The weights 76, 150 and 29 add up to 255, and adding 127 rounds each product to the nearest.
    // Grey 128 gives 38 + 75 + 15 = 128 and turns white; grey 127 gives 127 and turns black.
    for (int i = 0; i < 256; ++i) {
        t76[i] = (76 * i + 127) / 255;
        t150[i] = (150 * i + 127) / 255;
        t29[i] = (29 * i + 127) / 255;
    }
    int width = source->header.biWidth;
    int height = source->header.biHeight;
    int64_t sourceRow = Dib_RowBytes(width, 24);
    int64_t targetRow = Dib_RowBytes(width, 1);

    target->header = source->header;
    target->header.biBitCount = 1;
    // Must be set before Dib_GetBits(target) below, which places the pixels behind this many table
    // entries, here at offset 48.
    target->header.biClrUsed = 2;
    // Counts the pixel rows only, whereas Image_AllocDib stores the size of the whole block.
    target->header.biSizeImage = static_cast<DWORD>(std::max(height, 0) * targetRow);
    RGBQUAD *table = ColorTable(target);
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};

    const BYTE *from = Dib_GetBits(source);
    BYTE *to = Dib_GetBits(target);
    for (int y = 0; y < height; ++y, from += sourceRow, to += targetRow) {
        // The loop only sets bits for white pixels, so the row has to start out black.
        std::memset(to, 0, static_cast<size_t>(targetRow));
        for (int x = 0; x < width; ++x) {
            const BYTE *p = from + 3 * x;
            if (t29[p[0]] + t150[p[1]] + t76[p[2]] >= 128)
                to[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return 1;
}

int Palette_FindNearest(const RGBQUAD *table, int count, int red, int green, int blue) {
    if (!table)
        return 0;
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < count; ++i) {
        long dr = table[i].rgbRed - red, dg = table[i].rgbGreen - green, db = table[i].rgbBlue - blue;
        if (!dr && !dg && !db)
            return i;
        // Green differences weigh most and blue least. The strict comparison below keeps the first
        // of several equally near entries.
        long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

namespace {

// Photos repeat colours along a row, so the last answer is kept.
class NearestCache {
public:
    NearestCache(const RGBQUAD *table, int count) : m_table(table), m_count(count) {}
    int Find(const BYTE *bgr) {
        DWORD key = bgr[0] | (bgr[1] << 8) | (bgr[2] << 16);
        if (key != m_key) {
            m_key = key;
            m_index = Palette_FindNearest(m_table, m_count, bgr[2], bgr[1], bgr[0]);
        }
        return m_index;
    }

private:
    // Borrowed; the table must stay unchanged while the cache lives, or the kept index would
    // answer for the old colours.
    const RGBQUAD *m_table;
    int m_count;
    // Keys use only 24 bits, so this start value matches no colour and the first Find always
    // searches.
    DWORD m_key = 0xFFFFFFFF;
    int m_index = 0;
};

}  // namespace

int Dib_ToIndexed8(const BYTE *source, int height, int width, const RGBQUAD *table256, BYTE *target) {
    if (!source || !table256 || !target)
        return 0;
    NearestCache nearest(table256, 256);
    int64_t sourceRow = Dib_RowBytes(width, 24), targetRow = Dib_RowBytes(width, 8);
    // Both pointers advance by padded rows: at width 5 by 16 source and 8 target bytes. The
    // target's padding is not written.
    for (int y = 0; y < height; ++y, source += sourceRow, target += targetRow)
        for (int x = 0; x < width; ++x)
            target[x] = static_cast<BYTE>(nearest.Find(source + 3 * x));
    return 1;
}

int Dib_ToIndexed4(const BYTE *source, int height, int width, const RGBQUAD *table16, BYTE *target) {
    if (!source || !table16 || !target)
        return 0;
    NearestCache nearest(table16, 16);
    int64_t sourceRow = Dib_RowBytes(width, 24), targetRow = Dib_RowBytes(width, 4);
    for (int y = 0; y < height; ++y, source += sourceRow, target += targetRow) {
        for (int x = 0; x < width; ++x) {
            int index = nearest.Find(source + 3 * x);
            BYTE &byte = target[x / 2];
            // The even pixel assigns the whole byte and clears the low nibble, so the target need
            // not be zeroed beforehand, and an odd width ends with a low nibble of 0. The order
            // matters, as the odd pixel only adds its bits.
            if (x % 2 == 0)
                byte = static_cast<BYTE>(index << 4);
            else
                byte = static_cast<BYTE>(byte | index);
        }
    }
    return 1;
}

int Dib_ToRgb555(const BYTE *source, int height, int width, BYTE *target) {
    if (!source || !target)
        return 0;
    int64_t sourceRow = Dib_RowBytes(width, 24), targetRow = Dib_RowBytes(width, 16);
    for (int y = 0; y < height; ++y, source += sourceRow, target += targetRow) {
        for (int x = 0; x < width; ++x) {
            const BYTE *p = source + 3 * x;
            // Each channel keeps its top 5 bits: red in bits 10 to 14, green in 5 to 9, blue in 0
            // to 4, with bit 15 at 0. Pure red gives 31 << 10 = 0x7C00, stored as 00 and then 7C.
            unsigned word = (p[2] >> 3) << 10 | (p[1] & 0xF8) << 2 | p[0] >> 3;
            target[2 * x] = static_cast<BYTE>(word);
            target[2 * x + 1] = static_cast<BYTE>(word >> 8);
        }
    }
    return 1;
}

namespace {

// 13-bit fixed point (8192 = 1.0), rebuilt on every call.
struct YuvTables {
    int32_t y[256];
    int32_t ub[256];
    int32_t ug[256];
    int32_t vg[256];
    int32_t vr[256];
};

HeapPtr<YuvTables> BuildYuvTables() {
    HeapPtr<YuvTables> t(static_cast<YuvTables *>(std::malloc(sizeof(YuvTables))));
    if (!t)
        return t;
    for (int i = 0; i < 256; ++i) {
        // Luma counts from 16, so y[16] is 0; the factor 9535 / 8192, about 1.164, takes 235 to
        // 254.
        t->y[i] = 9535 * (i - 16);
        // Chroma is centred on 128: there all four terms are 0 and the pixel is grey.
        t->ub[i] = 16531 * (i - 128);
        t->ug[i] = 3203 * (i - 128);
        t->vg[i] = 6660 * (i - 128);
        t->vr[i] = 13074 * (i - 128);
    }
    return t;
}

// Clamping comes before the narrowing, which would otherwise wrap 256 to 0 and turn bright pixels
// dark.
BYTE Clamp13(int32_t value) { return static_cast<BYTE>(std::clamp(value >> 13, 0, 255)); }

void PutYuv(BYTE *target, const YuvTables &t, BYTE y, BYTE u, BYTE v) {
    int32_t luma = t.y[y];
    PutPixel(target, Clamp13(luma + t.ub[u]), Clamp13(luma - (t.vg[v] + t.ug[u])), Clamp13(luma + t.vr[v]));
}

}  // namespace

void Yuv420_ToRgb24(BYTE *target, int targetPitch, const BYTE *yPlane, const BYTE *uPlane, const BYTE *vPlane,
                    int yStride, int uvStride, int width, int height) {
    if (!target || !yPlane || !uPlane || !vPlane || width <= 0 || height == 0)
        return;
    HeapPtr<YuvTables> tables = BuildYuvTables();
    if (!tables)
        return;
    bool bottomUp = height < 0;
    int rows = bottomUp ? -height : height;
    // The pitch counts pixels, not bytes, so target rows lie exactly three times that many bytes
    // apart.
    size_t pitchBytes = static_cast<size_t>(targetPitch) * 3;
    // Two rows are written at a time because they share one chroma row. An odd last row, like an
    // odd last column, has no partner and is not written.
    for (int pair = 0; pair < rows / 2; ++pair) {
        // Bottom-up frames are read from their last rows towards the first.
        int lumaRow = bottomUp ? rows - 1 - 2 * pair : 2 * pair;
        // With 4 bottom-up rows, pair 0 reads luma rows 3 and 2 with chroma row 1, and pair 1
        // reads rows 1 and 0 with chroma row 0.
        int nextLumaRow = bottomUp ? lumaRow - 1 : lumaRow + 1;
        int chromaRow = bottomUp ? rows / 2 - 1 - pair : pair;
        const BYTE *yRow = yPlane + static_cast<ptrdiff_t>(lumaRow) * yStride;
        const BYTE *yNext = yPlane + static_cast<ptrdiff_t>(nextLumaRow) * yStride;
        const BYTE *uRow = uPlane + static_cast<ptrdiff_t>(chromaRow) * uvStride;
        const BYTE *vRow = vPlane + static_cast<ptrdiff_t>(chromaRow) * uvStride;
        BYTE *top = target + 2 * pair * pitchBytes;
        BYTE *bottom = top + pitchBytes;
        for (int block = 0; block < width / 2; ++block) {
            // One u and one v serve a block of 2 by 2 pixels, two from yRow and two from yNext.
            BYTE u = uRow[block], v = vRow[block];
            int x = 2 * block;
            PutYuv(top + 3 * x, *tables, yRow[x], u, v);
            PutYuv(top + 3 * (x + 1), *tables, yRow[x + 1], u, v);
            PutYuv(bottom + 3 * x, *tables, yNext[x], u, v);
            PutYuv(bottom + 3 * (x + 1), *tables, yNext[x + 1], u, v);
        }
    }
}
