// Pictures are decoded into the size they are shown at, never larger: the
// size arithmetic that picks that size, an in-memory scaler from one bitmap
// into another, and a streaming scaler that takes a decoder's rows a batch at
// a time and writes a band buffer. Both interpolate when a side changes by a
// factor of at most 2 and average boxes when it shrinks by more.
#pragma once

#include "media/Bitmap.h"

// The box is replaced by the source size fitted into it, never enlarged,
// each side at least 1.
void Scale_FitSize(int width, int height, int *boxWidth, int *boxHeight);

// In: the fitted size; out: the size the JPEG decoder delivers after its
// reduction by 1, 2, 4 or 8 (never smaller than the fitted size).
void Jpeg_ChooseDecodeScale(int sourceWidth, int sourceHeight, int *width, int *height);

// Centre-aligned sampling positions for `count` destination indices: the
// source index and the fraction towards the next one in 1/256.
void Scale_BuildMap(double scale, int count, WORD *pos, WORD *frac);

enum {
    IMAGE_ROWS_TOP_DOWN = 1,
    IMAGE_ROWS_BOTTOM_UP = 2,
};

// The in-memory scaler's view of a bitmap; the rectangle (right and bottom
// exclusive) selects the part read or written.
struct IMAGE_DESC {
    int kind;          // IMAGE_ROWS_*
    BYTE *pixels;
    int width;
    int height;
    int bpp;           // 24 or 8
    int stride;        // bytes from one row to the next
    int left;
    int top;
    int right;
    int bottom;
};

// 1 done, 0 refused or no memory.
int Scale_Image(const IMAGE_DESC *destination, const IMAGE_DESC *source);
// Scale_Image over both whole bitmaps.
int Image_ScaleDib(const PACKED_DIB *source, PACKED_DIB *destination);

enum {
    SCALE_FILTER_NEAREST = 0,
    SCALE_FILTER_BILINEAR = 1,
    SCALE_FILTER_BOX = 2,
};

enum {
    SCALER_OK = 0,
    SCALER_BAD_ARGUMENT = 2,
    SCALER_UNSUPPORTED_DEPTH = 3,
    SCALER_NO_MEMORY = 4,
};

// Called when the band is full, and with the rows of the last incomplete
// band; a non-zero result stops the scaling and is passed back.
typedef int (*SCALER_BAND_CALLBACK)(BYTE *band, int rows, void *argument);

struct IMAGE_SCALER;

// Depth 8, 24 or 32 (bpp / 8 bytes per pixel). topDownBand non-zero: band
// row r is at r * destination row bytes; zero: at (band rows - 1 - r) * row
// bytes. Without a callback the band must hold the whole destination.
int Scaler_Create(UINT sourceWidth, UINT sourceHeight, UINT sourceRowBytes, UINT destinationWidth,
                  UINT destinationHeight, UINT destinationRowBytes, int bpp, BYTE *band, UINT bandRows,
                  int topDownBand, SCALER_BAND_CALLBACK callback, void *argument, int filter, IMAGE_SCALER **out);
// Source rows in order, top first, sourceRowBytes apart.
int Scaler_PushRows(IMAGE_SCALER *scaler, const BYTE *rows, UINT count);
int Scaler_Destroy(IMAGE_SCALER *scaler);
