// Resizing a picture that keeps its depth and colour table.
#pragma once

#include "media/ImageDriver.h"

// The resize road of formats that keep their depth and table: 24- and
// 32-bit sources are written as 24 bits through Image_EncodeFile with
// `type`; others are reduced to the source's depth over its own table and
// written with `write`.
BOOL Image_ResizeKeepingDepth(LPCWSTR target, LPCWSTR source, SIZE *size, MEDIA_TYPE type,
                              const DECODER_CALLS &calls, BOOL (*write)(const PACKED_DIB *, LPCWSTR));
