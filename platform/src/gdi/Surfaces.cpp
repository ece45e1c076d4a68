/*
 * Keeps one pixel buffer for each top-level window and one for the desktop, hands out device
 * contexts over them, and reads them back as a whole screen image or a single pixel. Buffers are
 * made or resized when asked for, by drawing and reading alike, and a window's buffer stays until
 * PruneSurfaces drops it. The table has no lock of its own, so each function here takes DrawMutex
 * before touching it.
 */
#include "gdi/Surfaces.h"

#include <map>

#include "gdi/DeviceContext.h"
#include "user/WindowManager.h"

namespace plat::gdi {

namespace {

// What a window shows before it paints.
constexpr COLORREF kFreshSurface = 0xFFFFFF;
// A COLORREF holds blue, green, red from the high byte down: blue 0x80, green 0x80, red 0, a teal.
constexpr COLORREF kDesktop = 0x808000;  // COLOR_BACKGROUND

class SurfaceTable {
public:
    static SurfaceTable &Get()
    {
        static SurfaceTable &table = *new SurfaceTable;
        return table;
    }

    // Made or resized to the size; null for an empty size.
    std::shared_ptr<PixelBuffer> Window(HWND hwnd, int width, int height)
    {
        if (width <= 0 || height <= 0)
            return nullptr;
        // A new window gets a null slot here, which Sized fills through the reference. An empty
        // size has returned earlier, so it neither adds a slot nor drops an existing surface.
        auto &surface = m_windows[hwnd];
        return Sized(surface, width, height, ToRgb(kFreshSurface));
    }

    std::shared_ptr<PixelBuffer> Desktop(int width, int height)
    {
        return Sized(m_desktop, width, height, ToRgb(kDesktop));
    }

    void Prune(const std::function<bool(HWND)> &alive)
    {
        std::erase_if(m_windows, [&alive](const auto &entry) { return !alive(entry.first); });
    }

private:
    static std::shared_ptr<PixelBuffer> Sized(std::shared_ptr<PixelBuffer> &surface, int width, int height, Rgb fill)
    {
        // An existing buffer is resized in place, not replaced, so whoever holds the pointer still
        // shares it with the table. If Create fails the slot stays null and the next call tries
        // again.
        if (!surface) {
            surface = PixelBuffer::Create(width, height, PixelFormat::Bgrx32());
            if (surface)
                surface->Fill(surface->Bounds(), fill);
        } else if (surface->Width() != width || surface->Height() != height) {
            surface->Resize(width, height, fill);
        }
        return surface;
    }

    std::map<HWND, std::shared_ptr<PixelBuffer>> m_windows;
    std::shared_ptr<PixelBuffer> m_desktop;
};

}  // namespace

HDC CreateWindowDC(HWND hwnd, HWND topLevel, SIZE surfaceSize, POINT origin, RECT clip)
{
    DrawLock lock(DrawMutex());
    // Keyed by the top-level window, so its child windows draw into the same surface; hwnd goes
    // into the DC for ReleaseWindowDC to compare.
    auto surface = SurfaceTable::Get().Window(topLevel, surfaceSize.cx, surfaceSize.cy);
    return AddDeviceContext(std::make_shared<DeviceContext>(DcKind::Window, hwnd, surface, origin, clip));
}

HDC CreateScreenDC()
{
    plat::wm::Screen screen = plat::wm::GetScreen();
    DrawLock lock(DrawMutex());
    auto desktop = SurfaceTable::Get().Desktop(screen.width, screen.height);
    return AddDeviceContext(std::make_shared<DeviceContext>(DcKind::Screen, nullptr, desktop, POINT{0, 0},
                                                            RECT{0, 0, screen.width, screen.height}));
}

bool DeleteWindowDC(HDC hdc)
{
    DrawLock lock(DrawMutex());
    auto dc = FindDeviceContext(hdc);
    if (!dc || dc->Type() == DcKind::Memory)
        return false;
    return RemoveDeviceContext(hdc);
}

bool ReleaseWindowDC(HWND hwnd, HDC hdc)
{
    DrawLock lock(DrawMutex());
    auto dc = FindDeviceContext(hdc);
    if (!dc || dc->Type() == DcKind::Memory || dc->Window() != hwnd)
        return false;
    return RemoveDeviceContext(hdc);
}

void PruneSurfaces(const std::function<bool(HWND)> &alive)
{
    DrawLock lock(DrawMutex());
    SurfaceTable::Get().Prune(alive);
}

std::vector<Rgb> ComposeScreen(int width, int height, const std::vector<ScreenWindow> &windows)
{
    std::vector<Rgb> image(size_t(width) * size_t(height));
    DrawLock lock(DrawMutex());
    auto desktop = SurfaceTable::Get().Desktop(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image[size_t(y) * size_t(width) + size_t(x)] = desktop ? desktop->Get(x, y) : kBlack;
    RECT screen{0, 0, width, height};
    // Bottom to top, so a higher window overwrites those below it.
    for (const ScreenWindow &w : windows) {
        auto surface = SurfaceTable::Get().Window(w.hwnd, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
        if (!surface)
            continue;
        // A window at left -10 starts at screen column 0, which reads its surface column 10.
        RECT visible = Intersect(w.rect, screen);
        for (int y = visible.top; y < visible.bottom; ++y)
            for (int x = visible.left; x < visible.right; ++x)
                image[size_t(y) * size_t(width) + size_t(x)] = surface->Get(x - w.rect.left, y - w.rect.top);
    }
    return image;
}

Rgb ScreenPixel(int x, int y, int width, int height, const std::vector<ScreenWindow> &windows)
{
    DrawLock lock(DrawMutex());
    // Top to bottom, the reverse of ComposeScreen, because the first window hit decides. Right and
    // bottom edges are outside: a window from 10 to 20 covers x = 19 but not 20.
    for (const ScreenWindow &w : windows) {
        if (x < w.rect.left || x >= w.rect.right || y < w.rect.top || y >= w.rect.bottom)
            continue;
        auto surface = SurfaceTable::Get().Window(w.hwnd, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
        if (surface)
            return surface->Get(x - w.rect.left, y - w.rect.top);
    }
    auto desktop = SurfaceTable::Get().Desktop(width, height);
    return desktop ? desktop->Get(x, y) : kBlack;
}

}  // namespace plat::gdi
