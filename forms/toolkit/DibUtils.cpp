#include "forms/toolkit/DibUtils.h"

#include <algorithm>
#include <cstring>

#include "forms/toolkit/GdiHolders.h"
#include "media/Scaler.h"

namespace {

// The resolution a fresh section states: 96 DPI.
constexpr LONG kPixelsPerMeter = 3780;

bool IsDrawable(const PACKED_DIB *dib)
{
    return Dib_IsValid(dib) && dib->header.biBitCount == 24;
}

int RoundHalfUp(double value)
{
    return int(value + 0.5);
}

}  // namespace

int Image_ScaleToFit(int *width, int *height, int boxWidth, int boxHeight, double *factor)
{
    double widthRatio = double(boxWidth) / double(*width);
    double heightRatio = double(boxHeight) / double(*height);
    double scale = std::min(std::min(widthRatio, heightRatio), 1.0);
    int newWidth = RoundHalfUp(*width * scale);
    int newHeight = RoundHalfUp(*height * scale);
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

BOOL Dib_IsValid(const PACKED_DIB *dib)
{
    return Dib_IsUsable(dib) ? TRUE : FALSE;
}

BOOL Dib_Draw(HDC dc, const RECT *rect, const PACKED_DIB *dib)
{
    if (!IsDrawable(dib))
        return FALSE;
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0,
                                      kPixelsPerMeter, kPixelsPerMeter, 0, 0};
    void *bits = nullptr;
    BitmapHandle section(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits)
        return FALSE;
    const BYTE *source = Dib_GetBits(dib);
    size_t sourceStride = size_t(Dib_RowBytes(dib->header.biWidth, 24));
    size_t targetStride = size_t(Dib_RowBytes(width, 24));
    int rows = std::min(height, int(std::abs(dib->header.biHeight)));
    size_t rowBytes = size_t(std::min(width, int(dib->header.biWidth))) * 3;
    for (int y = 0; y < rows; ++y)
        std::memcpy(static_cast<BYTE *>(bits) + y * targetStride, source + y * sourceStride, rowBytes);
    MemoryDc memory(CreateCompatibleDC(dc));
    if (!memory)
        return FALSE;
    SelectedObject selected(memory.Get(), section.Get());
    BitBlt(dc, rect->left, rect->top, width, height, memory.Get(), 0, 0, SRCCOPY);
    return TRUE;
}

BOOL Dib_DrawScaled(HDC dc, const RECT *rect, const PACKED_DIB *dib)
{
    if (!rect || !Dib_IsValid(dib))
        return FALSE;
    PACKED_DIB *scratch = Image_AllocDib(rect->right - rect->left, rect->bottom - rect->top, 24);
    if (!scratch)
        return TRUE;
    if (Image_ScaleDib(dib, scratch))
        Dib_Draw(dc, rect, scratch);
    Image_FreeDib(scratch);
    return TRUE;
}
