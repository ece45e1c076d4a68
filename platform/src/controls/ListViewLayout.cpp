// Where the list view's header band and rows lie. A row is as high as the
// small image list's images, or the font's height + 2 without one.
#include <algorithm>

#include "controls/ListView.h"

namespace plat::controls {

namespace {

const std::u16string kNoText;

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
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(m_hwnd, dc);
    return (pixels * dpi + 48) / 96;
}

int ListView::HeaderHeight() const
{
    return HasHeader() ? m_textHeight + Scaled(4) : 0;
}

int ListView::RowHeight() const
{
    int cx = 0;
    int cy = 0;
    if (ImageList_GetIconSize(images[LVSIL_SMALL], &cx, &cy))
        return cy;
    return m_textHeight + 2;
}

int ListView::ImageWidth() const
{
    int cx = 0;
    int cy = 0;
    return ImageList_GetIconSize(images[LVSIL_SMALL], &cx, &cy) ? cx : 0;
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

}  // namespace plat::controls
