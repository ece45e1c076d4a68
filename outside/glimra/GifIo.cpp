/*
 * Joins giflib to the library's own types. The two stream hooks find their CodecStream in
 * UserData, so the pointer given to giflib at opening must be one and must outlive the giflib
 * handle.
 */
#include "GifIo.h"

namespace glimra {

int GifReadFromStream(GifFileType *gif, GifByteType *buffer, int count)
{
    if (count <= 0)
        return 0;
    // A short count is passed on unchanged, which giflib takes as a failed read.
    return static_cast<int>(static_cast<CodecStream *>(gif->UserData)->Read(buffer, static_cast<uint32_t>(count)));
}

int GifWriteToStream(GifFileType *gif, const GifByteType *buffer, int count)
{
    if (count <= 0)
        return 0;
    return static_cast<int>(static_cast<CodecStream *>(gif->UserData)->Write(buffer, static_cast<uint32_t>(count)));
}

uint32_t GifTableFromMap(const ColorMapObject *map, RGBQUAD *table)
{
    if (!map || map->ColorCount <= 0)
        return 0;
    // The target table must have room for 256 entries; those past the returned count are left
    // untouched.
    uint32_t entries = map->ColorCount > 256 ? 256 : static_cast<uint32_t>(map->ColorCount);
    for (uint32_t i = 0; i < entries; ++i) {
        const GifColorType &c = map->Colors[i];
        table[i] = RGBQUAD{c.Blue, c.Green, c.Red, 0};
    }
    return entries;
}

// giflib only takes tables of 2, 4, ... 256 entries.
ColorMapObject *GifMapFromTable(const RGBQUAD *table, uint32_t entries)
{
    if (entries == 0 || entries > 256)
        return nullptr;
    GifColorType colors[256] = {};
    for (uint32_t i = 0; i < entries; ++i)
        colors[i] = GifColorType{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
    // Five colours become a map of 8 and a single one a map of 2; the added entries are black.
    int padded = 2;
    while (static_cast<uint32_t>(padded) < entries)
        padded *= 2;
    return GifMakeMapObject(padded, colors);
}

}  // namespace glimra
