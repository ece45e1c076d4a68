// Picture-file helpers: the size of a photo as the notification bubbles show
// it, and shrinking a message's picture in place.
#pragma once

#include "core/text/CString.h"

// The picture's width and height, asked of the JPEG, GIF, BMP and PNG size
// readers in turn; an unreadable picture keeps size[0] and gets height 96.
// The height never exceeds 96. The codec library is unloaded afterwards.
int *Image_GetPhotoInfo(LPCWSTR path, int size[2]);

// Re-encodes the picture at *path to fit maxWidth x maxHeight (with the
// quality given) when its width reaches maxWidth or its height maxHeight.
// Nothing happens for an empty path, both limits 0 or a protected file. The
// new picture replaces the old one in one step, so every failure leaves the
// original. 1 when the picture was replaced.
BOOL Image_ShrinkFileToLimit(const CString *path, int maxWidth, int maxHeight, int quality);
