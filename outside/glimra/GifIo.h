// giflib's hooks into the library: data through the caller's stream, and
// colour tables between RGBQUAD entries and giflib's maps.
#pragma once

#include <gif_lib.h>

#include "CodecStream.h"

namespace glimra {

int GifReadFromStream(GifFileType *gif, GifByteType *buffer, int count);
int GifWriteToStream(GifFileType *gif, const GifByteType *buffer, int count);

// Copies a giflib map; returns the number of entries (at most 256).
uint32_t GifTableFromMap(const ColorMapObject *map, RGBQUAD *table);
// A giflib map of `entries` colours padded to a power of two, or null.
ColorMapObject *GifMapFromTable(const RGBQUAD *table, uint32_t entries);

}  // namespace glimra
