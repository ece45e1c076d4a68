// Size arithmetic and the two scalers. Per-pixel work is integer only: 8-bit
// fractions for interpolation and 16-bit reciprocals for box averages;
// doubles only place the samples and the box boundaries.
#include "media/Scaler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Source sizes up to 65535 give indices up to 65534, which fit a WORD. Scale_Image and
// CheckArguments refuse larger sources.
constexpr int kMaxMappedSize = 0xFFFF;  // positions are kept in 16 bits

// Memory from calloc has to go back through free, not delete. No destructor runs, so this suits
// plain data types only.
struct CallocFree {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using CallocPtr = std::unique_ptr<T, CallocFree>;

// A count of 0 still asks for one element, because calloc may return null for an empty request and
// the callers take null as out of memory.
template <typename T>
CallocPtr<T> AllocZeroed(size_t count) {
    return CallocPtr<T>(static_cast<T *>(std::calloc(count ? count : 1, sizeof(T))));
}

// Box k covers the source indices from the end of box k - 1 up to its own
// end, exclusive; boxes follow each other without gaps.
int BoxEnd(double scale, int k) { return static_cast<int>(scale * (k + 1) - 0.5) + 1; }

// For 10 source samples and 4 boxes the scale is 2.5 and the ends become 3, 5, 8 and 10, so the
// boxes hold 3, 2, 3 and 2 samples. The limit to sourceSize keeps a box from reaching past the
// source.
void BuildBoxEnds(double scale, int count, int sourceSize, int *ends) {
    for (int k = 0; k < count; ++k)
        ends[k] = std::min(BoxEnd(scale, k), sourceSize);
}

// MemoryScaler picks from Blend, Box and BoxDivide, the streaming scaler from Nearest, Step and
// Box. Blend and Step agree as long as >> rounds negative numbers down: c = 10, n = 5, f = 128
// gives 1920 >> 8 = 7 and 10 + (-640 >> 8) = 10 - 3 = 7.
enum class RowFilter {
    Nearest,
    Blend,      // (f * n + (256 - f) * c) >> 8
    Step,       // c + ((n - c) * f >> 8)
    Box,        // sum * (65536 / width) >> 16
    BoxDivide,  // sum / width
};

// Scales one row horizontally with a filter chosen once per picture.
struct RowScaler {
    RowFilter filter;
    int sourceWidth;
    int targetWidth;
    int channels;
    // Borrowed tables with targetWidth entries, which must outlive the calls to Run. Nearest reads
    // pos, Interpolate reads pos and frac, Boxes reads ends; a table the filter does not read may
    // be null.
    const WORD *pos;
    const WORD *frac;
    const int *ends;

    void Run(BYTE *target, const BYTE *source) const {
        switch (filter) {
        case RowFilter::Nearest: Nearest(target, source); break;
        case RowFilter::Blend:
        case RowFilter::Step: Interpolate(target, source); break;
        case RowFilter::Box:
        case RowFilter::BoxDivide: Boxes(target, source); break;
        }
    }

private:
    void Nearest(BYTE *target, const BYTE *source) const {
        // Equal widths mean a scale of 1, whose map is pos[i] = i, so one copy gives the same
        // bytes as the loop.
        if (sourceWidth == targetWidth) {
            std::memcpy(target, source, static_cast<size_t>(targetWidth) * channels);
            return;
        }
        for (int i = 0; i < targetWidth; ++i)
            std::memcpy(target + i * channels, source + pos[i] * channels, channels);
    }

    void Interpolate(BYTE *target, const BYTE *source) const {
        for (int i = 0; i < targetWidth; ++i) {
            const BYTE *c = source + pos[i] * channels;
            // The last column has no right neighbour. Taking c twice makes both formulas return c
            // and keeps the read inside the row.
            const BYTE *n = pos[i] + 1 < sourceWidth ? c + channels : c;
            int f = frac[i];
            for (int k = 0; k < channels; ++k) {
                // f runs from 0 to 256 inclusive, and 256 yields n exactly, so the value stays
                // between c and n and the cast to BYTE loses nothing.
                int value = filter == RowFilter::Blend ? (f * n[k] + (256 - f) * c[k]) >> 8
                                                       : c[k] + ((n[k] - c[k]) * f >> 8);
                target[i * channels + k] = static_cast<BYTE>(value);
            }
        }
    }

    void Boxes(BYTE *target, const BYTE *source) const {
        int start = 0;
        for (int i = 0; i < targetWidth; ++i) {
            // A box takes at least one sample, so width cannot be 0 in the division below. If
            // ends[i] is not past start, the box ends at start + 1; once start has reached
            // sourceWidth, first steps back and the last sample is used again.
            int end = std::max(ends[i], std::min(start + 1, sourceWidth));
            int first = std::min(start, end - 1);
            unsigned width = static_cast<unsigned>(end - first);
            // The sum is at most 255 * width, so sum * reciprocal is at most 255 * 65536 and fits
            // 32 bits. The truncated reciprocal rounds down: three samples of 255 give 765 * 21845
            // >> 16 = 254, where BoxDivide gives 255.
            unsigned reciprocal = 65536 / width;
            for (int k = 0; k < channels; ++k) {
                unsigned sum = 0;
                for (int s = first; s < end; ++s)
                    sum += source[s * channels + k];
                target[i * channels + k] =
                    static_cast<BYTE>(filter == RowFilter::BoxDivide ? sum / width : (sum * reciprocal) >> 16);
            }
            start = end;
        }
    }
};

}  // namespace

void Scale_FitSize(int width, int height, int *boxWidth, int *boxHeight) {
    // A missing pointer or an empty picture leaves the box as it was.
    if (!boxWidth || !boxHeight || width <= 0 || height <= 0)
        return;
    // The tighter side decides for both, which keeps the proportions: 4000 x 3000 in a box of 1024
    // x 600 gives min(0.256, 0.2) = 0.2 and so 800 x 600. A long thin picture can round a side to
    // 0, which is then raised to 1.
    double f = std::min(static_cast<double>(*boxWidth) / width, static_cast<double>(*boxHeight) / height);
    if (f > 1.0)
        f = 1.0;
    *boxWidth = std::max(1, static_cast<int>(width * f + 0.5));
    *boxHeight = std::max(1, static_cast<int>(height * f + 0.5));
}

void Jpeg_ChooseDecodeScale(int sourceWidth, int sourceHeight, int *width, int *height) {
    if (!width || !height)
        return;
    // width and height are read here as the wanted size before they are overwritten below. The
    // larger of the two whole-number ratios counts, and a wanted side below 1 is taken as 1 to
    // avoid dividing by zero.
    int m = std::max(sourceWidth / std::max(*width, 1), sourceHeight / std::max(*height, 1));
    // The reduction stays below the ratio, except at ratios of 1 or less. For 4000 x 3000 wanted
    // at 800 x 600, m is 5, the reduction 4 and the result 1000 x 750.
    int reduction = m <= 2 ? 1 : m <= 4 ? 2 : m <= 8 ? 4 : 8;
    *width = sourceWidth / reduction;
    *height = sourceHeight / reduction;
}

void Scale_BuildMap(double scale, int count, WORD *pos, WORD *frac) {
    if (!pos || !frac)
        return;
    // Destination index i samples the source at scale * (i + 0.5) - 0.5. Enlarging 2 samples to 4
    // (scale 0.5) gives -0.25, 0.25, 0.75 and 1.25, stored as pos 0, 0, 0, 1 and frac 0, 64, 192,
    // 64.
    double x = scale * 0.5 - 0.5;
    int i = 0;
    // Positions before the centre of the first sample take that sample alone. They need their own
    // loop, since converting a negative double to unsigned is undefined.
    for (; i < count && x <= 0; ++i, x += scale) {
        pos[i] = 0;
        frac[i] = 0;
    }
    for (; i < count; ++i, x += scale) {
        unsigned p = static_cast<unsigned>(x);
        pos[i] = static_cast<WORD>(p);
        // Rounding can give 256, for instance at x = 1.999, so a fraction does not fit a BYTE. The
        // filters read 256 as the next sample alone.
        frac[i] = static_cast<WORD>(static_cast<unsigned>((x - p) * 256 + 0.5));
    }
}

// ---------------------------------------------------------------------------
// In-memory scaler

namespace {

int RectWidth(const IMAGE_DESC &d) { return d.right - d.left; }
int RectHeight(const IMAGE_DESC &d) { return d.bottom - d.top; }

// RowAt and the row filters do no bounds checks of their own; they rely on this one.
bool IsValidDesc(const IMAGE_DESC *d) {
    if (!d || !d->pixels || (d->kind != IMAGE_ROWS_TOP_DOWN && d->kind != IMAGE_ROWS_BOTTOM_UP))
        return false;
    if (d->bpp != 24 && d->bpp != 8)
        return false;
    // The 64-bit product cannot overflow for a large width. As the stride must cover a row, a
    // negative one is refused; bottom-up storage is told by kind instead.
    if (d->width <= 0 || d->height <= 0 || static_cast<int64_t>(d->stride) < static_cast<int64_t>(d->width) * (d->bpp / 8))
        return false;
    // The rectangle must hold at least one pixel and lie inside the bitmap, so the scale divisions
    // in MemoryScaler never divide by 0.
    return d->left >= 0 && d->top >= 0 && d->left < d->right && d->top < d->bottom && d->right <= d->width &&
           d->bottom <= d->height;
}

// Row y of the picture (0 = top) at its rectangle's left edge.
BYTE *RowAt(const IMAGE_DESC &d, int y) {
    // In a bottom-up bitmap of height 10, picture row 0 is stored row 9. The row number is widened
    // before the multiplication by the stride so that large bitmaps do not overflow int.
    int stored = d.kind == IMAGE_ROWS_TOP_DOWN ? y : d.height - y - 1;
    return d.pixels + static_cast<ptrdiff_t>(stored) * d.stride + d.left * (d.bpp / 8);
}

// The sampling tables of one axis: either ends (box is true) or pos and frac, with the others left
// null.
struct AxisPlan {
    CallocPtr<WORD> pos;
    CallocPtr<WORD> frac;
    CallocPtr<int> ends;
    bool box = false;

    bool Build(double scale, int count, int sourceSize) {
        // Interpolation reads two source samples per destination sample. At a scale of exactly 2
        // these still cover the source, with frac 128 averaging each pair; above 2 some samples
        // would be skipped, so boxes take over.
        box = scale > 2.0;
        if (box) {
            ends = AllocZeroed<int>(static_cast<size_t>(count));
            if (!ends)
                return false;
            BuildBoxEnds(scale, count, sourceSize, ends.get());
            return true;
        }
        pos = AllocZeroed<WORD>(static_cast<size_t>(count));
        frac = AllocZeroed<WORD>(static_cast<size_t>(count));
        if (!pos || !frac)
            return false;
        Scale_BuildMap(scale, count, pos.get(), frac.get());
        return true;
    }
};

// Scales rows horizontally through m_row, then combines them vertically. Each axis chooses between
// boxes and interpolation by itself, so 1000 x 300 to 100 x 200 averages across and blends down.
class MemoryScaler {
public:
    MemoryScaler(const IMAGE_DESC &destination, const IMAGE_DESC &source)
        : m_dst(destination), m_src(source), m_channels(source.bpp / 8),
          m_rowBytes(static_cast<size_t>(RectWidth(destination)) * m_channels) {}

    int Run() {
        double scaleX = static_cast<double>(RectWidth(m_src)) / RectWidth(m_dst);
        double scaleY = static_cast<double>(RectHeight(m_src)) / RectHeight(m_dst);
        // All allocations, here and in the two vertical passes, come before the first write, so a
        // result of 0 leaves the destination pixels untouched.
        if (!m_x.Build(scaleX, RectWidth(m_dst), RectWidth(m_src)) ||
            !m_y.Build(scaleY, RectHeight(m_dst), RectHeight(m_src)))
            return 0;
        // m_row keeps raw pointers into m_x's tables, so it can be filled only after Build has
        // succeeded.
        m_row = RowScaler{m_x.box ? (m_channels == 1 ? RowFilter::BoxDivide : RowFilter::Box) : RowFilter::Blend,
                          RectWidth(m_src), RectWidth(m_dst), m_channels, m_x.pos.get(), m_x.frac.get(),
                          m_x.ends.get()};
        return m_y.box ? VerticalBoxes() : VerticalBlend();
    }

private:
    // Keeps two horizontally scaled source rows, a for row p and b for row p + 1, and reuses them
    // while neighbouring destination rows need the same ones.
    int VerticalBlend() {
        CallocPtr<BYTE> a = AllocZeroed<BYTE>(m_rowBytes), b = AllocZeroed<BYTE>(m_rowBytes);
        if (!a || !b)
            return 0;
        // Neither start value equals a real row index, so the first pass scales both rows.
        int heldA = -1, heldB = -2;
        int last = RectHeight(m_src) - 1;
        for (int j = 0; j < RectHeight(m_dst); ++j) {
            int p = m_y.pos.get()[j];
            bool hasNext = p < last;
            if (heldA != p) {
                // When p moves down by one, the old lower row becomes the upper one. Swapping
                // saves scaling it again, and b is then refilled below.
                if (heldB == p) {
                    std::swap(a, b);
                    std::swap(heldA, heldB);
                } else {
                    m_row.Run(a.get(), RowAt(m_src, m_src.top + p));
                    heldA = p;
                }
            }
            if (hasNext && heldB != p + 1) {
                m_row.Run(b.get(), RowAt(m_src, m_src.top + p + 1));
                heldB = p + 1;
            }
            // The last source row has nothing below it. Weight 0 cancels whatever b holds.
            int w = hasNext ? m_y.frac.get()[j] : 0;
            BYTE *out = RowAt(m_dst, m_dst.top + j);
            for (size_t k = 0; k < m_rowBytes; ++k)
                out[k] = static_cast<BYTE>(((256 - w) * a.get()[k] + w * b.get()[k]) >> 8);
        }
        return 1;
    }

    // Adds up the scaled rows of each vertical box and writes their average. With at most 65535
    // source rows of values up to 255, a sum fits 32 bits.
    int VerticalBoxes() {
        CallocPtr<BYTE> scaled = AllocZeroed<BYTE>(m_rowBytes);
        CallocPtr<unsigned> sums = AllocZeroed<unsigned>(m_rowBytes);
        if (!scaled || !sums)
            return 0;
        int start = 0;
        int sourceRows = RectHeight(m_src);
        for (int j = 0; j < RectHeight(m_dst); ++j) {
            // Same rule as in RowScaler::Boxes: at least one row per box, repeating the last one
            // when the source is used up.
            int end = std::max(m_y.ends.get()[j], std::min(start + 1, sourceRows));
            int first = std::min(start, end - 1);
            std::fill_n(sums.get(), m_rowBytes, 0u);
            for (int y = first; y < end; ++y) {
                m_row.Run(scaled.get(), RowAt(m_src, m_src.top + y));
                for (size_t k = 0; k < m_rowBytes; ++k)
                    sums.get()[k] += scaled.get()[k];
            }
            // The vertical average uses the reciprocal for 8-bit pictures too; BoxDivide affects
            // only the horizontal pass.
            unsigned reciprocal = 65536 / static_cast<unsigned>(end - first);
            BYTE *out = RowAt(m_dst, m_dst.top + j);
            for (size_t k = 0; k < m_rowBytes; ++k)
                out[k] = static_cast<BYTE>((reciprocal * sums.get()[k]) >> 16);
            start = end;
        }
        return 1;
    }

    // References to the caller's descriptors, which must outlive this object; Scale_Image uses it
    // as a temporary within one call.
    const IMAGE_DESC &m_dst;
    const IMAGE_DESC &m_src;
    int m_channels;
    size_t m_rowBytes;
    AxisPlan m_x, m_y;
    RowScaler m_row{};
};

}  // namespace

int Scale_Image(const IMAGE_DESC *destination, const IMAGE_DESC *source) {
    if (!IsValidDesc(destination) || !IsValidDesc(source) || destination->bpp != source->bpp)
        return 0;
    // Only the source is limited, because the maps store source indices.
    if (RectWidth(*source) > kMaxMappedSize || RectHeight(*source) > kMaxMappedSize)
        return 0;
    return MemoryScaler(*destination, *source).Run();
}

namespace {

// Rows are described as bottom-up, so biHeight has to be positive; IsValidDesc refuses zero or
// less.
IMAGE_DESC WholeDib(PACKED_DIB *dib) {
    const BITMAPINFOHEADER &h = dib->header;
    return IMAGE_DESC{IMAGE_ROWS_BOTTOM_UP, Dib_GetBits(dib), h.biWidth, h.biHeight, h.biBitCount,
                      static_cast<int>(Dib_RowBytes(h.biWidth, h.biBitCount)), 0, 0, h.biWidth, h.biHeight};
}

}  // namespace

int Image_ScaleDib(const PACKED_DIB *source, PACKED_DIB *destination) {
    // Depths other than 8 and 24 are refused later by IsValidDesc. 8-bit values are blended as
    // plain numbers and no colour table is touched here, so neighbouring values should stand for
    // neighbouring shades.
    if (!Dib_IsUsable(source) || !Dib_IsUsable(destination))
        return 0;
    // The cast only fits the descriptor's type; the scaler reads from the source and does not
    // write to it.
    IMAGE_DESC from = WholeDib(const_cast<PACKED_DIB *>(source));
    IMAGE_DESC to = WholeDib(destination);
    return Scale_Image(&to, &from);
}

// ---------------------------------------------------------------------------
// Streaming scaler

struct IMAGE_SCALER {
    UINT sourceWidth, sourceHeight, sourceRowBytes;
    UINT destinationWidth, destinationHeight, destinationRowBytes;
    int bpp;
    // The caller's buffer; Scaler_Destroy does not free it.
    BYTE *band;
    UINT bandRows;
    int topDownBand;
    SCALER_BAND_CALLBACK callback;
    void *argument;
    int filter;  // the one used, after the box request is weighed
    double scaleX, scaleY;
    WORD *posX, *fracX, *posY, *fracY;
    int *boxEndsX;
    // Source rows taken and destination rows finished so far. They also serve as the index of the
    // next row on each side.
    UINT received, written;
    RowScaler row;
    // bilinear: the raw copy of the last row of a call, and two scaled rows
    BYTE *raw;
    // Source row held in raw, -1 for none.
    int rawIndex;
    BYTE *scaled[2];
    int scaledIndex[2];
    // box: running sums of the current vertical box
    unsigned *sums;
    BYTE *boxRow;
    UINT boxRows;
    // Source row at which the current box ends, exclusive.
    UINT boxEnd;
    double boxPosition;
    // The one allocation behind the tables and row buffers above; they are not freed singly.
    BYTE *work;
};

namespace {

// Hands out aligned pieces of one work buffer.
class WorkLayout {
public:
    template <typename T>
    size_t Reserve(size_t count) {
        // Rounds up to T's alignment: after 10 bytes an int piece starts at 12. This suffices
        // because calloc returns memory aligned for the basic types.
        m_size = (m_size + alignof(T) - 1) / alignof(T) * alignof(T);
        size_t offset = m_size;
        m_size += count * sizeof(T);
        return offset;
    }
    size_t Size() const { return m_size; }

private:
    size_t m_size = 0;
};

struct WorkOffsets {
    size_t posX, fracX, posY, fracY, boxEndsX, raw, scaled0, scaled1, sums, boxRow;
};

// Pieces the filter does not need keep offset 0, which is also where posX starts, so AttachWork
// must test the filter in the same way before using an offset.
WorkOffsets PlanWork(const IMAGE_SCALER &s, WorkLayout &layout) {
    WorkOffsets o{};
    o.posX = layout.Reserve<WORD>(s.destinationWidth);
    o.fracX = layout.Reserve<WORD>(s.destinationWidth);
    o.posY = layout.Reserve<WORD>(s.destinationHeight);
    o.fracY = layout.Reserve<WORD>(s.destinationHeight);
    if (s.filter == SCALE_FILTER_BILINEAR) {
        o.raw = layout.Reserve<BYTE>(s.sourceRowBytes);
        o.scaled0 = layout.Reserve<BYTE>(s.destinationRowBytes);
        o.scaled1 = layout.Reserve<BYTE>(s.destinationRowBytes);
    } else if (s.filter == SCALE_FILTER_BOX) {
        o.boxEndsX = layout.Reserve<int>(s.destinationWidth);
        o.sums = layout.Reserve<unsigned>(s.destinationRowBytes);
        o.boxRow = layout.Reserve<BYTE>(s.destinationRowBytes);
    }
    return o;
}

template <typename T>
T *At(BYTE *work, size_t offset) {
    return reinterpret_cast<T *>(work + offset);
}

bool AttachWork(IMAGE_SCALER &s) {
    WorkLayout layout;
    WorkOffsets o = PlanWork(s, layout);
    // The zero fill matters: the first box adds to sums without clearing them.
    s.work = static_cast<BYTE *>(std::calloc(1, layout.Size()));
    if (!s.work)
        return false;
    s.posX = At<WORD>(s.work, o.posX);
    s.fracX = At<WORD>(s.work, o.fracX);
    s.posY = At<WORD>(s.work, o.posY);
    s.fracY = At<WORD>(s.work, o.fracY);
    Scale_BuildMap(s.scaleX, static_cast<int>(s.destinationWidth), s.posX, s.fracX);
    Scale_BuildMap(s.scaleY, static_cast<int>(s.destinationHeight), s.posY, s.fracY);
    s.rawIndex = -1;
    s.scaledIndex[0] = -1;
    s.scaledIndex[1] = -2;
    if (s.filter == SCALE_FILTER_BILINEAR) {
        s.raw = At<BYTE>(s.work, o.raw);
        s.scaled[0] = At<BYTE>(s.work, o.scaled0);
        s.scaled[1] = At<BYTE>(s.work, o.scaled1);
    } else if (s.filter == SCALE_FILTER_BOX) {
        s.boxEndsX = At<int>(s.work, o.boxEndsX);
        BuildBoxEnds(s.scaleX, static_cast<int>(s.destinationWidth), static_cast<int>(s.sourceWidth), s.boxEndsX);
        s.sums = At<unsigned>(s.work, o.sums);
        s.boxRow = At<BYTE>(s.work, o.boxRow);
        // The same formula as BoxEnd for box 0; PushBox adds scaleY for each later box. With a
        // scale of 2.5 the positions 2, 4.5, 7 and 9.5 give the ends 3, 5, 8 and 10.
        s.boxPosition = s.scaleY - 0.5;
        s.boxEnd = std::min(static_cast<UINT>(s.boxPosition) + 1, s.sourceHeight);
    }
    RowFilter rowFilter = s.filter == SCALE_FILTER_NEAREST ? RowFilter::Nearest
                          : s.filter == SCALE_FILTER_BOX   ? RowFilter::Box
                                                           : RowFilter::Step;
    s.row = RowScaler{rowFilter, static_cast<int>(s.sourceWidth), static_cast<int>(s.destinationWidth), s.bpp / 8,
                      s.posX, s.fracX, s.boxEndsX};
    return true;
}

int CheckArguments(UINT sourceWidth, UINT sourceHeight, UINT sourceRowBytes, UINT destinationWidth,
                   UINT destinationHeight, UINT destinationRowBytes, int bpp, const BYTE *band, UINT bandRows,
                   SCALER_BAND_CALLBACK callback, int filter) {
    if (!sourceWidth || !sourceHeight || !sourceRowBytes || !destinationWidth || !destinationHeight ||
        !destinationRowBytes || !band || !bandRows)
        return SCALER_BAD_ARGUMENT;
    // Without a callback nothing empties the band, and later rows would overwrite earlier ones.
    if (bandRows < destinationHeight && !callback)
        return SCALER_BAD_ARGUMENT;
    if (filter < SCALE_FILTER_NEAREST || filter > SCALE_FILTER_BOX)
        return SCALER_BAD_ARGUMENT;
    if (bpp != 8 && bpp != 24 && bpp != 32)
        return SCALER_UNSUPPORTED_DEPTH;
    // Rows shorter than their pixels, or sources too large for the 16-bit
    // position maps, would be read or written out of bounds.
    uint64_t channels = static_cast<uint64_t>(bpp / 8);
    if (sourceRowBytes < sourceWidth * channels || destinationRowBytes < destinationWidth * channels)
        return SCALER_BAD_ARGUMENT;
    if (sourceWidth > kMaxMappedSize || sourceHeight > kMaxMappedSize)
        return SCALER_BAD_ARGUMENT;
    return SCALER_OK;
}

BYTE *BandRow(const IMAGE_SCALER &s, UINT destinationRow) {
    // With 16 band rows, destination row 35 is r = 3: stored row 3 top-down, row 12 bottom-up.
    UINT r = destinationRow % s.bandRows;
    UINT stored = s.topDownBand ? r : s.bandRows - 1 - r;
    return s.band + static_cast<size_t>(stored) * s.destinationRowBytes;
}

// Counts the row just written and hands over full bands and the last one.
int FinishRow(IMAGE_SCALER &s) {
    ++s.written;
    if (!s.callback)
        return 0;
    // Ten rows through a band of 4 make calls with 4, 4 and 2 rows. The callback gets the start of
    // the band each time, so in a bottom-up band the last 2 rows lie at its end.
    if (s.written % s.bandRows == 0)
        return s.callback(s.band, static_cast<int>(s.bandRows), s.argument);
    if (s.written == s.destinationHeight)
        return s.callback(s.band, static_cast<int>(s.written % s.bandRows), s.argument);
    return 0;
}

int PushNearest(IMAGE_SCALER &s, const BYTE *row, UINT index) {
    // One source row may fill several destination rows or none: enlarging 2 rows to 4 has posY 0,
    // 0, 0, 1, so row 0 is written three times.
    while (s.written < s.destinationHeight && s.posY[s.written] == index) {
        s.row.Run(BandRow(s, s.written), row);
        if (int result = FinishRow(s))
            return result;
    }
    return 0;
}

int PushBox(IMAGE_SCALER &s, const BYTE *row, UINT index) {
    s.row.Run(s.boxRow, row);
    for (UINT k = 0; k < s.destinationRowBytes; ++k)
        s.sums[k] += s.boxRow[k];
    ++s.boxRows;
    // The box is still open. With boxEnd 3, rows 0 and 1 stop here and row 2 completes the
    // average.
    if (index + 1 < s.boxEnd)
        return 0;
    unsigned reciprocal = 65536 / s.boxRows;
    BYTE *out = BandRow(s, s.written);
    for (UINT k = 0; k < s.destinationRowBytes; ++k)
        out[k] = static_cast<BYTE>((s.sums[k] * reciprocal) >> 16);
    // The next box is prepared before FinishRow, so the state is consistent even if the callback
    // stops the scaling.
    std::fill_n(s.sums, s.destinationRowBytes, 0u);
    s.boxRows = 0;
    s.boxPosition += s.scaleY;
    s.boxEnd = std::min(static_cast<UINT>(s.boxPosition) + 1, s.sourceHeight);
    return FinishRow(s);
}

// Where the raw pixels of source row `index` are while row `current` is
// being pushed: the current row, the one before it in this batch, or the
// copy kept from the previous call.
const BYTE *RawRow(const IMAGE_SCALER &s, UINT index, UINT current, const BYTE *currentRow, bool previousInBatch) {
    if (index == current)
        return currentRow;
    // Batch rows lie sourceRowBytes apart, so the row before is still in the caller's memory. For
    // the first row of a call that is not so, and the copy in raw is used.
    if (previousInBatch)
        return currentRow - s.sourceRowBytes;
    return s.rawIndex == static_cast<int>(index) ? s.raw : currentRow;
}

void HoldScaled(IMAGE_SCALER &s, int slot, UINT index, const BYTE *raw) {
    s.row.Run(s.scaled[slot], raw);
    s.scaledIndex[slot] = static_cast<int>(index);
}

int PushBilinear(IMAGE_SCALER &s, const BYTE *row, UINT index, bool previousInBatch) {
    while (s.written < s.destinationHeight) {
        UINT p = s.posY[s.written];
        bool hasNext = p + 1 < s.sourceHeight;
        // A destination row waits for its lower source row. Halving 4 rows has posY 0 and 2, so
        // source row 1 completes destination row 0 and source row 3 completes row 1.
        UINT needed = hasNext ? p + 1 : p;
        if (needed > index)
            return 0;
        int first = static_cast<int>(p), second = static_cast<int>(p + 1);
        if (hasNext && s.scaledIndex[0] == second && s.scaledIndex[1] != second) {
            std::swap(s.scaled[0], s.scaled[1]);
            std::swap(s.scaledIndex[0], s.scaledIndex[1]);
        }
        if (s.scaledIndex[0] != first) {
            // The former lower row is now the upper one; swapping pointers avoids scaling it
            // twice.
            if (s.scaledIndex[1] == first) {
                std::swap(s.scaled[0], s.scaled[1]);
                std::swap(s.scaledIndex[0], s.scaledIndex[1]);
            } else {
                HoldScaled(s, 0, p, RawRow(s, p, index, row, previousInBatch));
            }
        }
        if (hasNext && s.scaledIndex[1] != second)
            HoldScaled(s, 1, p + 1, RawRow(s, p + 1, index, row, previousInBatch));
        // At the last source row weight 0 makes the result c, whatever the second slot holds.
        int w = hasNext ? s.fracY[s.written] : 0;
        const BYTE *c = s.scaled[0];
        const BYTE *n = s.scaled[1];
        BYTE *out = BandRow(s, s.written);
        for (UINT k = 0; k < s.destinationRowBytes; ++k)
            out[k] = static_cast<BYTE>(c[k] + ((n[k] - c[k]) * w >> 8));
        if (int result = FinishRow(s))
            return result;
    }
    return 0;
}

// The next destination row may pair the last row of this call with the first
// row of the next one.
void KeepLastRow(IMAGE_SCALER &s, const BYTE *lastRow) {
    // received already counts lastRow, also when a callback has stopped the batch. The copy is
    // needed because the caller may reuse its row memory after the call.
    UINT last = s.received - 1;
    if (s.filter != SCALE_FILTER_BILINEAR || s.written >= s.destinationHeight || s.posY[s.written] != last)
        return;
    std::memcpy(s.raw, lastRow, s.sourceRowBytes);
    s.rawIndex = static_cast<int>(last);
}

}  // namespace

int Scaler_Create(UINT sourceWidth, UINT sourceHeight, UINT sourceRowBytes, UINT destinationWidth,
                  UINT destinationHeight, UINT destinationRowBytes, int bpp, BYTE *band, UINT bandRows,
                  int topDownBand, SCALER_BAND_CALLBACK callback, void *argument, int filter, IMAGE_SCALER **out) {
    if (!out)
        return SCALER_BAD_ARGUMENT;
    *out = nullptr;
    int checked = CheckArguments(sourceWidth, sourceHeight, sourceRowBytes, destinationWidth, destinationHeight,
                                 destinationRowBytes, bpp, band, bandRows, callback, filter);
    if (checked != SCALER_OK)
        return checked;
    // Zeroed memory leaves unused pointers null and counters at 0. On a failure below, the smart
    // pointer frees it; work is still null then.
    CallocPtr<IMAGE_SCALER> s(static_cast<IMAGE_SCALER *>(std::calloc(1, sizeof(IMAGE_SCALER))));
    if (!s)
        return SCALER_NO_MEMORY;
    s->sourceWidth = sourceWidth;
    s->sourceHeight = sourceHeight;
    s->sourceRowBytes = sourceRowBytes;
    s->destinationWidth = destinationWidth;
    s->destinationHeight = destinationHeight;
    s->destinationRowBytes = destinationRowBytes;
    s->bpp = bpp;
    s->band = band;
    s->bandRows = bandRows;
    s->topDownBand = topDownBand;
    s->callback = callback;
    s->argument = argument;
    s->filter = filter;
    s->scaleX = static_cast<double>(sourceWidth) / destinationWidth;
    s->scaleY = static_cast<double>(sourceHeight) / destinationHeight;
    // Boxes need both sides to shrink by more than 2, otherwise both axes interpolate. This must
    // be settled before AttachWork, which lays out the buffers by filter.
    if (s->filter == SCALE_FILTER_BOX && (s->scaleX <= 2.0 || s->scaleY <= 2.0))
        s->filter = SCALE_FILTER_BILINEAR;
    if (!AttachWork(*s))
        return SCALER_NO_MEMORY;
    *out = s.release();
    return SCALER_OK;
}

int Scaler_PushRows(IMAGE_SCALER *scaler, const BYTE *rows, UINT count) {
    // received never exceeds sourceHeight, so the unsigned subtraction cannot wrap. A batch that
    // runs past the source is refused whole.
    if (!scaler || !rows || !count || count > scaler->sourceHeight - scaler->received)
        return SCALER_BAD_ARGUMENT;
    IMAGE_SCALER &s = *scaler;
    const BYTE *row = rows;
    for (UINT k = 0; k < count; ++k, row += s.sourceRowBytes) {
        UINT index = s.received++;
        // Once the destination is complete, further source rows are counted but not used.
        if (s.written >= s.destinationHeight)
            continue;
        int result = 0;
        if (s.filter == SCALE_FILTER_NEAREST)
            result = PushNearest(s, row, index);
        else if (s.filter == SCALE_FILTER_BOX)
            result = PushBox(s, row, index);
        else
            result = PushBilinear(s, row, index, k > 0);
        // The callback's result is returned unchanged, so a 2 from it looks like
        // SCALER_BAD_ARGUMENT. The rest of the batch is neither used nor counted.
        if (result) {
            KeepLastRow(s, row);
            return result;
        }
    }
    // The loop has left row one past the batch, hence the step back.
    KeepLastRow(s, row - s.sourceRowBytes);
    return SCALER_OK;
}

int Scaler_Destroy(IMAGE_SCALER *scaler) {
    if (!scaler)
        return SCALER_BAD_ARGUMENT;
    std::free(scaler->work);
    std::free(scaler);
    return SCALER_OK;
}
