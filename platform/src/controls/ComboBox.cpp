// The COMBOBOX control, drop-down list kind: a field showing the selection
// and a "ComboLBox" list that drops below it, or above it without room
// below. The list keeps the rows; the combo box passes its CB_ messages on
// as the list's LB_ ones and tells its parent of what the user does.
#include <algorithm>
#include <string>

#include "automation/PrivateMessages.h"
#include "controls/Controls.h"

namespace plat::controls {

namespace {

// Four LONG_PTR values in the window's extra bytes: the list's handle, the font, the full height
// asked for, field included, and the selection at the time the list opened.
constexpr int kListSlot = 0;
constexpr int kFontSlot = sizeof(LONG_PTR);
constexpr int kDroppedHeightSlot = 2 * sizeof(LONG_PTR);
constexpr int kOpenSelectionSlot = 3 * sizeof(LONG_PTR);
constexpr int kExtraBytes = 4 * sizeof(LONG_PTR);

HWND ListOf(HWND combo)
{
    return HWND(GetWindowLongPtrW(combo, kListSlot));
}

bool Dropped(HWND combo)
{
    // The list's visibility is itself the dropped state; there is no separate flag to keep in
    // step.
    return IsWindowVisible(ListOf(combo)) != FALSE;
}

int Selection(HWND combo)
{
    return int(SendMessageW(ListOf(combo), LB_GETCURSEL, 0, 0));
}

void Notify(HWND combo, WORD code)
{
    HWND parent = GetParent(combo);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), code), LPARAM(combo));
}

RECT WindowRectOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// The font's height + 8, scaled.
int FieldHeight(HWND combo)
{
    HDC dc = GetDC(combo);
    int eight = Scaled(dc, 8);
    ReleaseDC(combo, dc);
    return FontHeight(combo, kFontSlot) + eight;
}

void Resize(HWND combo, int height)
{
    RECT r = WindowRectOf(combo);
    // The new size comes back as WM_SIZE and so to FitField, which finds the height already right
    // and stops. Without that match the two would call each other endlessly.
    SetWindowPos(combo, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Any other height given to the window is the dropped list's.
void FitField(HWND combo)
{
    RECT r = WindowRectOf(combo);
    int field = FieldHeight(combo);
    if (r.bottom - r.top == field)
        return;
    // A combo box made 150 high with a field of 22 stores 150 and shrinks to 22. A height equal to
    // the field's is not stored, so shrinking does not overwrite the 150.
    SetWindowLongPtrW(combo, kDroppedHeightSlot, r.bottom - r.top);
    Resize(combo, field);
}

// ---- The dropped list ------------------------------------------------------

// Whole rows inside the height the combo box was given below its field, at
// least one; then below the field, above it when only that side has room,
// else on the roomier side with the rows that fit there.
RECT DroppedPlace(HWND combo, HWND list)
{
    RECT field = WindowRectOf(combo);
    int fieldHeight = field.bottom - field.top;
    // At least 1, as the row height is divided by below and the list may answer 0 or an error.
    int row = std::max(int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)), 1);
    // An empty list still gets one blank row, and the clamp below needs an upper bound no lower
    // than 1.
    int count = std::max(int(SendMessageW(list, LB_GETCOUNT, 0, 0)), 1);
    int border = 2 * GetSystemMetrics(SM_CYBORDER);
    int given = int(GetWindowLongPtrW(combo, kDroppedHeightSlot)) - fieldHeight;
    // With 150 stored, a field of 22, a border of 2 and rows of 16, (128 - 2) / 16 gives 7 rows; a
    // list of 5 entries shows 5.
    int rows = std::clamp((given - border) / row, 1, count);
    int screen = GetSystemMetrics(SM_CYSCREEN);
    int below = screen - field.bottom;
    int above = field.top;
    // Below wins if all the rows fit there. Above is used if they fit only there; if they fit on
    // neither side, the larger side is taken, and below on a tie.
    bool down = rows * row + border <= below || (rows * row + border > above && below >= above);
    int room = down ? below : above;
    // Cuts the rows only when they do not fit: 7 rows need 114, but with 60 below and 40 above the
    // list goes down with (60 - 2) / 16 = 3 rows, 50 high. One row is kept however little room
    // there is.
    rows = std::clamp((room - border) / row, 1, rows);
    int height = rows * row + border;
    int top = down ? field.bottom : field.top - height;
    return RECT{field.left, top, field.right, top + height};
}

void Open(HWND combo)
{
    if (Dropped(combo))
        return;
    // Sent before the list is measured, so rows the parent adds in answer to it count for the
    // size.
    Notify(combo, CBN_DROPDOWN);
    HWND list = ListOf(combo);
    // The parent's handler may have destroyed the combo box or opened the list itself, so all of
    // it is checked again.
    if (!IsWindow(combo) || !IsWindow(list) || Dropped(combo))
        return;
    int selection = Selection(combo);
    // Close compares with this value to report a change and puts it back on a cancel.
    SetWindowLongPtrW(combo, kOpenSelectionSlot, selection);
    RECT place = DroppedPlace(combo, list);
    SetWindowPos(list, HWND_TOPMOST, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Setting the same selection again brings its row into view at the list's new size; with none,
    // the list starts at its top.
    if (selection >= 0)
        SendMessageW(list, LB_SETCURSEL, WPARAM(selection), 0);
    else
        SendMessageW(list, LB_SETTOPINDEX, 0, 0);
    // While it shows, the list gets the mouse even for presses outside it, so a press on the field
    // goes to the list and not to WM_LBUTTONDOWN below.
    SetCapture(list);
    InvalidateRect(combo, nullptr, FALSE);
}

// The list is gone before the parent hears: SELCHANGE when the choice
// differs, SELENDOK, or SELENDCANCEL with the selection put back; then
// CLOSEUP.
void Close(HWND combo, bool chosen)
{
    HWND list = ListOf(combo);
    // Closing a closed list does nothing, so focus loss and disabling can call this without asking
    // first.
    if (!Dropped(combo))
        return;
    // Hiding comes before every notification, so a parent that moves the focus or closes the list
    // in its handler meets the check above and no second set of codes is sent.
    ShowWindow(list, SW_HIDE);
    if (GetCapture() == list)
        ReleaseCapture();
    InvalidateRect(combo, nullptr, FALSE);
    int before = int(GetWindowLongPtrW(combo, kOpenSelectionSlot));
    if (chosen) {
        // Opened on row 2 and closed on row 2 sends only SELENDOK and CLOSEUP; closed on row 3,
        // SELCHANGE comes first.
        if (Selection(combo) != before)
            Notify(combo, CBN_SELCHANGE);
        // Each code may lead the parent to destroy the combo box, so the window is tested again
        // before the next one.
        if (IsWindow(combo))
            Notify(combo, CBN_SELENDOK);
    } else {
        // Restored before the parent is told, so a handler that reads the selection finds the old
        // one. A stored -1 clears the selection.
        SendMessageW(list, LB_SETCURSEL, WPARAM(before), 0);
        Notify(combo, CBN_SELENDCANCEL);
    }
    if (IsWindow(combo))
        Notify(combo, CBN_CLOSEUP);
}

// ---- Painting --------------------------------------------------------------

// The button at the right: a downward triangle of rows on the face colour.
void PaintArrow(HDC dc, RECT button, bool enabled)
{
    FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge{button.left, button.top, button.left + 1, button.bottom};
    FillRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
    // Each row is 2 px narrower than the one above: a button 18 wide gives 6 rows, from 12 px down
    // to 2 px.
    int half = std::max((button.right - button.left) / 3, 1);
    int cx = (button.left + 1 + button.right) / 2;
    int top = (button.top + button.bottom) / 2 - half / 2;
    HBRUSH ink = GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < half; ++i) {
        RECT row{cx - half + i, top + i, cx + half - i, top + i + 1};
        FillRect(dc, &row, ink);
    }
}

std::u16string SelectedText(HWND combo)
{
    HWND list = ListOf(combo);
    int index = Selection(combo);
    // No selection takes the same way out as a failed length query: both are negative and give an
    // empty text.
    int length = index < 0 ? LB_ERR : int(SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0));
    if (length < 0)
        return {};
    // The extra character is room for the null that LB_GETTEXT writes. The text is then cut to the
    // length reported, with an error taken as 0.
    std::u16string text(size_t(length) + 1, u'\0');
    text.resize(size_t(std::max(int(SendMessageW(list, LB_GETTEXT, WPARAM(index), LPARAM(text.data()))), 0)));
    return text;
}

// A focused closed field shows its text as selected.
void Paint(HWND combo, HDC dc, RECT client)
{
    bool enabled = IsWindowEnabled(combo) != FALSE;
    // Set before the parent's brush is fetched, so a text colour put on the DC during that call
    // stays in force, unless the highlight below replaces it.
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    HBRUSH background = OwnerBrush(GetParent(combo), WM_CTLCOLORLISTBOX, combo, dc);
    FillRect(dc, &client, background);
    Frame(dc, client, 1);
    RECT button{client.right - GetSystemMetrics(SM_CXVSCROLL), client.top + 1, client.right - 1, client.bottom - 1};
    PaintArrow(dc, button, enabled);
    RECT text{client.left + 1, client.top + 1, button.left, client.bottom - 1};
    // While the list is open the highlight belongs to its row, so the field is drawn plain.
    if (enabled && GetFocus() == combo && !Dropped(combo)) {
        FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    text.left += Scaled(dc, 2);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, FontOf(combo, kFontSlot));
    std::u16string label = SelectedText(combo);
    // DT_NOPREFIX shows an "&" in a row's text as it is instead of underlining the next letter.
    DrawTextW(dc, label.c_str(), int(label.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

// ---- Messages --------------------------------------------------------------

struct Forward {
    UINT combo;
    UINT list;
    bool changes;  // the field shows it
};

// The parameters and the result pass through unchanged, so a pair belongs here only if both
// messages read them alike. The flag marks those that can alter the text in the field.
constexpr Forward kForwards[] = {
    {CB_ADDSTRING, LB_ADDSTRING, true},
    {CB_INSERTSTRING, LB_INSERTSTRING, true},
    {CB_DELETESTRING, LB_DELETESTRING, true},
    {CB_RESETCONTENT, LB_RESETCONTENT, true},
    {CB_SETCURSEL, LB_SETCURSEL, true},
    {CB_SELECTSTRING, LB_SELECTSTRING, true},
    {CB_GETCOUNT, LB_GETCOUNT, false},
    {CB_GETCURSEL, LB_GETCURSEL, false},
    {CB_GETLBTEXT, LB_GETTEXT, false},
    {CB_GETLBTEXTLEN, LB_GETTEXTLEN, false},
    {CB_FINDSTRING, LB_FINDSTRING, false},
    {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT, false},
    {CB_GETITEMDATA, LB_GETITEMDATA, false},
    {CB_SETITEMDATA, LB_SETITEMDATA, false},
};

const Forward *ForwardOf(UINT msg)
{
    for (const Forward &f : kForwards)
        if (f.combo == msg)
            return &f;
    return nullptr;
}

LRESULT Pass(HWND combo, const Forward &f, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = SendMessageW(ListOf(combo), f.list, wParam, lParam);
    // Only a repaint follows: a selection set by CB_SETCURSEL or CB_SELECTSTRING sends the parent
    // no CBN_SELCHANGE.
    if (f.changes)
        InvalidateRect(combo, nullptr, FALSE);
    return result;
}

bool IsNavigationKey(UINT vk)
{
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return false;
    }
}

// The list moves its own selection; a closed field tells the parent.
LRESULT OnKey(HWND combo, UINT vk)
{
    bool dropped = Dropped(combo);
    // F4 opens or closes; Return only closes, and on a closed field it falls through and is
    // ignored.
    if (vk == VK_F4 || (dropped && vk == VK_RETURN)) {
        dropped ? Close(combo, true) : Open(combo);
        return 0;
    }
    if (dropped && vk == VK_ESCAPE) {
        Close(combo, false);
        return 0;
    }
    if (!IsNavigationKey(vk))
        return 0;
    // Left and right act as up and down, so the list is sent only vertical keys.
    UINT listKey = vk == VK_LEFT ? VK_UP : vk == VK_RIGHT ? VK_DOWN : vk;
    int before = Selection(combo);
    SendMessageW(ListOf(combo), WM_KEYDOWN, listKey, 0);
    // With the list open the change is left for Close to report, or to undo on a cancel. On a
    // closed field, a key that moves nothing, such as down on the last row, tells the parent
    // nothing.
    if (dropped || Selection(combo) == before)
        return 0;
    InvalidateRect(combo, nullptr, FALSE);
    Notify(combo, CBN_SELCHANGE);
    return 0;
}

LRESULT Create(HWND combo, const CREATESTRUCTW &cs)
{
    DWORD style = DWORD(cs.style);
    // The low two style bits hold the kind. Any kind but the drop-down list, and either
    // owner-drawn style, makes the creation fail.
    if ((style & 0x3) != CBS_DROPDOWNLIST || (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
        return -1;
    // A popup can reach beyond the parent's edges, which a child window could not.
    // WS_EX_NOACTIVATE keeps a press on the list from activating it, which would take the focus
    // from the field and close the list.
    HWND list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, u"ComboLBox", u"",
                                WS_POPUP | WS_BORDER | WS_VSCROLL, cs.x, cs.y, cs.cx, cs.cy, combo, nullptr,
                                cs.hInstance, combo);
    if (!list)
        return -1;
    SetWindowLongPtrW(combo, kListSlot, LONG_PTR(list));
    // The list's scroll bar, not the field's.
    SetWindowLongW(combo, GWL_STYLE, LONG(style & ~DWORD(WS_VSCROLL | WS_HSCROLL)));
    // The height the creator asked for is still on the window at this point, so this call stores
    // it as the dropped height and shrinks the window to the field.
    FitField(combo);
    return 0;
}

LRESULT OnFocus(HWND combo, UINT msg)
{
    // Losing the focus cancels an open list, so its closing codes reach the parent before
    // CBN_KILLFOCUS.
    if (msg == WM_KILLFOCUS)
        Close(combo, false);
    InvalidateRect(combo, nullptr, FALSE);
    // The parent may have destroyed the combo box while handling those codes.
    if (IsWindow(combo))
        Notify(combo, msg == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
    return 0;
}

LRESULT ComboBoxProc(HWND combo, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Looked up before the switch, so a message in the table does not reach the cases below.
    if (const Forward *f = ForwardOf(msg))
        return Pass(combo, *f, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        return Create(combo, *reinterpret_cast<const CREATESTRUCTW *>(lParam));
    case WM_DESTROY:
        // The list is an owned popup and not a child, so it is taken down here with the field.
        DestroyWindow(ListOf(combo));
        return 0;
    case WM_PAINT:
        PaintWith(combo, [combo](HDC dc, RECT client) { Paint(combo, dc, client); });
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only flicker.
        return 1;
    case WM_SIZE:
        FitField(combo);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(combo);
        // Handlers run by SetFocus may send the focus elsewhere. The list opens only if the field
        // really has it, since losing it is what closes the list again.
        if (GetFocus() == combo)
            Open(combo);
        return 0;
    case WM_KEYDOWN:
        return OnKey(combo, UINT(wParam));
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return OnFocus(combo, msg);
    case WM_ENABLE:
        // A disabled field keeps no open list; closing this way puts the earlier selection back.
        if (!wParam)
            Close(combo, false);
        InvalidateRect(combo, nullptr, FALSE);
        return 0;
    case WM_GETTEXT:
        // The window's text is the selected row, here and for the length below, so the two agree;
        // without a selection it is empty.
        return CopyText(SelectedText(combo), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return LRESULT(SelectedText(combo).size());
    case WM_SETFONT:
        SetFont(combo, kFontSlot, HFONT(wParam), BOOL(lParam));
        SendMessageW(ListOf(combo), WM_SETFONT, wParam, FALSE);
        // The field follows the new font's height. Resize is called directly because FitField
        // would take the old field height for a new dropped height.
        Resize(combo, FieldHeight(combo));
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(combo, kFontSlot);
    case WM_GETDLGCODE:
        // While the list shows, Enter and Esc are its.
        return DLGC_WANTARROWS | (Dropped(combo) ? DLGC_WANTALLKEYS : 0);
    case CB_SHOWDROPDOWN:
        // Hiding the list by message counts as a cancel, so the selection made since it opened is
        // put back.
        wParam ? Open(combo) : Close(combo, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return Dropped(combo);
    case automation::WM_AUTO_LISTITEMS:
        return SendMessageW(ListOf(combo), msg, wParam, lParam);
    case automation::WM_AUTO_SHOWROW:
        // A row can be brought into view only while the list shows; a closed one answers FALSE.
        return Dropped(combo) ? SendMessageW(ListOf(combo), msg, wParam, lParam) : FALSE;
    case automation::WM_AUTO_DROPPEDLIST:
        return Dropped(combo) ? LRESULT(ListOf(combo)) : 0;
    default:
        return DefWindowProcW(combo, msg, wParam, lParam);
    }
}

}  // namespace

// Close is private to this source, so this is the way in for code elsewhere; it sends the parent
// the same codes in the same order.
void EndDrop(HWND combo, bool chosen)
{
    Close(combo, chosen);
}

WNDCLASSW ComboBoxClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ComboBoxProc;
    // Must cover the four slots above, as the window procedure reads and writes all of them.
    wc.cbWndExtra = kExtraBytes;
    wc.lpszClassName = u"ComboBox";
    return wc;
}

}  // namespace plat::controls
