// The list view's columns: their place, width and header text. A sub-item's
// text shows in the column that names it.
#include <algorithm>

#include "controls/ListView.h"

namespace plat::controls {

namespace {

int TextWidth(HDC dc, const std::u16string &text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

}  // namespace

int ListView::InsertColumn(int index, const LVCOLUMNW *column)
{
    if (!column || index < 0)
        return -1;
    ListColumn c;
    int at = std::min(index, int(columns.size()));
    if (column->mask & LVCF_FMT)
        c.fmt = column->fmt;
    if (column->mask & LVCF_WIDTH)
        c.width = std::max(column->cx, 0);
    if (column->mask & LVCF_TEXT)
        c.text = column->pszText ? std::u16string(column->pszText) : std::u16string();
    c.subItem = (column->mask & LVCF_SUBITEM) ? column->iSubItem : at;
    columns.insert(columns.begin() + at, std::move(c));
    InvalidateRect(Hwnd(), nullptr, TRUE);
    return at;
}

// LVSCW_AUTOSIZE fits the widest text; LVSCW_AUTOSIZE_USEHEADER the
// header's too, and the last column takes the rest of the width.
int ListView::AutoWidth(int index, int how) const
{
    const ListColumn &column = columns[size_t(index)];
    HDC dc = GetDC(Hwnd());
    HGDIOBJ old = SelectObject(dc, Font());
    int widest = how == LVSCW_AUTOSIZE_USEHEADER ? TextWidth(dc, column.text) : 0;
    for (const ListRow &row : rows)
        widest = std::max(widest, TextWidth(dc, row.Text(column.subItem)));
    SelectObject(dc, old);
    ReleaseDC(Hwnd(), dc);
    int width = widest + 2 * Scaled(kListTextPad) + (index == 0 ? ImageWidth() : 0);
    if (how == LVSCW_AUTOSIZE_USEHEADER && size_t(index) + 1 == columns.size()) {
        RECT client{};
        GetClientRect(Hwnd(), &client);
        int before = 0;
        for (int i = 0; i < index; ++i)
            before += columns[size_t(i)].width;
        width = std::max(width, int(client.right) - before);
    }
    return width;
}

bool ListView::SetColumnWidth(int index, int width)
{
    if (index < 0 || size_t(index) >= columns.size())
        return false;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = AutoWidth(index, width);
    columns[size_t(index)].width = std::max(width, 0);
    InvalidateRect(Hwnd(), nullptr, TRUE);
    return true;
}

int ListView::ColumnWidth(int index) const
{
    if (index < 0 || size_t(index) >= columns.size())
        return 0;
    return columns[size_t(index)].width;
}

}  // namespace plat::controls
