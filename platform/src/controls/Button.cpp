// The BUTTON control's push buttons. A press captures the mouse and a
// release inside clicks; a focused button is clicked by space or VK_RETURN.
// A click is WM_COMMAND(MAKEWPARAM(id, BN_CLICKED), button) to the parent.
// Check boxes, radio buttons and group boxes are refused until they are
// built.
#include <string>

#include "controls/Controls.h"

namespace plat::controls {

namespace {

constexpr int kStateSlot = 0;
constexpr int kFontSlot = sizeof(LONG_PTR);
constexpr int kExtraBytes = 2 * sizeof(LONG_PTR);
constexpr UINT kStateBits = BST_PUSHED | BST_FOCUS;

bool Supported(DWORD kind)
{
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

bool IsDefault(HWND hwnd)
{
    return (DWORD(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

UINT StateOf(HWND hwnd)
{
    return UINT(GetWindowLongPtrW(hwnd, kStateSlot));
}

void SetState(HWND hwnd, UINT bits, bool on)
{
    UINT old = StateOf(hwnd);
    UINT state = on ? old | bits : old & ~bits;
    if (state == old)
        return;
    SetWindowLongPtrW(hwnd, kStateSlot, LONG_PTR(state));
    InvalidateRect(hwnd, nullptr, FALSE);
}

bool Pushed(HWND hwnd)
{
    return (StateOf(hwnd) & BST_PUSHED) != 0;
}

void Clicked(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED), LPARAM(hwnd));
}

bool Inside(HWND hwnd, LPARAM lParam)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    int x = GET_X_LPARAM(lParam);
    int y = GET_Y_LPARAM(lParam);
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

std::u16string TextOf(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::u16string text(size_t(length > 0 ? length : 0) + 1, u'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return text;
}

// A frame `width` pixels wide just inside the rectangle.
void Frame(HDC dc, const RECT &r, int width)
{
    HBRUSH brush = GetSysColorBrush(COLOR_WINDOWFRAME);
    const RECT sides[] = {
        {r.left, r.top, r.right, r.top + width},
        {r.left, r.bottom - width, r.right, r.bottom},
        {r.left, r.top, r.left + width, r.bottom},
        {r.right - width, r.top, r.right, r.bottom},
    };
    for (const RECT &side : sides)
        FillRect(dc, &side, brush);
}

// The parent is asked for the face's brush before each paint and may set
// the DC's text colour; a pushed face is always the highlight colour.
void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    HWND parent = GetParent(hwnd);
    auto brush = parent ? HBRUSH(SendMessageW(parent, WM_CTLCOLORBTN, WPARAM(dc), LPARAM(hwnd))) : nullptr;
    if (Pushed(hwnd))
        brush = HBRUSH(uintptr_t(COLOR_HIGHLIGHT + 1));
    else if (!brush)
        brush = HBRUSH(uintptr_t(COLOR_BTNFACE + 1));
    FillRect(dc, &client, brush);
    Frame(dc, client, IsDefault(hwnd) ? 2 : 1);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, FontOf(hwnd, kFontSlot));
    std::u16string text = TextOf(hwnd);
    DrawTextW(dc, text.c_str(), int(text.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

LRESULT OnMouse(HWND hwnd, UINT msg, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        SetCapture(hwnd);
        SetState(hwnd, BST_PUSHED, true);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd)
            SetState(hwnd, BST_PUSHED, Inside(hwnd, lParam));
        return 0;
    default: {
        if (GetCapture() != hwnd)
            return 0;
        bool click = Inside(hwnd, lParam);
        ReleaseCapture();
        SetState(hwnd, BST_PUSHED, false);
        if (click)
            Clicked(hwnd);
        return 0;
    }
    }
}

LRESULT OnKey(HWND hwnd, UINT msg, WPARAM vk)
{
    if (msg == WM_KEYDOWN && vk == VK_SPACE) {
        SetState(hwnd, BST_PUSHED, true);
    } else if (msg == WM_KEYUP && vk == VK_SPACE && Pushed(hwnd) && GetCapture() != hwnd) {
        SetState(hwnd, BST_PUSHED, false);
        Clicked(hwnd);
    } else if (msg == WM_KEYDOWN && vk == VK_RETURN) {
        Clicked(hwnd);
    }
    return 0;
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        return Supported(DWORD(cs->style) & BS_TYPEMASK) ? 0 : -1;
    }
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole face.
        return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return OnMouse(hwnd, msg, lParam);
    case WM_CAPTURECHANGED:
        SetState(hwnd, BST_PUSHED, false);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        return OnKey(hwnd, msg, wParam);
    case WM_SETFOCUS:
        SetState(hwnd, BST_FOCUS, true);
        return 0;
    case WM_KILLFOCUS:
        SetState(hwnd, BST_FOCUS, false);
        // A space held down is let go without a click.
        if (GetCapture() != hwnd)
            SetState(hwnd, BST_PUSHED, false);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETTEXT: {
        LRESULT set = DefWindowProcW(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return set;
    }
    case WM_SETFONT:
        SetFont(hwnd, kFontSlot, HFONT(wParam), BOOL(lParam));
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(hwnd, kFontSlot);
    case WM_GETDLGCODE:
        return DLGC_BUTTON | (IsDefault(hwnd) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_GETSTATE:
        return LRESULT(StateOf(hwnd) & kStateBits);
    case BM_SETSTATE:
        SetState(hwnd, BST_PUSHED, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
        SetWindowLongW(hwnd, GWL_STYLE, LONG((style & 0xFFFF0000u) | LOWORD(wParam)));
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(hwnd))
            Clicked(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

WNDCLASSW ButtonClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ButtonProc;
    wc.cbWndExtra = kExtraBytes;
    wc.lpszClassName = u"Button";
    return wc;
}

}  // namespace plat::controls
