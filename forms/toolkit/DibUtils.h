// Picture utilities of the forms over the image pipeline's PACKED_DIB:
// fitting a size into a box, telling a picture from a failure value, drawing
// a picture at a corner of a rectangle, centred or resampled into it, the
// blended crop preview, cutting bands out of a picture and fading it.
#pragma once

#include "media/Bitmap.h"
#include "platform/windows.h"

// Fits (width, height) into the box without enlarging: the smaller ratio
// (the width's when equal), at most 1.0, reported through factor. A width
// rounding to 0 becomes 1; else a height rounding to 0 becomes 1 and the
// factor 1.0. The result is the height as rounded, before any raise to 1.
// After such a raise the factor no longer relates the two sizes (1000 x 1
// into 100 x 100 reports 1.0 for 100 x 1): callers must not map coordinates
// with it.
int Image_ScaleToFit(int *width, int *height, int boxWidth, int boxHeight, double *factor);
// As Image_ScaleToFit with the larger ratio (the width's when equal), so the
// size covers the box; still never above 1.0.
int Image_ScaleToCover(int *width, int *height, int boxWidth, int boxHeight, double *factor);
// 0 for null and the two failure markers, else 1.
BOOL Dib_IsValid(const PACKED_DIB *dib);
// The picture's bottom-left part in the rectangle: bottom rows meet bottom
// rows, columns from the left; the rest of a larger rectangle is black.
// 1 drawn; 0 for a missing or empty rectangle (also one turned round), an
// invalid or not 24-bit picture, or when a GDI object cannot be made.
BOOL Dib_Draw(HDC dc, const RECT *rect, const PACKED_DIB *dib);
// The picture at its own size centred in the rectangle (halves rounded
// down); a larger picture overhangs it. Dib_Draw's result; 0 for a missing
// context or rectangle or an invalid picture.
BOOL Dib_DrawCentered(HDC dc, const RECT *rect, const PACKED_DIB *dib);
// The picture resampled to the rectangle's size and drawn there. 1, also
// when no scratch picture could be made; 0 for a missing rectangle or an
// invalid picture.
BOOL Dib_DrawScaled(HDC dc, const RECT *rect, const PACKED_DIB *dib);
// The crop preview: the picture dimmed (alpha 100 over black), its area
// {x, y, width, height} at the given alpha over white and framed in black,
// then the source {x, y, width, height} of that stretched into the
// destination rectangle. 1 drawn; 0 for a missing argument, an invalid or
// not 24-bit picture, or when a GDI object cannot be made.
BOOL Dib_DrawBlended(HDC dc, const RECT *rect, const PACKED_DIB *dib, const int area[4], const int source[4],
                     int alpha);
// A new picture of the columns first .. first + width - 1, freed with
// Image_FreeDib; null for an invalid or not 24-bit picture, a band outside
// it or as wide as it, or no memory.
PACKED_DIB *Dib_CopyColumns(const PACKED_DIB *dib, int first, int width);
// A new picture of the rows first .. first + count - 1 counted from the top,
// in their order; null as for Dib_CopyColumns, by the height.
PACKED_DIB *Dib_CopyRows(const PACKED_DIB *dib, int first, int count);
// Every colour byte c becomes (level * 255 + c * (255 - level)) / 255; a
// level of 255 or more makes the picture white, 0 or less leaves it. 1; 0 for
// an invalid or not 24-bit picture.
BOOL Dib_FadeToWhite(PACKED_DIB *dib, int level);
