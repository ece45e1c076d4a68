// The WBMP driver of the picture files (ImageDispatch.h).
#pragma once

#include "media/ImageFile.h"

// A 24-bit bitmap fitted into size's box.
PACKED_DIB *Wbmp_LoadScaledDib(LPCWSTR path, SIZE *size);
// 24-bit bitmaps only, reduced to black and white; any other depth is
// refused before the file is touched. 1 written, 0 not.
BOOL Wbmp_SaveDib(const PACKED_DIB *dib, LPCWSTR path);
// Width, height and bits per pixel (bpp may be null).
BOOL Wbmp_GetImageSize(LPCWSTR path, SIZE *size, int *bpp);
