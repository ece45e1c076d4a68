/*
 * Shows the user's quick texts in an owner-drawn list and lets them be added, changed and deleted.
 * The texts live in a string list handed in through SetList; each row carries the address of its
 * node, which ties the two together although the control sorts its rows and the string list does
 * not follow that order. Changes go to the string list first, then to the row, then to storage
 * through Save. Editing is split in two: StartEditing opens the editor and disables the parent
 * dialog, and OnTextEditDone takes the result, applies it and enables the dialog again.
 */
#include "forms/compose/TextMediaView.h"

#include <algorithm>
#include <new>

#include "core/files/FileSpace.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/MessageTexts.h"
#include "forms/compose/TextEditWnd.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/StringList.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr LPCWSTR kViewClass = u"UIC_TEXTMEDIAVIEWCLS";
// Sorting makes the control choose a new row's place itself, so the index passed on insertion is
// not the row it gets. Owner drawing sends WM_DRAWITEM to this view, the list's parent.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                             LVS_SORTASCENDING | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER;
constexpr DWORD kEditorStyle = 0x80030080;
// The rows take the height of an icon of this side.
constexpr int kRowIcon = 20;
constexpr int kColumnMargin = 2;
constexpr int kIconTop = 2;
// Unscaled, the icon starts 2 below the row's top and ends at 18, inside a row of 20; the text
// begins at 25, clear of the icon.
constexpr int kRowIconDrawn = 16;
constexpr int kTextLeft = 25;
constexpr int kTextInset = 4;
constexpr int kFontKind = 1;
constexpr int kFontPoints = 12;
// The row text as the list hands it out for drawing.
constexpr int kRowTextChars = 100;

const MSGMAP_ENTRY kTextMediaViewEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CTextMediaView::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Message<&CTextMediaView::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CTextMediaView::OnTextEditDone>(WM_MMS_TEXT_EDIT_DONE),
    MsgMap_Command<&CTextMediaView::OnDelete>(IDM_QUICKTEXT_DELETE),
    MsgMap_Command<&CTextMediaView::OnNew>(IDM_QUICKTEXT_NEW),
    MsgMap_Command<&CTextMediaView::OnEdit>(IDM_QUICKTEXT_EDIT),
    MsgMap_Message<&CTextMediaView::OnOrientation>(WM_MMS_ORIENTATION_CHANGED),
    MsgMap_Message<&CTextMediaView::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CTextMediaView::OnInputPanel>(WM_MMS_INPUT_PANEL_CHANGED),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CTextMediaView::s_messageMap = {&CRotatableWnd::s_messageMap, kTextMediaViewEntries};

CTextMediaView::CTextMediaView() = default;

CTextMediaView::~CTextMediaView()
{
    m_pList.reset();
    if (m_hContextMenu)
        DestroyMenu(m_hContextMenu);
    m_pEditor.reset();
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
    m_pEmoticons.reset();
    // Only the pointer is dropped; the string list belongs to whoever passed it to SetList.
    m_pTexts = nullptr;
}

const MSGMAP *CTextMediaView::GetMessageMap() const
{
    return &s_messageMap;
}

HWND CTextMediaView::ListHwnd() const
{
    return m_pList ? m_pList->GetHwnd() : nullptr;
}

// The stored handle may outlast its window, so it is checked with IsWindow too. Handlers ask this
// before they act on a form that could have closed meanwhile.
bool CTextMediaView::FormIsOpen() const
{
    HWND form = QVR_Global::GetGlobal()->m_hFormWnd;
    return form && ::IsWindow(form);
}

BOOL CTextMediaView::Create(HINSTANCE instance, HWND parent, const RECT *rect)
{
    if (!rect)
        return FALSE;
    Ui_InitScreenDpi();
    m_bPortrait = Ui_IsPortrait();
    if (!CBaseWnd::Create(kViewClass, u"", WS_CHILD | WS_VISIBLE, rect->left, rect->top, rect->right - rect->left,
                          rect->bottom - rect->top, instance, parent, nullptr, reinterpret_cast<HBRUSH>(-1)))
        return FALSE;
    RECT client{};
    GetClientRect(&client);
    m_pList.reset(new (std::nothrow) CListView);
    if (!m_pList || !m_pList->Create(m_hWnd, instance, &client, kListStyle, 0, 0))
        return FALSE;
    m_hImageList = ImageList_Create(Ui_ScaleX(kRowIcon), Ui_ScaleX(kRowIcon), 0, 0, 1);
    if (m_hImageList)
        ::SendMessageW(ListHwnd(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImageList));
    // The number of texts is not known yet, so room for a scroll bar is always kept here: a client
    // 240 wide with a bar of 13 gives 240 - 2 - 13 = 225. SetColumnWidth widens the column later
    // if no bar is needed.
    m_pList->InsertColumn(0, client.right - client.left - Ui_ScaleX(kColumnMargin) - GetSystemMetrics(SM_CXVSCROLL),
                          FALSE, nullptr);
    // With the setting off, m_pEmoticons stays null and DrawRowText draws plain text. With it on,
    // a failed load makes the whole creation report failure.
    if (!Config_GetDword(SETTING_DWORD_SUPPORT_EMOTICON))
        return TRUE;
    m_pEmoticons.reset(new (std::nothrow) CEmoticonTextRenderer);
    if (m_pEmoticons && m_pEmoticons->LoadEmoticons())
        return TRUE;
    m_pEmoticons.reset();
    return FALSE;
}

void CTextMediaView::SetColumnWidth()
{
    if (!ListHwnd() || !m_pTexts)
        return;
    RECT client{};
    GetClientRect(&client);
    // The divisor is held at 1 or more against a division by zero. A client 200 high with rows of
    // 20 fits 10, and with exactly 10 texts the scroll bar's width is already taken off.
    const int rowsThatFit = (client.bottom - client.top) / std::max(Ui_ScaleX(kRowIcon), 1);
    int width = client.right - client.left - Ui_ScaleX(kColumnMargin);
    // This counts the texts and not the rows, so the string list has to be changed before this
    // method is called, while the rows may follow later.
    if (m_pTexts->GetCount() >= rowsThatFit)
        width -= GetSystemMetrics(SM_CXVSCROLL);
    ::SendMessageW(ListHwnd(), LVM_SETCOLUMNWIDTH, 0, width);
}

void CTextMediaView::UpdateEmptyState()
{
    const int rows = ListHwnd() ? int(::SendMessageW(ListHwnd(), LVM_GETITEMCOUNT, 0, 0)) : 0;
    m_bIsEmpty = rows == 0;
    // The list covers the view, so it must be hidden for the notice painted by OnDraw to be seen.
    if (ListHwnd())
        ::ShowWindow(ListHwnd(), m_bIsEmpty ? SW_HIDE : SW_SHOW);
    InvalidateRect(nullptr, TRUE);
}

void CTextMediaView::SetList(CStringList *texts)
{
    m_pTexts = texts;
    if (!ListHwnd() || !texts)
        return;
    SetColumnWidth();
    // The row keeps the node's address as its data, so a node must stay alive as long as its row.
    // Rows already in the control are not cleared, so this expects an empty one.
    for (LIST_NODE *node = texts->GetHead(); node; node = node->pNext)
        m_pList->AddItem(INT_MAX, 0, CStringList::GetText(node), -1, reinterpret_cast<LPARAM>(node));
    ::ShowWindow(ListHwnd(), SW_SHOW);
    ::SetFocus(ListHwnd());
    m_pList->SelectItem(0);
    ::PostMessageW(GetParent(), WM_MMS_SELECTION_CHANGED, 0, 0);
    UpdateEmptyState();
}

// Besides copying the text, this records the selected row and its node, and OnTextEditDone later
// relies on that node to know which text was edited. With nothing selected the index is negative,
// the node null and out untouched.
void CTextMediaView::GetCurrentText(CString *out)
{
    if (!m_pTexts || !m_pList)
        return;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    m_pList->GetSelectedItem(&item);
    m_nCurrentIndex = item.iItem;
    m_pCurrentNode = item.iItem >= 0 ? reinterpret_cast<LIST_NODE *>(item.lParam) : nullptr;
    if (m_pCurrentNode && out)
        *out = CStringList::GetText(m_pCurrentNode);
}

// Compares addresses without following them, so it can also be asked about a node that may have
// been removed meanwhile; the answer is then -1.
int CTextMediaView::RowOfNode(const LIST_NODE *node) const
{
    if (!ListHwnd() || !node)
        return -1;
    const int rows = int(::SendMessageW(ListHwnd(), LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
        if (m_pList->GetItemData(row) == reinterpret_cast<LPARAM>(node))
            return row;
    return -1;
}

BOOL CTextMediaView::OnDraw(HDC dc, PAINTSTRUCT *)
{
    if (!m_bIsEmpty)
        return TRUE;
    RECT client{};
    GetClientRect(&client);
    Ui_DrawEmptyNotice(dc, &client, IDS_QUICKTEXT_EMPTY);
    return TRUE;
}

void CTextMediaView::DrawRowText(HDC dc, const RECT &rect, LPCWSTR text)
{
    if (m_pEmoticons) {
        // The renderer needs to know the colour behind the text, so OnDrawItem must set
        // m_bDrawingSelected before it calls this method.
        const COLORREF background = m_bDrawingSelected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(0xFF, 0xFF, 0xFF);
        m_pEmoticons->DrawText(dc, rect.left, rect.top, rect.right, rect.bottom, text, 0, TRUE, background, TRUE);
        return;
    }
    // A text of several lines shows its first one followed by "...".
    CString line(text ? text : u"");
    // Only a carriage return followed by a line feed counts as a line end: "Hi\r\nBye" matches at
    // index 2 and becomes "Hi...". The bound leaves room for the second character of the pair.
    for (int i = 0; i + 1 < line.GetLength(); ++i) {
        if (line[i] == u'\r' && line[i + 1] == u'\n') {
            line = line.Left(i) + u"...";
            break;
        }
    }
    RECT shown = rect;
    Ui_DrawTextEllipsis(dc, &shown, line, line.GetLength(), DT_NOPREFIX | DT_SINGLELINE);
}

LRESULT CTextMediaView::OnDrawItem(WPARAM, LPARAM lParam)
{
    auto *item = reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
    if (!item || !ListHwnd() || item->hwndItem != ListHwnd())
        return 0;
    const HDC dc = item->hDC;
    const int row = int(item->itemID);
    if (m_pEmoticons)
        m_pEmoticons->FitCellToHeight(item->rcItem.bottom - item->rcItem.top);

    RECT r{};
    // LVM_GETITEMRECT reads the wanted kind of rectangle from the left member before it overwrites
    // the structure. If it fails, the rectangle from the draw request serves.
    r.left = LVIR_BOUNDS;
    if (!::SendMessageW(ListHwnd(), LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r)))
        r = item->rcItem;
    const UINT state = UINT(::SendMessageW(ListHwnd(), LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED));
    m_bDrawingSelected = (state & LVIS_SELECTED) != 0;
    if (m_bDrawingSelected)
        Gdi_DrawRectOutline(dc, &r);
    Ui_PaintListRow(dc, &r, m_bDrawingSelected);
    CResModule *resources = Res_GetProcessModule();
    HICON icon = resources ? resources->LoadIcon(IDI_SLIDEITEM_TEXT) : nullptr;
    if (icon) {
        // The library's icon is larger than a row: it is drawn at the row's
        // icon size so that it stays inside its row.
        const int side = Ui_ScaleX(kRowIconDrawn);
        DrawIconEx(dc, r.left, r.top + Ui_ScaleX(kIconTop), icon, side, side, 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
    }

    const RECT textRect{r.left + Ui_ScaleX(kTextLeft), r.top + Ui_ScaleY(kTextInset), r.right,
                        r.bottom - Ui_ScaleY(kTextInset)};
    WCHAR text[kRowTextChars] = {};
    // At most 99 characters and the terminating zero fit; a longer text is cut for display, while
    // its node keeps the whole.
    ListView_GetItemTextInto(ListHwnd(), row, 0, text, kRowTextChars);
    HFONT font = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    // Without this the text would paint its own background over the row's selection colour.
    SetBkMode(dc, TRANSPARENT);
    DrawRowText(dc, textRect, text);
    if (font) {
        // A font must not be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    // A rectangle's bottom edge lies just outside it, so bottom - 1 is the row's last line of
    // pixels.
    Ui_DrawLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
    return 1;
}

LRESULT CTextMediaView::OnNotify(WPARAM wParam, LPARAM lParam)
{
    auto *header = reinterpret_cast<NMHDR *>(lParam);
    if (header && ListHwnd() && header->hwndFrom == ListHwnd() && IsWindow() && FormIsOpen()) {
        HWND dialog = GetParent();
        switch (header->code) {
        case GN_CONTEXTMENU: {
            // Loaded on the first request and kept until the view is destroyed, so the state of
            // its items carries over and has to be set anew each time it opens.
            if (!m_hContextMenu && Res_GetProcessModule())
                m_hContextMenu = Res_GetProcessModule()->LoadMenu(IDM_FORMS_CONTEXT);
            HMENU popup = m_hContextMenu ? GetSubMenu(m_hContextMenu, IDM_FORMS_CONTEXT_QUICKTEXT) : nullptr;
            if (!popup)
                break;
            const bool selected = ::SendMessageW(ListHwnd(), LVM_GETSELECTEDCOUNT, 0, 0) > 0;
            // Edit and delete need a selected row; the entry for a new text is left as it is.
            const UINT enable = MF_BYCOMMAND | (selected ? MF_ENABLED : MF_GRAYED);
            EnableMenuItem(popup, IDM_QUICKTEXT_EDIT, enable);
            EnableMenuItem(popup, IDM_QUICKTEXT_DELETE, enable);
            const POINT at = reinterpret_cast<NMRGINFO *>(lParam)->ptAction;
            Ui_TrackPopupSubMenu(m_hWnd, at, m_hContextMenu, IDM_FORMS_CONTEXT_QUICKTEXT, m_hWnd);
            break;
        }
        default:
            ListView_PostChooserNotify(dialog, header->code, IDM_QUICKTEXT_INSERT);
            break;
        }
    }
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

// The string list is used here without a test for null, so callers must have made sure that there
// is one.
void CTextMediaView::Save()
{
    // A list that could not be written stays as shown; the next change
    // writes it whole.
    if (QuickText_SaveList(m_hWnd, *m_pTexts))
        File_CheckFreeSpace(0);
}

void CTextMediaView::DeleteCurrent(BOOL ask)
{
    if (!m_pList || !m_pTexts)
        return;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    m_pList->GetSelectedItem(&item);
    auto *node = item.iItem >= 0 ? reinterpret_cast<LIST_NODE *>(item.lParam) : nullptr;
    if (!node)
        return;
    if (ask) {
        const int answer = Ui_MessageBoxId(m_hWnd, IDS_QUICKTEXT_DELETE, MB_YESNO | MB_ICONQUESTION);
        // The question runs a message loop, during which the window, the form, the list or this
        // very text may have gone, so all of them are checked again. The row is looked up only
        // afterwards because it may have moved.
        if (answer != IDYES || !IsWindow() || !FormIsOpen() || !m_pTexts || RowOfNode(node) < 0)
            return;
    }
    const int row = RowOfNode(node);
    m_pTexts->RemoveNode(node);
    if (m_pCurrentNode == node)
        m_pCurrentNode = nullptr;
    ::SendMessageW(ListHwnd(), LVM_DELETEITEM, WPARAM(row), 0);
    SetColumnWidth();
    const int rows = int(::SendMessageW(ListHwnd(), LVM_GETITEMCOUNT, 0, 0));
    // The selection stays at the same place, now held by the next text. Deleting row 4 of five
    // leaves four rows, so min(4, 3) selects row 3, the new last one; with no rows left the index
    // becomes -1.
    if (rows > 0)
        m_pList->SelectItem(std::min(row, rows - 1));
    m_nCurrentIndex = rows > 0 ? std::min(row, rows - 1) : -1;
    ::PostMessageW(GetParent(), WM_MMS_SELECTION_CHANGED, 0, 0);
    UpdateEmptyState();
    // Last: a failure's box runs a loop of its own.
    Save();
}

LRESULT CTextMediaView::OnDelete(WPARAM, LPARAM)
{
    DeleteCurrent(TRUE);
    return 0;
}

void CTextMediaView::StartEditing(BOOL isNew)
{
    m_pEditor.reset();
    RECT place{};
    // Screen coordinates, so that the editor opens exactly over this view.
    GetWindowRect(&place);
    m_pEditor.reset(new (std::nothrow) CTextEditWnd);
    if (!m_pEditor || !m_pEditor->Create(u"TextEditWnd", u"", kEditorStyle, place.left, place.top,
                                         place.right - place.left, place.bottom - place.top,
                                         GetModuleHandleW(nullptr), m_hWnd, nullptr, reinterpret_cast<HBRUSH>(-1))) {
        // Leaving here, before the parent is disabled, keeps the dialog usable when the editor
        // could not be made.
        m_pEditor.reset();
        return;
    }
    m_pEditor->m_hOwner = m_hWnd;
    CString text;
    m_bIsNew = isNew;
    // For an existing text this also fixes m_pCurrentNode, the node that OnTextEditDone will
    // change. With no row selected it is null, and the result is then dropped.
    if (!isNew)
        GetCurrentText(&text);
    m_pEditor->Edit(isNew ? nullptr : static_cast<LPCWSTR>(text), 0);
    m_pEditor->ShowWindow(SW_SHOW);
    ::EnableWindow(GetParent(), FALSE);
}

LRESULT CTextMediaView::OnNew(WPARAM, LPARAM)
{
    StartEditing(TRUE);
    return 0;
}

LRESULT CTextMediaView::OnEdit(WPARAM, LPARAM)
{
    StartEditing(FALSE);
    return 0;
}

LRESULT CTextMediaView::OnTextEditDone(WPARAM, LPARAM)
{
    if (!IsWindow() || !m_pEditor || !m_pEditor->IsWindow() || !m_pTexts || !FormIsOpen())
        return 0;
    ::EnableWindow(GetParent(), TRUE);
    DWORD cookie = 0;
    LPCWSTR taken = m_pEditor->TakeText(&cookie);
    // The taken text lies in a buffer owned by the editor, so it is copied before the editor is
    // deleted below.
    const CString text(taken ? taken : u"");
    // The text being edited is left out of the search for duplicates; otherwise confirming it
    // unchanged would be refused as a copy of itself.
    const LIST_NODE *skip = m_bIsNew ? nullptr : m_pCurrentNode;

    if (!text.IsEmpty() && List_ContainsText(m_pTexts, text, skip)) {
        Ui_MessageBoxId(m_hWnd, IDS_QUICKTEXT_EXISTS, MB_OK);
    } else if (!m_bIsNew) {
        if (m_pCurrentNode && !text.IsEmpty()) {
            *static_cast<CString *>(m_pCurrentNode->data) = text;
            const int row = RowOfNode(m_pCurrentNode);
            if (row >= 0)
                m_pList->SetItem(row, 0, LVIF_TEXT, text, 0, 0, 0, 0);
            Save();
        } else if (m_pCurrentNode) {
            // Emptying an existing text means deleting it, here without the question. Emptying a
            // new one does nothing at all.
            DeleteCurrent(FALSE);
        }
    } else if (!text.IsEmpty() && m_pTexts->AddUnique(text)) {
        SetColumnWidth();
        LIST_NODE *tail = nullptr;
        // The last node is taken to be the new one, which relies on AddUnique appending at the
        // end.
        for (LIST_NODE *node = m_pTexts->GetHead(); node; node = node->pNext)
            tail = node;
        m_pList->AddItem(INT_MAX, 0, text, -1, reinterpret_cast<LPARAM>(tail));
        // The control has sorted the row in: adding "B" to "A" and "C" makes it the third node but
        // row 1, so the row is searched by its node.
        m_nCurrentIndex = RowOfNode(tail);
        m_pList->SelectItem(m_nCurrentIndex);
        Save();
    }
    // The box above ran a loop of its own: the view may have gone meanwhile.
    if (!IsWindow())
        return 0;
    // This runs inside the editor's own send from OnDone, so the editor is deleted while that
    // method is still waiting to return.
    m_pEditor.reset();
    m_bIsNew = TRUE;
    UpdateEmptyState();
    if (ListHwnd() && !m_bIsEmpty)
        ::SetFocus(ListHwnd());
    return 0;
}

BOOL CTextMediaView::MoveTo(const RECT *rect)
{
    if (!ListHwnd() || !rect)
        return FALSE;
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, FALSE);
    // Measures the client area, so it must come after the view has its new size.
    SetColumnWidth();
    RECT client{};
    GetClientRect(&client);
    ::MoveWindow(ListHwnd(), 0, 0, client.right, client.bottom, TRUE);
    return TRUE;
}

LRESULT CTextMediaView::OnOrientation(WPARAM wParam, LPARAM lParam)
{
    if (!ListHwnd() || BOOL(wParam) == m_bPortrait)
        return 0;
    m_bPortrait = BOOL(wParam);
    MoveTo(reinterpret_cast<const RECT *>(lParam));
    // The editor gets no rectangle, as it works out its place from the screen. lParam here points
    // to the caller's rectangle, which must stay valid until this handler returns.
    if (m_pEditor && m_pEditor->IsWindow())
        m_pEditor->PostMessage(WM_MMS_ORIENTATION_CHANGED, wParam, 0);
    ::PostMessageW(GetParent(), WM_MMS_SELECTION_CHANGED, 0, 0);
    return 0;
}

LRESULT CTextMediaView::OnInputPanel(WPARAM wParam, LPARAM lParam)
{
    if (wParam != SPI_SETSIPINFO || !MoveTo(reinterpret_cast<const RECT *>(lParam)))
        return 0;
    // Passed on in the form that the editor's OnSettingChange answers, so an open editor refits
    // its edit to the panel as well.
    if (m_pEditor && m_pEditor->IsWindow())
        m_pEditor->PostMessage(WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    return 0;
}

LRESULT CTextMediaView::OnSetFocus(WPARAM, LPARAM)
{
    // The view has no use for the keyboard itself, so focus goes on to the list; the editor also
    // sends this message when it is deactivated.
    if (ListHwnd())
        ::SetFocus(ListHwnd());
    return 0;
}
