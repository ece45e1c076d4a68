// Picture files: four dispatchers choose a per-format driver by media type to
// decode a file into a bitmap fitted to a box, write a bitmap as a file, read
// a file's size, or write a smaller copy of a file. The drivers open files
// through the system's stream (DRM-aware when reading), drive the codec
// library through its binding, and convert and scale rows on the way.
#pragma once

#include <memory>

#include "core/files/Stream.h"
#include "core/media/MediaTypes.h"
#include "media/Bitmap.h"

// The background colour callers pass to the decode dispatcher.
#define IMAGE_BACKGROUND_WHITE 0xFFFFFFu

// Results of Jpeg_ReadAppSegments.
enum {
    JPEG_SEGMENTS_OK = 0,
    JPEG_SEGMENTS_NOT_JPEG = -800,
    JPEG_SEGMENTS_MALFORMED = -802,
    JPEG_SEGMENTS_NO_MEMORY = -803,
};

// ---- dispatchers ----

// A new 24-bit bitmap of the picture fitted into size's box (both sides above
// 0), never enlarged; size receives the bitmap's size. A type whose high half
// is 0xFFFF or whose low half is 0xFFFE is taken from the file name. An SVG
// drawing's first frame fills the whole box (the drawing fitted and centred
// on the background); a video's first frame comes from the shared video
// engine. Null for unknown types and on any failure.
PACKED_DIB *Image_DecodeFile(LPCWSTR path, SIZE *size, MEDIA_TYPE type, COLORREF background);
// Writes the bitmap in the format of `type` (a picture type). exif (may be
// null) holds whole JPEG header segments for a JPEG. 1 written, 0 not.
BOOL Image_EncodeFile(const PACKED_DIB *dib, LPCWSTR path, MEDIA_TYPE type, int quality, const BYTE *exif,
                      int exifLength);
// Width, height and bits per pixel (bpp may be null; 24 for drawings and
// videos). 1 known, 0 not.
BOOL Image_GetFileInfo(LPCWSTR path, SIZE *size, int *bpp, MEDIA_TYPE type);
// Writes source fitted into size's box to target in the source's format;
// size receives the size written. The type is taken from the source. 1 / 0.
BOOL Image_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size, MEDIA_TYPE type, int quality);

// Whether the drivers decode a picture (JPEG, GIF, PNG, BMP or WBMP) of the
// type and the size its file declares. Every decode materialises at most
// GLIMRA_MAX_PIXELS pixels: a larger JPEG decodes at the reduction that fits
// the budget, a larger picture of another type is refused. Drawings and
// videos are drawn into a box kept within the budget.
BOOL Image_PictureWithinBudget(MEDIA_TYPE type, SIZE size);

// ---- loaders: 24-bit bitmaps fitted into size's box ----

PACKED_DIB *Jpeg_LoadScaledDib(LPCWSTR path, SIZE *size);
PACKED_DIB *Png_LoadScaledDib(LPCWSTR path, SIZE *size);
PACKED_DIB *Bmp_LoadScaledDib(LPCWSTR path, SIZE *size);
PACKED_DIB *Wbmp_LoadScaledDib(LPCWSTR path, SIZE *size);

// ---- writers: 1 written, 0 not ----

// 24-bit or 8-bit grey bitmaps; exif (may be null) as for Image_EncodeFile.
BOOL Jpeg_SaveDib(const PACKED_DIB *dib, LPCWSTR path, int quality, const BYTE *exif, int exifLength);
// 1-, 4- and 8-bit bitmaps with their table, 16-bit (5-5-5) and 24-bit ones.
BOOL Png_SaveDib(const PACKED_DIB *dib, LPCWSTR path);
BOOL Bmp_SaveDib(const PACKED_DIB *dib, LPCWSTR path);
// 24-bit bitmaps only, reduced to black and white; any other depth is
// refused before the file is touched.
BOOL Wbmp_SaveDib(const PACKED_DIB *dib, LPCWSTR path);
// A one-frame GIF of a 24-bit bitmap: its own colours when it has at most
// 256, else the nearest of a fixed 256-colour palette.
BOOL Gif_SaveDib(const PACKED_DIB *dib, LPCWSTR path);

// ---- size readers: width, height and bits per pixel (bpp may be null) ----

BOOL Jpeg_GetImageSize(LPCWSTR path, SIZE *size, int *bpp);
BOOL Png_GetImageSize(LPCWSTR path, SIZE *size, int *bpp);
BOOL Bmp_GetImageSize(LPCWSTR path, SIZE *size, int *bpp);
BOOL Wbmp_GetImageSize(LPCWSTR path, SIZE *size, int *bpp);

// ---- resizers: source fitted into size's box written to target ----

// With setting SupportEXIF on, the source's header segments (APP0-APP2,
// APP13, APP14, comments) are carried over with the EXIF pixel size updated.
BOOL Jpeg_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size, int quality);
// Pictures with a table keep their depth and table.
BOOL Png_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size, MEDIA_TYPE type);
BOOL Bmp_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size);

// ---- JPEG header segments ----

// Collects the APP0, APP1, APP2, APP13, APP14 and COM segments of a JPEG
// stream (marker, length and payload each, in file order) into a new buffer
// the caller frees with free(). JPEG_SEGMENTS_* result; with nothing to
// collect the result is 0 with a null buffer and length 0.
int Jpeg_ReadAppSegments(IO_STREAM *stream, BYTE **segments, int *length);
// Sets the EXIF PixelXDimension and PixelYDimension of the first APP1 segment
// in the block, each in its tag's own width (SHORT or LONG). A SHORT that
// cannot hold the value is left alone; without both tags inside the block
// nothing is written. 1 when either was written.
BOOL Exif_SetPixelSize(BYTE *segments, int length, int width, int height);

// ---- what the drivers share ----

// Opens a picture for decoding: protected files through the DRM-aware open
// with the process-wide options, others for plain reading. Null on failure.
IO_STREAM *Image_OpenForDecode(LPCWSTR path);
// Opens a picture for reading its size: DRM-aware, without consuming a right
// or showing anything.
IO_STREAM *Image_OpenForInfo(LPCWSTR path);

struct StreamCloser {
    void operator()(IO_STREAM *stream) const { Stream_Close(stream); }
};
using StreamPtr = std::unique_ptr<IO_STREAM, StreamCloser>;

struct DibFreer {
    void operator()(PACKED_DIB *dib) const { Image_FreeDib(dib); }
};
using DibPtr = std::unique_ptr<PACKED_DIB, DibFreer>;
