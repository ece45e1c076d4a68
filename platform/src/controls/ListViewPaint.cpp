// Painting the list view: the header band, then each row in view, drawn here
// or by the parent (LVS_OWNERDRAWFIXED), whose changes to the DC end with its
// call. The parent hears of each paint through NM_CUSTOMDRAW.
#include <algorithm>

#include "controls/Controls.h"
#include "controls/ListView.h"
#include "gdi/TextRecord.h"

namespace plat::controls {

namespace {

UINT AlignmentOf(int fmt)
{
    switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return DT_RIGHT;
    case LVCFMT_CENTER:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

void DrawLabel(HDC dc, const std::u16string &text, RECT r, int pad, int fmt)
{
    r.left += pad;
    r.right -= pad;
    if (r.right <= r.left)
        return;
    DrawTextW(dc, text.c_str(), int(text.size()), &r,
              AlignmentOf(fmt) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void PaintHeader(const ListView &view, HDC dc, RECT client)
{
    RECT band{client.left, client.top, client.right, client.top + view.HeaderHeight()};
    FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
    RECT line{band.left, band.bottom - 1, band.right, band.bottom};
    HBRUSH edge = GetSysColorBrush(COLOR_BTNSHADOW);
    FillRect(dc, &line, edge);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int x = band.left;
    int pad = view.Scaled(kListTextPad);
    for (const ListColumn &column : view.columns) {
        RECT cell{x, band.top, x + column.width, band.bottom - 1};
        DrawLabel(dc, column.text, cell, pad, column.fmt);
        RECT divider{cell.right - 1, band.top, cell.right, band.bottom};
        FillRect(dc, &divider, edge);
        x = cell.right;
    }
}

// Where the selection shows: the whole row with LVS_EX_FULLROWSELECT, else
// the label of the first column.
RECT SelectionRect(const ListView &view, int row)
{
    return (view.exStyle & LVS_EX_FULLROWSELECT) ? view.RowRect(row) : view.LabelRect(row);
}

void DrawImage(const ListView &view, HDC dc, int image, int x, const RECT &r)
{
    if (image < 0 || !view.images[LVSIL_SMALL])
        return;
    ImageList_Draw(view.images[LVSIL_SMALL], image, dc, x, r.top, ILD_TRANSPARENT);
}

void PaintRow(const ListView &view, HDC dc, int index)
{
    const ListRow &row = view.rows[size_t(index)];
    bool selected = (row.state & LVIS_SELECTED) && view.ShowsSelection();
    if (selected) {
        RECT highlight = SelectionRect(view, index);
        FillRect(dc, &highlight, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    RECT bounds = view.RowRect(index);
    int pad = view.Scaled(kListTextPad);
    int x = bounds.left;
    bool first = true;
    for (const ListColumn &column : view.ShownColumns()) {
        RECT cell{x, bounds.top, x + column.width, bounds.bottom};
        x = cell.right;
        bool subImage = !first && (view.exStyle & LVS_EX_SUBITEMIMAGES) && row.Image(column.subItem) >= 0;
        if (first || subImage) {
            DrawImage(view, dc, row.Image(column.subItem), cell.left, cell);
            cell.left += view.ImageWidth();
        }
        bool inHighlight = selected && (first || (view.exStyle & LVS_EX_FULLROWSELECT));
        SetTextColor(dc, GetSysColor(inHighlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawLabel(dc, row.Text(column.subItem), cell, pad, column.fmt);
        first = false;
    }
    if ((row.state & LVIS_FOCUSED) && GetFocus() == view.Hwnd()) {
        RECT focus = SelectionRect(view, index);
        DrawFocusRect(dc, &focus);
    }
}

UINT OwnerDrawState(const ListView &view, const ListRow &row)
{
    UINT state = 0;
    if ((row.state & LVIS_SELECTED) && view.ShowsSelection())
        state |= ODS_SELECTED;
    if ((row.state & LVIS_FOCUSED) && GetFocus() == view.Hwnd())
        state |= ODS_FOCUS;
    return state;
}

// The parent draws the row; whatever it selects into the DC or changes in
// it is undone before the next row. The texts it drew stay with the row,
// unless its drawing took the row away.
void DrawByOwner(ListView &view, HDC dc, int index)
{
    HWND parent = GetParent(view.Hwnd());
    if (!parent)
        return;
    const ListRow &row = view.rows[size_t(index)];
    const uint64_t id = row.id;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTVIEW;
    item.CtlID = UINT(GetDlgCtrlID(view.Hwnd()));
    item.itemID = UINT(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = OwnerDrawState(view, row);
    item.hwndItem = view.Hwnd();
    item.hDC = dc;
    item.rcItem = view.RowRect(index);
    item.itemData = ULONG_PTR(row.lParam);
    int saved = SaveDC(dc);
    std::vector<std::u16string> drawn;
    {
        plat::gdi::TextRecording recording(dc);
        SendMessageW(parent, WM_DRAWITEM, WPARAM(item.CtlID), LPARAM(&item));
        drawn = recording.LeftToRight();
    }
    RestoreDC(dc, saved);
    if (!view.Valid(index) || view.rows[size_t(index)].id != id)
        return;
    ListRow &drawnRow = view.rows[size_t(index)];
    drawnRow.ownerDrawn = true;
    drawnRow.drawnTexts = std::move(drawn);
}

void CustomDraw(const ListView &view, HDC dc, RECT client, DWORD stage)
{
    NMCUSTOMDRAW nm{};
    nm.dwDrawStage = stage;
    nm.hdc = dc;
    nm.rc = client;
    NotifyParent(view.Hwnd(), &nm.hdr, NM_CUSTOMDRAW);
}

}  // namespace

void PaintListView(ListView &view, HDC dc, RECT client)
{
    HWND hwnd = view.Hwnd();
    CustomDraw(view, dc, client, CDDS_PREPAINT);
    if (!IsWindow(hwnd))
        return;
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, view.Font());
    SetBkMode(dc, TRANSPARENT);
    if (view.HasHeader())
        PaintHeader(view, dc, client);
    for (int index = view.top; view.Valid(index) && IsWindow(hwnd); ++index) {
        if (view.RowRect(index).top >= client.bottom)
            break;
        if (view.IsOwnerDraw())
            DrawByOwner(view, dc, index);
        else
            PaintRow(view, dc, index);
    }
    SelectObject(dc, oldFont);
    if (IsWindow(hwnd))
        CustomDraw(view, dc, client, CDDS_POSTPAINT);
}

}  // namespace plat::controls
