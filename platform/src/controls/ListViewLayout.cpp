// Where the list view's header band and rows lie, and what can be read of
// its rows without telling the parent. A row is as high as the small image
// list's images, or the font's height + 2 without one.
#include <algorithm>

#include "controls/Controls.h"
#include "controls/ListView.h"

namespace plat::controls {

namespace {

const std::u16string kNoText;

// Copies at most size - 1 characters and a NUL; the count copied.
int CopyText(const std::u16string &text, LPWSTR out, int size)
{
    if (!out || size <= 0)
        return 0;
    int count = std::min(int(text.size()), size - 1);
    std::copy_n(text.begin(), count, out);
    out[count] = 0;
    return count;
}

}  // namespace

const std::u16string &ListRow::Text(int subItem) const
{
    return size_t(subItem) < texts.size() ? texts[size_t(subItem)] : kNoText;
}

int ListRow::Image(int subItem) const
{
    return size_t(subItem) < images.size() ? images[size_t(subItem)] : -1;
}

void ListRow::SetText(int subItem, std::u16string text)
{
    if (texts.size() <= size_t(subItem))
        texts.resize(size_t(subItem) + 1);
    texts[size_t(subItem)] = std::move(text);
}

void ListRow::SetImage(int subItem, int image)
{
    if (images.size() <= size_t(subItem))
        images.resize(size_t(subItem) + 1, -1);
    images[size_t(subItem)] = image;
}

DWORD ListView::Style() const
{
    return DWORD(GetWindowLongW(m_hwnd, GWL_STYLE));
}

bool ListView::IsReport() const
{
    return (Style() & LVS_TYPEMASK) == LVS_REPORT;
}

bool ListView::HasHeader() const
{
    return IsReport() && !(Style() & LVS_NOCOLUMNHEADER);
}

bool ListView::IsOwnerDraw() const
{
    return IsReport() && (Style() & LVS_OWNERDRAWFIXED);
}

bool ListView::ShowsSelection() const
{
    return (Style() & LVS_SHOWSELALWAYS) || GetFocus() == m_hwnd;
}

void ListView::SetFont(HFONT font)
{
    m_font = font ? font : HFONT(GetStockObject(SYSTEM_FONT));
    HDC dc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, m_font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    m_textHeight = metrics.tmHeight;
}

int ListView::Scaled(int pixels) const
{
    HDC dc = GetDC(m_hwnd);
    int scaled = plat::controls::Scaled(dc, pixels);
    ReleaseDC(m_hwnd, dc);
    return scaled;
}

int ListView::HeaderHeight() const
{
    return HasHeader() ? m_textHeight + Scaled(4) : 0;
}

// Not asked without a list: the failed call would leave its error behind
// every message that measures rows.
bool ListView::SmallImageSize(int *cx, int *cy) const
{
    return images[LVSIL_SMALL] && ImageList_GetIconSize(images[LVSIL_SMALL], cx, cy);
}

int ListView::RowHeight() const
{
    int cx = 0;
    int cy = 0;
    return SmallImageSize(&cx, &cy) ? cy : m_textHeight + 2;
}

int ListView::ImageWidth() const
{
    int cx = 0;
    int cy = 0;
    return SmallImageSize(&cx, &cy) ? cx : 0;
}

RECT ListView::Client() const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    return client;
}

int ListView::PageRows() const
{
    int room = Client().bottom - RowsTop();
    return std::max(room / RowHeight(), 1);
}

std::vector<ListColumn> ListView::ShownColumns() const
{
    if (IsReport() && !columns.empty())
        return columns;
    return {ListColumn{LVCFMT_LEFT, int(Client().right), {}, 0}};
}

RECT ListView::RowRect(int row) const
{
    int width = 0;
    for (const ListColumn &column : ShownColumns())
        width += column.width;
    int y = RowsTop() + (row - top) * RowHeight();
    return RECT{0, y, width, y + RowHeight()};
}

RECT ListView::IconRect(int row) const
{
    RECT r = RowRect(row);
    r.right = r.left + ImageWidth();
    return r;
}

RECT ListView::LabelRect(int row) const
{
    RECT r = RowRect(row);
    r.left += ImageWidth();
    r.right = std::max(r.left, ShownColumns().front().width);
    return r;
}

int ListView::RowAt(POINT pt) const
{
    RECT client = Client();
    if (pt.y < RowsTop() || pt.y >= client.bottom || pt.x < 0 || pt.x >= client.right)
        return -1;
    int row = top + (pt.y - RowsTop()) / RowHeight();
    return Valid(row) ? row : -1;
}

bool ListView::GetItem(LVITEMW *item) const
{
    if (!item || !Valid(item->iItem) || item->iSubItem < 0)
        return false;
    const ListRow &row = rows[size_t(item->iItem)];
    if (item->mask & LVIF_TEXT)
        CopyText(row.Text(item->iSubItem), item->pszText, item->cchTextMax);
    if (item->mask & LVIF_IMAGE)
        item->iImage = row.Image(item->iSubItem);
    if (item->mask & LVIF_PARAM)
        item->lParam = row.lParam;
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    return true;
}

int ListView::GetItemText(int index, LVITEMW *item) const
{
    if (!item || !Valid(index) || item->iSubItem < 0)
        return 0;
    return CopyText(rows[size_t(index)].Text(item->iSubItem), item->pszText, item->cchTextMax);
}

int ListView::NextItem(int start, UINT flags) const
{
    UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED);
    int step = (flags & LVNI_ABOVE) ? -1 : 1;
    // Wide enough that a start at either end of an int steps off the rows.
    for (int64_t i = int64_t(start) + step; i >= 0 && i < Count(); i += step)
        if ((rows[size_t(i)].state & wanted) == wanted)
            return int(i);
    return -1;
}

bool ListView::ItemRect(int row, RECT *out) const
{
    if (!out || !Valid(row))
        return false;
    switch (out->left) {
    case LVIR_BOUNDS:
        *out = RowRect(row);
        return true;
    case LVIR_ICON:
        *out = IconRect(row);
        return true;
    case LVIR_LABEL:
        *out = LabelRect(row);
        return true;
    default:
        return false;
    }
}

int ListView::HitTest(LVHITTESTINFO *info) const
{
    if (!info)
        return -1;
    int row = RowAt(info->pt);
    info->iItem = row;
    info->iSubItem = 0;
    if (row < 0) {
        info->flags = info->pt.y < RowsTop() ? LVHT_ABOVE : LVHT_NOWHERE;
        return -1;
    }
    info->flags = info->pt.x < IconRect(row).right ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return row;
}

}  // namespace plat::controls
