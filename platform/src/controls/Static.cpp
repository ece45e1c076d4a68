// The STATIC control: text, left, centred or right, wrapped at spaces unless
// SS_LEFTNOWORDWRAP, or an icon (SS_ICON) or bitmap (SS_BITMAP) at its
// top-left corner, the control sized to the image. With SS_NOTIFY a tap
// tells the parent WM_COMMAND(MAKEWPARAM(id, STN_CLICKED), static).
#include <string>

#include "controls/Controls.h"
#include "gdi/IconSource.h"
#include "user/WindowManager.h"

namespace plat::controls {

namespace {

constexpr int kFontSlot = 0;
// The image shown, and the one the control loaded itself: that one is the
// control's to destroy until STM_SETIMAGE hands it back.
constexpr int kImageSlot = sizeof(LONG_PTR);
constexpr int kOwnedSlot = 2 * sizeof(LONG_PTR);
constexpr int kExtraBytes = 3 * sizeof(LONG_PTR);

bool Supported(DWORD kind)
{
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_LEFTNOWORDWRAP ||
           kind == SS_ICON || kind == SS_BITMAP;
}

DWORD Kind(HWND hwnd)
{
    return DWORD(GetWindowLongW(hwnd, GWL_STYLE)) & SS_TYPEMASK;
}

// IMAGE_ICON or IMAGE_BITMAP for the image kinds, else -1.
int ImageType(DWORD kind)
{
    if (kind == SS_ICON)
        return IMAGE_ICON;
    return kind == SS_BITMAP ? IMAGE_BITMAP : -1;
}

HANDLE ImageOf(HWND hwnd)
{
    return HANDLE(GetWindowLongPtrW(hwnd, kImageSlot));
}

bool ImageSize(HWND hwnd, HANDLE image, SIZE *size)
{
    if (Kind(hwnd) == SS_ICON)
        return gdi::IconSize(HICON(image), size);
    BITMAP bitmap{};
    if (!GetObjectW(image, sizeof bitmap, &bitmap))
        return false;
    *size = SIZE{bitmap.bmWidth, bitmap.bmHeight};
    return true;
}

// The control takes the image's size; its top-left corner stays, and the
// parent paints again where a larger image was.
void FitTo(HWND hwnd, HANDLE image)
{
    SIZE size{};
    if (!image || !ImageSize(hwnd, image, &size))
        return;
    RECT before{};
    GetWindowRect(hwnd, &before);
    HWND parent = GetParent(hwnd);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&before), 2);
    SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (parent && (before.right - before.left > size.cx || before.bottom - before.top > size.cy))
        InvalidateRect(parent, &before, TRUE);
}

void DestroyImage(DWORD kind, HANDLE image)
{
    if (!image)
        return;
    if (kind == SS_ICON)
        DestroyIcon(HICON(image));
    else
        DeleteObject(image);
}

// The image the creation names: a resource ordinal (a dialog template's
// ordinal title) or name, from the module the control is created with.
void LoadOwnImage(HWND hwnd, const CREATESTRUCTW &cs)
{
    LPCWSTR name = cs.lpszName;
    if (wm::IsOrdinalName(name))
        name = MAKEINTRESOURCEW(name[1]);
    else if (!name || !*name)
        return;
    DWORD kind = DWORD(cs.style) & SS_TYPEMASK;
    HANDLE image = kind == SS_ICON ? HANDLE(LoadIconW(cs.hInstance, name)) : HANDLE(LoadBitmapW(cs.hInstance, name));
    if (!image)
        return;
    SetWindowLongPtrW(hwnd, kImageSlot, LONG_PTR(image));
    SetWindowLongPtrW(hwnd, kOwnedSlot, LONG_PTR(image));
    FitTo(hwnd, image);
}

LRESULT SetImage(HWND hwnd, WPARAM type, HANDLE image)
{
    if (int(type) != ImageType(Kind(hwnd)))
        return 0;
    HANDLE previous = ImageOf(hwnd);
    if (HANDLE(GetWindowLongPtrW(hwnd, kOwnedSlot)) == previous)
        SetWindowLongPtrW(hwnd, kOwnedSlot, 0);
    SetWindowLongPtrW(hwnd, kImageSlot, LONG_PTR(image));
    FitTo(hwnd, image);
    InvalidateRect(hwnd, nullptr, TRUE);
    return LRESULT(previous);
}

void DrawImage(HWND hwnd, HDC dc)
{
    HANDLE image = ImageOf(hwnd);
    if (!image)
        return;
    if (Kind(hwnd) == SS_ICON) {
        DrawIconEx(dc, 0, 0, HICON(image), 0, 0, 0, nullptr, DI_NORMAL);
        return;
    }
    SIZE size{};
    if (!ImageSize(hwnd, image, &size))
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, image);
    BitBlt(dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

UINT TextFormat(DWORD style)
{
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_LEFTNOWORDWRAP:
        break;
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    return format;
}

// Without a brush from the parent the static shows on the dialog's white.
void Paint(HWND hwnd, HDC dc, RECT client)
{
    FillRect(dc, &client, StaticBrush(hwnd, dc));
    if (ImageType(Kind(hwnd)) != -1) {
        DrawImage(hwnd, dc);
        return;
    }
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ old = SelectObject(dc, FontOf(hwnd, kFontSlot));
    std::u16string text = TextOf(hwnd);
    DrawTextW(dc, text.c_str(), int(text.size()), &client, TextFormat(DWORD(GetWindowLongW(hwnd, GWL_STYLE))));
    SelectObject(dc, old);
}

void NotifyClick(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (parent && (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_CLICKED), LPARAM(hwnd));
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        DWORD kind = DWORD(cs->style) & SS_TYPEMASK;
        if (!Supported(kind))
            return -1;
        if (ImageType(kind) != -1)
            LoadOwnImage(hwnd, *cs);
        return 0;
    }
    case WM_DESTROY:
        DestroyImage(Kind(hwnd), HANDLE(GetWindowLongPtrW(hwnd, kOwnedSlot)));
        return 0;
    case STM_SETIMAGE:
        return SetImage(hwnd, wParam, HANDLE(lParam));
    case STM_GETIMAGE:
        return int(wParam) == ImageType(Kind(hwnd)) ? LRESULT(ImageOf(hwnd)) : 0;
    case WM_PAINT:
        PaintWith(hwnd, [hwnd](HDC dc, RECT client) { Paint(hwnd, dc, client); });
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole control.
        return 1;
    case WM_SETTEXT: {
        LRESULT set = DefWindowProcW(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return set;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        SetFont(hwnd, kFontSlot, HFONT(wParam), BOOL(lParam));
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(hwnd, kFontSlot);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        NotifyClick(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

HBRUSH OwnerBrush(HWND owner, UINT msg, HWND control, HDC dc)
{
    auto brush = owner ? HBRUSH(SendMessageW(owner, msg, WPARAM(dc), LPARAM(control))) : nullptr;
    return brush ? brush : GetSysColorBrush(COLOR_WINDOW);
}

HBRUSH StaticBrush(HWND control, HDC dc)
{
    return OwnerBrush(GetParent(control), WM_CTLCOLORSTATIC, control, dc);
}

WNDCLASSW StaticClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = StaticProc;
    wc.cbWndExtra = kExtraBytes;
    wc.lpszClassName = u"Static";
    return wc;
}

}  // namespace plat::controls
