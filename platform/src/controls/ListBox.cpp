// The LISTBOX control: one selection among strings, rows the font's height
// + 2 high, a window scroll bar when the rows overflow (WS_VSCROLL). With
// LBS_NOTIFY the parent hears of what the user does, never of what LB_
// messages do; a combo box's dropped list tells no one.
#include <algorithm>
#include <iterator>

#include "automation/PrivateMessages.h"
#include "controls/Controls.h"
#include "controls/ListBox.h"
#include "platform/automation.h"
#include "platform/commctrl.h"

namespace plat::controls {

namespace {

constexpr int kStateSlot = 0;
// The font's slot follows the state pointer in the window's extra bytes.
constexpr int kFontSlot = sizeof(LONG_PTR);
// Create fails the window for any of these, so the rest of the code can count on one selection,
// one column and rows of equal height.
constexpr DWORD kRefusedStyles =
    LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_MULTICOLUMN;

DWORD StyleOf(HWND hwnd)
{
    return DWORD(GetWindowLongW(hwnd, GWL_STYLE));
}

// The style is read at each insertion: a sort switched off later leaves the
// rows where they are and orders nothing after.
bool Sorted(HWND hwnd, const ListState &s)
{
    // A dropped list follows its combo box's CBS_SORT; its own LBS_SORT is not looked at.
    return s.combo ? (StyleOf(s.combo) & CBS_SORT) != 0 : (StyleOf(hwnd) & LBS_SORT) != 0;
}

int MeasureRow(HWND hwnd)
{
    // At least 1, because the row height is a divisor wherever pixels are turned into rows.
    return std::max(FontHeight(hwnd, kFontSlot) + 2, 1);
}

RECT ClientOf(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    return client;
}

int VisibleRows(HWND hwnd, const ListState &s)
{
    // Whole rows only: a client 50 pixels high with rows of 16 counts 3, though Paint also draws
    // the part of a fourth. It is at least 1, so paging and scrolling into view work in a very low
    // window too.
    return std::max(int(ClientOf(hwnd).bottom) / s.rowHeight, 1);
}

void UpdateScrollBar(HWND hwnd, const ListState &s)
{
    if (!s.scrolls)
        return;
    // A scroll bar's last position is its maximum less the page plus 1. With 10 rows and 4 visible
    // that is 9 - 4 + 1 = 6, the first row of the last page.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(s.items.Count() - 1, 0),
                    UINT(VisibleRows(hwnd, s)), s.items.Top(), 0};
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

void SetTop(HWND hwnd, ListState &s, int top)
{
    // The scroll bar is updated from items.Top() after this call, not from the row asked for, so
    // it shows the position the items settled on.
    s.items.SetTop(top, VisibleRows(hwnd, s));
    UpdateScrollBar(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// After the rows changed: the first row stays where a page can show.
void Refresh(HWND hwnd, ListState &s)
{
    SetTop(hwnd, s, s.items.Top());
}

// Scrolls by the least that shows the row. With top 5 and 4 visible rows, row 3 makes the top 3,
// and row 10 makes it 10 - 4 + 1 = 7, showing rows 7 to 10. A row already in view leaves the top
// alone.
void EnsureVisible(HWND hwnd, ListState &s, int index)
{
    int visible = VisibleRows(hwnd, s);
    int top = s.items.Top();
    if (index < top)
        top = index;
    else if (index >= top + visible)
        top = index - visible + 1;
    SetTop(hwnd, s, top);
}

RECT RowRect(HWND hwnd, const ListState &s, int index)
{
    // Rows scrolled off the top get a negative y and rows below the page lie past the client area;
    // nothing is clipped here.
    int y = (index - s.items.Top()) * s.rowHeight;
    return RECT{0, y, ClientOf(hwnd).right, y + s.rowHeight};
}

}  // namespace

// Null until Create has stored the state and again once Destroy has cleared the slot. Code that
// has sent a notification compares this with its own state to learn whether the list is still
// there.
ListState *ListStateOf(HWND hwnd)
{
    return reinterpret_cast<ListState *>(GetWindowLongPtrW(hwnd, kStateSlot));
}

int ListRowAt(HWND hwnd, const ListState &s, POINT p)
{
    RECT client = ClientOf(hwnd);
    // Points above the list have to be refused before the division, which rounds towards zero: -5
    // / 16 is 0 and would hit the top row.
    if (p.x < 0 || p.x >= client.right || p.y < 0 || p.y >= client.bottom)
        return -1;
    int row = s.items.Top() + p.y / s.rowHeight;
    return s.items.Valid(row) ? row : -1;
}

// Selects without telling the parent, as LB_ messages need; UserSelect is the way that notifies.
// An index of -1 clears the selection and does not scroll.
void ListSelect(HWND hwnd, ListState &s, int index)
{
    s.items.Select(index);
    if (index >= 0)
        EnsureVisible(hwnd, s, index);
    InvalidateRect(hwnd, nullptr, FALSE);
}

namespace {

void Notify(HWND hwnd, const ListState &s, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (s.combo || !parent || !(StyleOf(hwnd) & LBS_NOTIFY))
        return;
    // SendMessageW returns only after the parent has handled the notification, and the parent may
    // destroy the list meanwhile. Callers must not touch the state afterwards without checking
    // ListStateOf again.
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), LPARAM(hwnd));
}

void UserSelect(HWND hwnd, ListState &s, int index)
{
    // Compared before ListSelect overwrites the old selection. Choosing the selected row again
    // still scrolls it into view but sends no LBN_SELCHANGE.
    bool changed = index != s.items.Selection();
    ListSelect(hwnd, s, index);
    if (changed)
        Notify(hwnd, s, LBN_SELCHANGE);
}

// ---- Painting ------------------------------------------------------------

// A dropped list takes its colours where its combo box does.
HWND ColourOwner(HWND hwnd, const ListState &s)
{
    return GetParent(s.combo ? s.combo : hwnd);
}

void PaintRow(HWND hwnd, HDC dc, const ListState &s, int index, HBRUSH background)
{
    RECT row = RowRect(hwnd, s, index);
    bool selected = index == s.items.Selection();
    COLORREF normal = 0;
    if (selected) {
        FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        normal = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        FillRect(dc, &row, background);
    }
    const std::u16string &text = s.items.Text(index);
    RECT label{row.left + Scaled(dc, 2), row.top, row.right, row.bottom};
    DrawTextW(dc, text.c_str(), int(text.size()), &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (!selected)
        return;
    // The rows that follow are drawn in whatever colour the DC holds, so the one Paint set up has
    // to come back.
    SetTextColor(dc, normal);
    if (GetFocus() == hwnd)
        DrawFocusRect(dc, &row);
}

void Paint(HWND hwnd, HDC dc, RECT client)
{
    const ListState *s = ListStateOf(hwnd);
    if (!s)
        return;
    // The default colour goes in before the owner is asked for its brush, so a text colour the
    // owner sets in the DC is the one that stays.
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    HBRUSH background = OwnerBrush(ColourOwner(hwnd, *s), WM_CTLCOLORLISTBOX, hwnd, dc);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, FontOf(hwnd, kFontSlot));
    int index = s->items.Top();
    int y = 0;
    // Runs while a row's top is inside the client area, so a last row that fits only in part is
    // drawn too.
    for (; s->items.Valid(index) && y < client.bottom; ++index, y += s->rowHeight)
        PaintRow(hwnd, dc, *s, index, background);
    // The space below the last row must be filled here, because WM_ERASEBKGND erases nothing.
    RECT rest{client.left, y, client.right, client.bottom};
    if (rest.top < rest.bottom)
        FillRect(dc, &rest, background);
    SelectObject(dc, old);
}

// ---- Input ---------------------------------------------------------------

// Where a navigation key moves the selection; -1 for any other key.
int KeyTarget(HWND hwnd, const ListState &s, UINT vk)
{
    int count = s.items.Count();
    int current = s.items.Selection();
    // One row less than a page, so a row of the old page stays in view: with 4 visible rows,
    // VK_NEXT goes from 5 to 8.
    int page = std::max(VisibleRows(hwnd, s) - 1, 1);
    int target;
    switch (vk) {
    case VK_UP:
        target = current - 1;
        break;
    case VK_DOWN:
        target = current + 1;
        break;
    case VK_PRIOR:
        target = current - page;
        break;
    case VK_NEXT:
        target = current + page;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    default:
        return -1;
    }
    // The clamp also serves a list with no selection, where current is -1: VK_DOWN gives 0, and
    // VK_UP gives -2, which becomes 0. An empty list gives -1, since it has no row to go to.
    return count ? std::clamp(target, 0, count - 1) : -1;
}

LRESULT OnKey(HWND hwnd, ListState &s, UINT vk)
{
    int target = KeyTarget(hwnd, s, vk);
    if (target >= 0)
        UserSelect(hwnd, s, target);
    return 0;
}

LRESULT OnPress(HWND hwnd, ListState &s, UINT msg, LPARAM lParam)
{
    // SetFocus sends WM_SETFOCUS before it returns, and that handler notifies the parent.
    SetFocus(hwnd);
    // The parent may have destroyed the list on LBN_SETFOCUS, or on the change.
    if (ListStateOf(hwnd) != &s)
        return 0;
    // Captured even when the press hits no row, so a drag that begins below the last row can still
    // select once it reaches one.
    SetCapture(hwnd);
    int row = ListRowAt(hwnd, s, PointOf(lParam));
    if (row < 0)
        return 0;
    UserSelect(hwnd, s, row);
    // UserSelect may have notified the parent, so the state is checked a second time before it is
    // used.
    if (msg == WM_LBUTTONDBLCLK && ListStateOf(hwnd) == &s)
        Notify(hwnd, s, LBN_DBLCLK);
    return 0;
}

LRESULT OnDrag(HWND hwnd, ListState &s, LPARAM lParam)
{
    // The capture OnPress took stands for the held button; without it, mouse moves select nothing.
    // Off the rows the selection stays as it was.
    if (GetCapture() != hwnd)
        return 0;
    int row = ListRowAt(hwnd, s, PointOf(lParam));
    if (row >= 0)
        UserSelect(hwnd, s, row);
    return 0;
}

// Gives the row asked for without clamping it: SB_LINEUP at the top gives -1, and SB_BOTTOM gives
// the count, one past the last row. Paging moves by all the visible rows, unlike the keys, which
// keep one.
int ScrollTarget(HWND hwnd, const ListState &s, WPARAM wParam)
{
    int top = s.items.Top();
    int page = VisibleRows(hwnd, s);
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        return top - 1;
    case SB_LINEDOWN:
        return top + 1;
    case SB_PAGEUP:
        return top - page;
    case SB_PAGEDOWN:
        return top + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return HIWORD(wParam);
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return s.items.Count();
    default:
        return top;
    }
}

// The height trimmed to whole rows unless LBS_NOINTEGRALHEIGHT; a dropped
// list is sized by its combo box.
void FitHeight(HWND hwnd, const ListState &s)
{
    if (s.combo || (StyleOf(hwnd) & LBS_NOINTEGRALHEIGHT))
        return;
    int height = ClientOf(hwnd).bottom;
    int extra = height % s.rowHeight;
    // A client area no higher than one row is left alone, as trimming a lower one would leave it
    // no height at all.
    if (height <= s.rowHeight || extra == 0)
        return;
    RECT window{};
    GetWindowRect(hwnd, &window);
    // The excess of the client area comes off the window's height, so the borders keep their size:
    // a client of 100 with rows of 16 loses 4 and becomes 96. The WM_SIZE this causes finds
    // nothing left to trim, which ends the recursion.
    SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Messages ------------------------------------------------------------

LRESULT CopyText(const ListState &s, int index, LPARAM buffer)
{
    // The message carries no buffer size, so the caller's buffer must hold LB_GETTEXTLEN's count
    // plus one for the terminator. The result leaves the terminator out.
    if (!s.items.Valid(index) || !buffer)
        return LB_ERR;
    const std::u16string &text = s.items.Text(index);
    std::copy(text.begin(), text.end(), reinterpret_cast<LPWSTR>(buffer));
    reinterpret_cast<LPWSTR>(buffer)[text.size()] = 0;
    return LRESULT(text.size());
}

LRESULT ItemFromPoint(HWND hwnd, const ListState &s, POINT p)
{
    RECT client = ClientOf(hwnd);
    int last = std::max(s.items.Count() - 1, 0);
    // Any point above the client area counts as the row before the top one, and the clamp below
    // turns that into the top row. With top 5 and last row 7, a point in the fourth row's place
    // gives 8, answered as row 7 with the high word 1.
    int row = s.items.Top() + (p.y >= 0 ? p.y / s.rowHeight : -1);
    bool outside = p.x < 0 || p.x >= client.right || p.y < 0 || p.y >= client.bottom || row > last;
    return MAKELRESULT(std::clamp(row, s.items.Top(), last), outside ? 1 : 0);
}

// The caller's change to the items is evaluated as the result argument, before this body runs, so
// Refresh already sees the new rows. It runs after a failed change too.
LRESULT Changed(HWND hwnd, ListState &s, LRESULT result)
{
    Refresh(hwnd, s);
    return result;
}

LRESULT SetSelection(HWND hwnd, ListState &s, int index)
{
    // -1 is a valid request that clears the selection. It is also returned then, and equals
    // LB_ERR, so the result alone does not tell the two apart.
    if (index != -1 && !s.items.Valid(index))
        return LB_ERR;
    ListSelect(hwnd, s, index);
    return index;
}

LRESULT OnListMessage(HWND hwnd, ListState &s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    int index = int(wParam);
    auto text = reinterpret_cast<LPCWSTR>(lParam);
    switch (msg) {
    case LB_ADDSTRING:
        return Changed(hwnd, s, s.items.Add(text, Sorted(hwnd, s)));
    case LB_INSERTSTRING:
        return Changed(hwnd, s, s.items.Insert(index, text));
    case LB_DELETESTRING:
        return Changed(hwnd, s, s.items.Delete(index));
    case LB_RESETCONTENT:
        s.items.Reset();
        return Changed(hwnd, s, LB_OKAY);
    case LB_SETCURSEL:
        return SetSelection(hwnd, s, index);
    case LB_GETCURSEL:
        return s.items.Selection();
    case LB_GETSEL:
        return s.items.Valid(index) ? LRESULT(index == s.items.Selection()) : LB_ERR;
    case LB_GETTEXT:
        return CopyText(s, index, lParam);
    case LB_GETTEXTLEN:
        return s.items.Valid(index) ? LRESULT(s.items.Text(index).size()) : LB_ERR;
    case LB_GETCOUNT:
        return s.items.Count();
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return s.items.Find(index, text, msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        // The same inexact search as LB_FINDSTRING; when nothing matches, the selection stays.
        int found = s.items.Find(index, text, false);
        return found == LB_ERR ? LB_ERR : SetSelection(hwnd, s, found);
    }
    case LB_GETTOPINDEX:
        return s.items.Top();
    case LB_SETTOPINDEX:
        if (!s.items.Valid(index))
            return LB_ERR;
        SetTop(hwnd, s, index);
        return LB_OKAY;
    case LB_GETITEMRECT:
        if (!s.items.Valid(index) || !lParam)
            return LB_ERR;
        *reinterpret_cast<RECT *>(lParam) = RowRect(hwnd, s, index);
        return LB_OKAY;
    case LB_GETITEMDATA:
        return s.items.Valid(index) ? s.items.Data(index) : LB_ERR;
    case LB_SETITEMDATA:
        if (!s.items.Valid(index))
            return LB_ERR;
        s.items.SetData(index, lParam);
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        return s.rowHeight;
    // Handled lets through only the messages of kListMessages, so this is the one left. A message
    // added there without a case here would be answered as a point query.
    default:  // LB_ITEMFROMPOINT
        return ItemFromPoint(hwnd, s, PointOf(lParam));
    }
}

// ---- The automation's messages ---------------------------------------------

RECT ToScreen(HWND hwnd, RECT r)
{
    // A RECT is laid out as two POINTs, and a null target window means the screen.
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

LRESULT ListRows(HWND hwnd, const ListState &s, LPARAM lParam)
{
    // The sender passes the address of a vector, which is emptied and refilled with one entry per
    // row. Rows scrolled out of view are included, with rectangles outside the client area.
    auto *rows = reinterpret_cast<std::vector<AUTO_LIST_ITEM> *>(lParam);
    if (!rows)
        return FALSE;
    rows->clear();
    for (int i = 0; i < s.items.Count(); ++i) {
        UINT state = i == s.items.Selection() ? LVIS_SELECTED : 0;
        rows->push_back(AUTO_LIST_ITEM{i, {s.items.Text(i)}, state, s.items.Data(i), ToScreen(hwnd, RowRect(hwnd, s, i))});
    }
    return TRUE;
}

// Brings the row into view as the scroll bar would, through WM_VSCROLL.
LRESULT ShowRow(HWND hwnd, ListState &s, int index, LPARAM lParam)
{
    if (!s.items.Valid(index) || !lParam)
        return FALSE;
    int top = s.items.Top();
    int visible = VisibleRows(hwnd, s);
    // The same least scroll as in EnsureVisible, sent only when the top has to move. The rectangle
    // is worked out after it, since scrolling shifts every row.
    int wanted = index < top ? index : index >= top + visible ? index - visible + 1 : top;
    if (wanted != top)
        SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, wanted), 0);
    *reinterpret_cast<RECT *>(lParam) = ToScreen(hwnd, RowRect(hwnd, s, index));
    return TRUE;
}

constexpr UINT kListMessages[] = {
    LB_ADDSTRING,   LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_SETCURSEL,
    LB_GETSEL,      LB_GETCURSEL,    LB_GETTEXT,      LB_GETTEXTLEN,   LB_GETCOUNT,
    LB_SELECTSTRING, LB_GETTOPINDEX, LB_FINDSTRING,   LB_SETTOPINDEX,  LB_GETITEMRECT,
    LB_GETITEMDATA, LB_SETITEMDATA,  LB_GETITEMHEIGHT, LB_FINDSTRINGEXACT, LB_ITEMFROMPOINT,
};

bool Handled(UINT msg)
{
    return std::find(std::begin(kListMessages), std::end(kListMessages), msg) != std::end(kListMessages);
}

LRESULT Create(HWND hwnd, const CREATESTRUCTW &cs)
{
    // -1 from WM_CREATE makes the window's creation fail. No state exists yet, so there is none to
    // free.
    if (DWORD(cs.style) & kRefusedStyles)
        return -1;
    // The window owns its state from here until WM_DESTROY.
    auto *state = new ListState;
    state->scrolls = (DWORD(cs.style) & WS_VSCROLL) != 0;
    state->rowHeight = MeasureRow(hwnd);
    // The row height is set before the state is stored, since a message that finds the state may
    // divide by it.
    SetWindowLongPtrW(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(state));
    UpdateScrollBar(hwnd, *state);
    return 0;
}

void Destroy(HWND hwnd)
{
    delete ListStateOf(hwnd);
    // With the slot cleared, messages that arrive after WM_DESTROY go to DefWindowProcW, and
    // OnPress can tell that its state is gone.
    SetWindowLongPtrW(hwnd, kStateSlot, 0);
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
        return Create(hwnd, *reinterpret_cast<const CREATESTRUCTW *>(lParam));
    ListState *s = ListStateOf(hwnd);
    // Messages come before WM_CREATE and after WM_DESTROY as well, and everything below needs the
    // state.
    if (!s)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (Handled(msg))
        return OnListMessage(hwnd, *s, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        Destroy(hwnd);
        return 0;
    case WM_PAINT:
        PaintWith(hwnd, [hwnd](HDC dc, RECT client) { Paint(hwnd, dc, client); });
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area.
        return 1;
    case WM_SIZE:
        // The height is fitted first, so that Refresh counts the visible rows of the final size.
        FitHeight(hwnd, *s);
        Refresh(hwnd, *s);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return OnPress(hwnd, *s, msg, lParam);
    case WM_MOUSEMOVE:
        return OnDrag(hwnd, *s, lParam);
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_KEYDOWN:
        return OnKey(hwnd, *s, UINT(wParam));
    case WM_VSCROLL:
        SetTop(hwnd, *s, ScrollTarget(hwnd, *s, wParam));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle on the selected row depends on GetFocus, so gaining or losing the
        // focus needs a repaint. It is requested before Notify, after which the state may be gone.
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, *s, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        SetFont(hwnd, kFontSlot, HFONT(wParam), BOOL(lParam));
        // Measured after SetFont, because MeasureRow reads the font from its slot. The new row
        // height then changes both the fitted height and the number of visible rows.
        s->rowHeight = MeasureRow(hwnd);
        FitHeight(hwnd, *s);
        Refresh(hwnd, *s);
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(hwnd, kFontSlot);
    case WM_GETDLGCODE:
        // Tells a dialog to leave the arrow keys and characters to the list instead of moving the
        // focus with them.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case automation::WM_AUTO_LISTITEMS:
        return ListRows(hwnd, *s, lParam);
    case automation::WM_AUTO_SHOWROW:
        return ShowRow(hwnd, *s, int(wParam), lParam);
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

WNDCLASSW ListBoxClass()
{
    WNDCLASSW wc{};
    // Without this style Windows sends a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK, and
    // LBN_DBLCLK would not be sent.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ListBoxProc;
    // Has to cover both the state slot and the font slot.
    wc.cbWndExtra = kListExtraBytes;
    wc.lpszClassName = u"ListBox";
    return wc;
}

}  // namespace plat::controls
