// What the shell tells of its look: the system font's size and the images of
// a resource module.
#include "platform/gdi.h"
#include "platform/shell.h"

namespace {

// The system font's em as the font engine realises it on the screen: the
// cell less its internal leading.
int SystemFontPixels()
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return int(metrics.tmHeight - metrics.tmInternalLeading);
}

}  // namespace

extern "C" PLATFORM_API HRESULT SHGetUIMetrics(SHUIMETRIC metric, PVOID buffer, DWORD size, DWORD *required)
{
    if (metric != SHUIM_FONTSIZE_POINT && metric != SHUIM_FONTSIZE_PIXEL)
        return E_INVALIDARG;
    if (required)
        *required = sizeof(DWORD);
    if (!buffer || size < sizeof(DWORD))
        return E_INVALIDARG;
    int pixels = SystemFontPixels();
    if (metric == SHUIM_FONTSIZE_PIXEL) {
        *static_cast<DWORD *>(buffer) = DWORD(pixels);
        return S_OK;
    }
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // Hundredths of a point, rounded: 72 points to the inch.
    *static_cast<DWORD *>(buffer) = DWORD((int64_t(pixels) * 7200 + dpi / 2) / dpi);
    return S_OK;
}

extern "C" PLATFORM_API HBITMAP SHLoadImageResource(HINSTANCE module, UINT id)
{
    return LoadBitmapW(module, MAKEINTRESOURCEW(id));
}
