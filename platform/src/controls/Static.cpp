// The STATIC control: text, left, centred or right, wrapped at spaces unless
// SS_LEFTNOWORDWRAP. The image kinds are refused until they are built.
// With SS_NOTIFY a tap tells the parent WM_COMMAND(MAKEWPARAM(id,
// STN_CLICKED), static).
#include <string>

#include "controls/Controls.h"

namespace plat::controls {

namespace {

constexpr int kFontSlot = 0;
constexpr int kExtraBytes = sizeof(LONG_PTR);

bool Supported(DWORD kind)
{
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_LEFTNOWORDWRAP;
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
        return Supported(DWORD(cs->style) & SS_TYPEMASK) ? 0 : -1;
    }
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
