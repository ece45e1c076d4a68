// The screen as the user sees it: the desktop with the visible top-level
// windows' surfaces over it, saved as PNG or read pixel by pixel.
#include <png.h>

#include <vector>

#include "gdi/Surfaces.h"
#include "platform/automation.h"
#include "platform/kernel.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

using namespace plat::gdi;

namespace {

// The visible top-level windows, top first.
std::vector<ScreenWindow> VisibleTopLevels()
{
    plat::wm::State &s = plat::wm::State::Get();
    std::lock_guard lock(s.mutex);
    std::vector<ScreenWindow> out;
    for (plat::wm::Window *w : s.topLevels)
        if (w->Visible() && !w->dead)
            out.push_back(ScreenWindow{w->hwnd, plat::wm::ScreenRect(w)});
    return out;
}

bool WritePng(const char *path, int width, int height, const std::vector<Rgb> &image)
{
    std::vector<png_byte> rgb;
    rgb.reserve(image.size() * 3);
    for (Rgb v : image) {
        rgb.push_back(png_byte(v >> 16));
        rgb.push_back(png_byte(v >> 8));
        rgb.push_back(png_byte(v));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_RGB;
    bool written = png_image_write_to_file(&png, path, 0, rgb.data(), png_int_32(width * 3), nullptr) != 0;
    png_image_free(&png);
    return written;
}

}  // namespace

// The screen image as a PNG file at a host path (UTF-8).
PLATFORM_API BOOL Auto_SaveScreenshot(const char *hostPath)
{
    if (!hostPath || !*hostPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    plat::wm::Screen screen = plat::wm::GetScreen();
    std::vector<ScreenWindow> windows = VisibleTopLevels();
    std::vector<ScreenWindow> bottomFirst(windows.rbegin(), windows.rend());
    std::vector<Rgb> image = ComposeScreen(screen.width, screen.height, bottomFirst);
    if (!WritePng(hostPath, screen.width, screen.height, image)) {
        SetLastError(ERROR_CANTWRITE);
        return FALSE;
    }
    return TRUE;
}

// One pixel of the screen image; CLR_INVALID outside the screen.
PLATFORM_API COLORREF Auto_GetScreenPixel(int x, int y)
{
    plat::wm::Screen screen = plat::wm::GetScreen();
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
        return CLR_INVALID;
    return ToColorref(ScreenPixel(x, y, screen.width, screen.height, VisibleTopLevels()));
}
