// What the shell tells of its look: the system font's size and the images of
// a resource module.
#include "platform/gdi.h"
#include "platform/shell.h"

namespace {

// The system font's em as the font engine realises it on the screen (the
// cell less its internal leading), and the screen's DPI.
struct SystemFont {
    int pixels;
    int dpi;
};

SystemFont MeasureSystemFont()
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    SystemFont font{int(metrics.tmHeight - metrics.tmInternalLeading), GetDeviceCaps(screen, LOGPIXELSY)};
    ReleaseDC(nullptr, screen);
    return font;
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
    SystemFont font = MeasureSystemFont();
    // Points are hundredths, rounded: 72 points to the inch.
    *static_cast<DWORD *>(buffer) = metric == SHUIM_FONTSIZE_PIXEL
                                        ? DWORD(font.pixels)
                                        : DWORD((int64_t(font.pixels) * 7200 + font.dpi / 2) / font.dpi);
    return S_OK;
}

extern "C" PLATFORM_API HBITMAP SHLoadImageResource(HINSTANCE module, UINT id)
{
    return LoadBitmapW(module, MAKEINTRESOURCEW(id));
}
