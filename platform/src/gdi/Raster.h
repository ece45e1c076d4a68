// Raster operations: every blit, pattern fill and line comes down to these,
// with the draw lock held.
#pragma once

#include "gdi/DeviceContext.h"

namespace plat::gdi {

// What a destination DC contributes to a raster operation.
struct RasterTarget {
    Canvas canvas;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    const Brush *brush = nullptr;  // the pattern; null for none
};
RasterTarget TargetOf(const DeviceContext &dc);

// Pixels read by a blit: logical (0, 0) at `origin`; `bkColor` is the
// source DC's background colour, which becomes 1 when colour goes to
// monochrome.
struct RasterSource {
    const PixelBuffer *pixels = nullptr;
    POINT origin{};
    COLORREF bkColor = 0xFFFFFF;
};
RasterSource SourceOf(const DeviceContext &dc);

// The ternary operation in bits 16-23 of a raster operation code.
inline BYTE Rop3(DWORD rop)
{
    return BYTE(rop >> 16);
}
bool UsesSource(BYTE rop3);
bool UsesPattern(BYTE rop3);

// Nearest-neighbour stretch of the source rectangle onto the destination
// rectangle (logical coordinates; a negative extent on one side only
// mirrors). Without a source the operation must not use one. Destination
// pixels whose source pixel lies outside the source stay as they are.
void StretchRaster(const RasterTarget &dest, int x, int y, int width, int height, const RasterSource *source,
                   int xSrc, int ySrc, int srcWidth, int srcHeight, BYTE rop3);

// The source rectangle over the same-sized destination rectangle with a
// constant alpha, channel by channel; pixels whose source lies outside the
// source stay as they are.
void BlendRaster(const RasterTarget &dest, int x, int y, int width, int height, const RasterSource &source,
                 int xSrc, int ySrc, BYTE alpha);

// One-pixel line from `from` up to but not including `to`; `phase` carries a
// dash pattern from one segment to the next.
void DrawLine(const RasterTarget &dest, POINT from, POINT to, const Pen &pen, int bkMode, int *phase);

}  // namespace plat::gdi
