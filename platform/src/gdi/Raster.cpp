// Blits, pattern fills and lines, and the calls that make them.
#include "gdi/Raster.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/kernel.h"

namespace plat::gdi {

namespace {

// PS_DASH: this many pixels drawn, then this many skipped.
constexpr int kDashOn = 6;
// A period is 8 steps: phases 0 to 5 are ink, 6 and 7 are gap, and 8 counts as 0 again.
constexpr int kDashOff = 2;

// Works bitwise, so a monochrome operand has to be all zeros or 0xFFFFFF to come out as black or
// white. Example: 0x5A has bits 1, 3, 4 and 6 set, which are the cases where pattern and
// destination differ whatever the source is, so the result is p ^ d.
Rgb Ternary(BYTE rop3, Rgb p, Rgb s, Rgb d)
{
    // Plain source and pattern copies skip the loop, which would give the same values more slowly.
    switch (rop3) {
    case 0xCC:
        return s;
    case 0xF0:
        return p;
    default:
        break;
    }
    // Bit k of the code is the result for pattern bit k >> 2, source bit
    // (k >> 1) & 1 and destination bit k & 1; evaluated on 24 bits at once.
    Rgb r = 0;
    for (int k = 0; k < 8; ++k)
        if (rop3 & (1 << k))
            r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    // The complements also set the top byte. Without the mask, inverting black would give
    // 0xFFFFFFFF, which does not compare equal to kWhite.
    return r & 0xFFFFFF;
}

// Compares the results for destination bit 1 (odd code bits, shifted down) with those for bit 0;
// if all four pairs agree, the destination has no influence. 0xCC gives 0x44 both ways, so false;
// 0x55 gives 0x00 against 0x55, so true.
bool UsesDestination(BYTE rop3)
{
    return ((rop3 >> 1) & 0x55) != (rop3 & 0x55);
}

// A source pixel as the destination takes it: monochrome becomes the
// destination's text (0) and background (1) colours, and colour becomes 1
// where it is the source DC's background colour, 0 elsewhere.
class SourceConverter {
public:
    // Both pixel pointers must be non-null. The source is kept by reference and has to outlive the
    // converter. Its background colour is quantized first because stored pixels have been rounded
    // to the source format, and an exact comparison with the unrounded colour could miss them.
    SourceConverter(const RasterTarget &dest, const RasterSource &source)
        : m_source(source), m_sourceMono(source.pixels->IsMono()), m_destMono(dest.canvas.pixels->IsMono()),
          m_text(ToRgb(dest.textColor)), m_bk(ToRgb(dest.bkColor)),
          m_sourceBk(source.pixels->Quantize(ToRgb(source.bkColor)))
    {
    }

    // Does no range check of its own; callers keep x and y inside the source buffer.
    Rgb At(int x, int y) const
    {
        Rgb v = m_source.pixels->Get(x, y);
        // Two monochrome or two colour buffers need no mapping: the Rgb value passes through, and
        // Set rounds it to the destination format.
        if (m_sourceMono == m_destMono)
            return v;
        if (m_sourceMono)
            return v == kWhite ? m_bk : m_text;
        return v == m_sourceBk ? kWhite : kBlack;
    }

private:
    const RasterSource &m_source;
    bool m_sourceMono;
    bool m_destMono;
    Rgb m_text;
    Rgb m_bk;
    Rgb m_sourceBk;
};

// A span [start, start + length) from a position and a signed extent.
void Normalise(int pos, int extent, int *start, int *length)
{
    *start = extent < 0 ? pos + extent : pos;
    *length = std::abs(extent);
}

// Source values of a region read before anything is written, for a blit
// within one buffer.
struct Snapshot {
    // In buffer coordinates of the source, and possibly reaching beyond the buffer.
    RECT area{};
    std::vector<Rgb> values;
    std::vector<bool> valid;
};

// Stores converted values row by row, indexed from the corner of `area` rather than of the buffer,
// so the blit loops can use their own source offsets. Both callers reject zero extents first, so a
// snapshot that was taken is not empty, and they use `values.empty()` to tell whether there is
// one.
Snapshot TakeSnapshot(const SourceConverter &convert, const PixelBuffer &pixels, RECT area)
{
    Snapshot s;
    s.area = area;
    size_t w = size_t(area.right - area.left);
    size_t h = size_t(area.bottom - area.top);
    s.values.resize(w * h);
    s.valid.resize(w * h);
    // Positions outside the buffer keep the value 0; the blit loops skip them by their own bounds
    // test.
    RECT inside = Intersect(area, pixels.Bounds());
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x) {
            size_t i = size_t(y - area.top) * w + size_t(x - area.left);
            s.values[i] = convert.At(x, y);
            s.valid[i] = true;
        }
    return s;
}

}  // namespace

// The brush is a borrowed pointer, so the target must not be used after the brush object is gone.
// Callers that paint with another brush replace it afterwards.
RasterTarget TargetOf(const DeviceContext &dc)
{
    const Brush *brush = dc.SelectedBrush().object.get();
    return RasterTarget{dc.GetCanvas(), dc.TextColor(), dc.BkColor(), brush};
}

// The source DC's clip is not carried over: reads are limited by the bounds of the buffer alone.
RasterSource SourceOf(const DeviceContext &dc)
{
    Canvas c = dc.GetCanvas();
    return RasterSource{c.pixels, c.origin, dc.BkColor()};
}

// Pairs the code bits that differ just in the source bit, two places apart. 0xCC gives 0x33
// against 0x00, so true; 0xF0 gives 0x30 both ways, so false.
bool UsesSource(BYTE rop3)
{
    return ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
}

// The high half of the code holds the results for pattern bit 1, the low half those for 0. 0xF0
// compares 0x0F with 0x00, so true; 0x55 compares 5 with 5, so false.
bool UsesPattern(BYTE rop3)
{
    return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F);
}

// Walks the clipped destination pixels, maps each back to a source pixel, and combines pattern,
// source and destination with the operation. It reports nothing: input it cannot draw with makes
// it return early, so entry points that owe the caller an error must check beforehand.
void StretchRaster(const RasterTarget &dest, int x, int y, int width, int height, const RasterSource *source,
                   int xSrc, int ySrc, int srcWidth, int srcHeight, BYTE rop3)
{
    PixelBuffer *pixels = dest.canvas.pixels;
    // Zero extents have to stop here because dw and dh are divisors below.
    if (!pixels || width == 0 || height == 0)
        return;
    if (UsesSource(rop3) && (!source || !source->pixels || srcWidth == 0 || srcHeight == 0))
        return;
    bool withSource = UsesSource(rop3);
    // An operation that needs a pattern draws nothing with a missing or hollow brush; operations
    // without one go on.
    if (UsesPattern(rop3) && (!dest.brush || dest.brush->Hollow()))
        return;
    Rgb pattern = dest.brush ? ToRgb(dest.brush->Color()) : kBlack;
    // Reduced before the operation, not after, so that bitwise mixing with 0 or 0xFFFFFF yields
    // pure black or white.
    if (pixels->IsMono())
        pattern = NearestMono(pattern);

    int dl, dt, dw, dh, sl, st, sw, sh;
    // A negative extent runs back from the position: x 10 with width -4 becomes start 6, length 4,
    // covering 6 to 9.
    Normalise(x, width, &dl, &dw);
    Normalise(y, height, &dt, &dh);
    // Without a source the destination's own span stands in, which keeps the row mapping below one
    // to one.
    Normalise(withSource ? xSrc : x, withSource ? srcWidth : width, &sl, &sw);
    Normalise(withSource ? ySrc : y, withSource ? srcHeight : height, &st, &sh);
    // Negative extents on both sides cancel out, so the image is mirrored just when the signs
    // differ.
    bool mirrorX = withSource && ((width < 0) != (srcWidth < 0));
    bool mirrorY = withSource && ((height < 0) != (srcHeight < 0));

    // The unclipped rectangle is kept beside the clipped one because scaling is measured from it;
    // measuring from `drawn` would shift the image whenever the clip cuts its left or top.
    RECT device = Offset(RECT{dl, dt, dl + dw, dt + dh}, dest.canvas.origin.x, dest.canvas.origin.y);
    RECT drawn = Intersect(device, dest.canvas.clip);
    if (IsEmpty(drawn))
        return;

    std::unique_ptr<SourceConverter> convert;
    Snapshot snapshot;
    RECT sourceArea{};
    if (withSource) {
        convert = std::make_unique<SourceConverter>(dest, *source);
        sourceArea = Offset(RECT{sl, st, sl + sw, st + sh}, source->origin.x, source->origin.y);
        // Within one buffer the loop may overwrite pixels it has yet to read, as when content is
        // scrolled down by a few rows, so they are all copied first.
        if (source->pixels == pixels)
            snapshot = TakeSnapshot(*convert, *source->pixels, sourceArea);
    }
    RECT sourceBounds = withSource ? source->pixels->Bounds() : RECT{};
    bool readDest = UsesDestination(rop3);

    for (int py = drawn.top; py < drawn.bottom; ++py) {
        // Rounds down, in 64 bits because the product can exceed an int. Stretching 2 rows onto 4
        // reads 0, 0, 1, 1; shrinking 4 onto 2 reads 0 and 2. The offset is below dh, so j stays
        // below sh.
        int j = int(int64_t(py - device.top) * sh / dh);
        if (mirrorY)
            j = sh - 1 - j;
        for (int px = drawn.left; px < drawn.right; ++px) {
            Rgb s = 0;
            if (withSource) {
                int i = int(int64_t(px - device.left) * sw / dw);
                if (mirrorX)
                    i = sw - 1 - i;
                int sx = sourceArea.left + i;
                int sy = sourceArea.top + j;
                if (sx < sourceBounds.left || sx >= sourceBounds.right || sy < sourceBounds.top ||
                    sy >= sourceBounds.bottom)
                    continue;
                if (!snapshot.values.empty())
                    s = snapshot.values[size_t(j) * size_t(sw) + size_t(i)];
                else
                    s = convert->At(sx, sy);
            }
            // Reading is skipped when the operation ignores the destination; any value of d then
            // gives the same result.
            Rgb d = readDest ? pixels->Get(px, py) : 0;
            pixels->Set(px, py, Ternary(rop3, pattern, s, d));
        }
    }
}

// Maps pixels one to one, with no scaling or mirroring. Sources are converted before mixing, so a
// monochrome source blends as the destination's text and background colours.
void BlendRaster(const RasterTarget &dest, int x, int y, int width, int height, const RasterSource &source,
                 int xSrc, int ySrc, BYTE alpha)
{
    PixelBuffer *pixels = dest.canvas.pixels;
    if (!pixels || !source.pixels || width <= 0 || height <= 0)
        return;
    RECT device = Offset(RECT{x, y, x + width, y + height}, dest.canvas.origin.x, dest.canvas.origin.y);
    RECT drawn = Intersect(device, dest.canvas.clip);
    if (IsEmpty(drawn))
        return;
    SourceConverter convert(dest, source);
    RECT sourceArea = Offset(RECT{xSrc, ySrc, xSrc + width, ySrc + height}, source.origin.x, source.origin.y);
    Snapshot snapshot;
    if (source.pixels == pixels)
        snapshot = TakeSnapshot(convert, *source.pixels, sourceArea);
    RECT sourceBounds = source.pixels->Bounds();
    const unsigned a = alpha;
    // Blends one channel, rounding down: 200 over 100 with alpha 128 is 38300 / 255 = 150. Alpha
    // 255 gives the source exactly and 0 the destination. The result is at most 255, so no channel
    // spills into the next.
    auto mix = [a](Rgb s, Rgb d, int shift) {
        unsigned sc = (s >> shift) & 0xFF;
        unsigned dc = (d >> shift) & 0xFF;
        return Rgb((sc * a + dc * (255 - a)) / 255) << shift;
    };
    for (int py = drawn.top; py < drawn.bottom; ++py) {
        int j = py - device.top;
        for (int px = drawn.left; px < drawn.right; ++px) {
            int i = px - device.left;
            int sx = sourceArea.left + i;
            int sy = sourceArea.top + j;
            if (sx < sourceBounds.left || sx >= sourceBounds.right || sy < sourceBounds.top ||
                sy >= sourceBounds.bottom)
                continue;
            Rgb s = snapshot.values.empty() ? convert.At(sx, sy) : snapshot.values[size_t(j) * size_t(width) + size_t(i)];
            Rgb d = pixels->Get(px, py);
            pixels->Set(px, py, mix(s, d, 0) | mix(s, d, 8) | mix(s, d, 16));
        }
    }
}

// Steps from pixel to pixel with an integer error term, choosing ink or gap at each. Leaving out
// the end point lets joined segments share a corner without drawing it twice. `phase` must not be
// null, even for a solid pen.
void DrawLine(const RasterTarget &dest, POINT from, POINT to, const Pen &pen, int bkMode, int *phase)
{
    PixelBuffer *pixels = dest.canvas.pixels;
    if (!pixels || pen.Style() == PS_NULL)
        return;
    Rgb ink = ToRgb(pen.Color());
    Rgb gap = ToRgb(dest.bkColor);
    if (pixels->IsMono()) {
        ink = NearestMono(ink);
        gap = NearestMono(gap);
    }
    bool dashed = pen.Style() == PS_DASH;
    int x = from.x + dest.canvas.origin.x;
    int y = from.y + dest.canvas.origin.y;
    int x1 = to.x + dest.canvas.origin.x;
    int y1 = to.y + dest.canvas.origin.y;
    int dx = std::abs(x1 - x);
    int dy = -std::abs(y1 - y);
    int stepX = x < x1 ? 1 : -1;
    int stepY = y < y1 ? 1 : -1;
    // dy is stored negated, so the error balances the two axes. From (0, 0) to (4, 2) it starts at
    // 4 - 2 = 2, and the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
    int error = dx + dy;
    const RECT &clip = dest.canvas.clip;
    while (x != x1 || y != y1) {
        bool on = !dashed || (*phase % (kDashOn + kDashOff)) < kDashOn;
        // Advances on clipped pixels too, so the dashes do not move when the clip changes.
        ++*phase;
        bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        // Gaps get the background colour in OPAQUE mode; in other modes they are left untouched.
        if (inside && on)
            pixels->Set(x, y, ink);
        else if (inside && bkMode == OPAQUE)
            pixels->Set(x, y, gap);
        // Saved before either step, since both tests must see the same error; when both pass, the
        // move is diagonal.
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

// Records the error itself, so callers just return on null. The shared pointer keeps the DC alive
// during the call.
std::shared_ptr<DeviceContext> CheckDc(HDC hdc)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

}  // namespace

extern "C" PLATFORM_API int FillRect(HDC hdc, const RECT *rect, HBRUSH brush)
{
    DrawLock lock(DrawMutex());
    auto dc = CheckDc(hdc);
    auto fill = ResolveBrush(brush);
    // A bad DC already has its error from CheckDc, so the parameter error is set just when the DC
    // was found.
    if (!dc || !rect || !fill) {
        if (dc)
            SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // An empty or reversed rectangle succeeds without drawing. Passed on, a negative width would
    // be turned round and painted.
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return 1;
    RasterTarget target = TargetOf(*dc);
    // Replaces the DC's selected brush for this call; `fill` owns the object while the target
    // borrows it.
    target.brush = fill.get();
    StretchRaster(target, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, nullptr, 0, 0,
                  0, 0, Rop3(PATCOPY));
    return 1;
}

extern "C" PLATFORM_API BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    DrawLock lock(DrawMutex());
    auto dc = CheckDc(hdc);
    if (!dc)
        return FALSE;
    // There is no source DC to read, so operations such as SRCCOPY are refused.
    if (UsesSource(Rop3(rop))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    StretchRaster(TargetOf(*dc), x, y, width, height, nullptr, 0, 0, 0, 0, Rop3(rop));
    return TRUE;
}

extern "C" PLATFORM_API BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC source, int xSrc,
                                        int ySrc, int srcWidth, int srcHeight, DWORD rop)
{
    DrawLock lock(DrawMutex());
    auto dc = CheckDc(hdc);
    if (!dc)
        return FALSE;
    BYTE rop3 = Rop3(rop);
    // The source handle is not looked at for these operations, so it may be null for a call such
    // as BLACKNESS.
    if (!UsesSource(rop3)) {
        StretchRaster(TargetOf(*dc), x, y, width, height, nullptr, 0, 0, 0, 0, rop3);
        return TRUE;
    }
    auto from = CheckDc(source);
    if (!from)
        return FALSE;
    RasterSource raster = SourceOf(*from);
    if (!raster.pixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    StretchRaster(TargetOf(*dc), x, y, width, height, &raster, xSrc, ySrc, srcWidth, srcHeight, rop3);
    return TRUE;
}

extern "C" PLATFORM_API BOOL AlphaBlend(HDC hdc, int x, int y, int width, int height, HDC source, int xSrc,
                                        int ySrc, int srcWidth, int srcHeight, BLENDFUNCTION blend)
{
    DrawLock lock(DrawMutex());
    auto dc = CheckDc(hdc);
    if (!dc)
        return FALSE;
    auto from = CheckDc(source);
    if (!from)
        return FALSE;
    // Only a constant alpha over a same-sized rectangle: nothing here
    // stretches or reads a per-pixel alpha.
    if (blend.BlendOp != AC_SRC_OVER || blend.AlphaFormat != 0 || width < 0 || height < 0 ||
        width != srcWidth || height != srcHeight) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Zero extents pass the check above and succeed without drawing.
    RasterSource raster = SourceOf(*from);
    if (!raster.pixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BlendRaster(TargetOf(*dc), x, y, width, height, raster, xSrc, ySrc, blend.SourceConstantAlpha);
    return TRUE;
}

extern "C" PLATFORM_API BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                                    DWORD rop)
{
    // Equal extents with equal signs make the mapping one to one and unmirrored. StretchBlt takes
    // the lock and sets the errors.
    return StretchBlt(hdc, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

extern "C" PLATFORM_API BOOL Polyline(HDC hdc, const POINT *points, int count)
{
    DrawLock lock(DrawMutex());
    auto dc = CheckDc(hdc);
    if (!dc)
        return FALSE;
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Pen *pen = dc->SelectedPen().object.get();
    if (!pen)
        return FALSE;
    RasterTarget target = TargetOf(*dc);
    // Shared by all segments so dashes run on round corners: after a 4-pixel segment the next
    // starts at phase 4, with two ink pixels before the gap. The last point itself is not drawn.
    int phase = 0;
    for (int i = 0; i + 1 < count; ++i)
        DrawLine(target, points[i], points[i + 1], *pen, dc->BkMode(), &phase);
    return TRUE;
}

extern "C" PLATFORM_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    DrawLock lock(DrawMutex());
    auto dc = CheckDc(hdc);
    if (!dc)
        return FALSE;
    // Corners may come in any order; the edge arithmetic below needs them sorted.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const Pen *pen = dc->SelectedPen().object.get();
    const Brush *brush = dc->SelectedBrush().object.get();
    const bool outline = pen && pen->Style() != PS_NULL;
    RasterTarget target = TargetOf(*dc);
    // The right and bottom edges lie outside the figure; without an outline
    // the inside reaches the pixels the outline would have taken.
    const RECT inside = outline ? RECT{left + 1, top + 1, right - 1, bottom - 1} : RECT{left, top, right - 1, bottom - 1};
    // For left 0 and right 10 the fill covers columns 1 to 8 inside an outline, or 0 to 8 without
    // one.
    if (brush && !brush->Hollow() && inside.right > inside.left && inside.bottom > inside.top) {
        target.brush = brush;
        StretchRaster(target, inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top, nullptr,
                      0, 0, 0, 0, Rop3(PATCOPY));
    }
    if (outline && right - left >= 2 && bottom - top >= 2) {
        // The path returns to its start. Each segment omits its end, so every corner is drawn
        // once: a 4 by 3 figure takes 3 + 2 + 3 + 2 = 10 pixels.
        const POINT corners[] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        int phase = 0;
        for (size_t i = 0; i + 1 < std::size(corners); ++i)
            DrawLine(target, corners[i], corners[i + 1], *pen, dc->BkMode(), &phase);
    }
    return TRUE;
}

// Inverts every other pixel of the frame, so a second call with the same rectangle puts back the
// old pixels where the format stores the inverted values exactly. Each frame pixel must therefore
// be visited once.
extern "C" PLATFORM_API BOOL DrawFocusRect(HDC hdc, const RECT *rect)
{
    DrawLock lock(DrawMutex());
    auto dc = CheckDc(hdc);
    if (!dc)
        return FALSE;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    RasterTarget target = TargetOf(*dc);
    target.brush = nullptr;
    auto invert = [&](int x, int y) {
        // The dots keep one phase across the whole frame, so corners match.
        if (((x - rect->left) + (y - rect->top)) % 2 == 0)
            StretchRaster(target, x, y, 1, 1, nullptr, 0, 0, 0, 0, Rop3(DSTINVERT));
    };
    for (int x = rect->left; x < rect->right; ++x) {
        invert(x, rect->top);
        // In a rectangle one row high, top and bottom are the same row; inverting it twice would
        // cancel the dots.
        if (rect->bottom - 1 > rect->top)
            invert(x, rect->bottom - 1);
    }
    // The corner rows are left out because the loop above has handled them.
    for (int y = rect->top + 1; y < rect->bottom - 1; ++y) {
        invert(rect->left, y);
        if (rect->right - 1 > rect->left)
            invert(rect->right - 1, y);
    }
    return TRUE;
}
