// The rows of a popup menu: a mark column, the label, the text after a tab
// right-aligned, and an arrow column for cascades. Sizes are at 96 DPI,
// scaled to the screen's.
#include <algorithm>
#include <string>

#include "controls/Controls.h"
#include "platform/gdi.h"
#include "user/PopupMenu.h"

namespace plat::menus {

namespace {

using plat::controls::Scaled;

// One unscaled pixel on each side of the rows: the first row starts at this offset and the client
// size adds it twice, whatever the DPI.
constexpr int kFrame = 1;
constexpr int kPadding = 2;
constexpr int kMark = 13;
constexpr int kMarkGap = 4;
constexpr int kRowPadding = 3;  // above and below the text
constexpr int kSeparator = 7;
constexpr int kTabGap = 12;
constexpr int kArrowColumn = 12;
constexpr int kArrow = 4;  // the arrow's half height

struct Label {
    std::u16string text;         // without '&' marks
    std::u16string accelerator;  // what follows the tab
};

// Splits at the first tab; later tabs stay in the accelerator, whose '&' characters are kept too.
// Before the tab a '&' is dropped and the character after it is taken as it stands, so "Save &&
// E&xit\tCtrl+S" gives "Save & Exit" and "Ctrl+S". A '&' at the very end vanishes.
Label LabelOf(const std::u16string &text)
{
    Label label;
    size_t tab = text.find(u'\t');
    std::u16string_view head(text.data(), tab == std::u16string::npos ? text.size() : tab);
    for (size_t i = 0; i < head.size(); ++i) {
        if (head[i] == u'&' && i + 1 < head.size())
            ++i;
        else if (head[i] == u'&')
            continue;
        label.text += head[i];
    }
    if (tab != std::u16string::npos)
        label.accelerator = text.substr(tab + 1);
    return label;
}

int TextWidth(HDC dc, const std::u16string &text)
{
    SIZE extent{};
    // Empty text keeps width 0, which RowWidth reads as "no accelerator" when it decides on the
    // tab gap.
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    return extent.cx;
}

SIZE MeasureOwnerDrawn(HWND owner, const MenuItem &item)
{
    // The size goes out as zero, so an owner that fills nothing in gets a row of no height.
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, item.id, 0, 0, item.data};
    SendMessageW(owner, WM_MEASUREITEM, 0, LPARAM(&measure));
    return SIZE{LONG(measure.itemWidth), LONG(measure.itemHeight)};
}

// The widths of the columns the texts need.
struct Columns {
    // Each maximum is taken by itself, so the widest label and the widest accelerator may come
    // from different rows and still fit side by side.
    int label = 0;
    int accelerator = 0;
    int owner = 0;  // the widest owner-drawn item
};

// At 96 DPI a label of 80 and an accelerator of 40 need 2+13+4+80+12 = 111, then 12+40 more, 163
// in all. An owner-drawn item competes with that whole sum, because its owner paints the full row.
int RowWidth(HDC dc, const Columns &c)
{
    int width = Scaled(dc, kPadding + kMark + kMarkGap) + c.label + Scaled(dc, kArrowColumn);
    if (c.accelerator)
        width += Scaled(dc, kTabGap) + c.accelerator;
    return std::max(width, c.owner);
}

void DrawArrow(HDC dc, const RECT &row, HBRUSH ink)
{
    int half = Scaled(dc, kArrow);
    int x = row.right - Scaled(dc, kArrowColumn) + Scaled(dc, kPadding);
    int middle = (row.top + row.bottom) / 2;
    // Columns one pixel wide that lose a pixel at top and bottom each step: a half height of 4
    // gives heights 8, 6, 4 and 2, a triangle pointing right.
    for (int i = 0; i < half; ++i) {
        RECT column{x + i, middle - half + i, x + i + 1, middle + half - i};
        FillRect(dc, &column, ink);
    }
}

void DrawMark(HDC dc, const MenuItem &item, const RECT &row, COLORREF ink)
{
    if (!(item.state & MF_CHECKED))
        return;
    int size = Scaled(dc, kMark);
    int left = row.left + Scaled(dc, kPadding);
    int top = row.top + ((row.bottom - row.top) - size) / 2;
    RECT box{left, top, left + size, top + size};
    if (!(item.type & MFT_RADIOCHECK)) {
        plat::controls::DrawTick(dc, box, ink);
        return;
    }
    // This brush is created here and so must be deleted here; the brushes from GetSysColorBrush
    // belong to the system and are not.
    HBRUSH brush = CreateSolidBrush(ink);
    plat::controls::FillDisc(dc, POINT{left + size / 2, top + size / 2}, size / 4, brush);
    DeleteObject(brush);
}

void DrawSeparator(HDC dc, const RECT &row)
{
    FillRect(dc, &row, GetSysColorBrush(COLOR_MENU));
    int middle = (row.top + row.bottom) / 2;
    RECT line{row.left + Scaled(dc, kPadding), middle, row.right - Scaled(dc, kPadding), middle + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
}

void DrawTextRow(HDC dc, const MenuItem &item, const RECT &row, bool highlighted)
{
    // Filling the whole row first wipes the previous highlight when only the selection changed.
    FillRect(dc, &row, GetSysColorBrush(highlighted ? COLOR_HIGHLIGHT : COLOR_MENU));
    // Disabled wins over highlighted: such a row gets the highlight background but gray ink.
    int inkIndex = !item.Enabled() ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    COLORREF ink = GetSysColor(inkIndex);
    SetTextColor(dc, ink);
    SetBkMode(dc, TRANSPARENT);
    // Must be the font LayOutRows measures with, or the texts no longer fit the width computed for
    // them.
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DrawMark(dc, item, row, ink);
    Label label = LabelOf(item.text);
    // Both texts share this area, one from each end; the tab gap in RowWidth keeps them apart.
    RECT area{row.left + Scaled(dc, kPadding + kMark + kMarkGap), row.top, row.right - Scaled(dc, kArrowColumn),
              row.bottom};
    // LabelOf has already resolved the marks. Without DT_NOPREFIX a literal '&' left from "&&"
    // would be taken as a mark again.
    constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    DrawTextW(dc, label.text.c_str(), int(label.text.size()), &area, kFormat | DT_LEFT);
    DrawTextW(dc, label.accelerator.c_str(), int(label.accelerator.size()), &area, kFormat | DT_RIGHT);
    if (item.subMenu) {
        HBRUSH brush = CreateSolidBrush(ink);
        DrawArrow(dc, row, brush);
        DeleteObject(brush);
    }
    SelectObject(dc, old);
}

// The owner may change anything in the DC; the next row starts clean.
void DrawOwnerRow(HDC dc, HWND owner, HMENU menu, const MenuItem &item, const RECT &row, bool highlighted,
                  UINT action)
{
    UINT state = (highlighted ? ODS_SELECTED : 0) | (item.Enabled() ? 0 : ODS_GRAYED) |
                 ((item.state & MF_CHECKED) ? ODS_CHECKED : 0);
    // For ODT_MENU the window field carries the menu's handle, hence the cast.
    DRAWITEMSTRUCT draw{ODT_MENU, 0, item.id, action, state, reinterpret_cast<HWND>(menu), dc, row, item.data};
    int saved = SaveDC(dc);
    SendMessageW(owner, WM_DRAWITEM, 0, LPARAM(&draw));
    RestoreDC(dc, saved);
}

}  // namespace

std::u16string ShownLabel(const std::u16string &text)
{
    return LabelOf(text).text;
}

SIZE LayOutRows(HWND owner, HMENU menu, std::vector<PopupRow> *rows)
{
    // On failure `rows` keeps its old contents. The list is a local one, so the loop below does
    // not walk the menu's own storage while the owner runs its measuring code.
    std::vector<MenuItem> items;
    if (!MenuTable::Instance().Items(menu, &items))
        return SIZE{};
    plat::controls::MemoryDc measure(GetStockObject(SYSTEM_FONT));
    HDC dc = measure.Get();
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    int textHeight = metrics.tmHeight + 2 * Scaled(dc, kRowPadding);
    Columns columns;
    std::vector<int> heights;
    for (const MenuItem &item : items) {
        // Separators are tested before owner-drawn items, so the owner is not asked about an
        // owner-drawn separator. DrawRow tests in the same order and the two must agree.
        if (item.Separator()) {
            heights.push_back(Scaled(dc, kSeparator));
        } else if (item.OwnerDrawn()) {
            SIZE size = MeasureOwnerDrawn(owner, item);
            columns.owner = std::max<int>(columns.owner, size.cx);
            heights.push_back(size.cy);
        } else {
            Label label = LabelOf(item.text);
            columns.label = std::max(columns.label, TextWidth(dc, label.text));
            columns.accelerator = std::max(columns.accelerator, TextWidth(dc, label.accelerator));
            heights.push_back(textHeight);
        }
    }
    // The width is known only after every item is measured, hence the second pass. Heights 19, 7
    // and 19 give tops 1, 20 and 27 and a client height of 47.
    int width = RowWidth(dc, columns);
    int top = kFrame;
    rows->clear();
    for (size_t i = 0; i < items.size(); ++i) {
        rows->push_back(PopupRow{items[i], RECT{kFrame, top, kFrame + width, top + heights[i]}});
        top += heights[i];
    }
    return SIZE{width + 2 * kFrame, top + kFrame};
}

void DrawRow(HDC dc, HWND owner, HMENU menu, const PopupRow &row, bool highlighted, UINT action)
{
    if (row.item.Separator())
        DrawSeparator(dc, row.rect);
    else if (row.item.OwnerDrawn())
        DrawOwnerRow(dc, owner, menu, row.item, row.rect, highlighted, action);
    else
        DrawTextRow(dc, row.item, row.rect, highlighted);
}

}  // namespace plat::menus
