/*
 * Fits sizes into boxes and draws, blends, cuts and fades 24-bit pictures held in memory. Drawing
 * copies the picture's rows into a fresh GDI section, selects that into a memory context and blits
 * it to the target. The centred and the scaled variants prepare a rectangle or a resampled copy
 * and then go through Dib_Draw, while the blended preview composes its image on three surfaces of
 * its own. Cutting and fading work directly on the pixel bytes, so they depend on the row stride
 * and on three bytes per pixel.
 */
#include "forms/toolkit/DibUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "forms/toolkit/GdiHolders.h"
#include "media/Scaler.h"

namespace {

// The resolution a fresh section states: 96 DPI.
constexpr LONG kPixelsPerMeter = 3780;
// How far the crop preview dims the picture outside its area.
constexpr BYTE kDimmedAlpha = 100;

// The copying and fading code counts three bytes per pixel, so other depths are refused before any
// pixel is touched.
bool IsDrawable(const PACKED_DIB *dib)
{
    return Dib_IsValid(dib) && dib->header.biBitCount == 24;
}

// The cast cuts towards zero, so this holds for values from 0 up: 2.4 gives 2 and 2.5 gives 3.
int RoundHalfUp(double value)
{
    return int(value + 0.5);
}

int DibWidth(const PACKED_DIB *dib)
{
    return dib->header.biWidth;
}

int DibHeight(const PACKED_DIB *dib)
{
    // A DIB's height is negative when its rows are stored top-down, so the row count is the
    // absolute value.
    return std::abs(int(dib->header.biHeight));
}

// DIB rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16.
size_t Stride(int width)
{
    return size_t(Dib_RowBytes(width, 24));
}

// A box side of 0 leaves no room whatever the picture's side: its ratio is
// 0 also for a picture side of 0, where the division has no value.
double SideRatio(int box, int side)
{
    return box == 0 ? 0.0 : double(box) / double(side);
}

// For 400 x 200 and a box of 100 x 100 the ratios are 0.25 and 0.5. Fitting takes 0.25 and gives
// 100 x 50; covering takes 0.5 and gives 200 x 100.
int ScaleIntoBox(int *width, int *height, int boxWidth, int boxHeight, double *factor, bool cover)
{
    double widthRatio = SideRatio(boxWidth, *width);
    double heightRatio = SideRatio(boxHeight, *height);
    double ratio = cover ? (heightRatio > widthRatio ? heightRatio : widthRatio)
                         : (heightRatio < widthRatio ? heightRatio : widthRatio);
    double scale = std::min(ratio, 1.0);
    int newWidth = RoundHalfUp(*width * scale);
    int newHeight = RoundHalfUp(*height * scale);
    // Taken before the correction below, so a caller can see 0 here although the height it gets
    // back is 1.
    int result = newHeight;
    if (newWidth == 0) {
        newWidth = 1;
    } else if (newHeight == 0) {
        newHeight = 1;
        scale = 1.0;
    }
    *width = newWidth;
    *height = newHeight;
    *factor = scale;
    return result;
}

// A bottom-up 24-bit section, all black; none for an empty or turned-round
// size, which the section call would take as a top-down one.
BitmapHandle MakeSection(HDC dc, int width, int height, BYTE **bits)
{
    if (width < 1 || height < 1)
        return BitmapHandle();
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0,
                                      kPixelsPerMeter, kPixelsPerMeter, 0, 0};
    void *memory = nullptr;
    BitmapHandle section(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0));
    if (!section || !memory)
        return BitmapHandle();
    *bits = static_cast<BYTE *>(memory);
    // Whatever CopyIntoSection does not reach, beside or above a smaller picture, stays black.
    std::memset(*bits, 0, Stride(width) * size_t(height));
    return section;
}

// The picture's first rows in memory into the section's, as many rows and
// columns as both have.
void CopyIntoSection(BYTE *bits, int width, int height, const PACKED_DIB *dib)
{
    const BYTE *source = Dib_GetBits(dib);
    size_t sourceStride = Stride(DibWidth(dib));
    size_t targetStride = Stride(width);
    int rows = std::min(height, DibHeight(dib));
    // Counts pixel bytes without the padding. A picture 5 wide going into a section 3 wide copies
    // 9 bytes per row, stepping 16 bytes in the source and 12 in the target.
    size_t rowBytes = size_t(std::min(width, DibWidth(dib))) * 3;
    for (int y = 0; y < rows; ++y)
        std::memcpy(bits + y * targetStride, source + y * sourceStride, rowBytes);
}

// A memory context holding a fresh section of the given size.
struct MemorySurface {
    // bits before bitmap: the section's construction fills it.
    BYTE *bits = nullptr;
    MemoryDc dc;
    BitmapHandle bitmap;
    // Stays null until the section is selected, which makes it the sign of success that Ready
    // tests.
    HGDIOBJ old = nullptr;

    MemorySurface(HDC compatible, int width, int height)
        : dc(CreateCompatibleDC(compatible)), bitmap(MakeSection(compatible, width, height, &bits))
    {
        if (dc && bitmap)
            old = SelectObject(dc.Get(), bitmap.Get());
    }
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // in before the members are destroyed.
    ~MemorySurface()
    {
        if (old)
            SelectObject(dc.Get(), old);
    }
    // A copy would restore and release the same GDI objects a second time.
    MemorySurface(const MemorySurface &) = delete;
    MemorySurface &operator=(const MemorySurface &) = delete;

    bool Ready() const { return old != nullptr; }
    HDC Dc() const { return dc.Get(); }
};

}  // namespace

int Image_ScaleToFit(int *width, int *height, int boxWidth, int boxHeight, double *factor)
{
    return ScaleIntoBox(width, height, boxWidth, boxHeight, factor, false);
}

int Image_ScaleToCover(int *width, int *height, int boxWidth, int boxHeight, double *factor)
{
    return ScaleIntoBox(width, height, boxWidth, boxHeight, factor, true);
}

BOOL Dib_IsValid(const PACKED_DIB *dib)
{
    return Dib_IsUsable(dib) ? TRUE : FALSE;
}

BOOL Dib_Draw(HDC dc, const RECT *rect, const PACKED_DIB *dib)
{
    if (!rect || !IsDrawable(dib))
        return FALSE;
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    BYTE *bits = nullptr;
    BitmapHandle section = MakeSection(dc, width, height, &bits);
    if (!section)
        return FALSE;
    CopyIntoSection(bits, width, height, dib);
    MemoryDc memory(CreateCompatibleDC(dc));
    if (!memory)
        return FALSE;
    // Declared last, so it is destroyed before the context and the section it refers to.
    SelectedObject selected(memory.Get(), section.Get());
    BitBlt(dc, rect->left, rect->top, width, height, memory.Get(), 0, 0, SRCCOPY);
    return TRUE;
}

BOOL Dib_DrawCentered(HDC dc, const RECT *rect, const PACKED_DIB *dib)
{
    if (!dc || !rect || !Dib_IsValid(dib))
        return FALSE;
    int width = DibWidth(dib);
    int height = DibHeight(dib);
    // Shifts, not divisions: an overhanging picture's odd pixel goes right
    // and down, as the halving rounds towards minus infinity.
    RECT place;
    place.left = rect->left + ((rect->right - rect->left - width) >> 1);
    place.top = rect->top + ((rect->bottom - rect->top - height) >> 1);
    place.right = place.left + width;
    place.bottom = place.top + height;
    // The rectangle has exactly the picture's size, so Dib_Draw neither crops it nor adds black.
    return Dib_Draw(dc, &place, dib);
}

BOOL Dib_DrawScaled(HDC dc, const RECT *rect, const PACKED_DIB *dib)
{
    if (!rect || !Dib_IsValid(dib))
        return FALSE;
    // The scratch picture has the rectangle's size, so the resampling does the scaling and
    // Dib_Draw copies pixel for pixel.
    PACKED_DIB *scratch = Image_AllocDib(rect->right - rect->left, rect->bottom - rect->top, 24);
    if (!scratch)
        return TRUE;
    if (Image_ScaleDib(dib, scratch))
        Dib_Draw(dc, rect, scratch);
    Image_FreeDib(scratch);
    return TRUE;
}

BOOL Dib_DrawBlended(HDC dc, const RECT *rect, const PACKED_DIB *dib, const int area[4], const int source[4],
                     int alpha)
{
    if (!rect || !area || !source || !IsDrawable(dib))
        return FALSE;
    int width = DibWidth(dib);
    int height = DibHeight(dib);
    // The first surface holds the untouched picture, the second the crop area blended over white,
    // and the third becomes the finished preview.
    MemorySurface picture(dc, width, height);
    MemorySurface overWhite(dc, width, height);
    MemorySurface overBlack(dc, width, height);
    if (!picture.Ready() || !overWhite.Ready() || !overBlack.Ready())
        return FALSE;
    CopyIntoSection(picture.bits, width, height, dib);
    PatBlt(overWhite.Dc(), 0, 0, width, height, WHITENESS);
    PatBlt(overBlack.Dc(), 0, 0, width, height, BLACKNESS);

    const int x = area[0], y = area[1], w = area[2], h = area[3];
    // An alpha of 255 shows the area unchanged and 0 shows plain white; values outside that range
    // are clamped before the cast to a byte could wrap them.
    AlphaBlend(overWhite.Dc(), x, y, w, h, picture.Dc(), x, y, w, h,
               BLENDFUNCTION{AC_SRC_OVER, 0, BYTE(std::clamp(alpha, 0, 255)), 0});
    // Over black, a colour byte keeps 100/255 of its value: 255 becomes 100.
    AlphaBlend(overBlack.Dc(), 0, 0, width, height, picture.Dc(), 0, 0, width, height,
               BLENDFUNCTION{AC_SRC_OVER, 0, kDimmedAlpha, 0});
    // Must follow the dimming, which covers the whole surface and would otherwise darken the crop
    // area too.
    BitBlt(overBlack.Dc(), x, y, w, h, overWhite.Dc(), x, y, SRCCOPY);

    // The right and bottom edges lie on the area's last pixels: x 10 with width 50 runs from 10 to
    // 59. The fifth point closes the outline.
    const POINT frame[] = {{x, y}, {x + w - 1, y}, {x + w - 1, y + h - 1}, {x, y + h - 1}, {x, y}};
    {
        SelectedObject pen(overBlack.Dc(), GetStockObject(BLACK_PEN));
        Polyline(overBlack.Dc(), frame, 5);
    }
    StretchBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, overBlack.Dc(),
               source[0], source[1], source[2], source[3], SRCCOPY);
    return TRUE;
}

PACKED_DIB *Dib_CopyColumns(const PACKED_DIB *dib, int first, int width)
{
    if (!IsDrawable(dib))
        return nullptr;
    int pictureWidth = DibWidth(dib);
    int height = DibHeight(dib);
    // Subtracting instead of adding first and width keeps the test from overflowing. In a picture
    // 100 wide, a band of 30 may start at 0 to 70.
    if (first < 0 || width < 1 || width >= pictureWidth || first > pictureWidth - width)
        return nullptr;
    PACKED_DIB *band = Image_AllocDib(width, height, 24);
    if (!band)
        return nullptr;
    const BYTE *from = Dib_GetBits(dib) + size_t(first) * 3;
    BYTE *to = Dib_GetBits(band);
    size_t fromStride = Stride(pictureWidth);
    size_t toStride = Stride(width);
    // Copied row by row because the strides differ: 300 bytes for a picture 100 wide, 92 for a
    // band of 30.
    for (int y = 0; y < height; ++y)
        std::memcpy(to + y * toStride, from + y * fromStride, size_t(width) * 3);
    return band;
}

PACKED_DIB *Dib_CopyRows(const PACKED_DIB *dib, int first, int count)
{
    if (!IsDrawable(dib))
        return nullptr;
    int width = DibWidth(dib);
    int height = DibHeight(dib);
    if (first < 0 || count < 1 || count >= height || first > height - count)
        return nullptr;
    PACKED_DIB *band = Image_AllocDib(width, count, 24);
    if (!band)
        return nullptr;
    // Rows are stored bottom-up: the band's rows from the top sit, in memory
    // order, from row height - first - count on.
    size_t stride = Stride(width);
    // With height 100, first 10 and count 20 the copy starts at memory row 70 and ends with row
    // 89.
    const BYTE *from = Dib_GetBits(dib) + size_t(height - first - count) * stride;
    // The band is as wide as the picture, so the strides agree and one copy takes the rows with
    // their padding.
    std::memcpy(Dib_GetBits(band), from, size_t(count) * stride);
    return band;
}

BOOL Dib_FadeToWhite(PACKED_DIB *dib, int level)
{
    if (!IsDrawable(dib))
        return FALSE;
    if (level <= 0)
        return TRUE;
    int width = DibWidth(dib);
    int height = DibHeight(dib);
    size_t stride = Stride(width);
    BYTE *row = Dib_GetBits(dib);
    // Changes the picture in place. The inner loop stops before the row's padding, and the stride
    // steps over it. At level 128 a byte of 0 becomes 128 and one of 100 becomes 177.
    for (int y = 0; y < height; ++y, row += stride)
        for (size_t i = 0; i < size_t(width) * 3; ++i)
            row[i] = level >= 255 ? 255 : BYTE((level * 255 + row[i] * (255 - level)) / 255);
    return TRUE;
}
