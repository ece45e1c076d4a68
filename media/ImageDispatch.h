// Four dispatchers choose a per-format driver by media type to decode a file
// into a bitmap fitted to a box, write a bitmap as a file, read a file's
// size, or write a smaller copy of a file. The drivers open files through the
// system's stream (DRM-aware when reading), drive the codec library through
// its binding, and convert and scale rows on the way.
#pragma once

#include "media/ImageFile.h"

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

// The type a file is read as: the type word, or the file name's type for a
// word whose high half is 0xFFFF or whose low half is 0xFFFE.
MEDIA_TYPE Image_ResolveType(LPCWSTR path, MEDIA_TYPE type);

// Opens a picture for decoding: protected files through the DRM-aware open
// with the process-wide options, others for plain reading. Null on failure.
IO_STREAM *Image_OpenForDecode(LPCWSTR path);
// Opens a picture for reading its size: DRM-aware, without consuming a right
// or showing anything.
IO_STREAM *Image_OpenForInfo(LPCWSTR path);
