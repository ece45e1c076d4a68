// The GIF writer of the picture files (ImageDispatch.h); GIF pictures are
// read through GifAnim.h.
#pragma once

#include "media/ImageFile.h"

// A one-frame GIF of a 24-bit bitmap: its own colours when it has at most
// 256, else the nearest of a fixed 256-colour palette. 1 written, 0 not.
BOOL Gif_SaveDib(const PACKED_DIB *dib, LPCWSTR path);
