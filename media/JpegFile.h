// The JPEG driver of the picture files (ImageDispatch.h).
#pragma once

#include "media/ImageFile.h"

// A 24-bit bitmap fitted into size's box.
PACKED_DIB *Jpeg_LoadScaledDib(LPCWSTR path, SIZE *size);
// 24-bit or 8-bit grey bitmaps; exif (may be null) as for Image_EncodeFile.
// 1 written, 0 not.
BOOL Jpeg_SaveDib(const PACKED_DIB *dib, LPCWSTR path, int quality, const BYTE *exif, int exifLength);
// Width, height and bits per pixel (bpp may be null).
BOOL Jpeg_GetImageSize(LPCWSTR path, SIZE *size, int *bpp);
// Source fitted into size's box written to target. With setting SupportEXIF
// on, the source's header segments (APP0-APP2, APP13, APP14, comments) are
// carried over with the EXIF pixel size updated.
BOOL Jpeg_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size, int quality);
