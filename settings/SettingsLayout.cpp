/*
 * Does the list view and scroll work that settings windows share, by messages to the handles it is
 * given. The functions keep no state: the caller holds the image list and the base width and
 * passes them back in. For a list, SetUpList and InsertListColumn come first; the result of
 * InsertListColumn is then the baseWidth of later SetListColumnWidth calls.
 */
#include "settings/SettingsLayout.h"

#include "core/framework/UiUtils.h"

namespace settings_layout {

int ScrollRequestPosition(HWND hwnd, WPARAM wParam, const SCROLLINFO &info, int highest, bool snapTrack)
{
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const int page = client.bottom - client.top;
    const int line = Ui_ScaleY(kScrollLine);
    int position = info.nPos;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        position -= line;
        break;
    case SB_LINEDOWN:
        position += line;
        break;
    case SB_PAGEUP:
        position -= page;
        break;
    case SB_PAGEDOWN:
        position += page;
        break;
    case SB_THUMBPOSITION:
        // The thumb position is 16 bits of wParam, read as signed, so 32767 is the largest
        // reachable.
        position = short(HIWORD(wParam));
        break;
    case SB_THUMBTRACK:
        position = short(HIWORD(wParam));
        // With a line of 10, a thumb at 37 goes to 30.
        if (snapTrack)
            position = position / line * line;
        break;
    default:
        break;
    }
    // The lower bound is applied last, so it wins when highest is below nMin.
    if (position > highest)
        position = highest;
    if (position < info.nMin)
        position = info.nMin;
    return position;
}

void SetVerticalPosition(HWND hwnd, int position)
{
    SCROLLINFO set{};
    set.cbSize = sizeof set;
    set.fMask = SIF_POS;
    set.nPos = position;
    SetScrollInfo(hwnd, SB_VERT, &set, TRUE);
}

void SetUpList(HWND page, HWND list, int imageSize, HIMAGELIST *images)
{
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
    // The handle passed in must be null or an image list the caller owns, as it is destroyed
    // before the new one is stored.
    if (*images)
        ImageList_Destroy(*images);
    *images = ImageList_Create(Ui_ScaleX(imageSize), Ui_ScaleX(imageSize), kImageListFlags, 1, 0);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(*images));

    RECT client{}, listRect{};
    ::GetClientRect(page, &client);
    ::GetWindowRect(list, &listRect);
    ::MoveWindow(list, client.left + Ui_ScaleX(kMargin), client.top + Ui_ScaleX(kMargin),
                 client.right - client.left - Ui_ScaleX(kMargin), listRect.bottom - listRect.top, TRUE);
}

int InsertListColumn(HWND list, int rows, int threshold)
{
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    // A 240-pixel screen at 96 dpi gives 240 - 2 - 4 = 234; with a threshold of 7, an eighth row
    // takes the scroll bar's width off the column.
    const int baseWidth = GetSystemMetrics(SM_CXSCREEN) - Ui_ScaleX(kMargin) - Ui_ScaleX(kColumnSlack);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.pszText = const_cast<LPWSTR>(u"");
    column.cx = baseWidth;
    if (rows > threshold)
        column.cx -= GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    return baseWidth;
}

// Starts from baseWidth on each call, so repeated calls do not narrow the column further.
void SetListColumnWidth(HWND list, int baseWidth, int rows, int threshold)
{
    int width = baseWidth;
    if (rows > threshold)
        width -= GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, width);
}

LPARAM ListRowData(HWND list, int row)
{
    // The -1 of ListSelectedRow may be passed straight in.
    if (row < 0)
        return 0;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return 0;
    return item.lParam;
}

int ListSelectedRow(HWND list)
{
    const int count = ListRowCount(list);
    for (int row = 0; row < count; ++row)
        if (SendMessageW(list, LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED) & LVIS_SELECTED)
            return row;
    return -1;
}

// State bits outside mask keep their value.
void SetListRowState(HWND list, int row, UINT state, UINT mask)
{
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

void SelectListRow(HWND list, int row, BOOL focusList)
{
    SetListRowState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
    if (focusList)
        ::SetFocus(list);
}

void SelectListRowNear(HWND list, int row)
{
    // With 4 rows left, row 4 becomes 3; an empty list gives -1, which is raised to 0.
    const int count = ListRowCount(list);
    if (row >= count)
        row = count - 1;
    if (row < 0)
        row = 0;
    SelectListRow(list, row, FALSE);
}

bool IsListRowHighlighted(HWND list, UINT row)
{
    const UINT state = UINT(SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_DROPHILITED));
    return (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
}

}  // namespace settings_layout
