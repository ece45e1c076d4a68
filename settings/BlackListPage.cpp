/*
 * Shows the black list in an owner-drawn list view and carries the user's changes to the file and
 * the transport. LoadList reads the file, FillList makes a row object for each entry that has an
 * address, and OnDrawItem uses the row's key to fetch the entry it paints. Adding and editing both
 * go through EditEntry, and removing through OnDelete. A kept change is saved first, then
 * announced to the transport, and then the rows are built anew, since their keys are entry indexes
 * plus one. The row objects belong to the list view and are freed when it reports an item deleted.
 */
#include "settings/BlackListPage.h"

#include <memory>
#include <new>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/UiUtils.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/BlackListEntryDlg.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FrameworkExt.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

#include "settings/SettingsLayout.h"

using namespace settings_layout;

namespace {

constexpr int kBlackListImageSize = 20;
constexpr int kNameLeft = 20;
constexpr WCHAR kEmptyName[] = u"\r\n";

// The menu commands and the drawing message arrive through this table; OnNotify and
// OnSettingChange are overrides of the base page's virtual functions and need no entry.
const MSGMAP_ENTRY kBlackListEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CBlackListPage::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Command<&CBlackListPage::OnAdd>(IDM_SETTINGS_BLACKLIST_NEW),
    MsgMap_Command<&CBlackListPage::OnEditCommand>(IDM_SETTINGS_BLACKLIST_EDIT),
    MsgMap_Command<&CBlackListPage::OnDelete>(IDM_SETTINGS_BLACKLIST_DELETE),
    MsgMap_End(),
};

// The row belongs to the list view and goes with its item, so the pointer must not be kept across
// FillList.
BLACKLIST_ROW *RowData(HWND list, int row)
{
    return reinterpret_cast<BLACKLIST_ROW *>(ListRowData(list, row));
}

// A name of nothing but a line break counts as empty too, and OnDrawItem then draws no name.
bool IsEmptyName(const CString &name)
{
    return name.IsEmpty() || lstrcmpW(name, kEmptyName) == 0;
}

}  // namespace

// LVM_SORTITEMS passes the item data of two rows, which are BLACKLIST_ROW pointers here. Case is
// ignored, so "anna" and "Anna" compare equal, and a row without data equals any other.
int BlackList_CompareNames(LPARAM first, LPARAM second, LPARAM)
{
    const auto *a = reinterpret_cast<const BLACKLIST_ROW *>(first);
    const auto *b = reinterpret_cast<const BLACKLIST_ROW *>(second);
    if (!a || !b)
        return 0;
    return _wcsicmp(a->name, b->name);
}

int BlackList_RunEntryDialog(HWND parent, BLACKLIST_ENTRY *entry, QVR_BlackList *list)
{
    if (!entry || !list)
        return -1;
    std::unique_ptr<CBlackListEntryDlg> dialog(new (std::nothrow) CBlackListEntryDlg(FALSE));
    if (!dialog)
        return -1;
    // The dialog works on the caller's own objects. Both must outlive DoModal, which returns only
    // when the dialog has ended.
    dialog->m_pEntry = entry;
    dialog->m_pBlackList = list;
    dialog->m_phWindowSlot = &Settings_Windows().entryDialog;
    return dialog->DoModal(Res_GetStringModule(), IDD_BLACKLIST_ENTRY, parent);
}

CBlackListPage::CBlackListPage(CSettingsSheet *sheet)
    : CSettingsPage(IDD_SETTINGS_BLACKLIST, sheet, IDS_SETTINGS_BLACKLIST_TITLE)
{
}

CBlackListPage::~CBlackListPage()
{
    delete m_pBlackList;
    m_pBlackList = nullptr;
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
}

const MSGMAP *CBlackListPage::GetMessageMap() const
{
    static const MSGMAP map = {&CSettingsPage::s_messageMap, kBlackListEntries};
    return &map;
}

void CBlackListPage::OnInitPage()
{
    CSettingsPage::OnInitPage();
    m_hList = ::GetDlgItem(m_hWnd, IDC_BLACKLIST_LIST);
    LoadList();
    SetUpList(m_hWnd, m_hList, kBlackListImageSize, &m_hImageList);
    // Taken before Relayout moves the list, which uses the recorded left and top each time.
    Ui_GetDlgItemPlace(IDC_BLACKLIST_LIST, m_hWnd, &m_listPlace);
    m_bPortrait = Ui_IsPortrait();
    Relayout(m_bPortrait);

    // Needs the row threshold that Relayout has just chosen, and must come before FillList so that
    // the rows find their column.
    m_nBaseColumnWidth = InsertListColumn(m_hList, m_pBlackList ? m_pBlackList->GetCount() : 0, m_nRowThreshold);

    FillList();
    SendMessageW(m_hList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&BlackList_CompareNames));
    // Comes after the sort, so that the selection starts on the first name in order rather than
    // the first entry in the file.
    SetListRowState(m_hList, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SetFocus(m_hList);
}

void CBlackListPage::LoadList()
{
    delete m_pBlackList;
    m_pBlackList = nullptr;
    Config_GetFolder(SETTING_FOLDER_BLACK_LIST, &m_strPath);
    // Before the transport has run, the list's folder may not be there yet.
    const int slash = m_strPath.ReverseFind(u'\\');
    // Cuts off the file name: for "\Data\Sms\list.dat" the last backslash is at 9 and the folder
    // is "\Data\Sms". A backslash at 0, or none, leaves no folder to create.
    if (slash > 0)
        Path_CreateDirectoryTree(m_strPath.Left(slash));
    // The object stays in place even when Load fails, so the page still has a list to work with
    // until the posted cancel arrives.
    m_pBlackList = new QVR_BlackList(m_strPath);
    if (m_pBlackList->Load())
        return;
    // A file of no bytes is a list nobody has added to yet (the first load
    // makes it so), not a damaged one: the page shows it empty.
    if (File_Exists(m_strPath) && File_GetSize(m_strPath) == 0 && m_pBlackList->GetCount() == 0)
        return;
    // Ended once the sheet has taken the page in: an end within the page's
    // own start would not reach the sheet.
    PostMessage(WM_COMMAND, IDCANCEL, 0);
}

void CBlackListPage::Relayout(BOOL portrait)
{
    // The threshold goes with the entry count to the column width helpers, so it has to be set
    // before SetColumnWidth below.
    if (portrait)
        m_nRowThreshold = Ui_GetScreenLayoutClass() == 5 ? 14 : 10;
    else
        m_nRowThreshold = 6;
    // One margin on either side: a screen 240 wide with a scaled margin of 4 gives 232.
    const int width = GetSystemMetrics(SM_CXSCREEN) - 2 * Ui_ScaleX(kMargin);
    const int height = GetSystemMetrics(SM_CYSCREEN) -
                       2 * (Ui_ScaleY(kPageTop) + Ui_ScaleY(kTabsHeight) + Ui_ScaleX(kMargin));
    // The place is relative to the page's window; the list moves in its
    // client area, which is the same here.
    ::MoveWindow(m_hList, m_listPlace.left, m_listPlace.top, width, height, TRUE);
    m_nBaseColumnWidth = GetSystemMetrics(SM_CXSCREEN) - Ui_ScaleX(kMargin) - Ui_ScaleX(kColumnSlack);
    SetColumnWidth();
}

// Passes the number of entries in the black list, not of rows shown, so an entry that FillList
// skips for want of an address still counts.
void CBlackListPage::SetColumnWidth()
{
    SetListColumnWidth(m_hList, m_nBaseColumnWidth, m_pBlackList ? m_pBlackList->GetCount() : 0, m_nRowThreshold);
}

LRESULT CBlackListPage::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (TakeOrientationChange(wParam))
        Relayout(m_bPortrait);
    return 0;
}

void CBlackListPage::FillList()
{
    // The list view reports each item it drops, and OnNotify frees the row object behind it.
    SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
    SetColumnWidth();
    if (!m_pBlackList)
        return;
    for (int i = 0; i < m_pBlackList->GetCount(); ++i) {
        BLACKLIST_ENTRY entry;
        if (!m_pBlackList->GetEntry(i, &entry) || entry.address.IsEmpty())
            continue;
        // The key follows the entry's index, not the row's place. If the second of three entries
        // has no address, the rows get keys 1 and 3, and key - 1 still finds the right entry after
        // sorting.
        auto *row = new BLACKLIST_ROW{i + 1, entry.name};
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = ListRowCount(m_hList);
        // The text stays empty because OnDrawItem paints the row and the sort reads the name from
        // the row object.
        item.pszText = const_cast<LPWSTR>(u"");
        item.lParam = reinterpret_cast<LPARAM>(row);
        const int at = int(SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // The list view never took this row over and will not report its deletion, so it is freed
        // here.
        if (at < 0) {
            delete row;
            continue;
        }
        LVITEMW sub{};
        sub.iSubItem = 1;
        sub.pszText = const_cast<LPWSTR>(u"");
        // Done before the sort, which may move the row and leave the index in at pointing to
        // another.
        SendMessageW(m_hList, LVM_SETITEMTEXTW, WPARAM(at), reinterpret_cast<LPARAM>(&sub));
        SendMessageW(m_hList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&BlackList_CompareNames));
    }
}

int CBlackListPage::SelectedRow() const
{
    return ListSelectedRow(m_hList);
}

// Valid keys start at 1, so callers test for less than 1 to catch both no selection and a row
// without data.
int CBlackListPage::SelectedKey() const
{
    const int row = SelectedRow();
    const BLACKLIST_ROW *data = row >= 0 ? RowData(m_hList, row) : nullptr;
    return data ? data->key : -1;
}

// Searches row by row, since sorting breaks any link between key and position. The result alone
// cannot tell a missing key from the first row, so a caller that cares must check the key itself.
int CBlackListPage::RowOfKey(int key) const
{
    const int count = ListRowCount(m_hList);
    for (int row = 0; row < count; ++row)
        if (const BLACKLIST_ROW *data = RowData(m_hList, row); data && data->key == key)
            return row;
    return 0;
}

void CBlackListPage::SelectRow(int row, BOOL focusList)
{
    SelectListRow(m_hList, row, focusList);
}

void CBlackListPage::TellTransport()
{
    // Without a transport window nothing is sent. The message is posted, so the page does not wait
    // for it to be handled.
    HWND transport = FindWindowW(MMS_TRANSPORT_WND_CLASS, u"");
    if (transport && ::IsWindow(transport))
        PostMessageW(transport, WM_MMS_BLACKLIST_CHANGED, 0, 0);
}

LRESULT CBlackListPage::OnDrawItem(WPARAM, LPARAM lParam)
{
    const auto *draw = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    if (!draw || draw->hwndItem != m_hList || !m_pBlackList)
        return 0;
    CResModule *resources = Res_GetProcessModule();
    HFONT font = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    if (!font)
        return 0;
    HDC dc = draw->hDC;
    const bool selected = IsListRowHighlighted(m_hList, draw->itemID);
    BLACKLIST_ENTRY entry;
    // Without row data the entry stays as constructed, and the row is painted from that.
    if (const BLACKLIST_ROW *row = reinterpret_cast<const BLACKLIST_ROW *>(draw->itemData))
        m_pBlackList->GetEntry(row->key - 1, &entry);

    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Spans the page's full client width, not just the item's, so the highlight reaches both
    // edges.
    RECT band{client.left, draw->rcItem.top, client.right, draw->rcItem.bottom};
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (selected) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        FillRect(dc, &band, highlight);
        DeleteObject(highlight);
    }
    // Keeps the text from painting its own background over the band just filled.
    SetBkMode(dc, TRANSPARENT);
    // The font above came from resources, so the pointer is known to be set here.
    HICON icon = resources->LoadIcon(IDI_SETTINGS_BLACKLIST_ROW);
    HGDIOBJ oldFont = SelectObject(dc, font);
    if (icon) {
        DrawIconEx(dc, draw->rcItem.left + Ui_ScaleX(kMargin), draw->rcItem.top + Ui_ScaleX(kMargin), icon, 0, 0, 0,
                   nullptr, DI_NORMAL);
        DestroyIcon(icon);
    }
    const CString name = IsEmptyName(entry.name) ? CString() : entry.name;
    const RECT &item = draw->rcItem;
    // Name and address share the row at half of its right edge. With an item from 0 to 240, a
    // scaled margin of 4 and a scaled name offset of 20, the name runs from 24 to 120 and the
    // address from 124 to 240.
    RECT nameRect{item.left + Ui_ScaleX(kNameLeft) + Ui_ScaleX(kMargin), item.top, item.right / 2, item.bottom};
    RECT addressRect{Ui_ScaleX(kMargin) + item.right / 2, item.top, item.right, item.bottom};
    Ui_DrawTextEllipsis(dc, &nameRect, name, name.GetLength(), DT_VCENTER | DT_NOPREFIX);
    Ui_DrawTextEllipsis(dc, &addressRect, entry.address, entry.address.GetLength(), DT_VCENTER | DT_NOPREFIX);
    // The font must be out of the device context before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    return 0;
}

LRESULT CBlackListPage::OnNotify(WPARAM wParam, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header && header->hwndFrom == m_hList && m_hList) {
        switch (header->code) {
        case LVN_DELETEITEM:
            // Counterpart of the new in FillList: for this code the notification's lParam is the
            // item's data.
            delete reinterpret_cast<BLACKLIST_ROW *>(reinterpret_cast<const NMLISTVIEW *>(lParam)->lParam);
            break;
        case NM_CLICK:
            if (const int key = SelectedKey(); key >= 1)
                EditEntry(key);
            break;
        case GN_CONTEXTMENU: {
            CResModule *resources = Res_GetProcessModule();
            HMENU menu = resources ? resources->LoadMenu(IDM_SETTINGS_BLACKLIST_CONTEXT) : nullptr;
            HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
            // The menu opens only on a selected row with a valid key. Its choice comes back to
            // this window as a command and runs through the table at the top.
            if (popup && SelectedKey() >= 1) {
                const POINT at = reinterpret_cast<const NMRGINFO *>(lParam)->ptAction;
                TrackPopupMenuEx(popup, 0, at.x, at.y, m_hWnd, nullptr);
            }
            // Destroying the menu takes its popup with it, so the popup needs no call of its own.
            if (menu)
                DestroyMenu(menu);
            break;
        }
        default:
            break;
        }
    }
    return CSettingsPage::OnNotify(wParam, lParam);
}

// Edits a local entry and writes it back only when the dialog is not cancelled, so a cancelled
// edit leaves the list as it was. Needs a loaded list: OnAdd checks for one, and a key taken from
// a row implies it, as FillList makes no rows without a list.
int CBlackListPage::EditEntry(int key)
{
    BLACKLIST_ENTRY entry;
    m_pBlackList->GetEntry(key - 1, &entry);
    int row = RowOfKey(key);
    const int result = BlackList_RunEntryDialog(m_hWnd, &entry, m_pBlackList);
    // A dialog that never opened keeps nothing, as a cancelled one.
    if (result == IDCANCEL || result < 0) {
        // After a cancelled add no row has the new key yet, so RowOfKey gave 0 and the first row
        // is selected.
        SelectRow(row, FALSE);
        if (m_pSheet)
            m_pSheet->RecreateMenuBars(FALSE);
        return 0;
    }
    m_pBlackList->SetEntry(key - 1, &entry);
    // Saved before the transport is told, so that it finds the new content in the file.
    m_pBlackList->Save();
    TellTransport();
    FillList();
    SendMessageW(m_hList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&BlackList_CompareNames));
    // The old row number no longer holds, since a changed name may sort elsewhere; the key has
    // stayed the same.
    row = RowOfKey(key);
    SelectRow(row, TRUE);
    if (m_pSheet)
        m_pSheet->RecreateMenuBars(FALSE);
    return 1;
}

LRESULT CBlackListPage::OnEditCommand(WPARAM, LPARAM)
{
    const int key = SelectedKey();
    if (key < 1)
        return 1;
    EditEntry(key);
    return 0;
}

LRESULT CBlackListPage::OnAdd(WPARAM, LPARAM)
{
    if (!m_pBlackList)
        return 1;
    auto *entry = new BLACKLIST_ENTRY;
    // Once added, the entry is left to the list; the page deletes it only when the list refuses
    // it.
    if (!m_pBlackList->AddEntry(entry)) {
        delete entry;
        return 1;
    }
    // The new entry is taken to be the last one, so its key equals the count: with four entries,
    // key 4 opens index 3. If the dialog is cancelled, the entry is taken out again and nothing is
    // saved.
    const int n = m_pBlackList->GetCount();
    if (n > 0 && !EditEntry(n))
        m_pBlackList->RemoveEntry(entry);
    return 0;
}

LRESULT CBlackListPage::OnDelete(WPARAM, LPARAM)
{
    if (Ui_MessageBoxId(m_hWnd, IDS_BLACKLIST_DELETE_QUESTION, MB_YESNO) != IDYES)
        return 0;
    // Key and row are read before the refill, which destroys the row objects. The old row number
    // then serves to select a row near the removed one.
    const int key = SelectedKey();
    const int row = RowOfKey(key);
    if (key < 1)
        return 1;
    m_pBlackList->RemoveAt(key - 1);
    m_pBlackList->Save();
    TellTransport();
    FillList();
    SelectListRowNear(m_hList, row);
    return 0;
}
