// Picture utilities of the forms over the image pipeline's PACKED_DIB:
// fitting a size into a box, telling a picture from a failure value, and
// drawing a picture at a corner of a rectangle or resampled into it.
#pragma once

#include "media/Bitmap.h"
#include "platform/windows.h"

// Fits (width, height) into the box without enlarging: the smaller ratio
// (the width's when equal), at most 1.0, reported through factor. A width
// rounding to 0 becomes 1; else a height rounding to 0 becomes 1 and the
// factor 1.0. The result is the height as rounded, before any raise to 1.
int Image_ScaleToFit(int *width, int *height, int boxWidth, int boxHeight, double *factor);
// 0 for null and the two failure markers, else 1.
BOOL Dib_IsValid(const PACKED_DIB *dib);
// The picture's bottom-left part in the rectangle: bottom rows meet bottom
// rows, columns from the left. 1 drawn; 0 for an invalid or not 24-bit
// picture, or when a GDI object cannot be made.
BOOL Dib_Draw(HDC dc, const RECT *rect, const PACKED_DIB *dib);
// The picture resampled to the rectangle's size and drawn there. 1, also
// when no scratch picture could be made; 0 for a missing rectangle or an
// invalid picture.
BOOL Dib_DrawScaled(HDC dc, const RECT *rect, const PACKED_DIB *dib);
