#include "media/ImageResize.h"

#include <cstring>

#include "media/ImageDispatch.h"
#include "media/ImageRoads.h"

namespace {

int Luminance(const RGBQUAD &c)
{
    return 29 * c.rgbBlue + 150 * c.rgbGreen + 76 * c.rgbRed;
}

RGBQUAD *TableOf(PACKED_DIB *dib)
{
    return reinterpret_cast<RGBQUAD *>(&dib->header + 1);
}

// The source's table made the target's: its own entries only, so the file
// written carries the same table. The block was sized for 2^bpp entries, so
// the rows still fit after a shorter table.
void UseTable(PACKED_DIB *dib, const COLOR_TABLE &table)
{
    dib->header.biClrUsed = static_cast<DWORD>(table.count);
    std::memcpy(TableOf(dib), table.entries, sizeof(RGBQUAD) * static_cast<size_t>(table.count));
}

// A table for nearest-colour search: the picture's entries, the rest filled
// with its first entry, which the search finds first, so no index outside
// the picture's table is ever chosen.
COLOR_TABLE SearchTable(const COLOR_TABLE &table, int size)
{
    COLOR_TABLE search = table;
    for (int i = table.count; i < size; ++i)
        search.entries[i] = table.entries[0];
    return search;
}

COLOR_TABLE GreyTable()
{
    COLOR_TABLE grey{};
    for (int i = 0; i < 256; ++i)
        grey.entries[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    grey.count = 256;
    return grey;
}

// Black and white by luminance, then the source's two entries: when its
// first entry is the brighter one the bits are turned over.
bool Reduce1(const PACKED_DIB *picture, PACKED_DIB *target, const COLOR_TABLE &table)
{
    if (!Dib_To1Bit(picture, target))
        return false;
    // Only a two-entry table has the same place for its entries.
    if (table.count != 2)
        return true;
    if (Luminance(table.entries[0]) > Luminance(table.entries[1])) {
        BYTE *bits = Dib_GetBits(target);
        const int64_t bytes = Dib_RowBytes(target->header.biWidth, 1) * target->header.biHeight;
        for (int64_t i = 0; i < bytes; ++i)
            bits[i] = static_cast<BYTE>(~bits[i]);
    }
    UseTable(target, table);
    return true;
}

// The decoded picture reduced to the source's depth over its table.
DibPtr ReduceToDepth(const PACKED_DIB *picture, int bpp, const COLOR_TABLE &table)
{
    const int width = picture->header.biWidth;
    const int height = picture->header.biHeight;
    DibPtr target(Image_AllocDib(width, height, bpp));
    if (!target)
        return nullptr;
    const BYTE *source = Dib_GetBits(picture);
    bool done = false;
    switch (bpp) {
    case 1:
        done = Reduce1(picture, target.get(), table);
        break;
    case 4: {
        if (!table.count)
            break;
        const COLOR_TABLE search = SearchTable(table, 16);
        UseTable(target.get(), table);
        done = Dib_ToIndexed4(source, height, width, search.entries, Dib_GetBits(target.get())) != 0;
        break;
    }
    case 8: {
        // Grey pictures have no table: their indices are the grey levels.
        const COLOR_TABLE search = table.count ? SearchTable(table, 256) : GreyTable();
        if (table.count)
            UseTable(target.get(), table);
        else
            target->header.biClrUsed = 0;
        done = Dib_ToIndexed8(source, height, width, search.entries, Dib_GetBits(target.get())) != 0;
        break;
    }
    case 16:
        done = Dib_ToRgb555(source, height, width, Dib_GetBits(target.get())) != 0;
        break;
    default:
        break;
    }
    if (!done)
        return nullptr;
    return target;
}

}  // namespace

BOOL Image_ResizeKeepingDepth(LPCWSTR target, LPCWSTR source, SIZE *size, MEDIA_TYPE type,
                              const DECODER_CALLS &calls, BOOL (*write)(const PACKED_DIB *, LPCWSTR))
{
    if (!target || !*target || !source || !*source || !size)
        return FALSE;
    int bpp = 0;
    COLOR_TABLE table;
    if (!Image_ReadPalette(source, calls, &bpp, &table))
        return FALSE;
    DibPtr picture(Image_DecodeFile(source, size, type, IMAGE_BACKGROUND_WHITE));
    if (!picture)
        return FALSE;
    if (bpp == 24 || bpp == 32)
        return Image_EncodeFile(picture.get(), target, type, 90, nullptr, 0);
    DibPtr reduced = ReduceToDepth(picture.get(), bpp, table);
    return reduced && write(reduced.get(), target);
}
