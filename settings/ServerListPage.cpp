/*
 * Fills a list view with the library's profiles of one network and lets the user pick, add, change
 * or remove them. OnInitPage builds the controls, then FillList loads a CMm1Config per profile and
 * hangs it on its row as item data; the list owns these objects and OnNotify frees them as rows
 * go. The handlers find a profile through SelectedRow and ProfileOfRow, call the library or
 * CServerDlg, and refill the list where profiles or names may have changed. A pointer taken from a
 * row is therefore dead once FillList has run.
 */
#include "settings/ServerListPage.h"

#include <memory>
#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/net/Mm1Library.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FrameworkExt.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "settings/ServerDlg.h"
#include "store/Mm1Config.h"

#include "settings/SettingsLayout.h"

using namespace settings_layout;

namespace {

constexpr int kServerImageSize = 25;
constexpr int kTextLeft = 25;
constexpr int kButtonBand = 30;
constexpr int kButtonGap = 40;
constexpr int kNameChars = 260;
constexpr int kItemTextChars = 64;
// In the order of m_places: Layout takes 0 as the list, 1 as New and 2 as Set current.
constexpr int kServerPagePlacedIds[3] = {IDC_SERVERS_LIST, IDC_SERVERS_NEW, IDC_SERVERS_SET_CURRENT};

const MSGMAP_ENTRY kServerListEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CServerListPage::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Message<&CServerListPage::OnCtlColorButton>(WM_CTLCOLORBTN),
    MsgMap_Command<&CServerListPage::OnSetCurrent>(IDM_SETTINGS_SERVER_SET_CURRENT),
    MsgMap_Command<&CServerListPage::OnDelete>(IDM_SETTINGS_SERVER_DELETE),
    MsgMap_Command<&CServerListPage::OnSetCurrent>(IDC_SERVERS_SET_CURRENT),
    MsgMap_Command<&CServerListPage::OnNew>(IDC_SERVERS_NEW),
    MsgMap_Message<&CServerListPage::OnDestroy>(WM_DESTROY),
    MsgMap_End(),
};


// Replaces just the item data; the row's text stays. The old pointer is not freed here, so the
// caller deletes it first.
void SetItemData(HWND list, int row, LPARAM data)
{
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.lParam = data;
    SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

CString ProfileId(const CMm1Config &profile)
{
    CString id;
    profile.GetProfileId(&id);
    return id;
}

CString ProfileName(const CMm1Config &profile)
{
    CString name;
    profile.GetProfileName(&name);
    return name.Left(kNameChars - 1);
}

}  // namespace

// Callback of LVM_SORTITEMS, which hands over the item data of two rows, so it relies on rows
// holding a CMm1Config pointer or 0. Case is ignored, and a null compares equal to anything.
int Server_CompareNames(LPARAM first, LPARAM second, LPARAM)
{
    const auto *a = reinterpret_cast<const CMm1Config *>(first);
    const auto *b = reinterpret_cast<const CMm1Config *>(second);
    if (!a || !b)
        return 0;
    return _wcsicmp(ProfileName(*a), ProfileName(*b));
}

// The title picks the network: the plain title and the network 1 title give 1, another gives 2.
// FillList filters on this number and the current profile is looked up by it.
CServerListPage::CServerListPage(CSettingsSheet *sheet, UINT titleId)
    : CSettingsPage(IDD_SETTINGS_SERVERS, sheet, titleId),
      m_nNetwork(titleId == IDS_SETTINGS_SERVERS_TITLE || titleId == IDS_SETTINGS_SERVERS_NETWORK1_TITLE ? 1 : 2)
{
}

// The handles may be null if the page was not initialised. The profiles are not freed here;
// OnDestroy does that while the list window still exists.
CServerListPage::~CServerListPage()
{
    if (m_hFont)
        DeleteObject(m_hFont);
    if (m_hButtonBrush)
        DeleteObject(m_hButtonBrush);
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
    if (m_pSession)
        Mm1_CloseSession(m_pSession);
    m_hFont = nullptr;
    m_hButtonBrush = nullptr;
    m_hImageList = nullptr;
    m_pSession = nullptr;
    m_hList = nullptr;
}

const MSGMAP *CServerListPage::GetMessageMap() const
{
    static const MSGMAP map = {&CSettingsPage::s_messageMap, kServerListEntries};
    return &map;
}

void CServerListPage::OnInitPage()
{
    if (!m_hButtonBrush)
        m_hButtonBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    CSettingsPage::OnInitPage();
    m_hStringModule = Res_GetStringModule();
    m_hList = ::GetDlgItem(m_hWnd, IDC_SERVERS_LIST);
    SetUpList(m_hWnd, m_hList, kServerImageSize, &m_hImageList);
    // Recorded after SetUpList has sized the list and before Layout moves anything: turning back
    // to portrait restores these places.
    for (int i = 0; i < 3; ++i)
        Ui_GetDlgItemPlace(kServerPagePlacedIds[i], m_hWnd, &m_places[i]);
    m_bPortrait = Ui_IsPortrait();
    if (m_bPortrait)
        m_nRowThreshold = Ui_GetScreenLayoutClass() == 5 ? 10 : 7;
    else
        Layout(FALSE);

    m_nColumnWidth = InsertListColumn(m_hList, Mm1Config_GetProfileCount(), m_nRowThreshold);

    if (!m_hFont) {
        CResModule *resources = Res_GetProcessModule();
        m_hFont = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    }
    if (m_hFont)
        for (int id : kServerPagePlacedIds)
            SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, WPARAM(m_hFont), TRUE);

    FillList();
    SendMessageW(m_hList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&Server_CompareNames));
    SelectRow(0, TRUE);

    // With editing off the page is a plain view: both buttons are disabled here, and OnNotify
    // opens neither the dialog nor the context menu.
    m_bEditAllowed = Config_GetDword(SETTING_DWORD_ENABLE_SERVER_EDIT) != 0;
    if (!m_bEditAllowed) {
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SERVERS_NEW), FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SERVERS_SET_CURRENT), FALSE);
    }
    if (!m_pSession)
        m_pSession = Mm1_OpenSession();
}

void CServerListPage::SetColumnWidth(int profileCount)
{
    SetListColumnWidth(m_hList, m_nColumnWidth, profileCount, m_nRowThreshold);
}

// Rebuilds the list from the library. A profile that fails to load or belongs to the other network
// is left out, and the rows are sorted by name, so a row number is not a library index.
void CServerListPage::FillList()
{
    // Rows going away send LVN_DELETEITEM, where OnNotify deletes their profiles; without that the
    // old objects would leak.
    SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
    const int count = Mm1Config_GetProfileCount();
    SetColumnWidth(count);
    for (int i = 0; i < count; ++i) {
        auto *profile = new (std::nothrow) CMm1Config;
        if (!profile)
            continue;
        if (!profile->LoadProfileChecked(i) || int(profile->GetNetwork()) != m_nNetwork) {
            delete profile;
            continue;
        }
        const CString name = ProfileName(*profile);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = m_nInsertAt++;
        item.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(name));
        item.lParam = reinterpret_cast<LPARAM>(profile);
        // A successful insert makes the row the profile's owner. A refused one returns -1 and
        // leaves it without an owner, so it is freed here.
        if (SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) < 0) {
            delete profile;
            continue;
        }
        SendMessageW(m_hList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&Server_CompareNames));
    }
    m_nInsertAt = 0;
}

int CServerListPage::SelectedRow() const
{
    return ListSelectedRow(m_hList);
}

CMm1Config *CServerListPage::ProfileOfRow(int row) const
{
    return reinterpret_cast<CMm1Config *>(ListRowData(m_hList, row));
}

void CServerListPage::SelectRow(int row, BOOL focusList)
{
    SelectListRow(m_hList, row, focusList);
}

void CServerListPage::EnableSetCurrent(BOOL enable)
{
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SERVERS_SET_CURRENT), enable);
}

BOOL CServerListPage::OnSetActive()
{
    // Arms one refocus for the list's next NM_KILLFOCUS, which clears the flag whether or not the
    // focus is taken back.
    m_bRefocusPending = TRUE;
    if (m_hList)
        ::SetFocus(m_hList);
    return TRUE;
}

LRESULT CServerListPage::OnCtlColorButton(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_hButtonBrush);
}

// Draws one row of the list and ignores other controls. The profile's id is compared with the
// network's current one at each paint, so a new current profile shows its icon after a mere
// redraw.
LRESULT CServerListPage::OnDrawItem(WPARAM, LPARAM lParam)
{
    const auto *draw = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    if (!draw || draw->hwndItem != m_hList)
        return 0;
    CResModule *resources = Res_GetProcessModule();
    HFONT font = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    if (!font)
        return 0;
    HDC dc = draw->hDC;
    const bool selected = IsListRowHighlighted(m_hList, draw->itemID);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The white background spans the page's client width, while the highlight is laid on the
    // item's own rectangle.
    RECT row{client.left, draw->rcItem.top, client.right, draw->rcItem.bottom};
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (selected) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        FillRect(dc, &draw->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetBkMode(dc, TRANSPARENT);
    const auto *profile = reinterpret_cast<const CMm1Config *>(draw->itemData);
    const bool current = profile && lstrcmpW(ProfileId(*profile), Mm1Config_GetCurrentProfileId(m_nNetwork)) == 0;
    if (HICON icon = resources->LoadIcon(current ? IDI_SETTINGS_SERVER_CURRENT : IDI_SETTINGS_SERVER_OTHER)) {
        DrawIconEx(dc, draw->rcItem.left, draw->rcItem.top, icon, 0, 0, 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
    }
    WCHAR text[kItemTextChars] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = kItemTextChars;
    SendMessageW(m_hList, LVM_GETITEMTEXTW, draw->itemID, reinterpret_cast<LPARAM>(&item));
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT textRect = draw->rcItem;
    // Leaves 25 pixels at 96 dpi for the icon.
    textRect.left += Ui_ScaleX(kTextLeft);
    Ui_DrawTextEllipsis(dc, &textRect, text, lstrlenW(text), DT_VCENTER | DT_NOPREFIX);
    // A font must not be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    return 0;
}

// Keeps the Set current button in step with the selection and turns a tap or Enter into an edit.
// Handled or not, the notification is still passed to the base.
LRESULT CServerListPage::OnNotify(WPARAM wParam, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header && m_hList && header->hwndFrom == m_hList) {
        const int selected = SelectedRow();
        switch (header->code) {
        case LVN_DELETEITEM:
            // OnDestroy leaves 0 in the rows it has freed; their removal ends here as a delete of
            // null, which does nothing.
            delete reinterpret_cast<CMm1Config *>(reinterpret_cast<const NMLISTVIEW *>(lParam)->lParam);
            break;
        case NM_KILLFOCUS:
            // The refocus undoes the sheet moving the focus as it shows the
            // page; focus going to a dialog over the sheet (the tapped row's
            // server dialog) stays there, or keys and taps would miss it.
            if (m_bRefocusPending) {
                m_bRefocusPending = FALSE;
                HWND sheet = ::GetParent(m_hWnd);
                // Null when the focus went to another thread's window; the list then does not pull
                // it back.
                HWND focus = ::GetFocus();
                if (focus && (focus == sheet || ::IsChild(sheet, focus)))
                    ::SetFocus(m_hList);
            }
            break;
        case NM_CLICK:
        case NM_RETURN:
            if (selected < 0) {
                EnableSetCurrent(FALSE);
            } else if (m_bEditAllowed) {
                EnableSetCurrent(TRUE);
                OnEdit();
            }
            break;
        case GN_CONTEXTMENU:
            if (!m_bEditAllowed)
                break;
            if (selected < 0) {
                EnableSetCurrent(FALSE);
            } else {
                EnableSetCurrent(TRUE);
                ShowContextMenu(reinterpret_cast<const NMRGINFO *>(lParam)->ptAction);
            }
            break;
        default:
            if (selected < 0)
                EnableSetCurrent(FALSE);
            else if (m_bEditAllowed)
                EnableSetCurrent(TRUE);
            break;
        }
    }
    return CSettingsPage::OnNotify(wParam, lParam);
}

// The chosen entry arrives at the page as WM_COMMAND and runs through the message map. Greying
// goes by position: 1 is the second entry, so a reordered menu needs a change here.
void CServerListPage::ShowContextMenu(POINT at)
{
    CResModule *resources = Res_GetProcessModule();
    HMENU menu = resources ? resources->LoadMenu(IDM_SETTINGS_SERVER_CONTEXT) : nullptr;
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (popup) {
        const CMm1Config *profile = ProfileOfRow(SelectedRow());
        if (profile && !profile->IsChangeable())
            EnableMenuItem(popup, 1, MF_BYPOSITION | MF_GRAYED);
        TrackPopupMenuEx(popup, 0, at.x, at.y, m_hWnd, nullptr);
    }
    if (menu)
        DestroyMenu(menu);
}

LRESULT CServerListPage::OnSetCurrent(WPARAM, LPARAM)
{
    const int row = SelectedRow();
    CMm1Config *profile = ProfileOfRow(row);
    if (!profile)
        return 1;
    // A profile that is current already is not saved again. Otherwise the former current row has
    // to lose its icon too, so the whole list is redrawn, not just the selected row.
    if (lstrcmpW(ProfileId(*profile), Mm1Config_GetCurrentProfileId(m_nNetwork)) != 0) {
        profile->SaveProfile(1);
        const int count = ListRowCount(m_hList);
        for (int i = 0; i < count; ++i)
            SendMessageW(m_hList, LVM_UPDATE, WPARAM(i), 0);
    }
    SendMessageW(m_hList, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
    return 0;
}

// The dialog fills a profile owned by this method; the list gets its own object when FillList
// loads the stored one. Cancel returns before the refill, so the rows stay as they were.
LRESULT CServerListPage::OnNew(WPARAM, LPARAM)
{
    // Counted before the dialog: 0 means that the network had no profile until now.
    const int rowsBefore = ListRowCount(m_hList);
    std::unique_ptr<CMm1Config> profile(new (std::nothrow) CMm1Config);
    if (!profile)
        return 0;
    int result = IDCANCEL;
    {
        // Ends with this block, so the dialog object is gone when the menu bars are made anew.
        CServerDlg dialog(profile.get(), TRUE, m_nNetwork);
        result = dialog.DoModal(m_hStringModule, IDD_SETTINGS_SERVER, m_hWnd);
    }
    if (m_pSheet)
        m_pSheet->RecreateMenuBars(FALSE);
    if (result != IDOK)
        return 0;
    // The network's first profile becomes its current one: this profile,
    // whichever network the library's first profile belongs to.
    if (rowsBefore == 0 && !profile->SaveProfile(1))
        return 0;
    FillList();
    SetColumnWidth(Mm1Config_GetProfileCount());
    // The library wrote the new profile's id into the record when it stored it.
    const CString id = ProfileId(*profile);
    int row = 0;
    for (int i = 0; i < ListRowCount(m_hList); ++i)
        if (const CMm1Config *listed = ProfileOfRow(i); listed && lstrcmpW(ProfileId(*listed), id) == 0)
            row = i;
    SelectRow(row, TRUE);
    EnableSetCurrent(TRUE);
    return 1;
}

// Edits the list's own object in place. After OK, FillList deletes that object and loads the
// profile afresh, so the pointer must not be used past that call. A cancelled dialog leaves the
// rows alone.
int CServerListPage::OnEdit()
{
    const int row = SelectedRow();
    CMm1Config *profile = ProfileOfRow(row);
    if (!profile)
        return 0;
    int result = IDCANCEL;
    {
        CServerDlg dialog(profile, FALSE, m_nNetwork);
        result = dialog.DoModal(m_hStringModule, IDD_SETTINGS_SERVER, m_hWnd);
    }
    if (result != IDOK) {
        SelectRow(row, FALSE);
        if (m_pSheet)
            m_pSheet->RecreateMenuBars(FALSE);
        return 0;
    }
    FillList();
    SendMessageW(m_hList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&Server_CompareNames));
    SelectRow(row, TRUE);
    if (m_pSheet)
        m_pSheet->RecreateMenuBars(FALSE);
    return 1;
}

LRESULT CServerListPage::OnDelete(WPARAM, LPARAM)
{
    const int row = SelectedRow();
    const CMm1Config *profile = ProfileOfRow(row);
    if (!profile)
        return 1;
    // Mm1Config_DeleteProfile takes a library index, and the sorted, filtered rows do not give
    // one; the id links the two. Row 0 may well be index 3 when the library holds two networks.
    const CString id = ProfileId(*profile);
    if (lstrcmpW(id, Mm1Config_GetCurrentProfileId(m_nNetwork)) == 0) {
        Ui_MessageBoxId(m_hWnd, IDS_SERVERS_CURRENT_NOT_DELETED, 0);
        return 1;
    }
    // Another program may have removed the profile meanwhile: the search
    // ends with the library's profiles, and the list then shows what is left.
    int index = -1;
    const int count = Mm1Config_GetProfileCount();
    for (int i = 0; i < count && index < 0; ++i) {
        CMm1Config stored;
        if (stored.LoadProfile(i) && lstrcmpW(ProfileId(stored), id) == 0)
            index = i;
    }
    if (index < 0) {
        FillList();
        SelectRow(0, FALSE);
        return 1;
    }
    if (Ui_MessageBoxId(m_hWnd, IDS_SERVERS_DELETE_QUESTION, MB_YESNO) != IDYES)
        return 1;
    Mm1Config_DeleteProfile(index);
    FillList();
    // The old row may be past the end: deleting row 2 of 3 leaves two rows, and row 1 is selected.
    SelectListRowNear(m_hList, row);
    return 1;
}

// A window gets WM_DESTROY before its children are destroyed, so the list can still be read.
// Storing 0 over a freed pointer keeps LVN_DELETEITEM from freeing it again.
LRESULT CServerListPage::OnDestroy(WPARAM, LPARAM)
{
    if (!m_hList || !::IsWindow(m_hList))
        return 0;
    const int count = ListRowCount(m_hList);
    for (int row = 0; row < count; ++row) {
        delete ProfileOfRow(row);
        SetItemData(m_hList, row, 0);
    }
    return 0;
}

// Portrait goes back to the recorded places; landscape computes them from the screen, with the
// buttons side by side in a band below the list. The row threshold and column width are updated as
// numbers only, so a caller with a column in place follows up with SetColumnWidth.
void CServerListPage::Layout(BOOL portrait)
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (portrait) {
        m_nRowThreshold = Ui_GetScreenLayoutClass() == 5 ? 10 : 7;
        Ui_MoveDlgItemsToPlaces(m_hWnd, m_places, 3);
    } else {
        m_nRowThreshold = 4;
        const int width = screenWidth - 2 * Ui_ScaleX(kMargin);
        // On a 320 by 240 screen at 96 dpi the list is 316 wide and 240 - 30 - 2 * (26 + 23) = 112
        // high.
        const int height =
            screenHeight - Ui_ScaleY(kButtonBand) - 2 * (Ui_ScaleY(kPageTop) + Ui_ScaleY(kTabsHeight));
        const DLGITEM_PLACE &list = m_places[0];
        ::MoveWindow(m_hList, list.left, list.top, width, height, TRUE);
        const DLGITEM_PLACE &newPlace = m_places[1];
        const DLGITEM_PLACE &setPlace = m_places[2];
        const int newWidth = newPlace.right - newPlace.left, setWidth = setPlace.right - setPlace.left;
        const int gap = Ui_ScaleY(kButtonGap);
        // Centres the two buttons as one group. With a width of 316, buttons of 60 and 100 and a
        // gap of 40, (316 - 60 - 40 - 100) / 2 = 58 stays free on either side.
        const int left = list.left + (width - newWidth - gap - setWidth) / 2;
        const int bandTop = list.top + height;
        auto place = [&](int id, int x, const DLGITEM_PLACE &p) {
            const int h = p.bottom - p.top;
            ::MoveWindow(::GetDlgItem(m_hWnd, id), x, bandTop + (Ui_ScaleY(kButtonBand) - h) / 2, p.right - p.left, h,
                       TRUE);
        };
        place(IDC_SERVERS_NEW, left, newPlace);
        place(IDC_SERVERS_SET_CURRENT, left + newWidth + gap, setPlace);
    }
    m_nColumnWidth = screenWidth - Ui_ScaleX(kMargin) - Ui_ScaleX(kColumnSlack);
}

LRESULT CServerListPage::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!TakeOrientationChange(wParam))
        return 0;
    // TakeOrientationChange has already set m_bPortrait to the new orientation. Fewer rows fit in
    // landscape, so the selected one is scrolled back into view at the end.
    Layout(m_bPortrait);
    SetColumnWidth(Mm1Config_GetProfileCount());
    const int row = SelectedRow();
    if (row >= 0)
        SendMessageW(m_hList, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
    return 0;
}
