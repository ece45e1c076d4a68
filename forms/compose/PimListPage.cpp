/*
 * Supplies the shared behaviour of a picker tab whose list is drawn by the page itself. OnInitPage
 * finds the list, switches it to owner drawing and then calls the CreateColumns and FillList
 * hooks, which are empty here and meant for overriding. The protected helpers build the columns,
 * add rows and paint them. Each row carries its object id in lParam, which OnApply hands to the
 * caller's slot, while the text of column 1 serves as the second line that DrawRow paints.
 */
#include "forms/compose/PimListPage.h"

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/pim/PimTime.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"

namespace {

constexpr DWORD kListExStyles = LVS_EX_FULLROWSELECT | LVS_EX_NOHSCROLL;
constexpr UINT kRowTextFlags = DT_VCENTER | DT_NOCLIP | DT_NOPREFIX;
// Room left of the texts for the row's icon, and where the icon sits.
constexpr int kTextLeft = 30;
constexpr int kIconLeft = 5;
constexpr int kIconTop = 2;
// The time column's share when the list scrolls.
constexpr int kTimeColumnReserve = 100;

const MSGMAP_ENTRY kPimListEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CPimListPage::OnDrawItem>(WM_DRAWITEM),
    MsgMap_End(),
};

int ClientWidth(HWND hwnd)
{
    RECT r{};
    ::GetClientRect(hwnd, &r);
    return r.right - r.left;
}

void SetColumnWidth(HWND list, int column, int width)
{
    SendMessageW(list, LVM_SETCOLUMNWIDTH, WPARAM(column), MAKELPARAM(width, 0));
}

}  // namespace

const MSGMAP CPimListPage::s_messageMap = {&CPropertyPage::s_messageMap, kPimListEntries};

CPimListPage::CPimListPage(LONG *resultOid, UINT titleId, UINT templateId)
    : CPropertyPage(templateId, titleId), m_pResultOid(resultOid)
{
}

CPimListPage::~CPimListPage()
{
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
}

const MSGMAP *CPimListPage::GetMessageMap() const
{
    return &s_messageMap;
}

void CPimListPage::OnInitPage()
{
    CPropertyPage::OnInitPage();
    Ui_InitScreenDpi();
    m_hList = ::GetDlgItem(m_hWnd, IDC_PIM_LIST);
    if (!m_hList)
        return;
    // Owner drawing makes the list send WM_DRAWITEM to this page, which OnDrawItem passes on to
    // DrawListItem. Without the style DrawRow would never be reached.
    SetWindowLongW(m_hList, GWL_STYLE, LONG(GetWindowLongW(m_hList, GWL_STYLE) | LVS_OWNERDRAWFIXED));
    SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(kListExStyles));
    CreateColumns();
    FillList();
    const LRESULT perPage = SendMessageW(m_hList, LVM_GETCOUNTPERPAGE, 0, 0);
    // Only a list with more rows than fit on one page gets this width for column 1. At 96 DPI,
    // with a client width of 240 and a scroll bar of 13, it is 240 - 100 - 2 - 13 = 125. It comes
    // after FillList because the row count decides.
    if (perPage < SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0))
        SetColumnWidth(m_hList, 1,
                       ClientWidth(m_hList) - Ui_ScaleX(kTimeColumnReserve) - Ui_ScaleX(2) -
                           GetSystemMetrics(SM_CXVSCROLL));
}

LRESULT CPimListPage::OnSettingChange(WPARAM, LPARAM)
{
    FitAboveInputPanel();
    m_bPortrait = Ui_IsPortrait();
    // Comes last because it measures the client area, which has to be final by then.
    LayoutList();
    return 0;
}

BOOL CPimListPage::OnApply()
{
    // Every page hears the sheet's OK; only the tab the user is looking at
    // decides what was chosen. The choice is read before the base rebuilds
    // the list.
    HWND sheet = GetParent();
    if (m_hList && ::IsWindow(sheet) &&
        reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) == m_hWnd) {
        // Gives -1 when nothing is selected. The slot is then left as it was, so the caller's
        // starting value of 0 keeps its meaning of no choice.
        const int selected = int(SendMessageW(m_hList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
        const int rows = int(SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0));
        if (selected >= 0 && selected < rows && m_pResultOid) {
            LVITEMW record{};
            record.mask = LVIF_PARAM;
            record.iItem = selected;
            if (SendMessageW(m_hList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)))
                *m_pResultOid = LONG(record.lParam);
        }
    }
    return CPropertyPage::OnApply();
}

void CPimListPage::CreateColumns()
{
}

void CPimListPage::FillList()
{
}

// Fills the client area with the list, apart from small margins: at 96 DPI a client of 240 by 268
// gives a list at (1, 2) of 238 by 266.
void CPimListPage::LayoutList()
{
    if (!m_hList)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    MoveWindow(m_hList, client.left + Ui_ScaleX(1), client.top + Ui_ScaleY(2),
               client.right - client.left - Ui_ScaleX(2), client.bottom - client.top - Ui_ScaleY(2), TRUE);
}

LRESULT CPimListPage::DrawListItem(WPARAM, DRAWITEMSTRUCT *)
{
    return 0;
}

LRESULT CPimListPage::OnDrawItem(WPARAM wParam, LPARAM lParam)
{
    return DrawListItem(wParam, reinterpret_cast<DRAWITEMSTRUCT *>(lParam));
}

int CPimListPage::GetItemText(HWND list, int row, int column, CString *out)
{
    return ListView_GetItemTextString(list, row, column, out);
}

// The columns get no width here; LayoutBelowFilter or OnInitPage sets it. May be called again,
// since the previous image list is destroyed before a new one is made.
void CPimListPage::CreateTextColumns(int side)
{
    if (!m_hList)
        return;
    for (int column = 0; column < 2; ++column) {
        LVCOLUMNW record{};
        record.mask = LVCF_FMT | LVCF_SUBITEM;
        record.fmt = LVCFMT_LEFT;
        record.iSubItem = column;
        SendMessageW(m_hList, LVM_INSERTCOLUMNW, WPARAM(column), reinterpret_cast<LPARAM>(&record));
    }
    if (m_hImageList) {
        ImageList_Destroy(m_hImageList);
        m_hImageList = nullptr;
    }
    // Holds no pictures. A report list makes its rows at least as tall as its small images, so the
    // scaled side sets the row height.
    m_hImageList = ImageList_Create(Ui_ScaleX(side), Ui_ScaleY(side), 0, 1, 0);
    if (m_hImageList)
        SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImageList));
    LayoutList();
}

// Keeps the list's top edge where it is and stretches the rest. At 96 DPI, a client of 240 by 268
// with the list's top at 30 gives a width of 238 and a height of 268 - 1 - 30 = 237.
void CPimListPage::LayoutBelowFilter()
{
    if (!m_hList)
        return;
    RECT client{}, list{};
    ::GetClientRect(m_hWnd, &client);
    ::GetWindowRect(m_hList, &list);
    POINT top{list.left, list.top};
    ::ScreenToClient(m_hWnd, &top);
    const int width = client.right - client.left - Ui_ScaleX(2);
    MoveWindow(m_hList, 1, top.y, width, client.bottom - Ui_ScaleY(1) - top.y, TRUE);
    SetColumnWidth(m_hList, 0, width);
    // Column 1 is hidden but keeps its text, which DrawRow still reads for the second line.
    SetColumnWidth(m_hList, 1, 0);
    ::UpdateWindow(m_hList);
}

// Needs m_hList to be set. The row goes in at the current count, that is at the end, and the
// detail text uses the index the list returned, in case the list placed the row elsewhere.
void CPimListPage::AppendRow(LPCWSTR subject, LONG oid, const SYSTEMTIME &time)
{
    LVITEMW row{};
    row.mask = LVIF_TEXT | LVIF_PARAM;
    row.iItem = int(SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0));
    row.pszText = const_cast<LPWSTR>(subject);
    row.lParam = oid;
    const int index = int(SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
    if (index < 0)
        return;
    CString text;
    PimItem_FormatTime(time, &text);
    LVITEMW detail{};
    detail.mask = LVIF_TEXT;
    detail.iItem = index;
    detail.iSubItem = 1;
    detail.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(text));
    SendMessageW(m_hList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&detail));
}

LRESULT CPimListPage::DrawRow(DRAWITEMSTRUCT *item, BOOL withTime)
{
    if (!item || !item->hwndItem)
        return 0;
    const HDC dc = item->hDC;
    const RECT r = item->rcItem;
    const int row = int(item->itemID);
    const UINT state = UINT(SendMessageW(item->hwndItem, LVM_GETITEMSTATE, WPARAM(row), 0xFFFF));
    // Loaded for each drawn row and destroyed right after drawing, so no handle is kept between
    // calls.
    HICON icon = Res_GetProcessModule() ? Res_GetProcessModule()->LoadIcon(IDI_SLIDEITEM_VCALENDAR) : nullptr;

    const BOOL selected = (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
    Ui_PaintListRow(dc, &r, selected);
    if (!selected) {
        const int y = r.bottom - Ui_ScaleY(1);
        Ui_DrawLine(dc, r.left, y, r.right, y);
    }
    if (icon) {
        DrawIconEx(dc, r.left + Ui_ScaleX(kIconLeft), r.top + Ui_ScaleY(kIconTop), icon, 0, 0, 0, nullptr,
                   DI_NORMAL);
        DestroyIcon(icon);
    }

    SetBkMode(dc, TRANSPARENT);
    CString subject;
    GetItemText(item->hwndItem, row, 0, &subject);
    if (!withTime) {
        RECT band{Ui_ScaleX(kTextLeft), r.top, r.right, r.bottom};
        Ui_DrawTextEllipsis(dc, &band, subject, subject.GetLength(), kRowTextFlags);
        return 0;
    }
    // Integer halves: a row 41 high gives two bands of 20, and the last pixel row stays without
    // text.
    const int half = (r.bottom - r.top) / 2;
    RECT upper{Ui_ScaleX(kTextLeft), r.top, r.right, r.top + half};
    Ui_DrawTextEllipsis(dc, &upper, subject, subject.GetLength(), kRowTextFlags);
    CString time;
    GetItemText(item->hwndItem, row, 1, &time);
    RECT lower{Ui_ScaleX(kTextLeft), r.top + half, r.right, r.top + 2 * half};
    Ui_DrawTextEllipsis(dc, &lower, time, time.GetLength(), kRowTextFlags);
    return 0;
}
