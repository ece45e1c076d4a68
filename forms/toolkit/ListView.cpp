#include "forms/toolkit/ListView.h"

#include "forms/toolkit/FormMessages.h"

namespace {

// The list view class's own procedure; every control of the class has the
// same one, so each subclassing may store it again.
WNDPROC g_listViewProc = nullptr;

constexpr int kFirstTextBuffer = 256;

RECT CreationRect(HWND parent, const RECT *rect)
{
    if (rect)
        return *rect;
    RECT area{};
    if (parent)
        GetClientRect(parent, &area);
    else
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return area;
}

}  // namespace

CListView::~CListView()
{
    if (!m_hWnd)
        return;
    // Unbound first, so the control's last messages never reach a half
    // destroyed object.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
}

BOOL CListView::Create(HWND parent, HINSTANCE instance, const RECT *rect, DWORD style, UINT id, DWORD exStyle)
{
    RECT area = CreationRect(parent, rect);
    m_hWnd = CreateWindowExW(exStyle, WC_LISTVIEWW, u"", style, area.left, area.top, area.right - area.left,
                             area.bottom - area.top, parent, reinterpret_cast<HMENU>(UINT_PTR(id)), instance,
                             nullptr);
    if (!m_hWnd)
        return FALSE;
    g_listViewProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CListView::SubclassProc)));
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return TRUE;
}

LRESULT CListView::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *view = reinterpret_cast<CListView *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!view)
        return CallWindowProcW(g_listViewProc, hwnd, msg, wParam, lParam);
    // The control may go with its parent: the object must then not destroy a
    // handle that could name another window later.
    if (msg == WM_DESTROY)
        view->m_hWnd = nullptr;
    return view->WindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CListView::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(g_listViewProc, hwnd, msg, wParam, lParam);
}

BOOL CListView::InsertColumn(int column, int width, BOOL image, LPCWSTR text)
{
    LVCOLUMNW record{};
    record.mask = LVCF_FMT | LVCF_WIDTH;
    record.fmt = image ? LVCFMT_IMAGE : LVCFMT_LEFT;
    record.cx = width;
    if (text) {
        record.mask |= LVCF_TEXT;
        record.pszText = const_cast<LPWSTR>(text);
        record.cchTextMax = lstrlenW(text) + 1;
    }
    return SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, WPARAM(column), reinterpret_cast<LPARAM>(&record)) != -1;
}

BOOL CListView::InsertColumn(int column, int width, LPCWSTR text, BOOL image)
{
    return InsertColumn(column, width, image, text);
}

int CListView::AddItem(int item, int subItem, LPCWSTR text, int image, LPARAM data)
{
    LVITEMW record{};
    record.mask = LVIF_TEXT | (data ? LVIF_PARAM : 0) | (image != -1 ? LVIF_IMAGE : 0);
    record.iItem = item;
    record.iSubItem = subItem;
    record.pszText = const_cast<LPWSTR>(text);
    record.iImage = image;
    record.lParam = data;
    if (subItem == 0)
        return int(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&record)));
    return SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record)) ? item : -1;
}

LRESULT CListView::SetItem(int item, int subItem, UINT mask, LPCWSTR text, int image, UINT state, UINT stateMask,
                           LPARAM data)
{
    LVITEMW record{};
    record.mask = mask;
    record.iItem = item;
    record.iSubItem = subItem;
    record.state = state;
    record.stateMask = stateMask;
    record.pszText = const_cast<LPWSTR>(text);
    record.iImage = image;
    record.lParam = data;
    return SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&record));
}

LRESULT CListView::SelectItem(int item)
{
    constexpr UINT kSelected = LVIS_SELECTED | LVIS_FOCUSED;
    if (!SetItem(item, 0, LVIF_STATE, nullptr, 0, kSelected, kSelected, 0))
        return 0;
    return SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, WPARAM(item), FALSE);
}

LRESULT CListView::GetSelectedItem(LVITEMW *record)
{
    if (!record)
        return 0;
    record->iItem = int(SendMessageW(m_hWnd, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (record->iItem == -1)
        return 0;
    return SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(record));
}

LPARAM CListView::GetItemData(int item)
{
    LVITEMW record{};
    record.mask = LVIF_PARAM;
    record.iItem = item;
    return SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record)) ? record.lParam : 0;
}

int CListView::GetItemText(int item, int subItem, LPWSTR buffer, int capacity)
{
    return ListView_GetItemTextInto(m_hWnd, item, subItem, buffer, capacity);
}

int CListView::GetItemTextString(int item, int subItem, CString *out)
{
    return ListView_GetItemTextString(m_hWnd, item, subItem, out);
}

int ListView_GetItemTextInto(HWND list, int item, int subItem, LPWSTR buffer, int capacity)
{
    LVITEMW record{};
    record.iSubItem = subItem;
    record.pszText = buffer;
    record.cchTextMax = capacity;
    return int(SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&record)));
}

int ListView_GetItemTextString(HWND list, int item, int subItem, CString *out)
{
    if (!out)
        return 0;
    out->Empty();
    int length = 0;
    // A text that fills the buffer may go on: read it again with twice the room.
    for (int size = kFirstTextBuffer;; size *= 2) {
        LPWSTR buffer = out->GetBuffer(size);
        if (!buffer)
            break;
        length = ListView_GetItemTextInto(list, item, subItem, buffer, size);
        if (length < size - 1 || size > INT32_MAX / 4)
            break;
    }
    out->ReleaseBuffer();
    return length;
}

void ListView_PostChooserNotify(HWND dialog, UINT code, UINT chooseCommand)
{
    if (code == LVN_ITEMCHANGED || code == NM_CLICK)
        ::PostMessageW(dialog, WM_MMS_SELECTION_CHANGED, 0, 0);
    if (code == NM_RETURN || code == NM_CLICK)
        ::PostMessageW(dialog, WM_COMMAND, chooseCommand, 0);
}
