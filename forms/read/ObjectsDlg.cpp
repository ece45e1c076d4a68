/*
 * Shows the parts of a message as a two-column list of names and sizes and opens, plays, sorts,
 * saves, assigns or describes the one selected. Show collects the parts into m_files before the
 * window exists; FillList then gives each row its index in m_files, and commands and drawing go
 * back through that index to the item. A sound is previewed inside the dialog, with the audio
 * engine, the player bar and m_bAudioMode as shared state; other kinds go to a viewer dialog or to
 * the shell. Nested dialogs and menus run their own message loops, during which this dialog or the
 * form may close, so StillOpen or IsWindow is asked after many of them.
 */
#include "forms/read/ObjectsDlg.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ContactChooser.h"
#include "forms/compose/MessageTexts.h"
#include "forms/compose/SimpleItem.h"
#include "forms/read/FileListParts.h"
#include "forms/read/ObjectFiles.h"
#include "forms/read/TextViewDlg.h"
#include "forms/read/viewers/ImagePreviewDlg.h"
#include "forms/read/viewers/ImagePropsDlg.h"
#include "forms/read/viewers/PropsDlg.h"
#include "forms/read/viewers/SvgViewDlg.h"
#include "forms/read/viewers/VideoDlg.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/ShellHelpers.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/TopMenu.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/MediaEngine.h"
#include "media/PhotoFiles.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kObjectsInitFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
// OnSettingChange ignores a setting change with another wParam than this one.
constexpr WPARAM kObjectsSettingOrientation = 0x3002;
// The bands above and below the dialog that the navigation and soft-key
// bars keep.
constexpr int kObjectsBandUnits = 26;
constexpr int kObjectsStripUnits = 20;
constexpr int kObjectsTitleLeft = 8;
// An index for Theme_GetValue, not a coordinate; the value looked up is in units and still has to
// be scaled, and so is the one below.
constexpr int kObjectsThemeTitleRight = 4;
constexpr int kObjectsThemeSortLeft = 5;
// Byte 1: the text centred; with the bitmap at the right edge for the sort
// item.
constexpr UINT kObjectsTitleStyle = 0x2106;
constexpr UINT kObjectsSortStyle = 0x2207;
// The ids of the strip's two items. A click brings the id as wParam, and OnTopMenuClick opens a
// menu for the sort item alone.
constexpr UINT kObjectsTitleItem = 1;
constexpr UINT kObjectsSortItem = 2;
constexpr DWORD kObjectsListExStyle = LVS_EX_FULLROWSELECT | LVS_EX_NOHSCROLL;
// Serves both directions: the side of the list's image size and, in OnDrawItem, the room an icon
// takes before the text.
constexpr int kObjectsRowUnits = 20;
constexpr int kObjectsCellInset = 4;
constexpr int kObjectsIconTop = 2;
constexpr int kObjectsListFontKind = 0;
constexpr int kObjectsRowFontKind = 1;
constexpr int kObjectsFontPoints = 12;
constexpr int kObjectsCellTextChars = 260;
constexpr int kObjectsPlayerBarMode = 1;
constexpr UINT_PTR kObjectsIdleTimerId = 4113;
// At this interval OnTimer resets the system's idle timer, so the device does not suspend for want
// of input during a preview. It has to stay shorter than the device's own idle timeout.
constexpr UINT kObjectsIdleTimerMs = 5000;
constexpr int kObjectsPlayVolume = 100;
// The bar the list gives up to the player bar when it is made again on a
// turn.
constexpr int kObjectsPlayerBarUnits = 26;
// The photo a contact keeps: fitted within this box.
constexpr int kObjectsPhotoWidth = 72;
constexpr int kObjectsPhotoHeight = 96;
constexpr int kObjectsPhotoQuality = 90;
constexpr WCHAR kObjectsPhotoFolder[] = u"phototemp\\";
constexpr int kObjectsAssignPhoto = 0;
constexpr int kObjectsAssignRingTone = 1;
// What Contact_AssignMediaToChosen hands back. A result other than these two gets no message from
// AssignPhoto or AssignRingTone, and a ring tone's copy is then deleted as after a failure.
constexpr int kObjectsAssignDone = 0;
constexpr int kObjectsAssignFailed = 1;
constexpr int kObjectsKeyNameChars = 260;
// The low word alone, to be compared with Media_Subtype. The kind has been settled by the switch
// around each comparison, so it need not be matched again.
constexpr uint32_t kObjectsHtmlSubtype = MEDIA_TYPE_HTML & 0xFFFF;
constexpr uint32_t kObjectsSvgSubtype = MEDIA_TYPE_SVG & 0xFFFF;
// Told after the dialog came up.
constexpr UINT kObjectsTellMissingMessage = WM_USER + 146;

// The two sort commands share OnSort, which tells them apart by the low word of wParam. A message
// without an entry here is left to CBaseDialog's map, named as the parent in s_messageMap.
const MSGMAP_ENTRY kObjectsDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CObjectsDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CObjectsDlg::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CObjectsDlg::OnTopMenuClick>(WM_MMS_TOPMENU_CLICK),
    MsgMap_Command<&CObjectsDlg::OnSave>(IDM_OBJECTS_SAVE),
    MsgMap_Command<&CObjectsDlg::OnProperties>(IDM_OBJECTS_PROPERTIES),
    MsgMap_Command<&CObjectsDlg::OnAssignToContact>(IDM_OBJECTS_ASSIGN),
    MsgMap_Message<&CObjectsDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Command<&CObjectsDlg::OnSort>(IDM_FILE_SORT_NAME),
    MsgMap_Command<&CObjectsDlg::OnSort>(IDM_FILE_SORT_SIZE),
    MsgMap_Message<&CObjectsDlg::OnFocusList>(WM_MMS_FOCUS_LIST),
    MsgMap_Message<&CObjectsDlg::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Message<&CObjectsDlg::OnCancelMode>(WM_CANCELMODE),
    MsgMap_Message<&CObjectsDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Command<&CObjectsDlg::OnPlay>(IDM_PLAYER_PLAY),
    MsgMap_Command<&CObjectsDlg::OnStop>(IDM_PLAYER_STOP),
    MsgMap_Command<&CObjectsDlg::OnPause>(IDM_PLAYER_PAUSE),
    MsgMap_Message<&CObjectsDlg::OnPlayProgress>(WM_MMS_PLAY_PROGRESS),
    MsgMap_Message<&CObjectsDlg::OnSelectionChanged>(WM_MMS_SELECTION_CHANGED),
    MsgMap_Command<&CObjectsDlg::OnAddToQuickText>(IDM_OBJECTS_QUICK_TEXT),
    MsgMap_Message<&CObjectsDlg::OnTimer>(WM_TIMER),
    MsgMap_Message<&CObjectsDlg::OnTellMissing>(kObjectsTellMissingMessage),
    MsgMap_End(),
};

// The form can go while a nested dialog or menu runs its message loop, so the handle is tested
// anew at each call instead of being remembered.
BOOL ObjectsFormAlive()
{
    return ::IsWindow(QVR_Global::GetGlobal()->m_hFormWnd);
}

// An answer other than DRM_CHECK_NONE counts as protected, whatever the protection is.
BOOL ObjectsIsProtected(LPCWSTR path)
{
    return Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE;
}

BOOL ObjectsSettingOn(int id)
{
    return Config_GetDword(id) != 0;
}

// What a row shows: the text after the last backslash, or the whole path
// when the backslash is its first or last character.
CString ObjectsRowName(const CString &path)
{
    // In "\Mail\cat.jpg" the last backslash is at 5, so the text from 6 on, "cat.jpg", is shown. A
    // path without a backslash gives -1 and falls under the first test, which returns it whole.
    const int slash = path.ReverseFind(u'\\');
    if (slash <= 0 || slash == path.GetLength() - 1)
        return path;
    return path.Mid(slash + 1);
}

// A command the menu does not hold is passed over by EnableMenuItem, so OnInitMenuPopup can run
// the same calls on whichever popup is about to open.
void ObjectsEnable(HMENU menu, UINT command, BOOL enabled)
{
    EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// A cell of a row, within its margins.
RECT ObjectsCellRect(const RECT &row, int left, int width)
{
    // Inset at both sides: with a scale of 1, left 0 and width 180 give a cell from 4 to 176.
    return RECT{left + Ui_ScaleX(kObjectsCellInset), row.top, left + width - Ui_ScaleX(kObjectsCellInset), row.bottom};
}

}  // namespace

// Returns 1 when the dialog ends with IDOK, else 0. Unreadable content is told to the user here; a
// null message, a missing form, no memory and a failed listing return 0 without a word.
int CObjectsDlg::Show(HWND owner, CMMSMessage *message)
{
    if (!message || !QVR_Global::GetGlobal()->m_hFormWnd)
        return 0;
    CMsgContent *content = message->GetContent(FALSE);
    if (!content) {
        Ui_MessageBoxId(owner, IDS_OBJECTS_UNREADABLE, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    std::unique_ptr<CObjectsDlg> dialog(new (std::nothrow) CObjectsDlg);
    if (!dialog)
        return 0;
    // Read once before opening; OnInitMenuPopup consults it each time it decides on Save and
    // Assign.
    dialog->m_bForwardLocked = message->IsForwardLocked();
    CString folder;
    message->GetPartFolder(&folder);
    const int listed = dialog->m_files.AddMessageParts(content, folder, 0);
    if (listed < 0)
        return 0;
    // With five parts in the content and three files listed the dialog still opens on the three,
    // and OnInitDialog posts the notice that some are missing.
    dialog->m_bPartsMissing = listed < content->m_parts.m_nCount;
    return dialog->DoModal(Res_GetStringModule(), IDD_OBJECTS, owner) == IDOK ? 1 : 0;
}

UINT CObjectsDlg::GetTypeIconId(MEDIA_TYPE type)
{
    return SlideItem_PlaceholderIcon(type);
}

const MSGMAP CObjectsDlg::s_messageMap = {&CBaseDialog::s_messageMap, kObjectsDlgEntries};

// Starts at size although OnInitDialog sorts by name at once, so the first call of SortMenu_Choose
// gets a command that differs from the current one.
CObjectsDlg::CObjectsDlg() : m_nSortCommand(IDM_FILE_SORT_SIZE)
{
    // The shape the dialog opens in, against which OnSettingChange has a later notice checked for
    // a real turn.
    m_bPortrait = Ui_IsPortrait();
}

CObjectsDlg::~CObjectsDlg()
{
    DetachFromForm();
    KillIdleTimer();
    ReleaseAll();
}

const MSGMAP *CObjectsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Asked after steps that run a message loop of their own. The object itself outlives its window,
// because Show holds it until DoModal returns, so members can still be read when this answers
// FALSE.
BOOL CObjectsDlg::StillOpen() const
{
    return IsWindow() && ObjectsFormAlive();
}

int CObjectsDlg::SelectedRow() const
{
    return FileList_SelectedRow(m_hList);
}

// Null when no row is selected or the row has no param. The pointer is into m_files, which
// ReleaseAll empties during a close, so it must not be relied on after a nested dialog; OpenItem
// and OnProperties copy the path and type first.
CFileItem *CObjectsDlg::SelectedItem() const
{
    LPARAM index = 0;
    return FileList_RowParam(m_hList, SelectedRow(), &index) ? m_files.GetItem(int(index)) : nullptr;
}

// ---- Opening and layout ---------------------------------------------------------

LRESULT CObjectsDlg::OnInitDialog(WPARAM, LPARAM)
{
    // Undone by DetachFromForm in the destructor.
    AttachToForm();
    // The navigation bar stays above the dialog: its Done button is the
    // way out.
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kObjectsInitFlags);
    // Looked up before PlaceDialog, which moves the list. PlaceDialog in turn comes before
    // CreateTopStrip, since it works out the strip's rectangle.
    m_hList = GetDlgItem(IDC_OBJECTS_LIST);
    PlaceDialog();
    CreateTopStrip(SortText());
    if (m_hList) {
        ::SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, kObjectsListExStyle);
        // OnDrawItem paints the icons itself from resources, so no image is put into this list;
        // its height makes the rows tall enough for them.
        const int side = Ui_ScaleX(kObjectsRowUnits);
        m_hImageList = ImageList_Create(side, side, ILC_COLOR | ILC_MASK, 1, 0);
        if (m_hImageList)
            ::SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImageList));
        ::SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
        RECT client{};
        ::GetClientRect(m_hList, &client);
        const int width = client.right - client.left;
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH;
        column.fmt = LVCFMT_LEFT;
        // Three quarters for the name and one for the size: 240 across gives 180 and 60.
        column.cx = width * 3 / 4;
        ::SendMessageW(m_hList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        column.cx = width / 4;
        ::SendMessageW(m_hList, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    }
    // Made before the selection is first reported below, because OnSelectionChanged enables a
    // button on it.
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar)
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_OBJECTS, nullptr, TRUE, 0, 0);

    FillList();
    // Sent, not posted, so the rows are in order and the strip names that order before the dialog
    // appears. OnSort sorts m_files and fills the list a second time.
    SendMessage(WM_COMMAND, IDM_FILE_SORT_NAME, 0);

    // May be null, in which case objects can still be listed and opened but no preview plays; each
    // use tests it. The dialog does not destroy the instance, it only unloads the file from it.
    m_pAudio = QVR_Global::InitAudioInstance();
    CResModule *resources = Res_GetProcessModule();
    m_hListFont = resources ? resources->CreateFont(kObjectsListFontKind, TRUE, kObjectsFontPoints, FALSE) : nullptr;
    if (m_hListFont && m_hList)
        ::SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hListFont), TRUE);

    // Needed for an empty list, where no row is selected and so no item-changed notice arrives to
    // grey the Properties button.
    SendMessage(WM_MMS_SELECTION_CHANGED, 0, 0);
    SetWindowTextW(m_hWnd, u"");
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_APP_NAME));
    if (m_bPartsMissing)
        PostMessage(kObjectsTellMissingMessage, 0, 0);
    return 0;
}

LRESULT CObjectsDlg::OnTellMissing(WPARAM, LPARAM)
{
    if (StillOpen())
        Ui_MessageBoxId(m_hWnd, IDS_OBJECTS_MISSING, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// The dialog between the navigation and soft-key bands, the strip across
// its top and the list below it.
void CObjectsDlg::PlaceDialog()
{
    // One band above and one below: at a scale of 1 on a screen 320 high the dialog starts at 26
    // and is 268 high, ending 26 above the bottom edge.
    const int band = Ui_ScaleY(kObjectsBandUnits);
    ::MoveWindow(m_hWnd, 0, band, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 2 * band, TRUE);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_rcStrip = RECT{client.left, client.top, client.right, client.top + Ui_ScaleY(kObjectsStripUnits)};
    // The list's full area. Room for the player bar is taken from a copy of it, so moving the list
    // back to m_rcList is enough to undo the shortening.
    m_rcList = RECT{client.left, m_rcStrip.bottom, client.right, client.bottom};
    MoveList(m_rcList);
}

void CObjectsDlg::MoveList(const RECT &rect)
{
    if (m_hList)
        ::MoveWindow(m_hList, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// Runs at opening and again after a turn, since the strip and its items get their rectangles just
// once, on creation. When it fails m_pTopStrip stays empty, and OnSort and OnTopMenuClick do
// without it.
void CObjectsDlg::CreateTopStrip(LPCWSTR sortText)
{
    m_pTopStrip.reset(new (std::nothrow) CPTopMenu);
    if (!m_pTopStrip || !m_pTopStrip->Create(Res_GetStringModule(), m_hWnd, &m_rcStrip, u"CPTopMenu")) {
        m_pTopStrip.reset();
        return;
    }
    m_pTopStrip->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);
    const CString title = Res_LoadUiString(IDS_OBJECTS_TITLE);
    const int height = m_rcStrip.bottom - m_rcStrip.top;
    TOPMENU_ITEM items[2]{};
    items[0].command = kObjectsTitleItem;
    items[0].text = title;
    items[0].style = kObjectsTitleStyle;
    items[0].rect = RECT{Ui_ScaleX(kObjectsTitleLeft), 0, Ui_ScaleX(Theme_GetValue(kObjectsThemeTitleRight)), height};
    items[1].command = kObjectsSortItem;
    items[1].bitmap = IDB_TOPMENU_DROP;
    items[1].text = u"";
    items[1].style = kObjectsSortStyle;
    items[1].rect = RECT{Ui_ScaleX(Theme_GetValue(kObjectsThemeSortLeft)), 0, m_rcStrip.right - m_rcStrip.left, height};
    m_pTopStrip->SetItems(items, 2);
    m_pTopStrip->SetItemText(kObjectsSortItem, sortText);
    m_pTopStrip->ShowWindow(SW_SHOW);
    m_pTopStrip->UpdateWindow();
}

void CObjectsDlg::SetColumnWidths(int first, int second)
{
    ::SendMessageW(m_hList, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(first, 0));
    ::SendMessageW(m_hList, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(second, 0));
}

// Ui_OrientationChanged gets the remembered shape by address; without a real change the layout is
// left alone.
LRESULT CObjectsDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam != kObjectsSettingOrientation || !Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    // The list scrolls by itself. The dialog's own bar has to go before Relayout, as it would
    // narrow the client area that PlaceDialog measures.
    SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) & ~WS_VSCROLL);
    Relayout();
    return 0;
}

void CObjectsDlg::Relayout()
{
    PlaceDialog();
    if (m_hList) {
        const int screen = GetSystemMetrics(SM_CXSCREEN);
        // On a screen 320 across the name column gets 230 and the size column 320, which reaches
        // past the right edge; the LVS_EX_NOHSCROLL style set again below keeps the list from
        // scrolling sideways.
        SetColumnWidths(screen * 3 / 4 - 10, screen);
        ::SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, kObjectsListExStyle);
    }
    CreateTopStrip(SortText());
    if (m_pPlayerBar) {
        // Position, length and playing state are read before CreatePlayerBar replaces the bar and
        // its progress control, then put on the new ones. Without a progress control the length
        // last loaded stands in.
        const int position = m_pProgressBar ? m_pProgressBar->m_position : 0;
        const int total = m_pProgressBar ? m_pProgressBar->m_total : m_nDuration;
        const BOOL playing = m_pAudio && Engine_AudioGetState(m_pAudio) == ENGINE_AUDIO_PLAYING;
        CreatePlayerBar();
        if (m_pProgressBar)
            m_pProgressBar->SetPosition(position, total);
        ShowPlaying(playing);
        RECT shortened = m_rcList;
        shortened.bottom -= Ui_ScaleY(kObjectsPlayerBarUnits);
        MoveList(shortened);
    }
    InvalidateRect(nullptr, TRUE);
}

// ---- The list --------------------------------------------------------------------

void CObjectsDlg::FillList()
{
    if (!m_hList)
        return;
    ::SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
    for (int index = 0; index < m_files.GetCount(); ++index) {
        const CFileItem *file = m_files.GetItem(index);
        if (!file)
            continue;
        CString name = ObjectsRowName(file->m_strPath);
        LVITEMW row{};
        row.mask = LVIF_TEXT | LVIF_PARAM;
        // When a null item was skipped earlier, this lies past the last row and the list appends
        // instead, so the size below goes to the row number the insert returned.
        row.iItem = index;
        row.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(name));
        // The link from a row to its item. SelectedItem, OpenItem and OnDrawItem read it back
        // instead of using the row number, which can differ after a skipped item.
        row.lParam = index;
        const int inserted = int(::SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
        if (inserted < 0)
            continue;
        CString size;
        Ui_FormatSizeText(int(file->m_nSize), &size);
        LVITEMW cell{};
        cell.iSubItem = 1;
        cell.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(size));
        ::SendMessageW(m_hList, LVM_SETITEMTEXTW, WPARAM(inserted), reinterpret_cast<LPARAM>(&cell));
    }
    // Selects the first row; on an empty list the call has no effect. The change of selection
    // raises LVN_ITEMCHANGED, and OnNotify then closes an open player, so sorting during a preview
    // ends it.
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(m_hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    ::SetFocus(m_hList);
}

HMENU CObjectsDlg::SortPopup()
{
    // No other place here sets up m_hSortMenu, so this has to be called before the handle is used,
    // as OnTopMenuClick does. ReleaseAll destroys the menu.
    return SortMenu_Popup(m_hSortMenu);
}

// The strip shows the menu's own wording for the current order; it is empty when the menu could
// not be had.
CString CObjectsDlg::SortText()
{
    CString text;
    if (HMENU popup = SortPopup())
        Ui_GetMenuItemTextById(popup, m_nSortCommand, &text);
    return text;
}

LRESULT CObjectsDlg::OnSort(WPARAM wParam, LPARAM)
{
    const UINT command = LOWORD(wParam);
    // Comes first, because Sort takes the direction and SortText the command from the members
    // handed over here.
    SortMenu_Choose(command, m_nSortCommand, m_bAscending);
    // Sorting reorders m_files, so the indexes the rows carry are stale until FillList makes the
    // rows anew. A command other than size sorts by name.
    m_files.Sort(command == IDM_FILE_SORT_SIZE ? FILE_SORT_SIZE : FILE_SORT_NAME, m_bAscending);
    FillList();
    if (m_pTopStrip)
        m_pTopStrip->SetItemText(kObjectsSortItem, SortText());
    return 0;
}

LRESULT CObjectsDlg::OnTopMenuClick(WPARAM wParam, LPARAM)
{
    HMENU popup = wParam == kObjectsSortItem ? SortPopup() : nullptr;
    if (!popup || !m_pTopStrip)
        return 0;
    CheckMenuRadioItem(popup, IDM_FILE_SORT_NAME, IDM_FILE_SORT_SIZE, m_nSortCommand, MF_BYCOMMAND);
    CString caption;
    Ui_GetMenuItemText(m_hSortMenu, IDM_FILE_SORT_POPUP, &caption, MF_BYPOSITION);
    // While the menu is open the strip shows the popup's caption; the line at the end puts the
    // current order back, also after a cancelled menu.
    m_pTopStrip->SetItemText(kObjectsSortItem, caption);
    POINT corner{m_rcStrip.right, m_rcStrip.bottom};
    ClientToScreen(m_hWnd, &corner);
    // With TPM_RETURNCMD the choice is returned and not sent, 0 meaning none, so it is sent on to
    // OnSort below. The menu runs a message loop, hence the window tests after it.
    const UINT command =
        UINT(TrackPopupMenuEx(popup, TPM_RIGHTALIGN | TPM_RETURNCMD, corner.x, corner.y, m_hWnd, nullptr));
    if (command && IsWindow())
        SendMessage(WM_COMMAND, command, 0);
    if (IsWindow() && m_pTopStrip)
        m_pTopStrip->SetItemText(kObjectsSortItem, SortText());
    return 0;
}

LRESULT CObjectsDlg::OnFocusList(WPARAM, LPARAM)
{
    if (!m_hList)
        return 0;
    ::SetFocus(m_hList);
    return 1;
}

LRESULT CObjectsDlg::OnSelectionChanged(WPARAM, LPARAM)
{
    if (m_pMenuBar)
        m_pMenuBar->EnableButton(IDM_OBJECTS_PROPERTIES, SelectedRow() >= 0);
    return 0;
}

LRESULT CObjectsDlg::OnDrawItem(WPARAM, LPARAM lParam)
{
    const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    if (!item || !m_hList || item->hwndItem != m_hList)
        return 0;
    CResModule *resources = Res_GetProcessModule();
    FontHandle font(resources ? resources->CreateFont(kObjectsRowFontKind, TRUE, kObjectsFontPoints, FALSE) : nullptr);
    if (!font)
        return 0;
    HDC dc = item->hDC;
    // Restored at the end, which takes the row font out of the device context before FontHandle
    // lets go of it; a font still selected could not be deleted.
    const int saved = SaveDC(dc);
    SelectObject(dc, font.Get());

    const RECT &row = item->rcItem;
    const int firstWidth = int(::SendMessageW(m_hList, LVM_GETCOLUMNWIDTH, 0, 0));
    const int secondWidth = int(::SendMessageW(m_hList, LVM_GETCOLUMNWIDTH, 1, 0));
    RECT cells[2] = {ObjectsCellRect(row, row.left, firstWidth), ObjectsCellRect(row, row.left + firstWidth, secondWidth)};

    const UINT state = UINT(::SendMessageW(m_hList, LVM_GETITEMSTATE, item->itemID, 0xFFFF));
    const RECT area = FileList_PaintRowGround(m_hWnd, dc, row, state);

    const CFileItem *file = m_files.GetItem(int(item->itemData));
    UINT typeIcon = 0;
    UINT drmIcon = 0;
    if (file) {
        typeIcon = GetTypeIconId(file->m_nType);
        if (ObjectsIsProtected(file->m_strPath))
            drmIcon = Drm_CanUse(file->m_strPath) ? IDI_SLIDEITEM_DRM_USABLE : IDI_SLIDEITEM_DRM_LOCKED;
    }
    const int iconTop = row.top + Ui_ScaleY(kObjectsIconTop);
    if (typeIcon)
        Ui_DrawSmallIconResource(dc, typeIcon, cells[0].left, iconTop);
    // Drawn at the same spot after the type icon, so that the protection mark lies on top of it.
    if (drmIcon)
        Ui_DrawSmallIconResource(dc, drmIcon, cells[0].left, iconTop);
    // One icon's room is left free in any case and a second one when there is a type icon: at a
    // scale of 1 with the row at 0, the text starts at 44 with a type icon and at 24 without.
    cells[0].left += Ui_ScaleX(kObjectsRowUnits) + (typeIcon ? Ui_ScaleX(kObjectsRowUnits) : 0);

    for (int column = 0; column < 2; ++column) {
        WCHAR text[kObjectsCellTextChars] = {};
        ListView_GetItemTextInto(m_hList, int(item->itemID), column, text, kObjectsCellTextChars);
        // DT_NOPREFIX keeps an ampersand in a file name from being taken for an underline mark.
        Ui_DrawTextEllipsis(dc, &cells[column], text, -1, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (state & LVIS_FOCUSED)
        DrawFocusRect(dc, &area);
    RestoreDC(dc, saved);
    return TRUE;
}

LRESULT CObjectsDlg::OnNotify(WPARAM wParam, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (!header || !StillOpen())
        return 0;
    if (m_hList && header->hwndFrom == m_hList) {
        switch (header->code) {
        case GN_CONTEXTMENU:
            if (SelectedRow() >= 0) {
                CResModule *resources = Res_GetProcessModule();
                HMENU menu = resources ? resources->LoadMenu(IDM_OBJECTS_CONTEXT) : nullptr;
                if (menu) {
                    const auto *gesture = reinterpret_cast<const NMRGINFO *>(lParam);
                    // Opening the popup raises WM_INITMENUPOPUP, where the commands are enabled
                    // for the selected item; the chosen one comes back to this dialog as
                    // WM_COMMAND. The menu was loaded for this one use and is destroyed after it.
                    Ui_TrackPopupSubMenu(m_hWnd, gesture->ptAction, menu, 0, m_hWnd);
                    DestroyMenu(menu);
                }
            }
            break;
        case LVN_ITEMCHANGED:
            // Comes for the row that loses the selection as well as for the one that gains it.
            // Closing the player here keeps the bar from standing for a sound that is no longer
            // selected.
            SendMessage(WM_MMS_SELECTION_CHANGED, 0, 0);
            if (m_pPlayerBar)
                ClosePlayer();
            break;
        case NM_CLICK:
        case NM_RETURN: {
            const int index = reinterpret_cast<const NMITEMACTIVATE *>(lParam)->iItem;
            // A click below the last row carries -1.
            if (index >= 0)
                OpenItem(index);
            break;
        }
        default:
            break;
        }
    }
    // Tested again because the branch above may have shown a dialog or let this one close. In
    // audio mode, a tooltip that was seen to appear gives the activation back to the dialog when
    // it goes.
    if (m_bAudioMode && IsWindow()) {
        if (header->code == UINT(TTN_SHOW)) {
            m_bTooltipShown = TRUE;
        } else if (header->code == UINT(TTN_POP) && m_bTooltipShown) {
            m_bTooltipShown = FALSE;
            SetActiveWindow(m_hWnd);
        }
    }
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

// ---- Opening an object ------------------------------------------------------------

LRESULT CObjectsDlg::OnOK(WPARAM, LPARAM)
{
    EndDialog(IDOK);
    return 0;
}

void CObjectsDlg::OpenItem(int index)
{
    if (!StillOpen())
        return;
    SipShowIM(SIPF_OFF);
    if (m_pPlayerBar) {
        StopPreview();
        MoveList(m_rcList);
    }
    // The argument is a row number; the item is found through the row's param, which also survives
    // sorting.
    LVITEMW row{};
    row.mask = LVIF_PARAM;
    row.iItem = index;
    if (index < 0 || !m_hList || !::SendMessageW(m_hList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row)))
        return;
    const CFileItem *item = m_files.GetItem(int(row.lParam));
    if (!item)
        return;
    // Copies, since the viewers below run nested loops during which a close can empty m_files.
    const CString path = item->m_strPath;
    const MEDIA_TYPE type = item->m_nType;
    const uint32_t kind = Media_Kind(type);
    // Makes the play, pause, stop and progress handlers act in this dialog; ClosePlayer clears it
    // again.
    if (kind == MEDIA_KIND_SOUND)
        m_bAudioMode = TRUE;

    // Taken out before the switch, so the cases below see just the pictures, sounds, texts and
    // videos that have a concrete subtype and are not of a type for Media_IsPlayableType.
    if (kind == MEDIA_KIND_OTHER || kind == MEDIA_KIND_UNKNOWN || Media_Subtype(type) == MEDIA_SUBTYPE_ANY ||
        Media_IsPlayableType(type)) {
        // Received content reaches the shell only as a copy, and never as
        // a program.
        m_strShellOpen = ObjectsRowName(path);
        // The name is held just while this call runs. A close request arriving meanwhile uses it
        // as a window title to find the dialog the shell step opened and to cancel it.
        Shell_OpenTempCopy(path, m_hWnd);
        m_strShellOpen.Empty();
        return;
    }
    switch (kind) {
    case MEDIA_KIND_PICTURE:
        if (Media_Subtype(type) == kObjectsSvgSubtype) {
            CSVGViewDlg::Show(m_hWnd, path, type);
        } else {
            CImagePreviewDlg::Show(m_hWnd, path, type, TRUE);
            if (StillOpen())
                MoveList(m_rcList);
        }
        break;
    case MEDIA_KIND_SOUND: {
        // The bar comes first, because its height decides how far the list shrinks and
        // PlaySoundFile sets its buttons. If it could not be made, the height of a menu bar is
        // taken instead.
        CreatePlayerBar();
        const int barHeight = m_pPlayerBar ? m_pPlayerBar->GetHeight() : GetSystemMetrics(SM_CYMENU);
        RECT shortened = m_rcList;
        shortened.bottom -= barHeight;
        MoveList(shortened);
        PlaySoundFile(path);
        break;
    }
    case MEDIA_KIND_TEXT:
        TextViewDlg_Show(m_hWnd, path, 1, 0, 0, Media_Subtype(type) == kObjectsHtmlSubtype);
        if (StillOpen())
            MoveList(m_rcList);
        break;
    case MEDIA_KIND_VIDEO:
        CVideoDlg::Show(path, m_hWnd, TRUE);
        break;
    case MEDIA_KIND_PIM:
        // Opening with the shell is also what Object_SaveByKind does for this kind, so the setting
        // for saving objects governs it here too.
        if (ObjectsSettingOn(SETTING_DWORD_ENABLE_SAVE_OBJECT))
            Object_OpenWithShell(path, m_hWnd);
        break;
    default:
        break;
    }
}

// ---- The sound preview ------------------------------------------------------------

void CObjectsDlg::CreatePlayerBar()
{
    PreviewBar_Create(m_hWnd, kObjectsPlayerBarMode, m_pPlayerBar, m_pProgressBar, m_strTips, m_pszTips);
}

void CObjectsDlg::ShowPlaying(BOOL playing)
{
    PreviewBar_ShowPlaying(m_pPlayerBar.get(), playing, kObjectsPlayerBarMode, m_strTips, m_pszTips);
}

// A zero m_nIdleTimer means none is running, so this may be called repeatedly and OnPlay knows
// when to start a new one.
void CObjectsDlg::KillIdleTimer()
{
    if (!m_nIdleTimer)
        return;
    KillTimer(kObjectsIdleTimerId);
    m_nIdleTimer = 0;
}

// Unloads the file as well as stopping it, so the next OnPlay finds the engine empty and loads
// m_strSoundPath again. OnPause, in contrast, leaves the file loaded.
void CObjectsDlg::StopPreview()
{
    if (m_pAudio) {
        Engine_AudioStop(m_pAudio);
        m_pAudio->UnloadFile();
    }
    KillIdleTimer();
    ShowPlaying(FALSE);
}

void CObjectsDlg::PlaySoundFile(LPCWSTR path)
{
    if (!m_pAudio || !path || !*path)
        return;
    // Clears the previous sound from the engine and ends its timer before the new file is loaded.
    StopPreview();
    m_strSoundPath = path;
    // A protected file is loaded here under one set of open options and gets another right
    // afterwards. The second set is the one in force when OnPlay loads the file again.
    const BOOL protectedFile = ObjectsIsProtected(path);
    if (protectedFile)
        Drm_SetOpenOptions(FALSE, nullptr, TRUE);
    {
        CWaitCursor wait;
        // This load serves to learn the length. The file is unloaded again below, so the posted
        // Play command finds the engine empty and does the load for playing.
        m_nDuration = m_pAudio->LoadFile(path, m_hWnd, 1);
    }
    if (protectedFile)
        Drm_SetOpenOptions(TRUE, m_hWnd, FALSE);
    m_pAudio->UnloadFile();
    KillIdleTimer();
    // Posted so that the handling of the click is finished before playing starts.
    PostMessage(WM_COMMAND, IDM_PLAYER_PLAY, 0);
}

LRESULT CObjectsDlg::OnPlay(WPARAM wParam, LPARAM lParam)
{
    // Outside a preview the command is not this dialog's and is passed on to the parent.
    if (!m_bAudioMode) {
        HWND parent = GetParent();
        if (::IsWindow(parent))
            ::PostMessageW(parent, WM_COMMAND, wParam, lParam);
        return 0;
    }
    if (!m_pAudio)
        return 0;
    // Empty after PlaySoundFile, a stop or the end of the sound; after a pause the file is still
    // there and is not loaded again.
    if (Engine_AudioGetState(m_pAudio) == ENGINE_AUDIO_EMPTY) {
        CWaitCursor wait;
        m_nDuration = m_pAudio->LoadFile(m_strSoundPath, m_hWnd, 0);
    }
    const int played = Engine_AudioPlay(m_pAudio, 0, -1, 1, kObjectsPlayVolume);
    // One timer at a time, however often Play is pressed.
    if (!m_nIdleTimer)
        m_nIdleTimer = SetTimer(kObjectsIdleTimerId, kObjectsIdleTimerMs, nullptr);
    // The bar turns to its playing state only when the engine took the file and its length is
    // known; otherwise it keeps showing the stopped state.
    if (m_nDuration > 0 && m_pPlayerBar && played)
        ShowPlaying(TRUE);
    return 0;
}

LRESULT CObjectsDlg::OnPause(WPARAM, LPARAM)
{
    // The file stays loaded, so the next OnPlay skips LoadFile. The timer ends, letting the device
    // go idle while the sound is paused.
    if (!m_bAudioMode)
        return 0;
    if (m_pAudio)
        Engine_AudioPause(m_pAudio);
    KillIdleTimer();
    ShowPlaying(FALSE);
    return 0;
}

LRESULT CObjectsDlg::OnStop(WPARAM, LPARAM)
{
    if (m_bAudioMode)
        StopPreview();
    return 0;
}

LRESULT CObjectsDlg::OnCancelMode(WPARAM, LPARAM)
{
    // The system sends this when another dialog or message box comes up; the sound pauses for it.
    return OnPause(0, 0);
}

LRESULT CObjectsDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    // Keeps a sound from playing on behind another window. DefWindowProc still gets the message,
    // since it looks after the focus on activation.
    if (LOWORD(wParam) == WA_INACTIVE && m_pPlayerBar)
        OnPause(0, 0);
    return DefWindowProc(m_hWnd, WM_ACTIVATE, wParam, lParam);
}

LRESULT CObjectsDlg::OnPlayProgress(WPARAM wParam, LPARAM lParam)
{
    if (!m_bAudioMode || !m_pProgressBar)
        return 0;
    // The end comes as a special wParam; otherwise wParam is the position and lParam the total. At
    // the end the file is unloaded and the bar goes back to 0 of the known length, ready for
    // another Play.
    if (DWORD(wParam) == WM_MMS_POSITION_END) {
        StopPreview();
        m_pProgressBar->SetPosition(0, m_nDuration);
    } else {
        m_pProgressBar->SetPosition(int(wParam), int(lParam));
    }
    return 0;
}

LRESULT CObjectsDlg::OnTimer(WPARAM, LPARAM)
{
    SystemIdleTimerReset();
    return 0;
}

void CObjectsDlg::ClosePlayer()
{
    if (!m_pPlayerBar)
        return;
    // Done while the bar still exists, because StopPreview resets its buttons.
    StopPreview();
    m_bAudioMode = FALSE;
    m_pPlayerBar.reset();
    // Cleared together with the bar, since OnPlayProgress and Relayout take a non-null pointer as
    // a control they can use.
    m_pProgressBar = nullptr;
    MoveList(m_rcList);
}

// ---- Commands ---------------------------------------------------------------------

LRESULT CObjectsDlg::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    if (!menu)
        return 0;
    // The kind of the item first decides what is offered. The two tests after the switch can take
    // Save and Assign away but do not grant them, so they have to stay last.
    const CFileItem *item = SelectedItem();
    if (!item) {
        for (UINT command : {IDM_OBJECTS_PROPERTIES, IDM_OBJECTS_SAVE, IDM_OBJECTS_QUICK_TEXT, IDM_OBJECTS_ASSIGN})
            ObjectsEnable(menu, command, FALSE);
        return -1;
    }
    ObjectsEnable(menu, IDM_OBJECTS_PROPERTIES, TRUE);
    // Off to begin with; the text case alone turns it on, and not for HTML.
    ObjectsEnable(menu, IDM_OBJECTS_QUICK_TEXT, FALSE);
    const MEDIA_TYPE type = item->m_nType;
    const uint32_t subtype = Media_Subtype(type);
    if (subtype == MEDIA_SUBTYPE_ANY) {
        ObjectsEnable(menu, IDM_OBJECTS_SAVE, TRUE);
        ObjectsEnable(menu, IDM_OBJECTS_ASSIGN, FALSE);
    } else {
        switch (Media_Kind(type)) {
        case MEDIA_KIND_PICTURE:
            ObjectsEnable(menu, IDM_OBJECTS_SAVE, TRUE);
            // The range test depends on the order of the MEDIA_TYPE values from JPEG to BMP. A
            // protected picture also needs its own setting.
            ObjectsEnable(menu, IDM_OBJECTS_ASSIGN,
                   type >= MEDIA_TYPE_JPEG && type <= MEDIA_TYPE_BMP &&
                       (!ObjectsIsProtected(item->m_strPath) ||
                        ObjectsSettingOn(SETTING_DWORD_ALLOW_ASSIGN_DRM_PHOTO_TO_CONTACT)));
            break;
        case MEDIA_KIND_SOUND: {
            // Assigning a ring tone puts a copy of the sound outside the message, so it is tied to
            // the same setting as saving one, besides needing a usable format.
            const BOOL saving = ObjectsSettingOn(SETTING_DWORD_ENABLE_SAVE_AUDIO_OBJECT);
            ObjectsEnable(menu, IDM_OBJECTS_SAVE, saving);
            ObjectsEnable(menu, IDM_OBJECTS_ASSIGN, saving && IsRingToneFile(item));
            break;
        }
        case MEDIA_KIND_TEXT:
            ObjectsEnable(menu, IDM_OBJECTS_QUICK_TEXT, subtype != kObjectsHtmlSubtype);
            ObjectsEnable(menu, IDM_OBJECTS_SAVE, TRUE);
            ObjectsEnable(menu, IDM_OBJECTS_ASSIGN, FALSE);
            break;
        case MEDIA_KIND_VIDEO:
        case MEDIA_KIND_PIM:
        case MEDIA_KIND_OTHER:
        case MEDIA_KIND_UNKNOWN:
            ObjectsEnable(menu, IDM_OBJECTS_SAVE, TRUE);
            ObjectsEnable(menu, IDM_OBJECTS_ASSIGN, FALSE);
            break;
        default:
            break;
        }
    }
    // What may not be forwarded may not leave the message either.
    if (m_bForwardLocked && !ObjectsSettingOn(SETTING_DWORD_IS_SUPPORT_DRM) &&
        ObjectsSettingOn(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK)) {
        ObjectsEnable(menu, IDM_OBJECTS_SAVE, FALSE);
        ObjectsEnable(menu, IDM_OBJECTS_ASSIGN, FALSE);
    }
    // The general setting outranks the audio one: with it off, neither command is left for any
    // kind.
    if (!ObjectsSettingOn(SETTING_DWORD_ENABLE_SAVE_OBJECT)) {
        ObjectsEnable(menu, IDM_OBJECTS_SAVE, FALSE);
        ObjectsEnable(menu, IDM_OBJECTS_ASSIGN, FALSE);
    }
    return 0;
}

BOOL CObjectsDlg::IsRingToneFile(const CFileItem *item) const
{
    if (!item || item->m_strPath.IsEmpty())
        return FALSE;
    // Protection is checked before the format, so the registry is not searched for a sound that
    // may not be assigned anyway.
    if (ObjectsIsProtected(item->m_strPath) && !ObjectsSettingOn(SETTING_DWORD_ALLOW_ASSIGN_DRM_AUDIO_TO_RINGTONE))
        return FALSE;
    CString extension;
    Path_Split(item->m_strPath, nullptr, nullptr, &extension);
    // Without its dot; the names of the key's subkeys match in any case.
    extension = extension.Mid(1);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, EVENT_SOUNDS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    BOOL found = FALSE;
    // Walks the subkeys until one matches or the enumeration fails, which is also how it ends
    // after the last. With the dot cut off, ".wma" would match a subkey named "WMA".
    for (DWORD index = 0; !found; ++index) {
        WCHAR name[kObjectsKeyNameChars] = {};
        // Set anew in each round, because RegEnumKeyExW overwrites it with the length of the name
        // it found.
        DWORD length = kObjectsKeyNameChars;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        found = lstrcmpiW(extension, name) == 0;
    }
    RegCloseKey(key);
    return found;
}

LRESULT CObjectsDlg::OnProperties(WPARAM, LPARAM)
{
    const CFileItem *item = SelectedItem();
    if (!item)
        return 0;
    const CString path = item->m_strPath;
    const MEDIA_TYPE type = item->m_nType;
    HMODULE strings = Res_GetStringModule();
    switch (Media_Kind(type)) {
    case MEDIA_KIND_PICTURE:
        if (Media_Subtype(type) == kObjectsSvgSubtype)
            CMediaPropsDlg::Show(path, m_hWnd, type);
        else
            CImagePropsDlg::Show(path, strings, m_hWnd, type);
        break;
    case MEDIA_KIND_VIDEO:
        CMediaPropsDlg::Show(path, m_hWnd, type);
        break;
    case MEDIA_KIND_SOUND:
        // The preview is stopped and its file unloaded before the properties come up.
        StopPreview();
        CFilePropsDlg::Show(path, strings, m_hWnd);
        break;
    default:
        CObjectPropsDlg::Show(path, strings, m_hWnd, item->m_nSize);
        break;
    }
    return 0;
}

LRESULT CObjectsDlg::OnSave(WPARAM, LPARAM)
{
    const CFileItem *item = SelectedItem();
    if (!item)
        return 0;
    // The result is not needed: Object_SaveToFolder itself tells the user of a finished save or a
    // failed write.
    Object_SaveByKind(item->m_strPath, item->m_nType, m_hWnd);
    return 0;
}

LRESULT CObjectsDlg::OnAssignToContact(WPARAM, LPARAM)
{
    const CFileItem *item = SelectedItem();
    if (!item)
        return 0;
    const CString path = item->m_strPath;
    switch (Media_Kind(item->m_nType)) {
    case MEDIA_KIND_PICTURE:
        AssignPhoto(path);
        break;
    case MEDIA_KIND_SOUND:
        AssignRingTone(path);
        break;
    default:
        break;
    }
    return 0;
}

void CObjectsDlg::AssignPhoto(const CString &path)
{
    // A contact keeps a small copy of a plain picture; a protected one
    // goes as it is.
    const BOOL prepare = !ObjectsIsProtected(path);
    CString folder;
    CString photo = path;
    if (prepare) {
        CString name;
        Path_SplitDirAndFile(path, &folder, &name);
        // For "\Mail\7\cat.jpg" the copy becomes "\Mail\7\phototemp\cat.jpg". It has a folder of
        // its own so that the shrinking leaves the message's file alone and the whole folder can
        // be deleted afterwards.
        folder = Path_WithBackslash(folder) + kObjectsPhotoFolder;
        Path_CreateDirectoryTree(folder);
        photo = folder + name;
        if (!File_Copy(path, photo, FALSE)) {
            // Read before the cleanup, whose own file calls could replace it. A full store is told
            // to the user; other errors end the command quietly.
            const DWORD error = GetLastError();
            File_DeleteTree(folder);
            if (error == ERROR_DISK_FULL)
                Ui_MessageBoxId(m_hWnd, IDS_OBJECT_DISK_FULL, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Gets the path by address, so what is assigned below is the path as this call leaves it.
        Image_ShrinkFileToLimit(&photo, kObjectsPhotoWidth, kObjectsPhotoHeight, kObjectsPhotoQuality);
    }
    const int result = Contact_AssignMediaToChosen(m_hWnd, photo, kObjectsAssignPhoto);
    // Comes before the StillOpen test, so the working copy goes even when the dialog was closed
    // during the choice.
    if (prepare)
        File_DeleteTree(folder);
    if (!StillOpen())
        return;
    if (result == kObjectsAssignDone)
        Ui_MessageBoxId(m_hWnd, IDS_OBJECTS_PHOTO_ASSIGNED, MB_OK);
    else if (result == kObjectsAssignFailed)
        Ui_MessageBoxId(m_hWnd, IDS_OBJECTS_PHOTO_FAILED, MB_OK | MB_ICONEXCLAMATION);
    File_CheckFreeSpace(0);
}

void CObjectsDlg::AssignRingTone(const CString &path)
{
    CString copy;
    // Unlike the photo's working copy this one stays after success, in the sound folder it was
    // copied to.
    if (!File_CopyToSoundFolder(path, &copy))
        return;
    const int result = Contact_AssignMediaToChosen(m_hWnd, copy, kObjectsAssignRingTone);
    // A copy no contact took does not stay, whether or not the dialog is
    // still there to say so.
    if (result != kObjectsAssignDone)
        File_Delete(copy);
    if (!StillOpen())
        return;
    if (result == kObjectsAssignDone)
        Ui_MessageBoxId(m_hWnd, IDS_OBJECTS_RINGTONE_ASSIGNED, MB_OK);
    else if (result == kObjectsAssignFailed)
        Ui_MessageBoxId(m_hWnd, IDS_OBJECTS_RINGTONE_FAILED, MB_OK | MB_ICONEXCLAMATION);
}

LRESULT CObjectsDlg::OnAddToQuickText(WPARAM, LPARAM)
{
    const CFileItem *item = SelectedItem();
    if (!item || Media_Kind(item->m_nType) != MEDIA_KIND_TEXT)
        return 0;
    // The store keeps a text object as UTF-16 behind its mark.
    if (File_GetTextBom(item->m_strPath) != TEXT_BOM_UTF16LE)
        return 0;
    std::string bytes;
    // Two bytes are the mark alone, so there is no text to add.
    if (!File_ReadAll(item->m_strPath, &bytes) || bytes.size() <= 2)
        return 0;
    // The text after the mark, an odd last byte a unit of its own, always
    // followed by a zero unit.
    const size_t textBytes = bytes.size() - 2;
    // Seven bytes in the file leave five of text: (5 + 1) / 2 + 1 gives four units, two whole
    // ones, one holding the odd byte in its low half, and the closing zero.
    std::vector<WCHAR> text((textBytes + 1) / 2 + 1, 0);
    std::copy(bytes.begin() + 2, bytes.end(), reinterpret_cast<char *>(text.data()));
    QuickText_AddText(m_hWnd, text.data());
    File_CheckFreeSpace(0);
    return 0;
}

// ---- Closing ----------------------------------------------------------------------

void CObjectsDlg::ReleaseAll()
{
    // Runs on a close request and again from the destructor, so the handles destroyed here are set
    // to null and a second pass skips them.
    if (m_hSortMenu) {
        DestroyMenu(m_hSortMenu);
        m_hSortMenu = nullptr;
    }
    m_pMenuBar.reset();
    m_files.RemoveAll();
    // The list is taken off the font before the font is deleted.
    if (m_hList)
        ::SendMessageW(m_hList, WM_SETFONT, 0, FALSE);
    if (m_hListFont) {
        DeleteObject(m_hListFont);
        m_hListFont = nullptr;
    }
    // Limited to a preview that is still open: ClosePlayer has already unloaded its file, and an
    // engine this dialog did not use is left as it is.
    if (m_pAudio && m_bAudioMode)
        m_pAudio->UnloadFile();
    m_pPlayerBar.reset();
    m_pProgressBar = nullptr;
    m_pTopStrip.reset();
    if (m_hImageList) {
        // Detached first, because the list control would otherwise destroy the image list itself
        // when its window goes, a second time after the call below.
        if (m_hList)
            ::SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
        ImageList_Destroy(m_hImageList);
        m_hImageList = nullptr;
    }
    KillIdleTimer();
    // Last, since the steps above still send to the list. From here on the layout and notice
    // handlers find no list and leave it alone.
    m_hList = nullptr;
}

LRESULT CObjectsDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    if (!m_strShellOpen.IsEmpty()) {
        // Found by class and title, which another window could share, so it is cancelled only when
        // its parent is this dialog.
        HWND opened = FindWindowW(u"Dialog", m_strShellOpen);
        if (opened && ::GetParent(opened) == m_hWnd)
            ::SendMessageW(opened, WM_COMMAND, IDCANCEL, 0);
    }
    // Lets a contact choice in progress come to an end, so that AssignPhoto or AssignRingTone can
    // go on to delete its copy.
    Contact_CancelChooser(m_hWnd);
    // Released before the base class goes on with the close, while the list can still be told to
    // drop its font and image list.
    ReleaseAll();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
