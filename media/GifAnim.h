// GIF pictures as animations and GIF files resized frame by frame. Frames are
// scaled by index maps at decode time (every output column and row takes one
// source column and row), so no full-size frame ever exists, and a resized
// file never leaves its own colour tables.
#pragma once

#include "media/Bitmap.h"
#include "platform/windows.h"

// Source indices, one per output index: entry i = (int)(0.5 + i * step),
// until the first value that reaches sourceSize; the rest are -1. A count of
// 0 still gives one entry. Null when out of memory; free with free().
int32_t *IndexMap_Build(int count, int sourceSize, double step);

// One shown GIF: its stream, codec handle, index maps and the frame composed
// so far. Opaque outside the animation code.
struct GIF_DECODER;

// Opens a GIF (DRM-aware, as the picture loaders open files) for frames
// fitted into size's box (both above 0) without enlarging; size receives the
// output size. Null on any failure.
GIF_DECODER *Gif_OpenDecoder(LPCWSTR path, SIZE *size, COLORREF background);

// Frame n composed over the frames before it as their disposal asks. The
// bitmap belongs to the decoder and stays valid until the next decode or the
// close. Null on failure; error (may be null) is 1 when n lies beyond the
// animation, else 0. delayMs (may be null) receives the frame's delay, at
// least 10 ms.
PACKED_DIB *Gif_DecodeFrame(GIF_DECODER *decoder, int n, int *error, int *delayMs);

// Frees the decoder, its stream, its bitmaps and maps; null is ignored.
void Gif_CloseDecoder(GIF_DECODER *decoder);

// Frame 0 fitted into size's box, as a 24-bit bitmap the caller frees with
// Image_FreeDib; size receives its size. Null on failure or an empty path.
PACKED_DIB *Gif_LoadFirstFrame(LPCWSTR path, SIZE *size, COLORREF background);

// The logical screen size, and the larger of the global and the first
// frame's colour resolution as bits per pixel (bpp may be null). 1 / 0.
BOOL Gif_GetImageSize(LPCWSTR path, SIZE *size, int *bpp);

// Total play time of all frames in ms; -1 on failure.
LONG Gif_GetDurationMs(LPCWSTR path);

// The loop block: present (1 / 0) and its count (0 = forever). Either out
// may be null; both are left alone on failure. 1 / 0.
BOOL Gif_GetLoopInfo(LPCWSTR path, int *loopPresent, int *loopCount);

// Number of frames; -1 on failure.
int Gif_GetFrameCount(LPCWSTR path);

// Writes source resized into size's box to target, every frame in its own
// colours with its delay, disposal and transparency, and the loop block.
// A picture that already fits is copied unchanged. Refused when the two
// paths name one file. size receives the size written. 1 / 0.
BOOL Gif_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size);
