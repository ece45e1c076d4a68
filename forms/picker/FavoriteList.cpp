/*
 * Shows a store of favourites as an owner-drawn list inside its own window and reports the picked
 * address to the parent dialog. Create makes the window, the control, the image list and the
 * store, and has to succeed before Fill loads the store and adds the rows. Each row carries a
 * pointer to its entry in m_pStore, which drawing and GetSelection read back, so the store has to
 * outlive the rows. While there are no rows the control is hidden and the window paints a text in
 * its place.
 */
#include "forms/picker/FavoriteList.h"

#include <algorithm>
#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"

namespace {

constexpr LPCWSTR kFavListClass = u"FAVORITE_LIST_CLASS";
// LVS_OWNERDRAWFIXED makes the control send WM_DRAWITEM to this window, where OnDrawItem paints
// the row. LVS_SORTASCENDING orders the rows by item text, which Fill sets to the address, so a
// row's index says nothing about its entry's place in the store.
constexpr DWORD kFavListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                             LVS_SORTASCENDING | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER;
// A row is as high as its icon is wide; the two text lines share it.
constexpr int kFavListRowHeight = 32;
constexpr int kFavListColumnMargin = 2;
constexpr int kFavListFontKind = 1;
constexpr int kFavListFontPoints = 12;
// The address as the row hands it out for drawing.
constexpr int kFavListRowTextChars = 100;
constexpr UINT kFavListRowTextFlags = DT_VCENTER | DT_NOPREFIX | DT_SINGLELINE;
constexpr UINT kFavListEmptyTextFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

const MSGMAP_ENTRY kFavListFavoriteListEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CFavoriteList::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Message<&CFavoriteList::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CFavoriteList::OnRotateLayout>(WM_MMS_ROTATE_LAYOUT),
    MsgMap_Message<&CFavoriteList::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CFavoriteList::OnInputPanelLayout>(WM_MMS_SIP_LAYOUT),
    MsgMap_End(),
};

// Makes a new font on each call, and the caller owns it: Create keeps one in m_hFont until the
// destructor, OnDraw deletes its own after painting. Null without a resource module.
HFONT FavListBoldFont()
{
    CResModule *resources = Res_GetProcessModule();
    return resources ? resources->CreateFont(kFavListFontKind, TRUE, kFavListFontPoints, FALSE) : nullptr;
}

}  // namespace

const MSGMAP CFavoriteList::s_messageMap = {&CRotatableWnd::s_messageMap, kFavListFavoriteListEntries};

CFavoriteList::CFavoriteList() = default;

CFavoriteList::~CFavoriteList()
{
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
    if (m_hFont)
        DeleteObject(m_hFont);
    // The control goes before the store because its rows point at the store's entries. Left to the
    // members' own destruction the order would be the reverse, as m_pStore is declared after
    // m_pList.
    m_pList.reset();
    m_pStore.reset();
}

const MSGMAP *CFavoriteList::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CFavoriteList::Relayout()
{
    return 0;
}

HWND CFavoriteList::ListHwnd() const
{
    return m_pList ? m_pList->GetHwnd() : nullptr;
}

bool CFavoriteList::ParentIsOpen() const
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    return parent && ::IsWindow(parent);
}

BOOL CFavoriteList::Create(HINSTANCE instance, HWND parent, const RECT *rect)
{
    if (!rect)
        return FALSE;
    Ui_InitScreenDpi();
    m_bPortrait = Ui_IsPortrait();
    if (!CBaseWnd::Create(kFavListClass, u"", WS_CHILD | WS_VISIBLE, rect->left, rect->top, rect->right - rect->left,
                          rect->bottom - rect->top, instance, parent, nullptr, reinterpret_cast<HBRUSH>(-1)))
        return FALSE;
    RECT client{};
    GetClientRect(&client);
    m_pList.reset(new (std::nothrow) CListView);
    if (!m_pList || !m_pList->Create(m_hWnd, Res_GetStringModule(), &client, kFavListStyle, 0, 0))
        return FALSE;
    // The rows take the height of the image list's images.
    const int side = Ui_ScaleX(kFavListRowHeight);
    m_hImageList = ImageList_Create(side, side, 0, 1, 0);
    if (!m_hImageList)
        return FALSE;
    ::SendMessageW(ListHwnd(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImageList));
    // This first width leaves room for a scroll bar; SetColumnWidth gives the room back once the
    // store is loaded and the rows turn out to fit.
    if (!m_pList->InsertColumn(0, client.right - client.left - Ui_ScaleX(kFavListColumnMargin) -
                                      GetSystemMetrics(SM_CXVSCROLL),
                               FALSE, nullptr))
        return FALSE;
    m_pStore.reset(new (std::nothrow) CFavorites);
    if (!m_pStore)
        return FALSE;
    // A missing font does not fail Create: OnDrawItem then draws with whatever font the DC has.
    if (!m_hFont)
        m_hFont = FavListBoldFont();
    return TRUE;
}

// Counts the store's entries, not the control's rows, so Fill can call it before adding any. With
// an unscaled row height of 32 and a client area of 240 by 268, 8 rows fit: 8 entries get a column
// 238 wide, and a ninth takes off the scroll bar's width too.
void CFavoriteList::SetColumnWidth()
{
    if (!ListHwnd() || !m_pStore)
        return;
    RECT client{};
    GetClientRect(&client);
    // The lower bound of 1 keeps a row height scaled down to 0 from dividing by zero.
    const int rowsThatFit = (client.bottom - client.top) / std::max(Ui_ScaleX(kFavListRowHeight), 1);
    int width = client.right - client.left - Ui_ScaleX(kFavListColumnMargin);
    if (int(m_pStore->m_entries.size()) > rowsThatFit)
        width -= GetSystemMetrics(SM_CXVSCROLL);
    ::SendMessageW(ListHwnd(), LVM_SETCOLUMNWIDTH, 0, width);
}

// Goes by the rows in the control, and counts a missing control as empty. Invalidating the window
// makes OnDraw run, which paints the text over the area the hidden control gave up.
void CFavoriteList::UpdateEmptyState()
{
    const int rows = ListHwnd() ? int(::SendMessageW(ListHwnd(), LVM_GETITEMCOUNT, 0, 0)) : 0;
    m_bEmpty = rows == 0;
    if (ListHwnd())
        ::ShowWindow(ListHwnd(), m_bEmpty ? SW_HIDE : SW_SHOW);
    InvalidateRect(nullptr, TRUE);
}

BOOL CFavoriteList::Fill()
{
    if (!m_pStore || !ListHwnd())
        return FALSE;
    if (m_pStore->Load(m_hWnd) < 0) {
        UpdateEmptyState();
        return FALSE;
    }
    SetColumnWidth();
    for (const std::unique_ptr<FAVORITE_ENTRY> &entry : m_pStore->m_entries) {
        const int end = int(::SendMessageW(ListHwnd(), LVM_GETITEMCOUNT, 0, 0));
        // The control sorts the row in by address whatever index is passed, so the entry's pointer
        // in lParam is what ties row and favourite together.
        m_pList->AddItem(end, 0, entry->url, -1, reinterpret_cast<LPARAM>(entry.get()));
    }
    ::ShowWindow(ListHwnd(), SW_SHOW);
    ::SetFocus(ListHwnd());
    m_pList->SelectItem(0);
    ::PostMessageW(GetParent(), WM_MMS_SELECTION_CHANGED, 0, 0);
    UpdateEmptyState();
    return TRUE;
}

void CFavoriteList::GetSelection(CString *out)
{
    if (!m_pStore || !m_pList || !out)
        return;
    // Emptied first, so that no selection and an entry without an address look the same to the
    // caller. The address comes from the entry itself, not from the row text, which OnDrawItem may
    // cut.
    out->Empty();
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    m_pList->GetSelectedItem(&item);
    m_nSelected = item.iItem;
    m_pSelected = item.iItem >= 0 ? reinterpret_cast<const FAVORITE_ENTRY *>(item.lParam) : nullptr;
    if (m_pSelected)
        *out = m_pSelected->url;
}

BOOL CFavoriteList::OnDraw(HDC dc, PAINTSTRUCT *)
{
    if (!m_bEmpty)
        return TRUE;
    RECT client{};
    GetClientRect(&client);
    HFONT font = FavListBoldFont();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const CString text = Res_LoadUiString(IDS_FAVORITES_EMPTY);
    DrawTextW(dc, text, -1, &client, kFavListEmptyTextFlags);
    // The font has to leave the DC before it can be deleted.
    if (font) {
        SelectObject(dc, old);
        DeleteObject(font);
    }
    return TRUE;
}

LRESULT CFavoriteList::OnDrawItem(WPARAM, LPARAM lParam)
{
    auto *item = reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
    if (!item || !ListHwnd() || item->hwndItem != ListHwnd())
        return 0;
    const HDC dc = item->hDC;
    const int row = int(item->itemID);
    RECT r{};
    // LVM_GETITEMRECT reads the kind of rectangle wanted from left before it fills the structure
    // in.
    r.left = LVIR_BOUNDS;
    if (!::SendMessageW(ListHwnd(), LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r)))
        r = item->rcItem;
    const UINT state = UINT(::SendMessageW(ListHwnd(), LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED));
    Ui_PaintListRow(dc, &r, (state & LVIS_SELECTED) != 0);
    CResModule *resources = Res_GetProcessModule();
    if (HICON icon = resources ? resources->LoadIcon(IDI_FAVORITE) : nullptr) {
        DrawIconEx(dc, r.left, r.top, icon, 0, 0, 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
    }

    // The name takes the upper half and the address the lower: a row from 64 to 96 splits at 80.
    // The text starts one scaled row height from the left, clear of the icon.
    const int middle = (r.top + r.bottom) / 2;
    const int textLeft = r.left + Ui_ScaleX(kFavListRowHeight);
    HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    const auto *entry = reinterpret_cast<const FAVORITE_ENTRY *>(m_pList->GetItemData(row));
    if (entry) {
        RECT nameRect{textLeft, r.top, r.right, middle};
        Ui_DrawTextEllipsis(dc, &nameRect, entry->name, -1, kFavListRowTextFlags);
    }
    // The buffer holds 99 characters and the terminator, so a longer address is cut here for
    // display only.
    WCHAR url[kFavListRowTextChars] = {};
    ListView_GetItemTextInto(ListHwnd(), row, 0, url, kFavListRowTextChars);
    const CString shown = url[0] ? CString(url) : Res_LoadUiString(IDS_FAVORITES_NO_ADDRESS);
    RECT urlRect{textLeft, middle, r.right, r.bottom};
    Ui_DrawTextEllipsis(dc, &urlRect, shown, -1, kFavListRowTextFlags);
    if (old)
        SelectObject(dc, old);
    Ui_DrawLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
    return 1;
}

// Passes the control's notification code on to the dialog together with IDM_PICKER_SELECT, the
// command the dialog handles in OnChoose.
LRESULT CFavoriteList::OnNotify(WPARAM wParam, LPARAM lParam)
{
    auto *header = reinterpret_cast<NMHDR *>(lParam);
    if (header && ListHwnd() && header->hwndFrom == ListHwnd() && ParentIsOpen())
        ListView_PostChooserNotify(GetParent(), header->code, IDM_PICKER_SELECT);
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

// The window moves first, since SetColumnWidth and the control's new size both come from its
// client area. Callers have checked rect for null.
void CFavoriteList::MoveTo(const RECT *rect)
{
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, FALSE);
    SetColumnWidth();
    RECT client{};
    GetClientRect(&client);
    ::MoveWindow(ListHwnd(), 0, 0, client.right, client.bottom, TRUE);
}

// wParam is the new portrait flag and lParam points to the new rectangle. A flag equal to the
// stored one means the layout is already done. The posted message makes the dialog set its Select
// button again.
LRESULT CFavoriteList::OnRotateLayout(WPARAM wParam, LPARAM lParam)
{
    const auto *rect = reinterpret_cast<const RECT *>(lParam);
    HWND form = QVR_Global::GetGlobal()->m_hFormWnd;
    if (!IsWindow() || !ListHwnd() || !form || !::IsWindow(form) || !rect || BOOL(wParam) == m_bPortrait)
        return 0;
    m_bPortrait = BOOL(wParam);
    MoveTo(rect);
    ::PostMessageW(GetParent(), WM_MMS_SELECTION_CHANGED, 0, 0);
    return 0;
}

LRESULT CFavoriteList::OnSetFocus(WPARAM, LPARAM)
{
    if (ListHwnd())
        ::SetFocus(ListHwnd());
    return 0;
}

LRESULT CFavoriteList::OnInputPanelLayout(WPARAM wParam, LPARAM lParam)
{
    const auto *rect = reinterpret_cast<const RECT *>(lParam);
    if (wParam == SPI_SETSIPINFO && ListHwnd() && rect)
        MoveTo(rect);
    return 0;
}
