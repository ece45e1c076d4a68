// The roads that several picture formats walk alike: streamed decoding,
// writing a bitmap row by row, reading a size or a colour table, row
// conversion into 24 bits, and the decode budget. Internal to the drivers,
// except for Image_PictureWithinBudget.
#pragma once

#include <cstdint>

#include "media/ImageDriver.h"

// The picture's table ("size first, then the table"); false on a codec
// error or a size that is not whole entries within 256.
bool Image_ReadColorTable(int (*getColorTab)(GLIMRA_HANDLE, RGBQUAD *, int *), GLIMRA_HANDLE handle,
                          COLOR_TABLE *table);

// One decoded row of `width` pixels into a 24-bit row of the same width:
// 8-bit rows without a table as grey, others through Row_ConvertTo24.
void Image_RowTo24(BYTE *target, const BYTE *source, int width, int bpp, const RGBQUAD *table,
                   const DIB_COLOR_MASKS *masks, BOOL useMasks);

// Whether a decoder's header describes rows this side can hold: positive
// sides within the codec's cap, a size within the decode budget and a depth
// of 1, 4, 8, 16, 24 or 32.
bool Image_HeaderUsable(const BITMAPINFOHEADER &header);

// Whether a picture of this size is within the decode budget: at most
// GLIMRA_MAX_PIXELS pixels, whatever decoder the codec library has.
bool Image_SizeWithinBudget(int64_t width, int64_t height);
// The box shrunk, keeping its shape, to hold at most GLIMRA_MAX_PIXELS; a
// box within the budget stays as it is.
SIZE Image_BoxWithinBudget(const SIZE &box);

// Whether the drivers decode a picture (JPEG, GIF, PNG, BMP or WBMP) of the
// type and the size its file declares. Every decode materialises at most
// GLIMRA_MAX_PIXELS pixels: a larger JPEG decodes at the reduction that fits
// the budget, a larger picture of another type is refused. Drawings and
// videos are drawn into a box kept within the budget.
BOOL Image_PictureWithinBudget(MEDIA_TYPE type, SIZE size);

// Decodes row by row straight into the scaler: only the fitted bitmap and a
// few rows are ever held. A decoding error ends the rows, and the rest of
// the picture stays white.
PACKED_DIB *Image_LoadStreamed(LPCWSTR path, SIZE *size, const STREAMED_FORMAT &format);

// Creates the file and writes the bitmap through the encoder. 1 written.
BOOL Image_WriteDib(const PACKED_DIB *dib, LPCWSTR path, const WRITE_REQUEST &request);

// Size reader road: width and height as the file declares them, beyond the
// decode budget too, and the depth of the decoder's rows.
BOOL Image_ReadSize(LPCWSTR path, SIZE *size, int *bpp, const DECODER_CALLS &calls);

// The source's depth and colour table as its decoder reports them.
bool Image_ReadPalette(LPCWSTR path, const DECODER_CALLS &calls, int *bpp, COLOR_TABLE *table);

// Fits a size into the box as Scale_FitSize does; false for an empty box or
// a picture without a size.
bool Image_FitInto(int width, int height, const SIZE &box, int *fitWidth, int *fitHeight);
