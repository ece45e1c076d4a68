// The list view ("SysListView32"): rows of texts in columns, a state per row,
// and WM_NOTIFY to the parent for every state change, deletion, tap and key.
// Every notification may call back into the control or destroy it, so a row
// is found again by its id after each one and nothing goes on once the
// window is gone.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "automation/PrivateMessages.h"
#include "controls/Controls.h"
#include "controls/ListView.h"
#include "platform/automation.h"
#include "platform/kernel.h"
#include "platform/wstring.h"

namespace plat::controls {

namespace {

constexpr int kViewSlot = 0;
constexpr int kFontSlot = sizeof(LONG_PTR);
constexpr UINT kStateBits = LVIS_FOCUSED | LVIS_SELECTED | LVIS_DROPHILITED;
constexpr int kDragPixels = 4;

// A press being followed from WM_LBUTTONDOWN to its release.
struct Press {
    bool active = false;
    int row = -1;
    POINT at{};
};

// A stable merge sort, bottom up: a row goes before an earlier one only when
// it is strictly less, whatever the comparison's consistency.
template <class Less>
std::vector<ListRow> MergeSorted(std::vector<ListRow> rows, Less less)
{
    std::vector<ListRow> merged(rows.size());
    for (size_t width = 1; width < rows.size(); width *= 2) {
        for (size_t left = 0; left < rows.size(); left += 2 * width) {
            size_t middle = std::min(left + width, rows.size());
            size_t right = std::min(left + 2 * width, rows.size());
            size_t a = left, b = middle, out = left;
            while (a < middle && b < right)
                merged[out++] = less(rows[b], rows[a]) ? rows[b++] : rows[a++];
            while (a < middle)
                merged[out++] = rows[a++];
            while (b < right)
                merged[out++] = rows[b++];
        }
        rows.swap(merged);
    }
    return rows;
}

class Control {
public:
    explicit Control(HWND hwnd) : view(hwnd) {}

    HWND Hwnd() const { return view.Hwnd(); }
    bool Alive() const { return !destroyed; }

    LRESULT Notify(NMHDR *hdr, UINT code) { return NotifyParent(Hwnd(), hdr, code); }

    LRESULT NotifyRow(UINT code, int row, UINT newState = 0, UINT oldState = 0, UINT changed = 0, POINT at = {})
    {
        NMLISTVIEW nm{};
        nm.iItem = row;
        nm.uNewState = newState;
        nm.uOldState = oldState;
        nm.uChanged = changed;
        nm.ptAction = at;
        nm.lParam = view.Valid(row) ? view.rows[size_t(row)].lParam : 0;
        return Notify(&nm.hdr, code);
    }

    void Activate(UINT code, int row, POINT at)
    {
        NMITEMACTIVATE nm{};
        nm.iItem = row;
        nm.ptAction = at;
        if (view.Valid(row)) {
            nm.uNewState = view.rows[size_t(row)].state;
            nm.lParam = view.rows[size_t(row)].lParam;
        }
        Notify(&nm.hdr, code);
    }

    void InvalidateRow(int row)
    {
        RECT r = view.RowRect(row);
        RECT client{};
        GetClientRect(Hwnd(), &client);
        r.right = client.right;
        InvalidateRect(Hwnd(), &r, TRUE);
    }

    // A state change the parent allowed, to be made on its row.
    struct Allowed {
        uint64_t id;
        UINT mask;
        UINT bits;
    };

    // Asks the parent about one row's change; nothing when it refused.
    std::optional<Allowed> Ask(int row, UINT state, UINT mask)
    {
        if (!view.Valid(row))
            return std::nullopt;
        Allowed change{view.rows[size_t(row)].id, mask, state & mask & kStateBits};
        UINT old = view.rows[size_t(row)].state;
        UINT now = (old & ~mask) | change.bits;
        if (now != old && NotifyRow(LVN_ITEMCHANGING, row, now, old, LVIF_STATE))
            return std::nullopt;
        return change;
    }

    // Makes an allowed change on the row as it is now, which the parent may
    // have changed meanwhile; false when the row went.
    bool Make(const Allowed &change)
    {
        int row = Find(change.id);
        if (!Alive() || row < 0)
            return false;
        UINT old = view.rows[size_t(row)].state;
        UINT now = (old & ~change.mask) | change.bits;
        if (now == old)
            return true;
        view.rows[size_t(row)].state = now;
        InvalidateRow(row);
        NotifyRow(LVN_ITEMCHANGED, row, now, old, LVIF_STATE);
        return true;
    }

    bool ChangeState(int row, UINT state, UINT mask)
    {
        std::optional<Allowed> change = Ask(row, state, mask);
        return change && Make(*change);
    }

    int Find(uint64_t id) const
    {
        for (int i = 0; i < view.Count(); ++i)
            if (view.rows[size_t(i)].id == id)
                return i;
        return -1;
    }

    int HolderOtherThan(uint64_t keep, UINT bits) const
    {
        for (int i = 0; i < view.Count(); ++i)
            if (view.rows[size_t(i)].id != keep && (view.rows[size_t(i)].state & bits))
                return i;
        return -1;
    }

    // Clears `bits` on every row but `keep`, up to the first refusal; false
    // when another row still holds them.
    bool ClearOthers(uint64_t keep, UINT bits)
    {
        for (int i = 0; i < view.Count() && Alive(); ++i) {
            const ListRow &row = view.rows[size_t(i)];
            if (row.id != keep && (row.state & bits) && !ChangeState(i, 0, bits))
                break;
        }
        return Alive() && HolderOtherThan(keep, bits) < 0;
    }

    // A row's state, with the bits in `exclusive` taken from every other
    // row. The row is asked first; it takes nothing when it or a row that
    // would lose a bit refuses, so that one row keeps each exclusive bit.
    bool SetRowState(int row, UINT state, UINT mask, UINT exclusive)
    {
        std::optional<Allowed> change = Ask(row, state, mask);
        if (!change)
            return false;
        UINT taking = change->bits & exclusive;
        if (taking && !ClearOthers(change->id, taking))
            return false;
        if (!Make(*change))
            return false;
        if (change->bits & LVIS_SELECTED)
            view.mark = Find(change->id);
        return true;
    }

    // As LVM_SETITEMSTATE sets it: one focused row, one selected row with
    // LVS_SINGLESEL, and the selection mark on the row last selected.
    bool SetRowState(int row, UINT state, UINT mask)
    {
        UINT single = (view.Style() & LVS_SINGLESEL) ? LVIS_SELECTED : 0;
        return SetRowState(row, state, mask, LVIS_FOCUSED | single);
    }

    // Every row at once: neither focus nor a single selection is given to
    // them all.
    bool SetAllStates(UINT state, UINT mask)
    {
        UINT setting = state & mask;
        if (view.Style() & LVS_SINGLESEL)
            setting &= ~UINT(LVIS_SELECTED);
        setting &= ~UINT(LVIS_FOCUSED);
        UINT clearing = mask & ~state;
        for (int i = 0; i < view.Count() && Alive(); ++i)
            ChangeState(i, setting, setting | clearing);
        return true;
    }

    // What a tap or an arrow does: this row alone selected and focused.
    void Choose(int row)
    {
        UINT both = LVIS_SELECTED | LVIS_FOCUSED;
        SetRowState(row, both, both, both);
    }

    int Focused() const
    {
        for (int i = 0; i < view.Count(); ++i)
            if (view.rows[size_t(i)].state & LVIS_FOCUSED)
                return i;
        return -1;
    }

    // ---- Scrolling ----

    int MaxTop() const { return std::max(view.Count() - view.PageRows(), 0); }

    // Showing or hiding the bar changes the page it holds, so a second pass
    // settles it; the WM_SIZE the bar causes meanwhile is already in hand.
    void UpdateScrollBar()
    {
        if (updatingBar)
            return;
        updatingBar = true;
        for (int pass = 0; pass < 2; ++pass) {
            int page = view.PageRows();
            view.top = std::clamp(view.top, 0, MaxTop());
            SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(view.Count() - 1, 0),
                            UINT(page), view.top, 0};
            SetScrollInfo(Hwnd(), SB_VERT, &info, TRUE);
            if (view.PageRows() == page)
                break;
        }
        updatingBar = false;
    }

    void ScrollTo(int top)
    {
        top = std::clamp(top, 0, MaxTop());
        if (top == view.top)
            return;
        view.top = top;
        UpdateScrollBar();
        InvalidateRect(Hwnd(), nullptr, TRUE);
    }

    // The top row that shows `row` whole, moving as little as it can.
    int TopShowing(int row) const
    {
        if (row < view.top)
            return row;
        if (row >= view.top + view.PageRows())
            return row - view.PageRows() + 1;
        return view.top;
    }

    void OnVScroll(WORD code, int pos)
    {
        switch (code) {
        case SB_LINEUP:
            ScrollTo(view.top - 1);
            break;
        case SB_LINEDOWN:
            ScrollTo(view.top + 1);
            break;
        case SB_PAGEUP:
            ScrollTo(view.top - view.PageRows());
            break;
        case SB_PAGEDOWN:
            ScrollTo(view.top + view.PageRows());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            ScrollTo(pos);
            break;
        case SB_TOP:
            ScrollTo(0);
            break;
        case SB_BOTTOM:
            ScrollTo(MaxTop());
            break;
        default:
            break;
        }
    }

    bool EnsureVisible(int row, bool partialOk)
    {
        if (!view.Valid(row))
            return false;
        RECT client{};
        GetClientRect(Hwnd(), &client);
        RECT r = view.RowRect(row);
        bool partlyShown = r.bottom > view.RowsTop() && r.top < client.bottom;
        if (!(partialOk && partlyShown))
            ScrollTo(TopShowing(row));
        return true;
    }

    // ---- Rows ----

    int SortedPosition(const std::u16string &text) const
    {
        DWORD style = view.Style();
        bool ascending = style & LVS_SORTASCENDING;
        bool descending = style & LVS_SORTDESCENDING;
        int i = 0;
        for (; i < view.Count(); ++i) {
            int order = lstrcmpiW(view.rows[size_t(i)].Text(0).c_str(), text.c_str());
            if ((ascending && order > 0) || (descending && order < 0))
                break;
        }
        return i;
    }

    static std::u16string TextOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

    static bool IsCallback(const LVITEMW &item) { return (item.mask & LVIF_TEXT) && item.pszText == LPSTR_TEXTCALLBACKW; }

    int Insert(const LVITEMW *item)
    {
        bool sorted = view.Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
        if (!item || item->iSubItem != 0 || (item->iItem < 0 && !sorted) || IsCallback(*item))
            return -1;
        ListRow row;
        row.id = ++lastId;
        if (item->mask & LVIF_TEXT)
            row.SetText(0, TextOf(item->pszText));
        if (item->mask & LVIF_IMAGE)
            row.SetImage(0, item->iImage);
        if (item->mask & LVIF_PARAM)
            row.lParam = item->lParam;
        int at = sorted ? SortedPosition(row.Text(0)) : std::min(item->iItem, view.Count());
        view.rows.insert(view.rows.begin() + at, std::move(row));
        if (view.mark >= at)
            ++view.mark;
        UpdateScrollBar();
        InvalidateRect(Hwnd(), nullptr, TRUE);
        if (item->mask & LVIF_STATE) {
            uint64_t id = lastId;
            SetRowState(at, item->state, item->stateMask);
            return Alive() ? Find(id) : -1;
        }
        return at;
    }

    // A sub-item exists where a column shows it; outside the report view
    // only the label does.
    bool ValidSubItem(int subItem) const
    {
        if (subItem == 0)
            return true;
        return std::any_of(view.columns.begin(), view.columns.end(),
                           [subItem](const ListColumn &c) { return c.subItem == subItem; });
    }

    bool SetItem(const LVITEMW *item)
    {
        if (!item || !view.Valid(item->iItem) || !ValidSubItem(item->iSubItem) || IsCallback(*item))
            return false;
        ListRow &row = view.rows[size_t(item->iItem)];
        if (item->mask & LVIF_TEXT)
            row.SetText(item->iSubItem, TextOf(item->pszText));
        if (item->mask & LVIF_IMAGE)
            row.SetImage(item->iSubItem, item->iImage);
        if (item->iSubItem == 0 && (item->mask & LVIF_PARAM))
            row.lParam = item->lParam;
        InvalidateRow(item->iItem);
        if (item->iSubItem == 0 && (item->mask & LVIF_STATE))
            return SetRowState(item->iItem, item->state, item->stateMask);
        return true;
    }

    bool SetItemText(int index, const LVITEMW *item)
    {
        if (!item)
            return false;
        LVITEMW text = *item;
        text.mask = LVIF_TEXT;
        text.iItem = index;
        return SetItem(&text);
    }

    void Erase(int row)
    {
        view.rows.erase(view.rows.begin() + row);
        if (view.mark == row)
            view.mark = -1;
        else if (view.mark > row)
            --view.mark;
        UpdateScrollBar();
        InvalidateRect(Hwnd(), nullptr, TRUE);
    }

    bool Delete(int row)
    {
        if (!view.Valid(row))
            return false;
        uint64_t id = view.rows[size_t(row)].id;
        TellDeleted(row);
        row = Find(id);
        if (!Alive() || row < 0)
            return Alive();
        Erase(row);
        return true;
    }

    // LVN_DELETEITEM once in a row's life: the parent frees its data there,
    // and may destroy the control, which tells the rows left, meanwhile.
    void TellDeleted(int row)
    {
        ListRow &told = view.rows[size_t(row)];
        if (told.deletionTold)
            return;
        told.deletionTold = true;
        NotifyRow(LVN_DELETEITEM, row);
    }

    // LVN_DELETEITEM for each row still there, first to last.
    void NotifyEachDeleted()
    {
        for (int i = 0; i < view.Count() && Alive(); ++i) {
            uint64_t id = view.rows[size_t(i)].id;
            TellDeleted(i);
            // Rows the parent took or added meanwhile moved the rest: start
            // again, passing over the rows told.
            if (!view.Valid(i) || view.rows[size_t(i)].id != id)
                i = -1;
        }
    }

    bool DeleteAll()
    {
        if (view.rows.empty())
            return true;
        if (!NotifyRow(LVN_DELETEALLITEMS, -1))
            NotifyEachDeleted();
        if (!Alive())
            return true;
        view.rows.clear();
        view.mark = -1;
        view.top = 0;
        UpdateScrollBar();
        InvalidateRect(Hwnd(), nullptr, TRUE);
        return true;
    }

    // The selection mark stays on its row.
    bool Sort(LPARAM sortValue, PFNLVCOMPARE compare)
    {
        if (!compare)
            return false;
        uint64_t marked = view.Valid(view.mark) ? view.rows[size_t(view.mark)].id : 0;
        std::vector<ListRow> rows = MergeSorted(view.rows, [compare, sortValue](const ListRow &a, const ListRow &b) {
            return compare(a.lParam, b.lParam, sortValue) < 0;
        });
        // The comparison is the caller's, and may have changed the rows.
        if (!Alive() || rows.size() != view.rows.size())
            return false;
        view.rows = std::move(rows);
        view.mark = marked ? Find(marked) : view.mark;
        InvalidateRect(Hwnd(), nullptr, TRUE);
        return true;
    }

    HIMAGELIST SetImageList(int kind, HIMAGELIST list)
    {
        if (kind < LVSIL_NORMAL || kind > LVSIL_STATE)
            return nullptr;
        HIMAGELIST old = std::exchange(view.images[kind], list);
        UpdateScrollBar();
        InvalidateRect(Hwnd(), nullptr, TRUE);
        return old;
    }

    // ---- Pen and keys ----

    POINT ScreenPoint(POINT client) const
    {
        ClientToScreen(Hwnd(), &client);
        return client;
    }

    void ContextMenu(int row, POINT at)
    {
        NMRGINFO nm{};
        nm.ptAction = ScreenPoint(at);
        nm.dwItemSpec = DWORD(row);
        Notify(&nm.hdr, GN_CONTEXTMENU);
    }

    // The press selects before the shell is asked about a hold, so that a
    // context menu acts on the row held.
    void OnPress(POINT at)
    {
        if (at.y < view.RowsTop())
            return;
        if (GetFocus() != Hwnd())
            SetFocus(Hwnd());
        int row = view.RowAt(at);
        if (Alive() && row >= 0)
            Choose(row);
        if (!Alive())
            return;
        SHRGINFO gesture{sizeof(SHRGINFO), Hwnd(), ScreenPoint(at), SHRG_RETURNCMD};
        if (SHRecognizeGesture(&gesture) == GN_CONTEXTMENU) {
            ContextMenu(row, at);
            return;
        }
        press = Press{true, row, at};
        SetCapture(Hwnd());
    }

    void OnMove(POINT at)
    {
        if (!press.active || press.row < 0)
            return;
        int reach = view.Scaled(kDragPixels);
        if (std::abs(at.x - press.at.x) < reach && std::abs(at.y - press.at.y) < reach)
            return;
        int row = press.row;
        press = Press{};
        ReleaseCapture();
        NotifyRow(LVN_BEGINDRAG, row, 0, 0, 0, at);
    }

    void OnRelease(POINT at)
    {
        if (!press.active)
            return;
        int row = press.row;
        press = Press{};
        ReleaseCapture();
        Activate(NM_CLICK, row, at);
    }

    void OnKey(UINT vk)
    {
        int focused = Focused();
        switch (vk) {
        case VK_UP:
        case VK_DOWN: {
            int next = focused < 0 ? 0 : std::clamp(focused + (vk == VK_UP ? -1 : 1), 0, view.Count() - 1);
            if (!view.Valid(next))
                return;
            uint64_t id = view.rows[size_t(next)].id;
            Choose(next);
            if (Alive())
                EnsureVisible(Find(id), false);
            return;
        }
        case VK_RETURN:
            Activate(NM_RETURN, focused, POINT{});
            return;
        default:
            return;
        }
    }

    // ---- Automation ----

    bool AutoItems(std::vector<AUTO_LIST_ITEM> *out) const
    {
        if (!out)
            return false;
        std::vector<ListColumn> shown = view.ShownColumns();
        for (int i = 0; i < view.Count(); ++i) {
            const ListRow &row = view.rows[size_t(i)];
            AUTO_LIST_ITEM item;
            item.index = i;
            if (view.IsOwnerDraw() && row.ownerDrawn)
                item.texts = row.drawnTexts;
            else
                for (const ListColumn &column : shown)
                    item.texts.push_back(row.Text(column.subItem));
            item.state = row.state;
            item.lParam = row.lParam;
            item.screen = ScreenRow(i);
            out->push_back(std::move(item));
        }
        return true;
    }

    RECT ScreenRow(int row) const
    {
        RECT r = view.RowRect(row);
        MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }

    // Scrolls as the scroll bar would, so that a subclass sees WM_VSCROLL.
    bool ShowRow(int row, RECT *screen)
    {
        if (!screen || !view.Valid(row))
            return false;
        int top = TopShowing(row);
        if (top != view.top)
            SendMessageW(Hwnd(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, WORD(top)), 0);
        if (!Alive() || !view.Valid(row))
            return false;
        *screen = ScreenRow(row);
        return true;
    }

    ListView view;
    Press press;
    uint64_t lastId = 0;
    bool destroyed = false;
    bool updatingBar = false;
};

using ControlRef = std::shared_ptr<Control>;
using Held = HeldControl<Control>;

ControlRef ControlOf(HWND hwnd)
{
    return Held::Of(hwnd, kViewSlot);
}

LRESULT OnCreate(HWND hwnd, const CREATESTRUCTW *cs)
{
    if (cs->style & LVS_OWNERDATA)
        return -1;
    auto control = std::make_shared<Control>(hwnd);
    Held::Attach(hwnd, kViewSlot, control);
    control->view.SetFont(nullptr);
    control->UpdateScrollBar();
    return 0;
}

// Rows left when the window goes are announced while the parent can still
// hear of them, so that it frees what their data holds; then the control
// lets go of the window, and lives on only in calls still running.
void OnDestroy(HWND hwnd)
{
    ControlRef control = ControlOf(hwnd);
    if (!control)
        return;
    HWND parent = GetParent(hwnd);
    if (parent && IsWindow(parent))
        control->NotifyEachDeleted();
    Held::Detach(hwnd, kViewSlot);
    control->destroyed = true;
}

// Only the W forms of the text messages exist: the A values fall through to
// DefWindowProcW as unknown.
LRESULT ListMessage(Control &c, UINT msg, WPARAM wParam, LPARAM lParam, bool *handled)
{
    *handled = true;
    ListView &view = c.view;
    int index = IndexOfParam(wParam);
    switch (msg) {
    case LVM_GETITEMCOUNT:
        return view.Count();
    case LVM_INSERTITEMW:
        return c.Insert(reinterpret_cast<const LVITEMW *>(lParam));
    case LVM_SETITEMW:
        return c.SetItem(reinterpret_cast<const LVITEMW *>(lParam));
    case LVM_GETITEMW:
        return view.GetItem(reinterpret_cast<LVITEMW *>(lParam));
    case LVM_SETITEMTEXTW:
        return c.SetItemText(index, reinterpret_cast<const LVITEMW *>(lParam));
    case LVM_GETITEMTEXTW:
        return view.GetItemText(index, reinterpret_cast<LVITEMW *>(lParam));
    case LVM_DELETEITEM:
        return c.Delete(index);
    case LVM_DELETEALLITEMS:
        return c.DeleteAll();
    case LVM_INSERTCOLUMNW:
        return view.InsertColumn(index, reinterpret_cast<const LVCOLUMNW *>(lParam));
    case LVM_SETCOLUMNWIDTH:
        return view.SetColumnWidth(index, short(LOWORD(lParam)));
    case LVM_GETCOLUMNWIDTH:
        return view.ColumnWidth(index);
    case LVM_GETNEXTITEM:
        return view.NextItem(index, UINT(lParam));
    case LVM_SETITEMSTATE: {
        auto *item = reinterpret_cast<const LVITEMW *>(lParam);
        if (!item)
            return FALSE;
        if (index == -1)
            return c.SetAllStates(item->state, item->stateMask);
        return c.SetRowState(index, item->state, item->stateMask);
    }
    case LVM_GETITEMSTATE:
        return view.Valid(index) ? LRESULT(view.rows[size_t(index)].state & UINT(lParam)) : 0;
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(view.rows.begin(), view.rows.end(),
                             [](const ListRow &r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK:
        return view.mark;
    case LVM_SETSELECTIONMARK:
        return std::exchange(view.mark, int(lParam));
    case LVM_GETITEMRECT:
        return view.ItemRect(index, reinterpret_cast<RECT *>(lParam));
    case LVM_HITTEST:
        return view.HitTest(reinterpret_cast<LVHITTESTINFO *>(lParam));
    case LVM_ENSUREVISIBLE:
        return c.EnsureVisible(index, lParam != 0);
    case LVM_GETTOPINDEX:
        return view.top;
    case LVM_GETCOUNTPERPAGE:
        return view.PageRows();
    case LVM_UPDATE:
        if (!view.Valid(index))
            return FALSE;
        c.InvalidateRow(index);
        return TRUE;
    case LVM_REDRAWITEMS:
        for (int row = std::max(index, 0); row <= int(lParam) && view.Valid(row); ++row)
            c.InvalidateRow(row);
        return TRUE;
    case LVM_SORTITEMS:
        return c.Sort(LPARAM(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(c.SetImageList(index, reinterpret_cast<HIMAGELIST>(lParam)));
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD mask = wParam ? DWORD(wParam) : ~DWORD(0);
        DWORD old = std::exchange(view.exStyle, (view.exStyle & ~mask) | (DWORD(lParam) & mask));
        InvalidateRect(c.Hwnd(), nullptr, TRUE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return view.exStyle;
    default:
        *handled = false;
        return 0;
    }
}

LRESULT WindowMessage(Control &c, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = c.Hwnd();
    switch (msg) {
    case WM_PAINT:
        PaintWith(hwnd, [&c](HDC dc, RECT client) { PaintListView(c.view, dc, client); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        c.UpdateScrollBar();
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_VSCROLL:
        c.OnVScroll(LOWORD(wParam), short(HIWORD(wParam)));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        c.OnPress(PointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        c.OnMove(PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        c.OnRelease(PointOf(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        c.press = Press{};
        return 0;
    case WM_KEYDOWN:
        c.OnKey(UINT(wParam));
        return 0;
    case WM_GETDLGCODE: {
        // Enter belongs to the list, which tells its parent with NM_RETURN.
        auto *asked = reinterpret_cast<const MSG *>(lParam);
        bool enter = asked && asked->message == WM_KEYDOWN && asked->wParam == VK_RETURN;
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (enter ? DLGC_WANTALLKEYS : 0);
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        InvalidateRect(hwnd, nullptr, TRUE);
        NMHDR hdr{};
        c.Notify(&hdr, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_SETFONT:
        SetWindowLongPtrW(hwnd, kFontSlot, LONG_PTR(wParam));
        c.view.SetFont(HFONT(wParam));
        c.UpdateScrollBar();
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(hwnd, kFontSlot);
    case automation::WM_AUTO_LISTITEMS:
        return c.AutoItems(reinterpret_cast<std::vector<AUTO_LIST_ITEM> *>(lParam));
    case automation::WM_AUTO_SHOWROW:
        return c.ShowRow(IndexOfParam(wParam), reinterpret_cast<RECT *>(lParam));
    default: {
        bool handled = false;
        LRESULT result = ListMessage(c, msg, wParam, lParam, &handled);
        return handled ? result : DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    }
}

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
        return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCTW *>(lParam));
    if (msg == WM_DESTROY) {
        OnDestroy(hwnd);
        return 0;
    }
    ControlRef control = ControlOf(hwnd);
    if (!control)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    return WindowMessage(*control, msg, wParam, lParam);
}

}  // namespace

WNDCLASSW ListViewClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ListViewProc;
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.lpszClassName = WC_LISTVIEWW;
    return wc;
}

}  // namespace plat::controls

extern "C" PLATFORM_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init)
{
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
