// The tab control ("SysTabControl32"): one row of tabs along the top of the
// control, or along its bottom with TCS_BOTTOM. The style is read at every
// layout and paint, so a style changed after creation moves the tabs at once.
// A tab is as wide as its text plus padding; a row too long for the control
// shrinks every tab in proportion and cuts the texts with "...".
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/Controls.h"
#include "platform/commctrl.h"

namespace plat::controls {

namespace {

// Keeps one TabControl object per window and turns the window's messages into calls on it.
// TabControlProc attaches the object at WM_CREATE, looks it up for later messages and detaches it
// at WM_DESTROY; WindowMessage handles painting, input and font, and hands what is left to
// TabMessage. Geometry is not cached: painting, hit testing and item rectangles all go through
// Layout, which measures the texts afresh, so what is drawn and what is tapped agree. A tap or an
// arrow key goes through Choose, which asks and tells the parent, while TCM_SETCURSEL changes the
// selection silently.
constexpr int kTabsSlot = 0;
// Slots are byte offsets into the window's extra bytes; another slot needs a larger cbWndExtra in
// TabControlClass.
constexpr int kFontSlot = sizeof(LONG_PTR);
constexpr int kRowHeight = 24;
// The total for both sides of a text: as the text is centred, half of it falls on each side.
// Scaled before use, like the row height.
constexpr int kTextPadding = 12;
constexpr char16_t kCut[] = u"...";

// Measures with whatever font is selected in the DC, so the control's font must be selected first.
int TextWidth(HDC dc, const std::u16string &text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

// Only the text influences layout and painting; the other fields are kept for the owner and handed
// back by Get.
struct Tab {
    std::u16string text;
    int image = -1;
    DWORD state = 0;
    LPARAM lParam = 0;
};

bool AtBottom(HWND hwnd)
{
    return (GetWindowLongW(hwnd, GWL_STYLE) & TCS_BOTTOM) != 0;
}

// The first unit of a UTF-16 pair: U+1F600 is stored as D83D DE00, and D83D is the one matched
// here.
bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// The longest start of the text that fits the width with "..." after it,
// never half a surrogate pair; the text itself when it fits whole.
std::u16string Fitted(HDC dc, const std::u16string &text, int width)
{
    if (TextWidth(dc, text) <= width)
        return text;
    std::u16string cut = text;
    // Drops one unit at a time from the end. When not even the dots fit, the loop stops at the
    // empty text and the result is "..." alone, wider than asked.
    while (!cut.empty() && TextWidth(dc, cut + kCut) > width) {
        cut.pop_back();
        // The unit just dropped was the second half of a pair, so its first half goes too.
        if (!cut.empty() && IsHighSurrogate(cut.back()))
            cut.pop_back();
    }
    return cut + kCut;
}

// The selection is -1 or a valid index, and each change to the list adjusts it. Calls to the
// parent or to SetFocus can destroy the window while a method is still running; the caller's
// shared_ptr keeps the object itself alive until the method returns.
class TabControl {
public:
    explicit TabControl(HWND hwnd) : m_hwnd(hwnd) {}

    // Both tests are needed: a window handle is still valid while WM_DESTROY is being handled, and
    // the flag covers that time.
    bool Alive() const { return IsWindow(m_hwnd) && !m_destroyed; }
    void Destroyed() { m_destroyed = true; }
    int Count() const { return int(m_tabs.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    int Current() const { return m_current; }

    // ---- Items ----

    int Insert(int index, const TCITEMW *item)
    {
        if (!item || index < 0)
            return -1;
        // An index past the end appends: 99 with three tabs becomes 3, and 3 is what the caller
        // gets back.
        index = std::min(index, Count());
        Tab tab;
        Apply(tab, *item);
        // A tab put at or before the selected one pushes the selection along, so the same tab
        // stays selected: with 2 selected, inserting at 1 makes it 3, inserting at 3 leaves it 2.
        m_tabs.insert(m_tabs.begin() + index, std::move(tab));
        // The first tab is the selected one.
        if (m_current < 0)
            m_current = 0;
        else if (m_current >= index)
            ++m_current;
        Redraw();
        return index;
    }

    // Deleting the selected tab leaves nothing selected and sends no notice; the owner has to
    // select another, as the property sheet does when it removes its current page.
    bool Delete(int index)
    {
        if (!Valid(index))
            return false;
        m_tabs.erase(m_tabs.begin() + index);
        if (m_current == index)
            m_current = -1;
        else if (m_current > index)
            --m_current;
        Redraw();
        return true;
    }

    void DeleteAll()
    {
        m_tabs.clear();
        m_current = -1;
        Redraw();
    }

    bool Get(int index, TCITEMW *item) const
    {
        if (!item || !Valid(index))
            return false;
        const Tab &tab = m_tabs[size_t(index)];
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            // One unit is kept for the terminator: a cchTextMax of 4 turns "Sounds" into "Sou".
            size_t count = std::min(tab.text.size(), size_t(item->cchTextMax - 1));
            std::copy_n(tab.text.begin(), count, item->pszText);
            item->pszText[count] = 0;
        }
        if (item->mask & TCIF_IMAGE)
            item->iImage = tab.image;
        if (item->mask & TCIF_PARAM)
            item->lParam = tab.lParam;
        if (item->mask & TCIF_STATE)
            item->dwState = tab.state & item->dwStateMask;
        return true;
    }

    bool Set(int index, const TCITEMW *item)
    {
        if (!item || !Valid(index))
            return false;
        Apply(m_tabs[size_t(index)], *item);
        Redraw();
        return true;
    }

    // Selects without a notice; the previous selection, -1 for a bad index.
    int Select(int index)
    {
        if (!Valid(index))
            return -1;
        // Being silent lets the parent call this from its own TCN_SELCHANGE handling, as the
        // property sheet does, without setting off another change.
        int previous = std::exchange(m_current, index);
        Redraw();
        return previous;
    }

    // ---- Geometry ----

    int RowHeight() const
    {
        MeasuringDc dc(m_hwnd, FontOf(m_hwnd, kFontSlot));
        return Scaled(dc.Get(), kRowHeight);
    }

    RECT Strip() const
    {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        int height = RowHeight();
        if (AtBottom(m_hwnd))
            return RECT{client.left, client.bottom - height, client.right, client.bottom};
        return RECT{client.left, client.top, client.right, client.top + height};
    }

    // Every tab's rectangle in client coordinates, in order.
    std::vector<RECT> Layout() const
    {
        MeasuringDc dc(m_hwnd, FontOf(m_hwnd, kFontSlot));
        RECT strip = Strip();
        int padding = Scaled(dc.Get(), kTextPadding);
        std::vector<int> widths;
        long total = 0;
        for (const Tab &tab : m_tabs) {
            widths.push_back(TextWidth(dc.Get(), tab.text) + padding);
            total += widths.back();
        }
        long room = strip.right - strip.left;
        // An overflowing row keeps the tabs' proportions and just fills the
        // control: edges at the same fraction of the row as before.
        auto edge = [&](long sum) { return int(total > room ? sum * room / total : sum); };
        // Widths 100, 200 and 100 in a control 200 wide give the edges 0, 50, 150 and 200. A tab's
        // right edge and its neighbour's left edge come from the same sum, so rounding leaves
        // neither gap nor overlap, and the last edge is exactly the room. The division happens
        // only when the total exceeds the room, so the total is not zero there.
        std::vector<RECT> rects;
        long sum = 0;
        for (int width : widths) {
            int left = edge(sum);
            sum += width;
            rects.push_back(RECT{strip.left + left, strip.top, strip.left + edge(sum), strip.bottom});
        }
        return rects;
    }

    bool ItemRect(int index, RECT *out) const
    {
        if (!out || !Valid(index))
            return false;
        *out = Layout()[size_t(index)];
        return true;
    }

    int HitTest(POINT at, UINT *flags) const
    {
        std::vector<RECT> rects = Layout();
        for (size_t i = 0; i < rects.size(); ++i) {
            const RECT &r = rects[i];
            // Right and bottom are exclusive: a point on the edge two tabs share belongs to the
            // right one.
            if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) {
                if (flags)
                    *flags = TCHT_ONITEMLABEL;
                return int(i);
            }
        }
        // This includes the empty part of the strip after the last tab.
        if (flags)
            *flags = TCHT_NOWHERE;
        return -1;
    }

    void AdjustRect(bool larger, RECT *r) const
    {
        if (!r)
            return;
        int height = RowHeight();
        // Without larger, a control's rectangle becomes the area left for pages: with a row of 24,
        // top 0 becomes 24, or with the tabs at the bottom, bottom 300 becomes 276. With larger
        // the same step is undone. Left and right stay.
        int grow = larger ? height : -height;
        if (AtBottom(m_hwnd))
            r->bottom += grow;
        else
            r->top -= grow;
    }

    // ---- Input ----

    void Tap(POINT at)
    {
        int index = HitTest(at, nullptr);
        if (index < 0)
            return;
        // Changing the focus runs other windows' handlers at once, and one of them may destroy
        // this control; hence the Alive test afterwards. A tap on the selected tab only takes the
        // focus.
        SetFocus(m_hwnd);
        if (Alive() && index != m_current)
            Choose(index);
    }

    void Key(UINT vk)
    {
        // The ends do not wrap. With nothing selected (-1), right chooses tab 0 and left does
        // nothing.
        if (vk == VK_LEFT && m_current > 0)
            Choose(m_current - 1);
        else if (vk == VK_RIGHT && m_current + 1 < Count())
            Choose(m_current + 1);
    }

    // ---- Painting ----

    void Paint(HDC dc, RECT client) const
    {
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        RECT strip = Strip();
        FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
        int line = std::max(1, Scaled(dc, 1));
        bool bottom = AtBottom(m_hwnd);
        // The edge towards the pages, open under the selected tab.
        RECT edge = bottom ? RECT{strip.left, strip.top, strip.right, strip.top + line}
                           : RECT{strip.left, strip.bottom - line, strip.right, strip.bottom};
        // Drawn before the tabs, because the selected tab's fill has to cover its part of this
        // line.
        FillRect(dc, &edge, GetSysColorBrush(COLOR_WINDOWFRAME));
        std::vector<RECT> rects = Layout();
        HGDIOBJ old = SelectObject(dc, FontOf(m_hwnd, kFontSlot));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        int padding = Scaled(dc, kTextPadding);
        for (size_t i = 0; i < rects.size(); ++i)
            PaintTab(dc, rects[i], int(i), bottom, line, padding);
        SelectObject(dc, old);
    }

private:
    static void Apply(Tab &tab, const TCITEMW &item)
    {
        // A field not named in the mask keeps its value, and so does the text when the pointer is
        // null.
        if ((item.mask & TCIF_TEXT) && item.pszText)
            tab.text = item.pszText;
        if (item.mask & TCIF_IMAGE)
            tab.image = item.iImage;
        if (item.mask & TCIF_PARAM)
            tab.lParam = item.lParam;
        // Only bits in the mask change: state 0101 with mask 0011 and new bits 0010 becomes 0110.
        if (item.mask & TCIF_STATE)
            tab.state = (tab.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
    }

    void Redraw() const { InvalidateRect(m_hwnd, nullptr, TRUE); }

    // The parent may refuse, and may change or destroy the control while it
    // hears of the change.
    void Choose(int index)
    {
        NMHDR hdr{};
        // Any nonzero answer refuses the change. The index is checked again because the parent may
        // have deleted tabs meanwhile.
        if (NotifyParent(m_hwnd, &hdr, TCN_SELCHANGING) || !Alive() || !Valid(index))
            return;
        // Set before the second notice, so a parent that asks with TCM_GETCURSEL while handling it
        // gets the new tab.
        m_current = index;
        Redraw();
        NMHDR changed{};
        NotifyParent(m_hwnd, &changed, TCN_SELCHANGE);
    }

    void PaintTab(HDC dc, RECT r, int index, bool bottom, int line, int padding) const
    {
        bool selected = index == m_current;
        if (selected) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
            // Joined to the pages: framed on the three other sides.
            RECT sides[] = {{r.left, r.top, r.left + line, r.bottom},
                            {r.right - line, r.top, r.right, r.bottom},
                            bottom ? RECT{r.left, r.bottom - line, r.right, r.bottom}
                                   : RECT{r.left, r.top, r.right, r.top + line}};
            for (const RECT &side : sides)
                FillRect(dc, &side, GetSysColorBrush(COLOR_WINDOWFRAME));
        } else {
            RECT divider{r.right - line, r.top + 2 * line, r.right, r.bottom - 2 * line};
            FillRect(dc, &divider, GetSysColorBrush(COLOR_BTNSHADOW));
        }
        // Takes off the same padding Layout added, so a tab that was not shrunk has just the room
        // its text needs and is not cut.
        std::u16string text = Fitted(dc, m_tabs[size_t(index)].text, r.right - r.left - padding);
        DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (selected && GetFocus() == m_hwnd) {
            RECT focus{r.left + 2 * line, r.top + 2 * line, r.right - 2 * line, r.bottom - 2 * line};
            DrawFocusRect(dc, &focus);
        }
    }

    HWND m_hwnd;
    std::vector<Tab> m_tabs;
    int m_current = -1;
    bool m_destroyed = false;
};

void OnDestroy(HWND hwnd)
{
    // Marks the object for calls still on the stack, which may hold their own reference after the
    // slot has let go.
    if (std::shared_ptr<TabControl> tabs = HeldControl<TabControl>::Detach(hwnd, kTabsSlot))
        tabs->Destroyed();
}

// The TCM_ messages; false in *handled for any other.
LRESULT TabMessage(TabControl &tabs, UINT msg, WPARAM wParam, LPARAM lParam, bool *handled)
{
    *handled = true;
    int index = IndexOfParam(wParam);
    switch (msg) {
    case TCM_GETITEMCOUNT:
        return tabs.Count();
    case TCM_INSERTITEMW:
        return tabs.Insert(index, reinterpret_cast<const TCITEMW *>(lParam));
    case TCM_SETITEMW:
        return tabs.Set(index, reinterpret_cast<const TCITEMW *>(lParam));
    case TCM_GETITEMW:
        return tabs.Get(index, reinterpret_cast<TCITEMW *>(lParam));
    case TCM_DELETEITEM:
        return tabs.Delete(index);
    case TCM_DELETEALLITEMS:
        tabs.DeleteAll();
        return TRUE;
    case TCM_GETCURSEL:
        return tabs.Current();
    case TCM_SETCURSEL:
        return tabs.Select(index);
    case TCM_GETITEMRECT:
        return tabs.ItemRect(index, reinterpret_cast<RECT *>(lParam));
    case TCM_HITTEST: {
        auto *info = reinterpret_cast<TCHITTESTINFO *>(lParam);
        return info ? tabs.HitTest(info->pt, &info->flags) : -1;
    }
    case TCM_ADJUSTRECT:
        tabs.AdjustRect(wParam != 0, reinterpret_cast<RECT *>(lParam));
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

LRESULT WindowMessage(TabControl &tabs, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        PaintWith(hwnd, [&tabs](HDC dc, RECT client) { tabs.Paint(dc, client); });
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only add flicker.
        return 1;
    // A new width can change every tab's edges, and the focus rectangle comes and goes with the
    // focus, so all of it is painted again.
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick taps arrives as this message and would
    // otherwise be lost.
    case WM_LBUTTONDBLCLK:
        tabs.Tap(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_KEYDOWN:
        tabs.Key(UINT(wParam));
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move between controls, and Key would
        // not see them.
        return DLGC_WANTARROWS;
    case WM_SETFONT:
        SetFont(hwnd, kFontSlot, HFONT(wParam), BOOL(lParam));
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(hwnd, kFontSlot);
    default: {
        bool handled = false;
        LRESULT result = TabMessage(tabs, msg, wParam, lParam, &handled);
        return handled ? result : DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    }
}

LRESULT TabControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        HeldControl<TabControl>::Attach(hwnd, kTabsSlot, std::make_shared<TabControl>(hwnd));
        return 0;
    }
    if (msg == WM_DESTROY) {
        OnDestroy(hwnd);
        return 0;
    }
    // This local reference keeps the object alive through the call, even if a handler destroys the
    // window.
    std::shared_ptr<TabControl> tabs = HeldControl<TabControl>::Of(hwnd, kTabsSlot);
    // Messages outside the span from WM_CREATE to WM_DESTROY, such as WM_NCCREATE, find no object.
    if (!tabs)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    return WindowMessage(*tabs, hwnd, msg, wParam, lParam);
}

}  // namespace

WNDCLASSW TabControlClass()
{
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TabControlProc;
    // Room for the two slots, the object and the font.
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.lpszClassName = WC_TABCONTROLW;
    return wc;
}

}  // namespace plat::controls
