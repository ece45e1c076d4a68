// The header segments of a JPEG stream, carried over when a JPEG is resized.
#pragma once

#include "media/ImageFile.h"

// Results of Jpeg_ReadAppSegments.
enum {
    JPEG_SEGMENTS_OK = 0,
    JPEG_SEGMENTS_NOT_JPEG = -800,
    JPEG_SEGMENTS_MALFORMED = -802,
    JPEG_SEGMENTS_NO_MEMORY = -803,
};

// Collects the APP0, APP1, APP2, APP13, APP14 and COM segments of a JPEG
// stream (marker, length and payload each, in file order) into a new buffer
// the caller frees with free(). JPEG_SEGMENTS_* result; with nothing to
// collect the result is 0 with a null buffer and length 0.
int Jpeg_ReadAppSegments(IO_STREAM *stream, BYTE **segments, int *length);
