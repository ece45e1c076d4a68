// The BUTTON control: push buttons, check boxes, radio buttons and group
// boxes. A press captures the mouse and a release inside clicks; a focused
// button is clicked by space, a push button by VK_RETURN too. A click
// moves an auto kind's check, then sends WM_COMMAND(MAKEWPARAM(id,
// BN_CLICKED), button) to the parent. Owner-drawn buttons are refused.
#include <string>

#include "controls/Controls.h"

namespace plat::controls {

namespace {

// The window's extra bytes hold two LONG_PTR values, the state word and then the font. Windows
// zeroes them at creation, so a new button starts unchecked, raised and without focus.
constexpr int kStateSlot = 0;
constexpr int kFontSlot = sizeof(LONG_PTR);
constexpr int kExtraBytes = 2 * sizeof(LONG_PTR);
// The check is kept as BST_ values in the low two bits (0, 1 or 2), so it can be masked out of the
// state word and returned as it is.
constexpr UINT kCheckBits = BST_CHECKED | BST_INDETERMINATE;
constexpr UINT kStateBits = kCheckBits | BST_PUSHED | BST_FOCUS;

DWORD KindOf(HWND hwnd)
{
    return DWORD(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

bool Supported(DWORD kind)
{
    // The kinds taken are 0 to BS_AUTORADIOBUTTON (9) except 8; BS_OWNERDRAW (11) lies above the
    // range.
    return kind <= BS_AUTORADIOBUTTON && kind != 8;
}

bool IsDefault(HWND hwnd)
{
    return KindOf(hwnd) == BS_DEFPUSHBUTTON;
}

bool IsPush(DWORD kind)
{
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

bool IsRadio(DWORD kind)
{
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool IsThreeState(DWORD kind)
{
    return kind == BS_3STATE || kind == BS_AUTO3STATE;
}

UINT StateOf(HWND hwnd)
{
    return UINT(GetWindowLongPtrW(hwnd, kStateSlot));
}

// Sets or clears the given bits and leaves the others. An unchanged word returns early, so a run
// of mouse moves inside a pressed button causes no repaints.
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

// SendMessageW returns only after the parent has handled the message, and the parent may destroy
// the button meanwhile. The callers here therefore notify as their last step on the window.
void Notify(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), LPARAM(hwnd));
}

UINT CheckOf(HWND hwnd)
{
    return StateOf(hwnd) & kCheckBits;
}

void SetCheck(HWND hwnd, UINT check)
{
    DWORD kind = KindOf(hwnd);
    // Push buttons and group boxes have no check, so BM_SETCHECK leaves them as they are.
    if (IsPush(kind) || kind == BS_GROUPBOX)
        return;
    // A kind with two states takes a higher value as checked: BST_INDETERMINATE (2) sent to a
    // check box is stored as 1.
    if (check > BST_CHECKED && !IsThreeState(kind))
        check = BST_CHECKED;
    // The old check is cleared first, since setting bits only adds them: going from 1 to 2 would
    // otherwise leave 3.
    SetState(hwnd, kCheckBits, false);
    SetState(hwnd, check & kCheckBits, true);
}

// The radio group: the siblings from the WS_GROUP control at or before the
// button up to the next WS_GROUP control.
HWND GroupStart(HWND hwnd)
{
    HWND start = hwnd;
    // Walks back through the siblings; if none carries WS_GROUP, the group begins at the first
    // sibling.
    while (!(GetWindowLongW(start, GWL_STYLE) & WS_GROUP)) {
        HWND previous = GetWindow(start, GW_HWNDPREV);
        if (!previous)
            break;
        start = previous;
    }
    return start;
}

void CheckInGroup(HWND hwnd)
{
    HWND sibling = GroupStart(hwnd);
    // The test comes after the step, so the WS_GROUP bit of the first control does not end the
    // walk at once. With A (WS_GROUP), B, C and D (WS_GROUP), a click on C clears A and B, skips C
    // and stops at D.
    do {
        // Siblings are asked by message what they are, because the group may hold labels or other
        // controls that must not get BM_SETCHECK.
        if (sibling != hwnd && SendMessageW(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
        sibling = GetWindow(sibling, GW_HWNDNEXT);
    } while (sibling && !(GetWindowLongW(sibling, GWL_STYLE) & WS_GROUP));
    SetCheck(hwnd, BST_CHECKED);
}

// An auto kind moves its own check before the parent hears of the click.
void Clicked(HWND hwnd)
{
    switch (KindOf(hwnd)) {
    case BS_AUTOCHECKBOX:
        // Only an exact BST_CHECKED turns off; otherwise the box turns on.
        SetCheck(hwnd, CheckOf(hwnd) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Steps through unchecked 0, checked 1, indeterminate 2 and back: (2 + 1) % 3 is 0.
        SetCheck(hwnd, (CheckOf(hwnd) + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        CheckInGroup(hwnd);
        break;
    // The kinds without "AUTO" keep their check here; changing it is left to the parent, through
    // BM_SETCHECK.
    default:
        break;
    }
    Notify(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lParam)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    // While the mouse is captured the point can lie left of or above the button, so the
    // coordinates must be read as signed. The right and bottom edges count as outside.
    int x = GET_X_LPARAM(lParam);
    int y = GET_Y_LPARAM(lParam);
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

// The parent is asked for the face's brush before each paint and may set
// the DC's text colour; a pushed face is always the highlight colour.
void PaintPush(HWND hwnd, HDC dc, RECT client)
{
    HWND parent = GetParent(hwnd);
    auto brush = parent ? HBRUSH(SendMessageW(parent, WM_CTLCOLORBTN, WPARAM(dc), LPARAM(hwnd))) : nullptr;
    // The parent has been asked even for a pushed face, so its text colour still applies. A system
    // colour index plus 1 is the form FillRect takes in place of a brush handle.
    if (Pushed(hwnd))
        brush = HBRUSH(uintptr_t(COLOR_HIGHLIGHT + 1));
    else if (!brush)
        brush = HBRUSH(uintptr_t(COLOR_BTNFACE + 1));
    FillRect(dc, &client, brush);
    Frame(dc, client, IsDefault(hwnd) ? 2 : 1);
    // Grey is set after the parent's turn, so a disabled button shows it whatever colour the
    // parent chose.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, FontOf(hwnd, kFontSlot));
    std::u16string text = TextOf(hwnd);
    DrawTextW(dc, text.c_str(), int(text.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
}

void DrawBox(HDC dc, const RECT &box, UINT check, COLORREF ink)
{
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    Frame(dc, box, 1);
    if (check == BST_UNCHECKED)
        return;
    if (check == BST_INDETERMINATE) {
        // The third state is a smaller grey square: a 13 px box gives an inset of 3 and a 7 px
        // square.
        int inset = (box.right - box.left) / 4;
        RECT inner{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset};
        FillRect(dc, &inner, GetSysColorBrush(COLOR_GRAYTEXT));
        return;
    }
    DrawTick(dc, box, ink);
}

void DrawRadio(HDC dc, const RECT &box, UINT check, HBRUSH ink)
{
    // Two discs make the ring: for a 13 px box the radius is 6, the inner disc has 5 and leaves a
    // one-pixel rim, and the dot of a checked button has 3.
    int radius = (box.right - box.left) / 2;
    POINT centre{box.left + radius, box.top + radius};
    FillDisc(dc, centre, radius, GetSysColorBrush(COLOR_WINDOWFRAME));
    FillDisc(dc, centre, radius - 1, GetSysColorBrush(COLOR_WINDOW));
    if (check != BST_UNCHECKED)
        FillDisc(dc, centre, radius / 2, ink);
}

UINT LabelFormat(DWORD style)
{
    // DT_VCENTER works only together with DT_SINGLELINE, which is why DrawLabel centres wrapped
    // text by itself.
    return (style & BS_MULTILINE) ? DT_LEFT | DT_WORDBREAK : DT_LEFT | DT_VCENTER | DT_SINGLELINE;
}

// A wrapped label is centred as a block.
void DrawLabel(HDC dc, const std::u16string &text, RECT area, DWORD style)
{
    UINT format = LabelFormat(style);
    if (style & BS_MULTILINE) {
        RECT measured = area;
        // DT_CALCRECT draws nothing and only sizes the copy. In an area 40 high, text measuring 24
        // leaves 16 spare and starts 8 lower; text taller than the area stays at the top.
        DrawTextW(dc, text.c_str(), int(text.size()), &measured, format | DT_CALCRECT);
        int spare = (area.bottom - area.top) - (measured.bottom - measured.top);
        if (spare > 0)
            area.top += spare / 2;
    }
    DrawTextW(dc, text.c_str(), int(text.size()), &area, format);
}

// Check boxes and radio buttons: the 13 px mark, scaled, centred in height,
// left of the label or right of it with BS_LEFTTEXT.
void PaintMarked(HWND hwnd, HDC dc, RECT client, int ink)
{
    DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
    int size = Scaled(dc, 13);
    int gap = Scaled(dc, 4);
    int top = client.top + ((client.bottom - client.top) - size) / 2;
    bool right = (style & BS_LEFTTEXT) != 0;
    int left = right ? client.right - size : client.left;
    RECT box{left, top, left + size, top + size};
    UINT check = CheckOf(hwnd);
    if (IsRadio(style & BS_TYPEMASK))
        DrawRadio(dc, box, check, GetSysColorBrush(ink));
    else
        DrawBox(dc, box, check, GetSysColor(ink));
    RECT label = client;
    // The label gets what the mark and the gap leave over, on whichever side the mark is not.
    if (right)
        label.right = box.left - gap;
    else
        label.left = box.right + gap;
    DrawLabel(dc, TextOf(hwnd), label, style);
}

// A frame under the label's middle, the label cut into its top edge.
void PaintGroupBox(HWND hwnd, HDC dc, RECT client, HBRUSH background)
{
    std::u16string text = TextOf(hwnd);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT frame = client;
    // The top edge runs through the middle of the label's line: with a text height of 16 it lies 8
    // below the client's top.
    frame.top += metrics.tmHeight / 2;
    Frame(dc, frame, 1);
    if (text.empty())
        return;
    int indent = Scaled(dc, 8);
    int pad = Scaled(dc, 2);
    RECT label{client.left + indent, client.top, client.right - indent, client.top + metrics.tmHeight};
    // This first call shrinks the rectangle to the text, so the fill below wipes only that stretch
    // of the top edge, plus a little on each side, before the label is drawn there.
    DrawTextW(dc, text.c_str(), int(text.size()), &label, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    RECT gap{label.left - pad, label.top, label.right + pad, label.bottom};
    FillRect(dc, &gap, background);
    DrawTextW(dc, text.c_str(), int(text.size()), &label, DT_LEFT | DT_SINGLELINE);
}

// Check boxes, radio buttons and group boxes take their colours from
// WM_CTLCOLORSTATIC, as statics do.
void PaintStaticKind(HWND hwnd, HDC dc, RECT client)
{
    // The brush is fetched before the grey text colour is set, so a colour the parent puts on the
    // DC does not override the disabled look.
    HBRUSH brush = StaticBrush(hwnd, dc);
    FillRect(dc, &client, brush);
    bool enabled = IsWindowEnabled(hwnd);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, FontOf(hwnd, kFontSlot));
    int ink = enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT;
    if (KindOf(hwnd) == BS_GROUPBOX)
        PaintGroupBox(hwnd, dc, client, brush);
    else
        PaintMarked(hwnd, dc, client, ink);
    SelectObject(dc, old);
}

void Paint(HWND hwnd, HDC dc, RECT client)
{
    if (IsPush(KindOf(hwnd)))
        PaintPush(hwnd, dc, client);
    else
        PaintStaticKind(hwnd, dc, client);
}

// A group box is only a frame: it takes neither the pen nor keys.
LRESULT OnMouse(HWND hwnd, UINT msg, LPARAM lParam)
{
    if (KindOf(hwnd) == BS_GROUPBOX)
        return 0;
    switch (msg) {
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        // With the capture, moves and the release still arrive when the pen slides off the button.
        SetCapture(hwnd);
        SetState(hwnd, BST_PUSHED, true);
        return 0;
    case WM_MOUSEMOVE:
        // Without the capture this is mere hovering. During a press the face rises when the pen
        // leaves and sinks again when it comes back.
        if (GetCapture() == hwnd)
            SetState(hwnd, BST_PUSHED, Inside(hwnd, lParam));
        return 0;
    default: {
        // A release whose press was made elsewhere, or whose capture was lost since, is no click.
        if (GetCapture() != hwnd)
            return 0;
        // The click is decided by where the release falls, before the capture goes: ReleaseCapture
        // sends WM_CAPTURECHANGED, which already clears the pushed bit.
        bool click = Inside(hwnd, lParam);
        ReleaseCapture();
        // The button is raised before Clicked, so it does not look pressed while the parent
        // handles the command, however long that takes.
        SetState(hwnd, BST_PUSHED, false);
        if (click)
            Clicked(hwnd);
        return 0;
    }
    }
}

LRESULT OnKey(HWND hwnd, UINT msg, WPARAM vk)
{
    if (KindOf(hwnd) == BS_GROUPBOX)
        return 0;
    if (msg == WM_KEYDOWN && vk == VK_SPACE) {
        // Key repeat sends this again and again while space is held; SetState ignores the repeats.
        SetState(hwnd, BST_PUSHED, true);
    } else if (msg == WM_KEYUP && vk == VK_SPACE && Pushed(hwnd) && GetCapture() != hwnd) {
        // The release counts only if the button is still pushed, so a space let go after the focus
        // came from elsewhere does nothing. While the mouse is captured, its own release decides
        // instead.
        SetState(hwnd, BST_PUSHED, false);
        Clicked(hwnd);
    } else if (msg == WM_KEYDOWN && vk == VK_RETURN && IsPush(KindOf(hwnd))) {
        // Return clicks on the way down, without the pushed look, so each repeated key-down
        // message is a click of its own.
        Clicked(hwnd);
    }
    return 0;
}

void NotifyFocus(HWND hwnd, WORD code)
{
    // Focus codes go only to parents that asked for them with BS_NOTIFY; BN_CLICKED does not
    // depend on that style.
    if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY)
        Notify(hwnd, code);
}

LRESULT DialogCode(HWND hwnd)
{
    DWORD kind = KindOf(hwnd);
    if (kind == BS_GROUPBOX)
        return DLGC_STATIC;
    // CheckInGroup relies on this flag to find the members of a radio group.
    if (IsRadio(kind))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (IsPush(kind))
        return DLGC_BUTTON | (kind == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    return DLGC_BUTTON;
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        // Answering WM_CREATE with -1 makes the window's creation fail, so an unsupported kind
        // gives its creator no window.
        return Supported(DWORD(cs->style) & BS_TYPEMASK) ? 0 : -1;
    }
    case WM_PAINT:
        PaintWith(hwnd, [hwnd](HDC dc, RECT client) { Paint(hwnd, dc, client); });
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole face.
        return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return OnMouse(hwnd, msg, lParam);
    case WM_CAPTURECHANGED:
        // Covers a capture taken away in the middle of a press: the button rises and no click
        // follows.
        SetState(hwnd, BST_PUSHED, false);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        return OnKey(hwnd, msg, wParam);
    case WM_SETFOCUS:
        SetState(hwnd, BST_FOCUS, true);
        NotifyFocus(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        SetState(hwnd, BST_FOCUS, false);
        // A space held down is let go without a click.
        if (GetCapture() != hwnd)
            SetState(hwnd, BST_PUSHED, false);
        NotifyFocus(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETTEXT: {
        // The default handler stores the text, so it must run before the repaint is asked for.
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
        return DialogCode(hwnd);
    case BM_GETCHECK:
        return LRESULT(CheckOf(hwnd));
    case BM_SETCHECK:
        SetCheck(hwnd, UINT(wParam));
        return 0;
    case BM_GETSTATE:
        return LRESULT(StateOf(hwnd) & kStateBits);
    case BM_SETSTATE:
        // Changes only the look; no click is sent.
        SetState(hwnd, BST_PUSHED, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
        // Replaces the low word, where the BS_ bits live, and keeps the WS_ bits above it:
        // 0x50010001 with a wParam of 0 becomes 0x50010000, turning a default push button into a
        // plain one.
        SetWindowLongW(hwnd, GWL_STYLE, LONG((style & 0xFFFF0000u) | LOWORD(wParam)));
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case BM_CLICK:
        // A click by message takes the same path as one by hand, check and parent included, but a
        // disabled button ignores it.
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
    // Must cover both slots above; a new slot needs a larger value here.
    wc.cbWndExtra = kExtraBytes;
    wc.lpszClassName = u"Button";
    return wc;
}

WNDCLASSW TTButtonClass()
{
    // The same procedure and extra bytes under a second class name, so a change to ButtonClass
    // reaches both.
    WNDCLASSW wc = ButtonClass();
    wc.lpszClassName = u"TTBUTTON";
    return wc;
}

}  // namespace plat::controls

extern "C" PLATFORM_API BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND button = GetDlgItem(dialog, id);
    if (!button)
        return FALSE;
    // TRUE means the control exists; whether its check changes is up to the control's own handling
    // of BM_SETCHECK.
    SendMessageW(button, BM_SETCHECK, check, 0);
    return TRUE;
}

extern "C" PLATFORM_API UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    // A missing control reads the same as an unchecked one.
    return button ? UINT(SendMessageW(button, BM_GETCHECK, 0, 0)) : BST_UNCHECKED;
}

extern "C" PLATFORM_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    if (first > last)
        return FALSE;
    // BM_SETCHECK changes a single button, so the others in the range are cleared one by one. Ids
    // without a control are skipped, and a check outside first to last leaves the whole range
    // clear.
    for (int id = first; id <= last; ++id)
        if (HWND button = GetDlgItem(dialog, id))
            SendMessageW(button, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
