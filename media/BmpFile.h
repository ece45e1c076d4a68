// The BMP driver of the picture files (ImageDispatch.h).
#pragma once

#include "media/ImageFile.h"

// A 24-bit bitmap fitted into size's box.
PACKED_DIB *Bmp_LoadScaledDib(LPCWSTR path, SIZE *size);
// 1 written, 0 not.
BOOL Bmp_SaveDib(const PACKED_DIB *dib, LPCWSTR path);
// Width, height and bits per pixel (bpp may be null).
BOOL Bmp_GetImageSize(LPCWSTR path, SIZE *size, int *bpp);
// Source fitted into size's box written to target.
BOOL Bmp_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size);
