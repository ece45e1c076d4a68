/*
 * Shows the parts of one message as a sortable list of file names and sizes, and opens, previews,
 * saves or describes the selected part. Show checks that the message has content and runs the
 * dialog modally; OnInitDialog finds the part folder, lays out the window, fills the list and
 * sorts it. Each row carries a heap record that points at a node of the message's own part list,
 * so the message must outlive the dialog. OpenSelected sends a part to a viewer, to the shell, or
 * to the sound preview, whose engine, player bar and timer are shared by the play, pause and stop
 * handlers. Closing must empty the list while the window still receives notifications, because
 * that is how the row records are freed.
 */
#include "forms/read/PartListDlg.h"

#include <new>

#include "core/files/FileSpace.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "engine/Engine.h"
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
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kPartsInitFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
// Compared with the wParam of a setting change, so that other settings do not cause a new layout.
constexpr WPARAM kPartsSettingOrientation = 0x3002;

// The title strip: the title from the left margin to the theme's title
// width, the sort from the theme's sort position to the right edge.
constexpr int kPartsStripHeight = 20;
constexpr int kPartsTitleLeft = 8;
// These two are indexes for Theme_GetValue, not pixels; CreateTopStrip scales the values it gets
// back.
constexpr int kPartsThemeTitleRight = 4;
constexpr int kPartsThemeSortLeft = 5;
// Command numbers of the strip's items. A click reports one as wParam, and OnTopMenuClick opens a
// menu for the sort item alone.
constexpr UINT kPartsStripTitle = 1;
constexpr UINT kPartsStripSort = 2;
constexpr UINT kPartsTitleStyle = TOPMENU_ALIGN_CENTER;
constexpr UINT kPartsSortStyle = TOPMENU_ALIGN_CENTER | TOPMENU_BITMAP_AT_RIGHT;

constexpr DWORD kPartsListExStyle = LVS_EX_FULLROWSELECT | LVS_EX_NOHSCROLL;
// Rows are as high as an icon and its margin; icons and texts step by it.
constexpr int kPartsRowHeight = 20;
constexpr int kPartsCellInset = 4;
constexpr int kPartsIconTop = 2;
constexpr int kPartsListFontPoints = 12;
// Every row state the drawing reads.
constexpr UINT kPartsRowStates = LVIS_SELECTED | LVIS_DROPHILITED | LVIS_FOCUSED;

// Play and stop with a time bar.
constexpr int kPartsPlayerBarMode = 1;
// While a sound plays the device must not go to sleep.
constexpr UINT_PTR kPartsIdleTimerId = 4114;
constexpr UINT kPartsIdleTimerMs = 5000;

// Posted to itself once the dialog is up, to say that parts were left out.
constexpr UINT kPartsMsgReportMissing = WM_APP + 1;

// Messages that match no entry here pass on to the map of CBaseDialog, which s_messageMap names as
// its parent. The two sort commands share one handler, which tells them apart by wParam.
const MSGMAP_ENTRY kPartListDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CPartListDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CPartListDlg::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CPartListDlg::OnTopMenuClick>(WM_MMS_TOPMENU_CLICK),
    MsgMap_Command<&CPartListDlg::OnOpen>(IDM_PART_LIST_OPEN),
    MsgMap_Message<&CPartListDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Command<&CPartListDlg::OnSort>(IDM_FILE_SORT_NAME),
    MsgMap_Command<&CPartListDlg::OnSort>(IDM_FILE_SORT_SIZE),
    MsgMap_Message<&CPartListDlg::OnFocusList>(WM_MMS_FOCUS_LIST),
    MsgMap_Message<&CPartListDlg::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Message<&CPartListDlg::OnCancelMode>(WM_CANCELMODE),
    MsgMap_Message<&CPartListDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Command<&CPartListDlg::OnPlay>(IDM_PLAYER_PLAY),
    MsgMap_Command<&CPartListDlg::OnStop>(IDM_PLAYER_STOP),
    MsgMap_Command<&CPartListDlg::OnPause>(IDM_PLAYER_PAUSE),
    MsgMap_Command<&CPartListDlg::OnProperties>(IDM_PART_LIST_PROPERTIES),
    MsgMap_Command<&CPartListDlg::OnSave>(IDM_PART_LIST_SAVE),
    MsgMap_Message<&CPartListDlg::OnPlayProgress>(WM_MMS_PLAY_PROGRESS),
    MsgMap_Message<&CPartListDlg::OnTimer>(WM_TIMER),
    MsgMap_Message<&CPartListDlg::OnReportMissing>(kPartsMsgReportMissing),
    MsgMap_End(),
};

const PART_LIST_ROW *PartListRowOf(LPARAM data)
{
    return reinterpret_cast<const PART_LIST_ROW *>(data);
}

// The sort's second row first unless ascending: descending is the first
// order, Z to A and the largest file on top.
int PartListCompareBySize(LPARAM first, LPARAM second, LPARAM ascending)
{
    // The order is turned by swapping the operands, not the result. Descending with sizes 10 and
    // 30: a is the 30 and b the 10, the answer is 1, and the row of size 10 goes after the row of
    // size 30.
    const PART_LIST_ROW *a = PartListRowOf(ascending ? first : second);
    const PART_LIST_ROW *b = PartListRowOf(ascending ? second : first);
    if (!a || !b)
        return 0;
    // The sizes are compared and not subtracted, so a large difference cannot wrap into the wrong
    // sign.
    return a->size < b->size ? -1 : a->size > b->size ? 1 : 0;
}

int PartListCompareByName(LPARAM first, LPARAM second, LPARAM ascending)
{
    const PART_LIST_ROW *a = PartListRowOf(ascending ? first : second);
    const PART_LIST_ROW *b = PartListRowOf(ascending ? second : first);
    if (!a || !b)
        return 0;
    // Case is ignored, and the stored file name is compared rather than the text shown in the row.
    return lstrcmpiW(a->fileName, b->fileName);
}

// A part's file is there: a file, not a folder, of the name as it stands.
bool PartListIsPartFile(LPCWSTR path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void PartListDrawCellText(HDC dc, RECT cell, LPCWSTR text)
{
    if (cell.right > cell.left && text && *text)
        Ui_DrawTextEllipsis(dc, &cell, text, -1, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

bool PartListFormIsOpen()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_hFormWnd;
}

// Keeps the list from taking the focus back while another window has a
// part: a viewer, a properties dialog, the shell or its messages. When that
// window has gone the list takes the focus back.
class CPartListFocusHold {
public:
    // Holds are not counted. When OpenPart calls OpenWithShell the inner hold already turns the
    // flag back on as it ends, which works because OpenPart does nothing more after that call.
    // Code added there would run without a hold.
    explicit CPartListFocusHold(CPartListDlg *dialog) : m_dialog(dialog) { m_dialog->m_bFocusOnPaint = FALSE; }
    ~CPartListFocusHold()
    {
        m_dialog->m_bFocusOnPaint = TRUE;
        // Posted and not sent, so the focus moves only after the handler that held it has returned
        // to the message loop.
        m_dialog->PostMessage(WM_MMS_FOCUS_LIST, 0, 0);
    }
    CPartListFocusHold(const CPartListFocusHold &) = delete;
    CPartListFocusHold &operator=(const CPartListFocusHold &) = delete;

private:
    CPartListDlg *m_dialog;
};

}  // namespace

const MSGMAP CPartListDlg::s_messageMap = {&CBaseDialog::s_messageMap, kPartListDlgEntries};

// The size key does not last: OnInitDialog calls OnSort with the name command before the list is
// first shown.
CPartListDlg::CPartListDlg() : m_pAudio(QVR_Global::InitAudioInstance()), m_nSortCommand(IDM_FILE_SORT_SIZE)
{
    m_bPortrait = Ui_IsPortrait();
}

// Runs after a normal close as well as when the dialog never came up, so each call here has to
// cope with work that is already done.
CPartListDlg::~CPartListDlg()
{
    DetachFromForm();
    StopIdleTimer();
    ReleaseAll();
}

const MSGMAP *CPartListDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Returns 1 only when the dialog ended with IDOK; a refused start, a failed allocation and a
// cancel all give 0. The message is borrowed, not copied, and must stay alive until DoModal
// returns.
int CPartListDlg::Show(HWND owner, CMMSMessage *message)
{
    if (!owner || !message || !PartListFormIsOpen())
        return 0;
    // A body that was never retrieved or cannot be decoded has no parts at
    // all: an empty list would only leave the user guessing.
    CMsgContent *content = message->GetContent(FALSE);
    if (!content || content->m_parts.m_nCount == 0) {
        Ui_MessageBoxId(owner, IDS_PART_LIST_UNREADABLE, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    std::unique_ptr<CPartListDlg> dialog(new (std::nothrow) CPartListDlg);
    if (!dialog)
        return 0;
    dialog->m_pMessage = message;
    dialog->m_bForwardLocked = message->IsForwardLocked();
    return dialog->DoModal(Res_GetStringModule(), IDD_PART_LIST, owner) == IDOK ? 1 : 0;
}

// A result of 0 means that the type has no icon; OnDrawItem then moves the text and the protection
// icon one step to the left.
UINT CPartListDlg::GetTypeIconId(MEDIA_TYPE type)
{
    return Media_Kind(type) == MEDIA_KIND_TEXT ? IDI_SLIDEITEM_TEXT : SlideItem_PlaceholderIcon(type);
}

BOOL CPartListDlg::StillOpen() const
{
    return IsWindow() && PartListFormIsOpen();
}

// Relies on the trailing backslash that OnInitDialog gives the folder. Without a part the path is
// empty, which callers must not take for a file.
CString CPartListDlg::PartPath(const MMS_PART *part) const
{
    return part ? m_strPartFolder + MmsPart_GetFileName(part) : CString();
}

// ---- Opening and layout ----------------------------------------------------------

LRESULT CPartListDlg::OnInitDialog(WPARAM, LPARAM)
{
    // Undone by DetachFromForm in the destructor.
    AttachToForm();
    WCHAR title[MAX_PATH] = {};
    GetWindowTextW(GetParent(), title, MAX_PATH);
    SetWindowTextW(m_hWnd, title);
    // Fetched before Layout, which sets the list's style and places it through this handle.
    m_hList = GetDlgItem(IDC_PART_LIST);
    if (m_pMessage) {
        m_pMessage->GetPartFolder(&m_strPartFolder);
        // PartPath and AddRow join folder and name directly: "\Parts" becomes "\Parts\", and with
        // "a.jpg" gives "\Parts\a.jpg". The test for an empty string comes first because the index
        // of the last character would otherwise be -1.
        if (m_strPartFolder.IsEmpty() || m_strPartFolder[m_strPartFolder.GetLength() - 1] != u'\\')
            m_strPartFolder += u'\\';
    }
    Layout(FALSE);

    // No pictures: it only gives the rows the height of an icon.
    const int side = Ui_ScaleX(kPartsRowHeight);
    m_hImageList = ImageList_Create(side, side, ILC_COLOR | ILC_MASK, 0, 1);
    if (m_hImageList && m_hList)
        ::SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImageList));
    InsertColumns();
    FillList();
    // Has to follow FillList, since the sort arranges only the rows already in the list.
    OnSort(IDM_FILE_SORT_NAME, 0);
    // Layout built the strip before this sort was chosen, so its text is renewed here.
    SetSortText(nullptr);

    CResModule *resources = Res_GetProcessModule();
    m_hListFont = resources ? resources->CreateFont(FONT_KIND_NORMAL, TRUE, kPartsListFontPoints, FALSE) : nullptr;
    if (m_hListFont && m_hList)
        ::SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hListFont), TRUE);

    // A single protected attachment is opened as it is used: its right is
    // consumed without asking first.
    if (m_hList && ::SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0) == 1) {
        const PART_LIST_ROW *row = RowRecord(0);
        const auto *part = row && row->node ? static_cast<const MMS_PART *>(row->node->data) : nullptr;
        if (part && Drm_CheckFile(PartPath(part), FALSE, nullptr))
            Drm_SetOpenOptions(TRUE, nullptr, FALSE);
    }

    // FillList selected the first row it inserted, and the sort may have moved that one; this
    // selects the row now on top.
    SelectRow(0);
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar && !m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_PART_LIST,
                                          resources ? resources->GetResourceLibrary() : nullptr, TRUE, 0, 0))
        m_pMenuBar.reset();
    if (m_nLeftOut > 0)
        PostMessage(kPartsMsgReportMissing, 0, 0);
    // Zero tells the dialog manager not to set the focus itself, so it stays on the list, where
    // FillList put it.
    return 0;
}

// With turned FALSE, as at the start, the sound is unloaded and the first row selected. With TRUE,
// after a change of orientation, the selected row, the sound and the position of its time bar
// survive while strip and player bar are built again.
void CPartListDlg::Layout(BOOL turned)
{
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kPartsInitFlags);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The list takes what the strip leaves: for a client area of 240 by 268 and a scaled strip
    // height of 20, the strip covers 0 to 20 and the list 20 to 268.
    m_rcStrip = RECT{client.left, client.top, client.right, client.top + Ui_ScaleY(kPartsStripHeight)};
    m_rcList = RECT{client.left, m_rcStrip.bottom, client.right, client.bottom};
    SetColumnWidths();
    if (m_hList)
        ::SendMessageW(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, kPartsListExStyle);
    CreateTopStrip();

    int row = 0;
    if (turned) {
        // Negative when no row is selected, and then none is selected below. Selecting the same
        // row again changes no state, so the list sends no LVN_ITEMCHANGED, which would close the
        // player.
        row = SelectedRow();
    } else {
        if (m_pAudio)
            m_pAudio->UnloadFile();
        m_nDuration = 0;
        StopIdleTimer();
    }
    if (m_pPlayerBar) {
        // Read before CreatePlayerBar, which replaces the progress bar these values come from.
        const int position = m_pProgressBar ? m_pProgressBar->m_position : 0;
        const int total = m_pProgressBar ? m_pProgressBar->m_total : 0;
        CreatePlayerBar();
        if (m_pProgressBar)
            m_pProgressBar->SetPosition(position, total);
        // A new bar knows nothing of the running sound. It is switched to its playing look only if
        // the engine really plays, not after a pause.
        if (m_pAudio && Engine_AudioGetState(m_pAudio) == ENGINE_AUDIO_PLAYING)
            ShowPlaying(TRUE);
    }
    // Comes after the bar, whose height decides how much room the list gets, and before the
    // selection, so that the row is scrolled into view at the final size.
    PlaceList();
    if (row >= 0)
        SelectRow(row);
    // The dialog's own paint for its new size is still to come, and the new
    // strip was not there to be told it covers it.
    InvalidateRect(nullptr, TRUE);
}

// Builds the strip anew for the current width. On failure m_pTopStrip stays null and the dialog
// goes on without it; SetSortText tests for that.
BOOL CPartListDlg::CreateTopStrip()
{
    m_pTopStrip.reset(new (std::nothrow) CPTopMenu);
    if (!m_pTopStrip || !m_pTopStrip->Create(Res_GetStringModule(), m_hWnd, &m_rcStrip, u"CPTopMenu")) {
        m_pTopStrip.reset();
        return FALSE;
    }
    m_pTopStrip->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);
    const CString title = Res_LoadUiString(IDS_PART_LIST_TITLE);
    const CString sort = SortCommandText();
    const int height = m_rcStrip.bottom - m_rcStrip.top;
    TOPMENU_ITEM items[2] = {};
    items[0].command = kPartsStripTitle;
    items[0].text = title;
    items[0].style = kPartsTitleStyle;
    // Item rectangles count from the strip's own corner, not the dialog's, so they start at 0 and
    // end at the strip's height.
    items[0].rect = RECT{Ui_ScaleX(kPartsTitleLeft), 0, Ui_ScaleX(Theme_GetValue(kPartsThemeTitleRight)), height};
    items[1].command = kPartsStripSort;
    items[1].bitmap = IDB_TOPMENU_DROP;
    items[1].text = sort;
    items[1].style = kPartsSortStyle;
    items[1].rect = RECT{Ui_ScaleX(Theme_GetValue(kPartsThemeSortLeft)), 0, m_rcStrip.right - m_rcStrip.left, height};
    m_pTopStrip->SetItems(items, 2);
    m_pTopStrip->ShowWindow(SW_SHOW);
    m_pTopStrip->UpdateWindow();
    return TRUE;
}

void CPartListDlg::InsertColumns()
{
    if (!m_hList)
        return;
    ::SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
    RECT client{};
    ::GetClientRect(m_hList, &client);
    const int width = client.right - client.left;
    // Integer shares of the list's width: 240 gives 180 and 60, while 250 gives 187 and 62 and
    // leaves one pixel over.
    const int widths[] = {width * 3 / 4, width / 4};
    for (int column = 0; column < 2; ++column) {
        LVCOLUMNW record{};
        record.mask = LVCF_FMT | LVCF_WIDTH;
        record.fmt = LVCFMT_LEFT;
        record.cx = widths[column];
        ::SendMessageW(m_hList, LVM_INSERTCOLUMNW, WPARAM(column), reinterpret_cast<LPARAM>(&record));
    }
}

// The size column reaches past the screen's edge: its text is cut there.
void CPartListDlg::SetColumnWidths()
{
    if (!m_hList)
        return;
    // For a screen 240 wide the name column gets 240 * 3 / 4 - 10 = 170 and the size column the
    // full 240.
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    ::SendMessageW(m_hList, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(screen * 3 / 4 - 10, 0));
    ::SendMessageW(m_hList, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(screen, 0));
}

// While m_bBarRoom is set the list gives up the player bar's height at its bottom. If the bar
// could not be created, the height of a menu is kept free instead.
void CPartListDlg::PlaceList()
{
    if (!m_hList)
        return;
    RECT place = m_rcList;
    if (m_bBarRoom)
        place.bottom -= m_pPlayerBar ? m_pPlayerBar->GetHeight() : GetSystemMetrics(SM_CYMENU);
    ::MoveWindow(m_hList, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
}

LRESULT CPartListDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    // The wParam test comes first, so the orientation is examined only for the setting that
    // concerns it.
    if (wParam == kPartsSettingOrientation && Ui_OrientationChanged(wParam, &m_bPortrait))
        Layout(TRUE);
    return 0;
}

// ---- The rows --------------------------------------------------------------------

void CPartListDlg::FillList()
{
    if (!m_hList)
        return;
    ::SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
    // Counted afresh for each filling; OnReportMissing reads it later.
    m_nLeftOut = 0;
    CMsgContent *content = m_pMessage ? m_pMessage->GetContent(FALSE) : nullptr;
    if (!content)
        return;
    int index = 0;
    for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext) {
        auto *part = static_cast<MMS_PART *>(node->data);
        // Parts with a nonzero refCount get no row and are not counted as left out, so they never
        // cause the message about missing parts.
        if (!part || part->refCount != 0)
            continue;
        // The index moves on only after a success, so rows stay without gaps: of three parts whose
        // second has no file, the first and third become rows 0 and 1 and m_nLeftOut is 1.
        if (AddRow(index, part, node))
            ++index;
        else
            ++m_nLeftOut;
    }
    if (index > 0)
        SelectRow(0);
    ::SetFocus(m_hList);
}

// Returns FALSE, with nothing left allocated, when the name is refused, the file is not there,
// memory runs out or the list takes no row. FillList counts each of these as a part left out.
BOOL CPartListDlg::AddRow(int index, MMS_PART *part, LIST_NODE *node)
{
    LPCWSTR name = MmsPart_GetFileName(part);
    // Part names come from received messages: "part folder + name" must name
    // a file of the part folder, and so must every name a save makes of it.
    if (!m_hList || !Part_IsPlainFileName(name) || lstrlenW(name) >= MAX_PATH)
        return FALSE;
    const CString path = m_strPartFolder + name;
    if (!PartListIsPartFile(path))
        return FALSE;
    auto *row = new (std::nothrow) PART_LIST_ROW{};
    if (!row)
        return FALSE;
    // The node stays the property of the message's content; the record only points to it.
    row->node = node;
    // Cannot cut the name: the check above allows at most 259 characters, which with the closing
    // null fill the 260 of MAX_PATH.
    lstrcpynW(row->fileName, name, MAX_PATH);
    row->size = File_QuerySize(path);

    CString shown(name);
    // Without a backslash ReverseFind gives -1, so Mid starts at 0 and keeps the whole name.
    shown = shown.Mid(shown.ReverseFind(u'\\') + 1);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(shown));
    item.lParam = reinterpret_cast<LPARAM>(row);
    // The list reports where the row really went, and the size text below must go to that index.
    // From here on the list holds the record, which is freed on LVN_DELETEITEM.
    const int at = int(::SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (at < 0) {
        // A row that was never inserted sends no LVN_DELETEITEM, so its record has to be freed
        // here.
        delete row;
        return FALSE;
    }
    CString size;
    Ui_FormatSizeText(int(row->size), &size);
    LVITEMW sizeItem{};
    sizeItem.mask = LVIF_TEXT;
    sizeItem.iItem = at;
    sizeItem.iSubItem = 1;
    sizeItem.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(size));
    ::SendMessageW(m_hList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&sizeItem));
    return TRUE;
}

// Null when the row has no record to give, so callers may pass the result of SelectedRow without
// testing it first.
PART_LIST_ROW *CPartListDlg::RowRecord(int row) const
{
    LPARAM record = 0;
    return FileList_RowParam(m_hList, row, &record) ? reinterpret_cast<PART_LIST_ROW *>(record) : nullptr;
}

int CPartListDlg::SelectedRow() const
{
    return FileList_SelectedRow(m_hList);
}

// Rows out of range are ignored, which also makes SelectRow(0) harmless on an empty list.
void CPartListDlg::SelectRow(int row)
{
    if (!m_hList || row < 0 || row >= int(::SendMessageW(m_hList, LVM_GETITEMCOUNT, 0, 0)))
        return;
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(m_hList, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    ::SendMessageW(m_hList, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
}

// The part is borrowed from the message and is not to be freed. Once OnCloseRequest has cleared
// m_pMessage this answers null, so late commands find nothing to work on.
MMS_PART *CPartListDlg::GetSelectedPart()
{
    const PART_LIST_ROW *row = RowRecord(SelectedRow());
    if (!m_pMessage || !row || !row->node)
        return nullptr;
    // The rows point into the message's content, which it keeps.
    if (!m_pMessage->GetContent(FALSE))
        return nullptr;
    return static_cast<MMS_PART *>(row->node->data);
}

LRESULT CPartListDlg::OnReportMissing(WPARAM, LPARAM)
{
    if (m_nLeftOut > 0 && !m_bMissingReported && StillOpen()) {
        // Set before the box opens, because the box runs its own message loop and a second report
        // could arrive meanwhile.
        m_bMissingReported = TRUE;
        Ui_MessageBoxId(m_hWnd, IDS_PART_LIST_MISSING, MB_OK | MB_ICONINFORMATION);
    }
    return 0;
}

// ---- Sorting ---------------------------------------------------------------------

LRESULT CPartListDlg::OnSort(WPARAM wParam, LPARAM)
{
    // LOWORD drops the notification code that WM_COMMAND carries in the high word. The key and
    // direction kept in the members are then used for the sort below.
    SortMenu_Choose(LOWORD(wParam), m_nSortCommand, m_bAscending);
    if (m_hList) {
        // Any key other than size sorts by name. The direction reaches the comparison as its third
        // argument.
        const PFNLVCOMPARE compare =
            m_nSortCommand == IDM_FILE_SORT_SIZE ? &PartListCompareBySize : &PartListCompareByName;
        ::SendMessageW(m_hList, LVM_SORTITEMS, WPARAM(m_bAscending), reinterpret_cast<LPARAM>(compare));
    }
    return 0;
}

// m_hSortMenu stays with the dialog between uses and is destroyed in ReleaseAll, so callers must
// not destroy what they get here.
HMENU CPartListDlg::SortPopup()
{
    return SortMenu_Popup(m_hSortMenu);
}

CString CPartListDlg::SortCommandText()
{
    CString text;
    if (HMENU popup = SortPopup())
        Ui_GetMenuItemText(popup, m_nSortCommand, &text, MF_BYCOMMAND);
    return text;
}

// Null stands for the text of the current sort command, read from the sort menu; any other text
// replaces it until the next call.
void CPartListDlg::SetSortText(LPCWSTR text)
{
    if (m_pTopStrip)
        m_pTopStrip->SetItemText(kPartsStripSort, text ? CString(text) : SortCommandText());
}

LRESULT CPartListDlg::OnTopMenuClick(WPARAM wParam, LPARAM)
{
    HMENU popup = wParam == kPartsStripSort ? SortPopup() : nullptr;
    if (!popup)
        return 0;
    // The mark is set each time before the menu opens, so it follows sorts that were made by
    // another way than this menu.
    CheckMenuRadioItem(popup, IDM_FILE_SORT_NAME, IDM_FILE_SORT_SIZE, m_nSortCommand, MF_BYCOMMAND);
    // While the menu is open the strip names it.
    CString caption;
    Ui_GetMenuItemText(m_hSortMenu, IDM_FILE_SORT_POPUP, &caption, MF_BYPOSITION);
    SetSortText(caption);
    // The strip's lower right corner, turned into screen coordinates below; with TPM_RIGHTALIGN
    // the menu hangs from it flush with the right edge.
    POINT corner{m_rcStrip.right, m_rcStrip.bottom};
    ClientToScreen(m_hWnd, &corner);
    const UINT chosen =
        UINT(TrackPopupMenuEx(popup, TPM_RIGHTALIGN | TPM_RETURNCMD, corner.x, corner.y, m_hWnd, nullptr));
    // The menu runs a message loop of its own, and the dialog may have been closed in it. Nothing
    // that needs the window may come before this test.
    if (!IsWindow())
        return 0;
    // TPM_RETURNCMD hands the choice back instead of posting it, with 0 for none. It is sent, not
    // posted, so that OnSort has changed the key before the strip's text is restored below.
    if (chosen)
        SendMessage(WM_COMMAND, chosen, 0);
    SetSortText(nullptr);
    return 0;
}

// ---- Opening ---------------------------------------------------------------------

LRESULT CPartListDlg::OnOpen(WPARAM, LPARAM)
{
    return OpenSelected();
}

BOOL CPartListDlg::OpenSelected()
{
    SipShowIM(SIPF_OFF);
    MMS_PART *part = GetSelectedPart();
    if (!part)
        return TRUE;
    const CString path = PartPath(part);
    const MEDIA_TYPE type = part->type;
    const uint32_t kind = Media_Kind(type);
    // OnPlay, OnPause and StopPreview do nothing until this is set, so it must come before
    // OpenPart starts a preview.
    if (kind == MEDIA_KIND_SOUND)
        m_bAudioMode = TRUE;
    // What no viewer of ours shows goes to the shell; a protected file goes
    // to the viewer of its kind, which asks for its rights.
    const bool shellKind = kind == 0xFFFF || kind == MEDIA_KIND_PIM || Media_Subtype(type) == MEDIA_SUBTYPE_ANY;
    if (shellKind && !Drm_CheckFile(path, FALSE, nullptr))
        OpenWithShell(path);
    else
        OpenPart(type, path);
    return TRUE;
}

void CPartListDlg::OpenPart(MEDIA_TYPE type, const CString &path)
{
    CPartListFocusHold hold(this);
    switch (Media_Kind(type)) {
    case MEDIA_KIND_PICTURE:
        // SVG has a viewer of its own, which gets the dialog's parent as its owner; the other
        // pictures are owned by the dialog.
        if (type == MEDIA_TYPE_SVG)
            CSVGViewDlg::Show(GetParent(), path, type);
        else
            CImagePreviewDlg::Show(m_hWnd, path, type, FALSE);
        break;
    case MEDIA_KIND_SOUND:
        // The bar comes before the sound, since OnPlay shows the playing state only when a bar
        // exists.
        CreatePlayerBar();
        if (Media_IsPlayableType(type))
            OpenWithShell(path);
        else
            PlaySoundFile(path);
        break;
    case MEDIA_KIND_TEXT:
        TextViewDlg_Show(GetParent(), path, 1, 0, 0, type == MEDIA_TYPE_HTML);
        break;
    case MEDIA_KIND_VIDEO:
        if (Media_IsPlayableType(type))
            OpenWithShell(path);
        else
            CVideoDlg::Show(path, m_hWnd, FALSE);
        break;
    case MEDIA_KIND_PIM:
        // A protected vCard or vCalendar reaches the shell only when objects
        // may leave the message at all.
        if (Config_GetDword(SETTING_DWORD_ENABLE_SAVE_OBJECT))
            OpenWithShell(path);
        break;
    default:
        OpenWithShell(path);
        break;
    }
}

void CPartListDlg::OpenWithShell(const CString &path)
{
    CPartListFocusHold hold(this);
    CString name;
    Path_SplitDirAndFile(path, nullptr, &name);
    // Kept only while the shell call runs. OnCloseRequest searches for a window of this title to
    // cancel it when the dialog is closed meanwhile.
    m_strShellName = name;
    Shell_OpenTempCopy(path, m_hWnd);
    m_strShellName.Empty();
}

// ---- Sound preview ---------------------------------------------------------------

void CPartListDlg::CreatePlayerBar()
{
    PreviewBar_Create(m_hWnd, kPartsPlayerBarMode, m_pPlayerBar, m_pProgressBar, m_strTips, m_pszTips);
    // Set even if no bar came out of the call; PlaceList then uses its fallback height.
    // LVN_ITEMCHANGED also reads this flag to decide whether a player needs closing.
    m_bBarRoom = TRUE;
    PlaceList();
}

void CPartListDlg::ShowPlaying(BOOL playing)
{
    PreviewBar_ShowPlaying(m_pPlayerBar.get(), playing, kPartsPlayerBarMode, m_strTips, m_pszTips);
}

void CPartListDlg::StartIdleTimer()
{
    // Playing again while the timer runs starts no second one. If SetTimer fails the member stays
    // 0 and the next play tries again.
    if (!m_nIdleTimer)
        m_nIdleTimer = SetTimer(kPartsIdleTimerId, kPartsIdleTimerMs, nullptr);
}

void CPartListDlg::StopIdleTimer()
{
    // A destroyed window has taken its timers with it, so only the member needs clearing then.
    if (m_nIdleTimer && IsWindow())
        KillTimer(m_nIdleTimer);
    m_nIdleTimer = 0;
}

// Loads the sound once just to learn its length, unloads it, and leaves the playing to OnPlay,
// which loads it again from m_strSoundPath.
void CPartListDlg::PlaySoundFile(const CString &path)
{
    if (!m_pAudio || path.IsEmpty())
        return;
    // Must come before the measuring, because StopPreview sets m_nDuration back to 0.
    StopPreview();
    m_strSoundPath = path;
    // Measuring the sound is no use of it: a protected sound's right is
    // checked, not consumed, until it plays.
    const BOOL protectedFile = Drm_CheckFile(path, FALSE, nullptr) != 0;
    if (protectedFile)
        Drm_SetOpenOptions(FALSE, nullptr, TRUE);
    {
        const CWaitCursor wait;
        m_nDuration = m_pAudio->LoadFile(path, nullptr, 0);
    }
    // Puts the options back to consuming use, now with this window, before OnPlay loads the file
    // for real.
    if (protectedFile)
        Drm_SetOpenOptions(TRUE, m_hWnd, FALSE);
    // Leaves the engine empty, the state in which OnPlay loads the file instead of going on with
    // the one it has.
    m_pAudio->UnloadFile();
    StopIdleTimer();
    PostMessage(WM_COMMAND, IDM_PLAYER_PLAY, 0);
}

LRESULT CPartListDlg::OnPlay(WPARAM, LPARAM)
{
    if (!m_bAudioMode)
        return 0;
    if (m_pAudio) {
        // After a stop the engine is empty and the file is loaded again. A pause does not unload
        // it, so playing goes on without another load.
        if (Engine_AudioGetState(m_pAudio) == ENGINE_AUDIO_EMPTY) {
            const CWaitCursor wait;
            m_nDuration = m_pAudio->LoadFile(m_strSoundPath, m_hWnd, 0);
        }
        Audio_PlayFullVolume(m_pAudio, AUDIO_PLAY_ONCE);
        StartIdleTimer();
    }
    // With no positive length, as when there is no loaded sound, the bar keeps its stopped look.
    if (m_nDuration > 0 && m_pPlayerBar)
        ShowPlaying(TRUE);
    return 0;
}

// Keeps the sound loaded, unlike StopPreview, so that OnPlay can go on with it. Also runs when the
// dialog loses activation or its mode is cancelled.
LRESULT CPartListDlg::OnPause(WPARAM, LPARAM)
{
    if (!m_bAudioMode)
        return 0;
    if (m_pAudio)
        Engine_AudioPause(m_pAudio);
    StopIdleTimer();
    ShowPlaying(FALSE);
    return 0;
}

LRESULT CPartListDlg::OnStop(WPARAM, LPARAM)
{
    StopPreview();
    return 0;
}

// Ends the sound but keeps the bar, the audio mode and the path, so that play can start it again.
// The length is cleared and has to be saved first by anyone who still needs it.
void CPartListDlg::StopPreview()
{
    if (!m_bAudioMode)
        return;
    if (m_pAudio) {
        Engine_AudioStop(m_pAudio);
        m_pAudio->UnloadFile();
    }
    StopIdleTimer();
    ShowPlaying(FALSE);
    m_nDuration = 0;
}

void CPartListDlg::ClosePlayer()
{
    // Has to run before the mode is cleared, since StopPreview returns at once outside audio mode
    // and the sound would go on.
    StopPreview();
    m_bAudioMode = FALSE;
    m_pPlayerBar.reset();
    // Cleared together with the bar it belongs to, so that a late progress message finds null and
    // is ignored.
    m_pProgressBar = nullptr;
    m_bBarRoom = FALSE;
    PlaceList();
}

LRESULT CPartListDlg::OnPlayProgress(WPARAM wParam, LPARAM lParam)
{
    if (!m_bAudioMode || !m_pProgressBar)
        return 0;
    if (DWORD(wParam) == WM_MMS_POSITION_END) {
        // Saved because StopPreview clears m_nDuration: for a length of 12000 the bar returns to 0
        // of 12000, not to 0 of 0.
        const int total = m_nDuration;
        StopPreview();
        m_pProgressBar->SetPosition(0, total);
    } else {
        m_pProgressBar->SetPosition(int(wParam), int(lParam));
    }
    return 0;
}

LRESULT CPartListDlg::OnTimer(WPARAM wParam, LPARAM)
{
    if (wParam == kPartsIdleTimerId)
        SystemIdleTimerReset();
    return 0;
}

LRESULT CPartListDlg::OnCancelMode(WPARAM, LPARAM)
{
    return OnPause(0, 0);
}

LRESULT CPartListDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    // The high word tells whether the window is minimized, so only the low word is compared.
    if (LOWORD(wParam) == WA_INACTIVE)
        OnPause(0, 0);
    return DefWindowProc(m_hWnd, WM_ACTIVATE, wParam, lParam);
}

// ---- Notifications and menus -----------------------------------------------------

LRESULT CPartListDlg::OnNotify(WPARAM wParam, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header && header->hwndFrom) {
        const bool fromList = header->idFrom == IDC_PART_LIST;
        switch (header->code) {
        case GN_CONTEXTMENU:
            if (fromList && SelectedRow() >= 0) {
                const auto *gesture = reinterpret_cast<const NMRGINFO *>(lParam);
                CResModule *resources = Res_GetProcessModule();
                if (HMENU menu = resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr) {
                    Ui_TrackPopupSubMenu(m_hWnd, gesture->ptAction, menu, IDM_FORMS_CONTEXT_VIEW, m_hWnd);
                    // The menu is loaded for each gesture, so it is destroyed as soon as the popup
                    // has returned.
                    DestroyMenu(menu);
                }
            }
            break;
        // Every record that was inserted is freed here, also when all rows are deleted at once.
        // Answering LVN_DELETEALLITEMS with TRUE would suppress these notices and leak the
        // records.
        case LVN_DELETEITEM:
            if (fromList) {
                const LPARAM data = reinterpret_cast<const NMLISTVIEW *>(lParam)->lParam;
                if (data && data != LPARAM(-1))
                    delete reinterpret_cast<PART_LIST_ROW *>(data);
            }
            break;
        case LVN_ITEMCHANGED:
            // The player belongs to the row that started it, so a change in the list's items stops
            // the sound and gives the bar's room back.
            if (fromList && m_bBarRoom)
                ClosePlayer();
            break;
        case NM_CUSTOMDRAW:
            // Each paint may post this, yet it does not run in circles: OnFocusList leaves a list
            // that already has the focus alone.
            if (fromList && m_bFocusOnPaint && IsWindow())
                PostMessage(WM_MMS_FOCUS_LIST, 0, 0);
            break;
        case NM_CLICK:
        case NM_RETURN:
            // A tap on the empty space below the rows opens nothing.
            if (fromList && reinterpret_cast<const NMITEMACTIVATE *>(lParam)->iItem >= 0) {
                // Ends a sound still playing from an earlier tap before the next part opens, even
                // when the same row is tapped again.
                StopPreview();
                OpenSelected();
            }
            break;
        case TTN_SHOW:
            if (m_bAudioMode)
                m_bTooltipShown = TRUE;
            break;
        case TTN_POP:
            if (m_bAudioMode && m_bTooltipShown) {
                m_bTooltipShown = FALSE;
                // Makes the dialog active again once a tip shown in audio mode has gone.
                SetActiveWindow(m_hWnd);
            }
            break;
        default:
            break;
        }
    }
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

LRESULT CPartListDlg::OnFocusList(WPARAM, LPARAM)
{
    if (m_hList && ::GetFocus() != m_hList)
        ::SetFocus(m_hList);
    return 1;
}

// Refuses a part of a kind not listed, and a forward-locked message when IS_SUPPORT_DRM is 0 and
// ENABLE_DRM_FORWARD_LOCK is set. If any one of those three conditions fails, a listed kind may be
// saved. Both the menu and OnSave ask here.
BOOL CPartListDlg::CanSave(const MMS_PART *part) const
{
    if (!part)
        return FALSE;
    switch (Media_Kind(part->type)) {
    case MEDIA_KIND_PICTURE:
    case MEDIA_KIND_SOUND:
    case MEDIA_KIND_TEXT:
    case MEDIA_KIND_VIDEO:
    case MEDIA_KIND_PIM:
    case MEDIA_KIND_OTHER:
    case 0xFFFF:
        break;
    default:
        return FALSE;
    }
    // A forward-locked part saved into the media folders could be sent on
    // freely; without the DRM agent nothing else keeps it here.
    return !(m_bForwardLocked && !Config_GetDword(SETTING_DWORD_IS_SUPPORT_DRM) &&
             Config_GetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK));
}

LRESULT CPartListDlg::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    const MMS_PART *part = GetSelectedPart();
    // Set on each opening, because the selection may have changed since the last one; without a
    // part the command is greyed.
    EnableMenuItem(menu, IDM_PART_LIST_SAVE, MF_BYCOMMAND | (CanSave(part) ? MF_ENABLED : MF_GRAYED));
    return part ? 0 : -1;
}

// ---- Drawing ---------------------------------------------------------------------

LRESULT CPartListDlg::OnDrawItem(WPARAM, LPARAM lParam)
{
    const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    if (!item || !m_hList || item->hwndItem != m_hList)
        return 0;
    const PART_LIST_ROW *record = PartListRowOf(LPARAM(item->itemData));
    const auto *part = record && record->node ? static_cast<const MMS_PART *>(record->node->data) : nullptr;
    HDC dc = item->hDC;
    // Font and other changes to the DC are undone by RestoreDC at the end, so a return added in
    // between would have to restore it too.
    const int saved = SaveDC(dc);
    // Without the font the row is drawn in the list's own.
    CResModule *resources = Res_GetProcessModule();
    FontHandle font(resources ? resources->CreateFont(FONT_KIND_SECOND, TRUE, kPartsListFontPoints, FALSE) : nullptr);
    if (font)
        SelectObject(dc, font.Get());

    const RECT &row = item->rcItem;
    const int firstWidth = int(::SendMessageW(m_hList, LVM_GETCOLUMNWIDTH, 0, 0));
    const int secondWidth = int(::SendMessageW(m_hList, LVM_GETCOLUMNWIDTH, 1, 0));
    const int inset = Ui_ScaleX(kPartsCellInset);
    // With the row at 0, columns of 180 and 60 and an inset of 4, the name cell runs from 4 to 176
    // and the size cell from 184 to 236.
    RECT first{row.left + inset, row.top, row.left + firstWidth - inset, row.bottom};
    const RECT second{row.left + firstWidth + inset, row.top, row.left + firstWidth + secondWidth - inset,
                      row.bottom};

    const UINT state = UINT(::SendMessageW(m_hList, LVM_GETITEMSTATE, item->itemID, kPartsRowStates));
    const RECT area = FileList_PaintRowGround(m_hWnd, dc, row, state);

    const int step = Ui_ScaleX(kPartsRowHeight);
    // Worked with a cell at 4 and a step of 20: the type icon stands at 4, the protection icon at
    // 24 and the text at 44, whether or not the part is protected, so names line up. Without a
    // type icon the protection icon moves to 4 and the text to 24.
    int textLeft = first.left + step;
    if (part) {
        const CString path = PartPath(part);
        const UINT typeIcon = GetTypeIconId(part->type);
        const int top = row.top + Ui_ScaleY(kPartsIconTop);
        if (typeIcon) {
            Ui_DrawSmallIconResource(dc, typeIcon, first.left, top);
            textLeft += step;
        }
        if (Drm_CheckFile(path, FALSE, nullptr)) {
            // The icon shows whether a protected part can be used at present; it is chosen anew at
            // each paint.
            const UINT drmIcon = Drm_CanUse(path) ? IDI_SLIDEITEM_DRM_USABLE : IDI_SLIDEITEM_DRM_LOCKED;
            Ui_DrawSmallIconResource(dc, drmIcon, typeIcon ? first.left + step : first.left, top);
        }
    }
    first.left = textLeft;
    WCHAR text[MAX_PATH] = {};
    ListView_GetItemTextInto(m_hList, int(item->itemID), 0, text, MAX_PATH);
    PartListDrawCellText(dc, first, text);
    ListView_GetItemTextInto(m_hList, int(item->itemID), 1, text, MAX_PATH);
    PartListDrawCellText(dc, second, text);

    if (state & LVIS_FOCUSED)
        DrawFocusRect(dc, &area);
    // Also takes the font out of the DC before its holder goes out of scope, as a font must not be
    // deleted while selected.
    RestoreDC(dc, saved);
    return TRUE;
}

// ---- Properties ------------------------------------------------------------------

LRESULT CPartListDlg::OnProperties(WPARAM, LPARAM)
{
    const MMS_PART *part = GetSelectedPart();
    if (!part)
        return 0;
    const CString path = PartPath(part);
    const MEDIA_TYPE type = part->type;
    CPartListFocusHold hold(this);
    switch (Media_Kind(type)) {
    case MEDIA_KIND_PICTURE:
        // SVG leaves this case for the media properties below, which it shares with video.
        if (type != MEDIA_TYPE_SVG) {
            CImagePropsDlg::Show(path, Res_GetStringModule(), m_hWnd, type);
            break;
        }
        [[fallthrough]];
    case MEDIA_KIND_VIDEO:
        CMediaPropsDlg::Show(path, m_hWnd, type);
        break;
    case MEDIA_KIND_SOUND:
        StopPreview();
        CFilePropsDlg::Show(path, Res_GetStringModule(), m_hWnd);
        break;
    default:
        CObjectPropsDlg::Show(path, Res_GetStringModule(), m_hWnd, 0);
        break;
    }
    return 0;
}

// ---- Saving ----------------------------------------------------------------------

LRESULT CPartListDlg::OnSave(WPARAM, LPARAM)
{
    const MMS_PART *part = GetSelectedPart();
    // The command may come by another road than its menu, which greys it.
    if (!CanSave(part))
        return 0;
    CPartListFocusHold hold(this);
    Object_SaveByKind(PartPath(part), part->type, m_hWnd);
    return 0;
}

// ---- Closing ---------------------------------------------------------------------

LRESULT CPartListDlg::OnOK(WPARAM, LPARAM)
{
    EndDialog(IDOK);
    return 0;
}

LRESULT CPartListDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    if (!m_strShellName.IsEmpty()) {
        // The title alone could match a window of another program, so the parent is checked too.
        // The cancel is sent, not posted, and is handled before anything is released.
        HWND open = FindWindowW(u"Dialog", m_strShellName);
        if (open && ::GetParent(open) == m_hWnd)
            ::SendMessageW(open, WM_COMMAND, IDCANCEL, 0);
    }
    StopIdleTimer();
    // Done while the list window still exists, so that its rows can report their deletion.
    ReleaseAll();
    m_pMessage = nullptr;
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}

// Runs at the close and again from the destructor. Each handle is cleared once freed, so the
// second run finds nothing left to free.
void CPartListDlg::ReleaseAll()
{
    // The rows free their records while the dialog still hears of it.
    if (m_hList && ::IsWindow(m_hList)) {
        ::SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
        ::SendMessageW(m_hList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
        // The list lets go of the font, as of the image list above, before either is destroyed.
        if (m_hListFont)
            ::SendMessageW(m_hList, WM_SETFONT, 0, FALSE);
    }
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    // The engine comes from QVR_Global, so the dialog only unloads its sound and does not release
    // the engine.
    if (m_pAudio)
        m_pAudio->UnloadFile();
    if (m_hListFont)
        DeleteObject(m_hListFont);
    m_hListFont = nullptr;
    m_pTopStrip.reset();
    m_pMenuBar.reset();
    m_pPlayerBar.reset();
    m_pProgressBar = nullptr;
    if (m_hSortMenu)
        DestroyMenu(m_hSortMenu);
    m_hSortMenu = nullptr;
}
