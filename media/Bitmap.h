// Pictures in memory: one heap block holding a bitmap header, its colour table
// and its pixel rows, and the pixel code around it (row sizes, conversion of
// decoded rows into 24-bit rows, reduction of 24-bit pictures to the depths the
// encoders take, and YUV 4:2:0 video frames into 24-bit pixels).
#pragma once

#include "platform/windows.h"

#include <cstdint>

// PACKED_DIB: the block crosses into the codec library, the media engine and
// the forms, so its layout is the one the engine's frames have.
#include "engine/Engine.h"

// Callers outside the imaging code may hold one of these in place of a
// bitmap; every operation here treats them like null.
#define PACKED_DIB_MARKER_1 ((PACKED_DIB *)(uintptr_t)-1)
#define PACKED_DIB_MARKER_2 ((PACKED_DIB *)(uintptr_t)-2)

// Colour masks of 16- and 32-bit rows.
struct DIB_COLOR_MASKS {
    DWORD red;
    DWORD green;
    DWORD blue;
};

// The masks of a 32-bit row of this code's own bitmaps.
inline constexpr DIB_COLOR_MASKS kDibMasks32 = {0xFF0000, 0xFF00, 0xFF};

// False for null and the two markers.
bool Dib_IsUsable(const PACKED_DIB *dib);

// A new zeroed bitmap, or null for a width or height of 0 or less, a depth
// outside 1..32, a block that would exceed 2^31 - 1 bytes, or no memory.
PACKED_DIB *Image_AllocDib(int width, int height, int bpp);
void Image_FreeDib(PACKED_DIB *dib);

// The first pixel row (the bottom row of the picture).
BYTE *Dib_GetBits(PACKED_DIB *dib);
const BYTE *Dib_GetBits(const PACKED_DIB *dib);

// Bytes of one row padded to 4 bytes, worked out in 64 bits so that sizes
// read from a file cannot wrap; 0 for a negative width or depth.
int64_t Dib_RowBytes(int width, int bpp);

// Every pixel of a 24-bit bitmap becomes (b0, b1, b2).
void Dib_Fill(PACKED_DIB *dib, BYTE b0, BYTE b1, BYTE b2);

// Copies the rows in reverse order: the source's top row becomes the
// target's first row in memory. 1 done, 0 refused.
int Dib_CopyFlipped(const PACKED_DIB *source, PACKED_DIB *target);

// One source row of any depth into a 24-bit row of targetWidth pixels,
// resampled by nearest neighbour when the widths differ.
void Row_ConvertTo24(BYTE *target, const BYTE *source, int targetWidth, int sourceWidth,
                     const RGBQUAD *colorTable, int sourceBpp, const DIB_COLOR_MASKS *masks, BOOL useMasks);

// One 24-bit or 8-bit grey row into a 24-bit row.
void Row_Resample(BYTE *target, const BYTE *source, int targetWidth, int sourceWidth, int sourceBpp);

// The 24-bit source reduced by luminance into the 1-bit target block, which
// has the source's width and height. 1 ok, 0 refused.
int Dib_To1Bit(const PACKED_DIB *source, PACKED_DIB *target);

// Index of the nearest table entry by weighted distance; an exact match wins.
int Palette_FindNearest(const RGBQUAD *table, int count, int red, int green, int blue);

// 24-bit rows to 8-bit or 4-bit indices of the nearest entry, or to 5-5-5
// words. Rows are padded as bitmap rows. 1 ok, 0 for a null pointer.
int Dib_ToIndexed8(const BYTE *source, int height, int width, const RGBQUAD *table256, BYTE *target);
int Dib_ToIndexed4(const BYTE *source, int height, int width, const RGBQUAD *table16, BYTE *target);
int Dib_ToRgb555(const BYTE *source, int height, int width, BYTE *target);

// A planar YUV 4:2:0 frame into 24-bit pixels; a negative height reads the
// planes bottom-up. Odd last columns and rows are not written.
void Yuv420_ToRgb24(BYTE *target, int targetPitch, const BYTE *yPlane, const BYTE *uPlane, const BYTE *vPlane,
                    int yStride, int uvStride, int width, int height);
