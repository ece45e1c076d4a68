// The EXIF block of a JPEG's APP1 segment.
#pragma once

#include "platform/windows.h"

// Sets the EXIF PixelXDimension and PixelYDimension of the first APP1 segment
// in the block, each in its tag's own width (SHORT or LONG). A SHORT that
// cannot hold the value is left alone; without both tags inside the block
// nothing is written. 1 when either was written.
BOOL Exif_SetPixelSize(BYTE *segments, int length, int width, int height);
