// Device bitmaps, DIB sections, and DIB rows drawn straight to a DC.
#include <algorithm>
#include <cstring>

#include "gdi/Dib.h"
#include "gdi/Raster.h"
#include "platform/kernel.h"

using namespace plat::gdi;

namespace {

HBITMAP AddBitmap(std::shared_ptr<PixelBuffer> pixels, bool dibSection)
{
    if (!pixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return HBITMAP(HandleTable::Get().Add(std::make_shared<Bitmap>(std::move(pixels), dibSection)));
}

// Device bitmaps start black.
HBITMAP DeviceBitmap(int width, int height, bool mono)
{
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty bitmap is the 1x1 monochrome default, as on the device.
    if (width == 0 || height == 0)
        return DefaultBitmap();
    return AddBitmap(PixelBuffer::Create(width, height, mono ? PixelFormat::Mono() : PixelFormat::Bgrx32()), false);
}

// Rows of a device bitmap given to CreateBitmap are padded to 16 bits.
void CopyDeviceRows(PixelBuffer &pixels, const BYTE *bits)
{
    size_t given = size_t((pixels.Width() * pixels.Format().bitsPerPixel + 15) / 16 * 2);
    for (int y = 0; y < pixels.Height(); ++y)
        std::memcpy(pixels.Bits() + size_t(y) * pixels.Stride(), bits + size_t(y) * given, given);
}

}  // namespace

extern "C" PLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                                             const void *bits)
{
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP bitmap = DeviceBitmap(width, height, bitsPerPixel == 1);
    if (!bitmap || !bits || bitmap == DefaultBitmap())
        return bitmap;
    DrawLock lock(DrawMutex());
    auto made = HandleTable::Get().FindAs<Bitmap>(bitmap, ObjectKind::Bitmap);
    CopyDeviceRows(*made->Pixels(), static_cast<const BYTE *>(bits));
    return bitmap;
}

extern "C" PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    bool mono = false;
    {
        DrawLock lock(DrawMutex());
        auto dc = FindDeviceContext(hdc);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        mono = dc->IsMono();
    }
    return DeviceBitmap(width, height, mono);
}

extern "C" PLATFORM_API HBITMAP CreateDIBSection(HDC, const BITMAPINFO *info, UINT usage, void **bits,
                                                 HANDLE section, DWORD)
{
    if (bits)
        *bits = nullptr;
    DibLayout layout;
    // No palettes and no file mappings on this platform.
    if (usage != DIB_RGB_COLORS || section || !ParseDib(reinterpret_cast<const BYTE *>(info), SIZE_MAX, &layout)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pixels = PixelBuffer::Create(layout.width, layout.height, layout.format, layout.topDown);
    HBITMAP bitmap = AddBitmap(pixels, true);
    if (bitmap && bits)
        *bits = pixels->Bits();
    return bitmap;
}

extern "C" PLATFORM_API int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                                              int ySrc, UINT startScan, UINT lines, const void *bits,
                                              const BITMAPINFO *info, UINT usage)
{
    DibLayout layout;
    if (!bits || usage != DIB_RGB_COLORS || !ParseDib(reinterpret_cast<const BYTE *>(info), SIZE_MAX, &layout) ||
        width > INT32_MAX || height > INT32_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (startScan >= UINT(layout.height) || lines == 0)
        return 0;
    lines = std::min(lines, UINT(layout.height) - startScan);
    DrawLock lock(DrawMutex());
    auto dc = FindDeviceContext(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The rows given, as an image of their own: its row 0 is the topmost
    // scan line given.
    auto rows = PixelBuffer::View(static_cast<BYTE *>(const_cast<void *>(bits)), layout.width, int(lines),
                                  layout.format, layout.topDown);
    if (!rows)
        return 0;
    // A bottom-up DIB counts ySrc and the scan lines from its bottom row, a
    // top-down one from its top row.
    int top = layout.topDown ? ySrc - int(startScan) : int(startScan + lines) - ySrc - int(height);
    RasterSource source{rows.get(), POINT{0, 0}, dc->BkColor()};
    StretchRaster(TargetOf(*dc), xDest, yDest, int(width), int(height), &source, xSrc, top, int(width),
                  int(height), Rop3(SRCCOPY));
    return int(lines);
}
