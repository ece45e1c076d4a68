// Shared pieces of the GDI tests: a memory DC over a 32-bit DIB section whose
// pixels the test reads directly, and a window fixture on a fresh device.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/src/user/WindowManager.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace gditest {

// Helpers that let a test draw through GDI and then check the result as plain memory. A Canvas
// uses Header to build a DIB section and selects it into a memory DC, so drawing through Dc() and
// reading through Pixel() meet in the same buffer. ReadImage supplies reference pixels as COLORREF
// values too, which makes the two directly comparable. WindowTest registers a window class before
// each test and remembers the top-level windows made by Create, because they have to be destroyed
// before the class can be unregistered.
inline BITMAPINFO Header(int width, int height, int bits, DWORD compression = BI_RGB)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bits);
    info.bmiHeader.biCompression = compression;
    return info;
}

// A memory DC drawing into a top-down 32-bit DIB section.
class Canvas {
public:
    Canvas(int width, int height) : m_width(width), m_height(height)
    {
        // The negative height puts row 0 at the top, and 32-bit rows need no padding, so pixel (x,
        // y) is simply m_bits[y * width + x].
        BITMAPINFO info = Header(width, -height, 32);
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&m_bits), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Canvas()
    {
        // The bitmap has to leave the DC first, because DeleteObject refuses a bitmap that is
        // still selected.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // A copy would release the same DC and bitmap a second time in its destructor.
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    HDC Dc() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    COLORREF Pixel(int x, int y) const
    {
        // The DIB keeps red in bits 16-23 while COLORREF keeps it in the low byte, so the channels
        // are swapped: 0x00FF8000 becomes RGB(255, 128, 0). The coordinates must lie inside the
        // canvas.
        DWORD v = m_bits[size_t(y) * size_t(m_width) + size_t(x)];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    void SetPixel(int x, int y, COLORREF c)
    {
        // The reverse of the swap in Pixel; the top byte is written as zero and Pixel ignores it.
        m_bits[size_t(y) * size_t(m_width) + size_t(x)] = (DWORD(GetRValue(c)) << 16) |
                                                         (DWORD(GetGValue(c)) << 8) | GetBValue(c);
    }
    void Fill(COLORREF c)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                SetPixel(x, y, c);
    }
    // Pixels of that colour inside a rectangle.
    int Count(COLORREF c, RECT r) const
    {
        int n = 0;
        // Right and bottom are exclusive, as in GDI rectangles, and r must lie within the canvas.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Pixel(x, y) == c;
        return n;
    }
    int Count(COLORREF c) const { return Count(c, RECT{0, 0, m_width, m_height}); }
    // The smallest rectangle holding every pixel that is not `background`;
    // empty when there is none.
    RECT InkBounds(COLORREF background) const
    {
        // Starts inside out so that the first ink pixel sets all four sides: a lone pixel at (3,
        // 5) gives {3, 5, 4, 6}. With no ink, right stays 0 and the empty RECT is returned.
        RECT r{m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (Pixel(x, y) != background) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r.right > r.left ? r : RECT{};
    }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD *m_bits = nullptr;
};

inline bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Describe(const RECT &r)
{
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// An image file's pixels as ImageMagick reads them.
struct Image {
    struct Pixel {
        COLORREF color = 0;
        int alpha = 255;
    };
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    const Pixel &At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// `path` may name a frame ("file.ico[1]").
inline Image ReadImage(const std::string &path)
{
    Image image;
    // Error output is merged in, so a failed conversion yields text that does not parse as the
    // header, and the caller gets an Image of width 0. The 8-bit depth keeps channels in 0-255, as
    // RGB() needs.
    std::istringstream lines(HostOutput("/usr/bin/convert '" + path + "' -depth 8 txt:- 2>&1"));
    std::string line;
    std::getline(lines, line);  // "# ImageMagick pixel enumeration: W,H,..."
    if (sscanf(line.c_str(), "# ImageMagick pixel enumeration: %d,%d", &image.width, &image.height) != 2)
        return Image{};
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    while (std::getline(lines, line)) {
        int x, y, r, g, b, a = 255;
        // Five matches are enough because the alpha may be absent: "3,1: (255,0,0)" leaves a at
        // 255, which is opaque.
        if (sscanf(line.c_str(), "%d,%d: (%d,%d,%d,%d", &x, &y, &r, &g, &b, &a) < 5 || x < 0 || y < 0 ||
            x >= image.width || y >= image.height)
            continue;
        image.pixels[size_t(y) * size_t(image.width) + size_t(x)] = Image::Pixel{RGB(r, g, b), a};
    }
    return image;
}

// A font made from a face, a height and a weight.
inline HFONT MakeFont(LPCWSTR face, LONG height, LONG weight = FW_NORMAL, bool italic = false)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    // Copies at most LF_FACESIZE - 1 characters and always terminates, so a longer face name is
    // cut short.
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

// Windows on a fresh device with a 240x320 screen at 96 DPI.
class WindowTest : public DeviceTest {
protected:
    static constexpr LPCWSTR kClass = u"GdiTestWindow";

    void SetUp() override
    {
        plat::wm::SetScreen(plat::wm::Screen{240, 320, 96});
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = kInstance;
        // A class background may be a system colour index plus one in place of a brush handle.
        wc.hbrBackground = HBRUSH(uintptr_t(COLOR_WINDOW + 1));
        wc.lpszClassName = kClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
    }

    void TearDown() override
    {
        for (HWND hwnd : m_windows)
            DestroyWindow(hwnd);
        plat::wm::RunUntilIdle();
        UnregisterClassW(kClass, kInstance);
        // Puts the screen back in case the test changed it.
        plat::wm::SetScreen(plat::wm::Screen{240, 320, 96});
    }

    HWND Create(DWORD style, RECT r, HWND parent = nullptr, WNDPROC proc = nullptr, LPCWSTR title = u"")
    {
        HWND hwnd = CreateWindowExW(0, kClass, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                    parent, nullptr, kInstance, nullptr);
        EXPECT_NE(hwnd, nullptr);
        // The procedure is replaced only after creation, so messages sent during CreateWindowExW
        // go to DefWindowProcW and proc does not see them.
        if (proc)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(proc));
        // Child windows are not recorded, since destroying the parent destroys them too.
        if (!(style & WS_CHILD))
            m_windows.push_back(hwnd);
        return hwnd;
    }

    static constexpr HINSTANCE kInstance = nullptr;
    std::vector<HWND> m_windows;
};

}  // namespace gditest
