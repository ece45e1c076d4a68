// SVG drawings measured, rendered and packed through the SVG player library.
#pragma once

#include "media/Bitmap.h"
#include "platform/gdi.h"

// Width, height, play time (ms) and file size; any out may be null. 1 when
// the player read the drawing's information.
BOOL Svg_GetFileInfo(LPCWSTR path, int *width, int *height, int *playTime, int *fileSize);
// A new 24-bit DIB of the drawing's first frame at that size, or null.
PACKED_DIB *Svg_RenderFirstFrame(LPCWSTR path, int width, int height, COLORREF background);
// Writes a clean copy of the drawing to target; only while the player
// library is loaded. 1 on success.
BOOL Svg_PackFile(LPCWSTR source, LPCWSTR target);
