// How the toolbar and its tips look: flat buttons on the button face, sunken
// while pressed or checked, grey images drawn in one colour through their
// shape.
#include <algorithm>

#include "controls/Controls.h"
#include "controls/Toolbar.h"

namespace plat::controls {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

constexpr LPCWSTR kToolTipClass = u"tooltips_class32";

// The image's shape as a monochrome bitmap: 0 where it draws, 1 where the
// face shows. Drawn over the face colour, which no drawn pixel has (those
// became the face when the strip was added), the face turns into 1.
BitmapHandle ShapeOf(HIMAGELIST images, int index, SIZE size)
{
    BitmapHandle colour(CreateBitmap(size.cx, size.cy, 1, 32, nullptr));
    BitmapHandle shape(CreateBitmap(size.cx, size.cy, 1, 1, nullptr));
    if (!colour || !shape)
        return {};
    MemoryDc from(colour.Get());
    HBRUSH key = CreateSolidBrush(kStripFace);
    RECT all{0, 0, size.cx, size.cy};
    FillRect(from.Get(), &all, key);
    DeleteObject(key);
    if (!ImageList_Draw(images, index, from.Get(), 0, 0, ILD_TRANSPARENT))
        return {};
    MemoryDc to(shape.Get());
    // A copy from a colour bitmap to a monochrome one sets a bit to 1 where the pixel equals the
    // source DC's background colour and to 0 elsewhere, so the key has to be set on the source,
    // not on the target.
    COLORREF old = SetBkColor(from.Get(), kStripFace);
    BitBlt(to.Get(), 0, 0, size.cx, size.cy, from.Get(), 0, 0, SRCCOPY);
    SetBkColor(from.Get(), old);
    return shape;
}

// The shape cleared to black, then ORed in the ink.
void DrawGrey(HIMAGELIST images, int index, SIZE size, HDC dc, POINT at)
{
    BitmapHandle shape = ShapeOf(images, index, size);
    if (!shape)
        return;
    MemoryDc mask(shape.Get());
    {
        // Blitting a monochrome source onto a colour target draws 0 bits in the text colour and 1
        // bits in the background colour. Here the image's pixels become black and the AND clears
        // them, while white leaves the face as it was.
        MonoColours clear(dc, kBlack, kWhite);
        BitBlt(dc, at.x, at.y, size.cx, size.cy, mask.Get(), 0, 0, SRCAND);
    }
    // Now the 0 bits carry the ink and the 1 bits are black, which the OR leaves without effect.
    // The ink comes out exact only because the first pass left black beneath it.
    MonoColours ink(dc, GetSysColor(COLOR_GRAYTEXT), kBlack);
    BitBlt(dc, at.x, at.y, size.cx, size.cy, mask.Get(), 0, 0, SRCPAINT);
}

void Sunken(HDC dc, const RECT &r, int width)
{
    HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    const RECT top{r.left, r.top, r.right, r.top + width};
    const RECT left{r.left, r.top, r.left + width, r.bottom};
    const RECT bottom{r.left, r.bottom - width, r.right, r.bottom};
    const RECT right{r.right - width, r.top, r.right, r.bottom};
    // The light edges are filled last, so they own the top right and bottom left corners, where
    // the strips overlap.
    FillRect(dc, &top, shadow);
    FillRect(dc, &left, shadow);
    FillRect(dc, &bottom, light);
    FillRect(dc, &right, light);
}

void PaintButton(const Toolbar &bar, const ToolbarButton &button, HDC dc, RECT r)
{
    // A checked button gets the sunken edge without the shift; only a pressed one also moves its
    // face.
    bool sunken = (button.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
    if (sunken)
        Sunken(dc, r, bar.Scaled(1));
    // A pressed face moves down and right with the pen.
    int shift = (button.state & TBSTATE_PRESSED) ? bar.Scaled(1) : 0;
    SIZE size = bar.BitmapSize();
    // Centres the image: in a button from x = 10 to 34, a 16 wide image starts at 10 + (24 - 16) /
    // 2 = 14, or at 15 while pressed when the scaled shift is 1.
    POINT at{r.left + (r.right - r.left - size.cx) / 2 + shift, r.top + (r.bottom - r.top - size.cy) / 2 + shift};
    if (button.Grey())
        DrawGrey(bar.Images(), button.image, size, dc, at);
    else
        ImageList_Draw(bar.Images(), button.image, dc, at.x, at.y, ILD_TRANSPARENT);
    if (button.text.empty())
        return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(button.Grey() ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    r = RECT{r.left + shift, r.top + shift, r.right + shift, r.bottom + shift};
    DrawTextW(dc, button.text.c_str(), int(button.text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
}

// The tip's text is its window text.
void PaintToolTip(HWND tip, HDC dc, RECT client)
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
    Frame(dc, client, 1);
    char16_t text[256] = {};
    // At most 255 characters and a terminator fit, so a longer text is cut. The returned length is
    // what gets drawn.
    int length = GetWindowTextW(tip, text, int(std::size(text)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DrawTextW(dc, text, length, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
}

LRESULT ToolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        PaintWith(hwnd, [hwnd](HDC dc, RECT client) { PaintToolTip(hwnd, dc, client); });
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, because painting fills the whole client area itself;
        // erasing first would only add flicker.
        return 1;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Climbs until a window lacks WS_CHILD. The style is tested before each step because GetParent on
// a popup gives its owner, which would carry the walk past the window wanted here. A top-level
// window comes back unchanged, null as null.
HWND TopLevelOf(HWND hwnd)
{
    while (hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD))
        hwnd = GetParent(hwnd);
    return hwnd;
}

// Measures with the same stock font PaintToolTip draws with; the two must change together or the
// text will not fit its window.
SIZE TextSize(const std::u16string &text)
{
    SIZE size{};
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(SYSTEM_FONT));
    GetTextExtentPoint32W(screen, text.c_str(), int(text.size()), &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return size;
}

}  // namespace

void PaintToolbar(const Toolbar &bar, HDC dc, RECT client)
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    for (int i = 0; i < bar.Count(); ++i) {
        // Skipped buttons still use up their index, since ButtonRect takes the position in the
        // whole list.
        const ToolbarButton &button = bar.buttons[size_t(i)];
        if (button.Separator() || button.Hidden())
            continue;
        PaintButton(bar, button, dc, bar.ButtonRect(i));
    }
}

// Creates and shows a tip for a button whose rectangle must be in screen coordinates, as the popup
// is placed with them directly. Returns null when the window could not be created. Being owned by
// the toolbar's top-level window, the tip stays above it and is destroyed along with it.
HWND ShowToolTip(HWND toolbar, const RECT &button, const std::u16string &text)
{
    HDC screen = GetDC(nullptr);
    int padX = Scaled(screen, 4);
    int padY = Scaled(screen, 2);
    ReleaseDC(nullptr, screen);
    SIZE textSize = TextSize(text);
    SIZE size{textSize.cx + 2 * padX, textSize.cy + 2 * padY};
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // Keeps the tip on the screen: at 1920 wide, a 100 wide tip for a button at 1900 starts at
    // 1820. The inner max keeps the upper bound from falling below 0, which std::clamp requires,
    // so a tip wider than the screen starts at 0.
    int x = std::clamp(int(button.left), 0, std::max(0, screenWidth - int(size.cx)));
    // Above the button when there is room, otherwise below: a 20 high tip goes to 10 for a button
    // at 30, but under a button at 10.
    int y = button.top - size.cy >= 0 ? button.top - size.cy : button.bottom;
    HWND owner = TopLevelOf(toolbar);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kToolTipClass, text.c_str(), WS_POPUP, x, y,
                               size.cx, size.cy, owner, nullptr, nullptr, nullptr);
    if (tip)
        ShowWindow(tip, SW_SHOWNOACTIVATE);
    return tip;
}

// Only describes the class; it has to be registered before ShowToolTip can create a window of it.
WNDCLASSW ToolTipClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ToolTipProc;
    wc.lpszClassName = kToolTipClass;
    return wc;
}

}  // namespace plat::controls
