// The screen as the user sees it: the desktop with the visible top-level
// windows' surfaces over it, saved as PNG or read pixel by pixel.
#include <png.h>

#include <algorithm>
#include <vector>

#include "automation/Screenshot.h"
#include "gdi/Surfaces.h"
#include "platform/automation.h"
#include "platform/kernel.h"
#include "user/Remote.h"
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

// This thread's top-level windows.
std::vector<HWND> OwnTopLevels()
{
    plat::wm::State &s = plat::wm::State::Get();
    std::lock_guard lock(s.mutex);
    std::vector<HWND> out;
    for (plat::wm::Window *w : s.topLevels)
        if (w->thread == GetCurrentThreadId() && !w->dead)
            out.push_back(w->hwnd);
    return out;
}

}  // namespace

namespace plat::automation {

ScreenImage ComposeProcessScreen()
{
    plat::wm::Screen screen = plat::wm::GetScreen();
    std::vector<ScreenWindow> windows = VisibleTopLevels();
    std::vector<ScreenWindow> bottomFirst(windows.rbegin(), windows.rend());
    return ScreenImage{uint32_t(screen.width), uint32_t(screen.height),
                       ComposeScreen(screen.width, screen.height, bottomFirst)};
}

ScreenImage PaintAndComposeProcessScreen()
{
    for (HWND hwnd : OwnTopLevels())
        UpdateWindow(hwnd);
    return ComposeProcessScreen();
}

bool WritePng(const char *hostPath, const ScreenImage &image)
{
    std::vector<png_byte> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (Rgb v : image.pixels) {
        rgb.push_back(png_byte(v >> 16));
        rgb.push_back(png_byte(v >> 8));
        rgb.push_back(png_byte(v));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    bool written =
        png_image_write_to_file(&png, hostPath, 0, rgb.data(), png_int_32(image.width * 3), nullptr) != 0;
    png_image_free(&png);
    return written;
}

}  // namespace plat::automation

namespace {

BOOL SaveImage(const char *hostPath, const plat::automation::ScreenImage &image)
{
    if (!plat::automation::WritePng(hostPath, image)) {
        SetLastError(ERROR_CANTWRITE);
        return FALSE;
    }
    return TRUE;
}

bool CheckHostPath(const char *hostPath)
{
    if (hostPath && *hostPath)
        return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// The screen image of the process owning the window: this process's as the
// screenshot calls compose it, another's as its socket server answers.
bool CaptureOf(HWND window, plat::automation::ScreenImage *image)
{
    if (plat::wm::IsRemote(window))
        return plat::wm::RemoteCapture(window, image);
    if (!IsWindow(window))
        return false;
    *image = plat::automation::ComposeProcessScreen();
    return true;
}

}  // namespace

// The screen image as a PNG file at a host path (UTF-8).
PLATFORM_API BOOL Auto_SaveScreenshot(const char *hostPath)
{
    if (!CheckHostPath(hostPath))
        return FALSE;
    return SaveImage(hostPath, plat::automation::ComposeProcessScreen());
}

PLATFORM_API BOOL Auto_CaptureProcessScreen(HWND window, AUTO_SCREEN_IMAGE *out)
{
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    plat::automation::ScreenImage image;
    if (!CaptureOf(window, &image))
        return FALSE;
    out->width = int(image.width);
    out->height = int(image.height);
    out->pixels.resize(image.pixels.size());
    std::transform(image.pixels.begin(), image.pixels.end(), out->pixels.begin(), ToColorref);
    return TRUE;
}

PLATFORM_API BOOL Auto_SaveProcessScreenshot(HWND window, const char *hostPath)
{
    if (!CheckHostPath(hostPath))
        return FALSE;
    plat::automation::ScreenImage image;
    if (!CaptureOf(window, &image))
        return FALSE;
    return SaveImage(hostPath, image);
}

// One pixel of the screen image; CLR_INVALID outside the screen.
PLATFORM_API COLORREF Auto_GetScreenPixel(int x, int y)
{
    plat::wm::Screen screen = plat::wm::GetScreen();
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height)
        return CLR_INVALID;
    return ToColorref(ScreenPixel(x, y, screen.width, screen.height, VisibleTopLevels()));
}
