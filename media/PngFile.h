// The PNG driver of the picture files (ImageDispatch.h).
#pragma once

#include "media/ImageFile.h"

// A 24-bit bitmap fitted into size's box.
PACKED_DIB *Png_LoadScaledDib(LPCWSTR path, SIZE *size);
// 1-, 4- and 8-bit bitmaps with their table, 16-bit (5-5-5) and 24-bit ones.
// 1 written, 0 not.
BOOL Png_SaveDib(const PACKED_DIB *dib, LPCWSTR path);
// Width, height and bits per pixel (bpp may be null).
BOOL Png_GetImageSize(LPCWSTR path, SIZE *size, int *bpp);
// Source fitted into size's box written to target. Pictures with a table
// keep their depth and table.
BOOL Png_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size, MEDIA_TYPE type);
