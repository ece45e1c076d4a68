/*
 * Runs the picker from its first message to the end of the pick. OnInitDialog builds the menu bar,
 * the strip and the file list, and SetViewMode makes the list or thumbnail view over that list;
 * later commands re-sort, rescan or rebuild it. The kind, its folder and its remembered path live
 * in the shared picker state, so they must be stored before Finish ends the pick. Finish closes a
 * modal dialog or posts to the owner of a modeless one. Calls that run their own message loop may
 * destroy the dialog, which is why several handlers copy the window handle and test it before
 * going on.
 */
#include <new>

#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/FolderPopup.h"
#include "forms/picker/MediaListView.h"
#include "forms/picker/MediaPicker.h"
#include "forms/picker/MediaPickerState.h"
#include "forms/picker/MediaPreviewDlg.h"
#include "forms/picker/MediaThumbView.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FileList.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/TopMenu.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Full screen with a Cancel button and the input panel down; after a turn
// the panel is left as the person has it.
constexpr DWORD kPickerInitFlags = SHIDIF_CANCELBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
constexpr DWORD kPickerTurnFlags = SHIDIF_CANCELBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
constexpr WPARAM kPickerSettingOrientation = 0x3002;
constexpr WPARAM kPickerSettingInputPanel = SPI_SETSIPINFO;
constexpr WPARAM kPickerSettingWorkArea = 250;

// The strip: its height, its margins and where its two items meet (theme
// values 15 and 16), in 96-DPI units.
constexpr int kStripHeight = 20;
constexpr int kStripMargin = 8;
constexpr int kThemeFolderItemRight = 15;
constexpr int kThemeTitleItemLeft = 16;
// The strip's items by the command a tap posts.
constexpr UINT kStripTitleItem = 1;
constexpr UINT kStripFolderItem = 2;
constexpr UINT kStripItemStyle = TOPMENU_ALIGN_CENTER | 0x07;
// The folder drop-down's place under the strip.
constexpr int kDropDownWidth = 160;
constexpr int kDropDownHeight = 120;

// The soft keys by index.
constexpr int kMenuKey = 1;
constexpr int kChooseKey = 0;
// The menu's position of the View sub-menu.
constexpr UINT kViewSubMenuPosition = 5;
// Setting 76's bits.
constexpr DWORD kCapturePhotoBit = 0x1;
constexpr DWORD kCaptureVideoBit = 0x2;

// The size of MAX_PATH in characters, the terminating null included.
constexpr int kPathCapacity = 260;

// The capture, view, sort and item commands share handlers, which tell them apart by the low word
// of wParam. OK, cancel, setting changes and the close request have no entry here because the
// class overrides virtual methods for them.
const MSGMAP_ENTRY kMediaPickerDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMediaPickerDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CMediaPickerDlg::OnOpenFolder>(WM_MMS_PICKER_OPEN_FOLDER),
    MsgMap_Message<&CMediaPickerDlg::OnSelectionChanged>(WM_MMS_SELECTION_CHANGED),
    MsgMap_Message<&CMediaPickerDlg::OnTopMenuClick>(WM_MMS_TOPMENU_CLICK),
    MsgMap_Message<&CMediaPickerDlg::OnRecordingAdded>(WM_MMS_RECORDING_ADDED),
    MsgMap_Message<&CMediaPickerDlg::OnUnloadVideo>(WM_MMS_VIDEO_UNLOAD),
    MsgMap_Message<&CMediaPickerDlg::OnCancelMode>(WM_CANCELMODE),
    MsgMap_Message<&CMediaPickerDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CMediaPickerDlg::OnMarkCurrentItem>(WM_MMS_MARK_CURRENT_ITEM),
    MsgMap_Message<&CMediaPickerDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Message<&CMediaPickerDlg::OnTooltipClosed>(WM_MMS_TOOLTIP_CLOSED),
    MsgMap_Message<&CMediaPickerDlg::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CMediaPickerDlg::OnPopupClosed>(WM_MMS_PICKER_POPUP_CLOSED),
    MsgMap_Command<&CMediaPickerDlg::OnPreview>(IDM_MEDIA_PICKER_PREVIEW),
    MsgMap_Command<&CMediaPickerDlg::OnChoose>(IDM_MEDIA_CHOOSE),
    MsgMap_Command<&CMediaPickerDlg::OnCancelCommand>(IDM_PICKER_CANCEL),
    MsgMap_Command<&CMediaPickerDlg::OnCapture>(IDM_MEDIA_TAKE_PHOTO),
    MsgMap_Command<&CMediaPickerDlg::OnCapture>(IDM_MEDIA_RECORD_VIDEO),
    MsgMap_Command<&CMediaPickerDlg::OnViewCommand>(IDM_MEDIA_VIEW_LIST),
    MsgMap_Command<&CMediaPickerDlg::OnViewCommand>(IDM_MEDIA_VIEW_THUMBNAILS),
    MsgMap_Command<&CMediaPickerDlg::OnSortCommand>(IDM_MEDIA_SORT_NAME),
    MsgMap_Command<&CMediaPickerDlg::OnSortCommand>(IDM_MEDIA_SORT_SIZE),
    MsgMap_Command<&CMediaPickerDlg::OnSortCommand>(IDM_MEDIA_SORT_DATE),
    MsgMap_Command<&CMediaPickerDlg::OnViewItemCommand>(IDM_MEDIA_OPEN),
    MsgMap_Command<&CMediaPickerDlg::OnViewItemCommand>(IDM_MEDIA_PREVIEW),
    MsgMap_Command<&CMediaPickerDlg::OnViewItemCommand>(IDM_MEDIA_PLAY),
    MsgMap_Command<&CMediaPickerDlg::OnViewItemCommand>(IDM_MEDIA_PROPERTIES),
    MsgMap_Command<&CMediaPickerDlg::OnViewItemCommand>(IDM_MEDIA_DELETE),
    MsgMap_End(),
};

// Falls back to the program's own module while the global object holds none. The strip and the
// views are created with this module, whereas the menu bar and the sort menu use m_hModule.
HINSTANCE ViewModule()
{
    HINSTANCE module = QVR_Global::GetGlobal()->m_hInstance;
    return module ? module : GetModuleHandleW(nullptr);
}

// The shell's full-screen size leaves the task bar's band above the
// dialog, and hiding the bar only uncovers that band: without growing over
// it the picker would show the window behind it above its strip.
void CoverHiddenTaskBar(HWND dialog)
{
    // The bottom edge stays put: a window from top 26 to bottom 320 moves to top 0 and gets height
    // 320, not 294. A window already at the top is left alone, so a repeated call changes nothing.
    RECT window{};
    if (!::GetWindowRect(dialog, &window) || window.top <= 0)
        return;
    ::SetWindowPos(dialog, nullptr, window.left, 0, window.right - window.left, window.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsCaptureEntry(const CFileItem *item)
{
    return item->m_nEntryKind == FILE_ENTRY_TAKE_PHOTO || item->m_nEntryKind == FILE_ENTRY_RECORD_VIDEO;
}

bool IsFolderOrCapture(const CFileItem *item)
{
    return item->m_nEntryKind == FILE_ENTRY_FOLDER || item->m_nEntryKind == FILE_ENTRY_PARENT ||
           IsCaptureEntry(item);
}

bool IsVisualKind(int kind)
{
    return kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_VIDEO;
}

// Relies on the three sort commands being numbered consecutively in the order of the FILE_SORT
// keys. The constructor does the reverse sum, so the two must change together.
int SortKey(UINT command)
{
    return int(command - IDM_MEDIA_SORT_NAME);
}

void SetTextOf(HMENU menu, UINT command, const CString &text)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_TYPE;
    info.fType = MFT_STRING;
    // The structure's text pointer is not const, but the call only reads through it when setting
    // an item.
    info.dwTypeData = const_cast<LPWSTR>(static_cast<LPCWSTR>(text));
    SetMenuItemInfoW(menu, command, FALSE, &info);
}

// Whether the command is an item of the menu itself, not of a sub-menu.
bool HoldsCommand(HMENU menu, UINT command)
{
    // A bad handle gives a count of -1, so the loop is skipped and the answer is false. An item
    // that opens a sub-menu has the id -1 and so matches no command.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (GetMenuItemID(menu, i) == command)
            return true;
    return false;
}

}  // namespace

const MSGMAP CMediaPickerDlg::s_messageMap = {&CBaseDialog::s_messageMap, kMediaPickerDlgEntries};

CMediaPickerDlg::CMediaPickerDlg()
{
    m_nViewCommand = IDM_MEDIA_VIEW_THUMBNAILS;
    // The list opens in the order setting 178 keeps; that order is the one
    // marked, and the direction flag starts unset.
    int key = int(HIWORD(Config_GetDword(SETTING_DWORD_FILE_SORT_TYPE)));
    if (key < FILE_SORT_NAME || key > FILE_SORT_DATE)
        key = FILE_SORT_NAME;
    // The reverse of SortKey: key 0 marks the name command, and each higher key marks the command
    // that many ids later.
    m_nSortCommand = UINT(IDM_MEDIA_SORT_NAME + key);
}

CMediaPickerDlg::~CMediaPickerDlg()
{
    DetachFromForm();
    // The base destructor runs ReleaseAll after this. The pointers are null by then, so the view
    // and the file list are not deleted twice.
    ReleaseParts();
}

const MSGMAP *CMediaPickerDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CMediaPickerDlg::DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CBaseDialog::DefWindowProc(hwnd, msg, wParam, lParam);
    // A message the dialog procedure took is answered with DWLP_MSGRESULT.
    if (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH)
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return result;
}

// Reads the shared state rather than m_types, so the answer changes once Capture has stored the
// type of the file it got.
int CMediaPickerDlg::Kind() const
{
    return int(Media_Kind(MediaPicker_GetState()->type));
}

BOOL CMediaPickerDlg::FormAlive() const
{
    const QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_hFormWnd;
}

BOOL CMediaPickerDlg::CanCapture(BOOL video) const
{
    return MediaPicker_CanCapture(m_dwSizeBudget, video);
}

// ---- Running -------------------------------------------------------------------------

int CMediaPickerDlg::Start(HINSTANCE module, HWND owner, const MEDIA_TYPE *types, int count, CString *result,
                           LPCWSTR title, UINT templateId, BOOL modal)
{
    // The words are copied because OnInitDialog and each folder change scan with them, and a
    // modeless picker outlives the caller's array. The array holds four, so the callers check
    // count before they come here.
    for (int i = 0; i < count; ++i)
        m_types[i] = types[i];
    m_nTypes = count;
    if (title && *title)
        m_strTitle = title;
    // All members are set before Run because WM_INITDIALOG arrives while the dialog is still being
    // created, and its handler already needs the module, the type words and the title.
    m_hModule = module;
    m_hOwner = owner;
    m_bModal = modal;
    return Run(module, owner, m_types, result, templateId, modal);
}

int CMediaPickerDlg::RunModal(HINSTANCE module, HWND owner, const MEDIA_TYPE *types, int count, CString *result,
                              LPCWSTR title, UINT templateId, DWORD *flag)
{
    // The same code as a cancelled pick, so a caller can't tell bad type words from a cancel.
    if (!types || count < 1 || count > 4)
        return 2;
    const int answer = Start(module, owner, types, count, result, title, templateId, TRUE);
    // The flag is written only for a chosen item; otherwise the caller's variable keeps what it
    // held.
    if (answer == 1 && flag)
        *flag = m_dwRecorded;
    return answer;
}

BOOL CMediaPickerDlg::RunModeless(HINSTANCE module, HWND owner, const MEDIA_TYPE *types, int count,
                                  CString *result, LPCWSTR title, UINT templateId)
{
    if (!types || count < 1 || count > 4)
        return FALSE;
    return Start(module, owner, types, count, result, title, templateId, FALSE);
}

BOOL CMediaPickerDlg::GetSelectedPath(CString *path, DWORD *flag)
{
    // The pick's own flag word: a recording for sounds, the kind switch for
    // pictures and videos.
    if (flag)
        *flag = IsVisualKind(int(Media_Kind(m_types[0]))) ? m_dwKindSwitch : m_dwRecorded;
    CString chosen;
    // Called even when the caller wants no path, because GetResult also saves the kind's last-used
    // folder.
    GetResult(&chosen);
    if (path)
        *path = chosen;
    return TRUE;
}

BOOL CMediaPickerDlg::Finish(int code)
{
    if (m_bModal) {
        EndDialog(code);
        return TRUE;
    }
    // Posted, not sent: the handler that called Finish can return before the owner acts on the
    // message and deletes this object.
    if (m_hOwner && ::IsWindow(m_hOwner))
        ::PostMessageW(m_hOwner, code == 1 ? WM_MMS_PICKER_DONE : WM_MMS_PICKER_CANCELLED, 0, 0);
    return TRUE;
}

// ---- Layout --------------------------------------------------------------------------

void CMediaPickerDlg::ComputeRects()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The view starts one pixel below the strip, which leaves a row for the line OnDraw paints.
    // Unscaled, the strip covers rows 0 to 19, the line is row 20 and the view begins at row 21.
    m_rcStrip = RECT{client.left, client.top, client.right, client.top + Ui_ScaleY(kStripHeight)};
    m_rcView = RECT{client.left, m_rcStrip.bottom + 1, client.right, client.bottom};
}

BOOL CMediaPickerDlg::LoadFolders()
{
    // The rectangles come first because the strip and the view are created from them soon
    // afterwards. The mode resets below make a new picker open pictures and videos as thumbnails,
    // whatever mode the last pick ended in.
    ComputeRects();
    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    state->pictureViewMode = MEDIA_VIEW_MODE_THUMBNAILS;
    state->videoViewMode = MEDIA_VIEW_MODE_THUMBNAILS;
    return CMediaPickerBase::LoadFolders();
}

void CMediaPickerDlg::CreateTopMenu()
{
    // Made anew rather than resized after a turn, because the items' rectangles are worked out
    // from the strip's width. ComputeRects must therefore have run before.
    delete m_pTopMenu;
    m_pTopMenu = new (std::nothrow) CPTopMenu;
    if (!m_pTopMenu)
        return;
    if (!m_pTopMenu->Create(ViewModule(), m_hWnd, &m_rcStrip, u"CPTopMenu")) {
        // A picker without a strip still works: the pointer goes back to null, and the code that
        // sets strip texts or moves the strip tests for it.
        delete m_pTopMenu;
        m_pTopMenu = nullptr;
        return;
    }
    m_pTopMenu->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);
    const int height = m_rcStrip.bottom - m_rcStrip.top;
    const int width = m_rcStrip.right - m_rcStrip.left;
    const CString folders = Res_LoadUiString(IDS_MEDIA_PICKER_FOLDERS);
    const TOPMENU_ITEM items[] = {
        {kStripFolderItem, IDB_TOPMENU_DROP, folders, 0, kStripItemStyle | TOPMENU_BITMAP_AFTER_TEXT,
         RECT{Ui_ScaleX(kStripMargin), 0, Ui_ScaleX(Theme_GetValue(kThemeFolderItemRight)), height}},
        {kStripTitleItem, IDB_TOPMENU_DROP, m_strTitle, 0, kStripItemStyle | TOPMENU_BITMAP_AT_RIGHT,
         RECT{Ui_ScaleX(Theme_GetValue(kThemeTitleItemLeft)), 0, width - Ui_ScaleX(kStripMargin), height}},
    };
    m_pTopMenu->SetItems(items, 2);
    // Replaces the general label the folder item was created with by the current folder's name.
    UpdateFolderText();
}

void CMediaPickerDlg::UpdateFolderText(BOOL dropDownOpen)
{
    if (!m_pTopMenu)
        return;
    CString text;
    if (dropDownOpen) {
        text = Res_LoadUiString(IDS_MEDIA_PICKER_FOLDERS);
    } else {
        CString folder = *MediaPickerState_Folder(Kind());
        while (!folder.IsEmpty() && folder[folder.GetLength() - 1] == u'\\')
            folder = folder.Left(folder.GetLength() - 1);
        const int slash = folder.ReverseFind(u'\\');
        text = slash >= 0 ? folder.Mid(slash + 1) : folder;
        if (text.IsEmpty())
            text = Res_LoadUiString(IDS_FOLDER_ROOT);
    }
    m_pTopMenu->SetItemText(kStripFolderItem, text);
}

BOOL CMediaPickerDlg::OnDraw(HDC dc, PAINTSTRUCT *)
{
    const POINT line[2] = {{m_rcStrip.left, m_rcStrip.bottom}, {m_rcStrip.right, m_rcStrip.bottom}};
    Polyline(dc, line, 2);
    return TRUE;
}

BOOL CMediaPickerDlg::CreateMenuBar(BOOL showInputPanelButton)
{
    // The old bar is destroyed before the new one is made, as SetViewMode replaces it with every
    // view. After a failure the pointer is null, and OnSelectionChanged then leaves the keys
    // alone.
    delete m_pMenuBar;
    m_pMenuBar = new (std::nothrow) CMenuBar;
    if (!m_pMenuBar)
        return FALSE;
    // Create is given the opposite of the parameter. SetViewMode asks for the button in list mode
    // and not for thumbnails.
    if (!m_pMenuBar->Create(m_hModule, m_hWnd, IDM_MEDIA_PICKER_BAR, nullptr, !showInputPanelButton, 0, 0)) {
        delete m_pMenuBar;
        m_pMenuBar = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CMediaPickerDlg::FitInputPanel()
{
    // A zero answer skips the layout. Otherwise the dialog's height has changed, so the rectangles
    // are read again from the client area before the strip and the view are moved into them.
    if (!Ui_FitAboveInputPanel(m_hWnd, m_nFullHeight, &m_bInputPanelShort))
        return;
    ComputeRects();
    if (m_pTopMenu && m_pTopMenu->GetHwnd())
        ::MoveWindow(m_pTopMenu->GetHwnd(), m_rcStrip.left, m_rcStrip.top, m_rcStrip.right - m_rcStrip.left,
                     m_rcStrip.bottom - m_rcStrip.top, TRUE);
    if (m_pView)
        m_pView->Move(m_rcView);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Runs from the close request and again from the destructor, so each pointer and the menu handle
// are cleared once released. The view goes before the file list whose items it shows.
void CMediaPickerDlg::ReleaseParts()
{
    DeleteView();
    delete m_pFileList;
    m_pFileList = nullptr;
    delete m_pTopMenu;
    m_pTopMenu = nullptr;
    delete m_pFolderPopup;
    m_pFolderPopup = nullptr;
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    if (m_hSortMenu) {
        DestroyMenu(m_hSortMenu);
        m_hSortMenu = nullptr;
    }
}

// ---- Messages ------------------------------------------------------------------------

LRESULT CMediaPickerDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kPickerInitFlags);
    SHSipPreference(m_hWnd, SIP_DOWN);
    SHFullScreen(m_hWnd, SHFS_HIDETASKBAR);
    // Has to follow the hiding of the task bar and come before any measuring, since the rectangles
    // and the full height below are taken from the enlarged window.
    CoverHiddenTaskBar(m_hWnd);
    // This first bar is replaced when SetMediaKind reaches SetViewMode. If even this one can't be
    // made, the pick ends as cancelled.
    if (!CreateMenuBar(FALSE)) {
        Finish(2);
        return 0;
    }
    {
        const CWaitCursor wait;
        LoadFolders();
        m_nRotation = Ui_GetDisplayRotation();
        ::SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_MEDIA_PICKER_TITLE));
        CreateTopMenu();
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        // The height without the input panel, which FitInputPanel hands on as the dialog's full
        // height.
        m_nFullHeight = window.bottom - window.top;
        SetMediaKind(m_types, m_nTypes, *MediaPickerState_Folder(int(Media_Kind(m_types[0]))));
    }
    // Keys go to the folder's items from the start.
    if (m_pView && m_pView->GetWindow())
        ::SetFocus(m_pView->GetWindow());
    // For WM_INITDIALOG, zero says that the focus has been set here, so the dialog manager doesn't
    // move it to the first control.
    return 0;
}

LRESULT CMediaPickerDlg::OnOpenFolder(WPARAM, LPARAM lParam)
{
    // The path comes from the sender when lParam points to one, else from the open drop-down. It
    // is copied at once, as the sender's string lasts only for the call.
    CString path;
    if (lParam)
        path = reinterpret_cast<LPCWSTR>(lParam);
    else if (m_pFolderPopup)
        m_pFolderPopup->GetPath(&path);
    CString *folder = MediaPickerState_Folder(Kind());
    // Nothing is scanned for an empty path or for the folder already shown. The strip's text is
    // still put back, because ShowFolderPopup replaced it with the general label.
    if (path.IsEmpty() || lstrcmpiW(Path_WithBackslash(path), *folder) == 0) {
        UpdateFolderText();
        return 0;
    }
    *folder = Path_WithBackslash(path);
    UpdateFolderText();
    if (m_pView && m_pFileList) {
        const CWaitCursor wait;
        m_nSelection = 0;
        m_pFileList->ScanFolder(*folder, m_types, m_nTypes, TRUE, FALSE);
        // Uses the order chosen in this picker, while SetMediaKind sorts by the stored setting
        // when the picker opens.
        m_pFileList->Sort(SortKey(m_nSortCommand), m_bSortAscending);
        // The same list object is refilled, so the view stays and only takes in the new items,
        // with the first one chosen.
        m_pView->Fill(m_pFileList, 0, MediaPicker_GetState()->type, m_dwSizeBudget);
        // The focus goes back to the view as a whole, so that the next tap
        // focuses the item it lands on even where the same cell held it.
        if (m_pView->GetWindow())
            ::SetFocus(m_pView->GetWindow());
    }
    // Called directly, so the soft keys match the new folder's first item before this handler
    // returns.
    OnSelectionChanged(0, 0);
    return 0;
}

void CMediaPickerDlg::SetButtonState(int index, BOOL enabled)
{
    const HWND bar = SHFindMenuBar(m_hWnd);
    if (!bar)
        return;
    TBBUTTONINFO info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_BYINDEX | TBIF_STATE;
    // The indeterminate state lacks the enabled bit, so the key is drawn grey and can't be
    // pressed.
    info.fsState = BYTE(enabled ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE);
    ::SendMessageW(bar, TB_SETBUTTONINFO, WPARAM(index), LPARAM(&info));
}

LRESULT CMediaPickerDlg::OnSelectionChanged(WPARAM wParam, LPARAM)
{
    if (!m_pMenuBar || !FormAlive())
        return 0;
    // A nonzero wParam turns both soft keys off, whatever item is current.
    if (wParam) {
        SetButtonState(kChooseKey, FALSE);
        SetButtonState(kMenuKey, FALSE);
        return 0;
    }
    const CFileItem *item = m_pView ? m_pView->GetCurrentItem() : nullptr;
    // Select is off without a view, without a current item and on a folder, which is opened rather
    // than chosen. On a capture entry the key reads Capture instead and is on only while
    // CanCapture allows that kind.
    BOOL choose = m_pView && item && item->m_nEntryKind != FILE_ENTRY_FOLDER && m_nSelection >= 0;
    UINT label = IDS_MEDIA_PICKER_SELECT;
    if (item && IsCaptureEntry(item)) {
        label = IDS_MEDIA_PICKER_CAPTURE;
        if (!CanCapture(item->m_nEntryKind == FILE_ENTRY_RECORD_VIDEO))
            choose = FALSE;
    }
    const int kind = Kind();
    // The menu is off when a view has no current item, and on a folder in sound and any-file
    // picks. With no view at all it stays on, so Cancel can still be reached.
    const BOOL menu = !(m_pView && !item) &&
                      !(item && item->m_nEntryKind == FILE_ENTRY_FOLDER && !IsVisualKind(kind));
    const CString text = Res_LoadUiString(label);
    m_pMenuBar->SetButtonText(IDM_MEDIA_CHOOSE, text);
    SetButtonState(kChooseKey, choose);
    SetButtonState(kMenuKey, menu);
    return 0;
}

LRESULT CMediaPickerDlg::OnTopMenuClick(WPARAM wParam, LPARAM)
{
    if (!FormAlive())
        return 0;
    if (wParam == kStripTitleItem)
        ShowSortPopup();
    else if (wParam == kStripFolderItem)
        ShowFolderPopup();
    return 0;
}

void CMediaPickerDlg::ShowSortPopup()
{
    // Loaded afresh for each popup. The handle is kept in the member afterwards, so the previous
    // menu is destroyed here and the last one in ReleaseParts.
    if (m_hSortMenu)
        DestroyMenu(m_hSortMenu);
    m_hSortMenu = LoadMenuW(m_hModule, MAKEINTRESOURCEW(IDM_FORMS_CONTEXT));
    HMENU sort = m_hSortMenu ? GetSubMenu(m_hSortMenu, IDM_FORMS_CONTEXT_MEDIA_SORT) : nullptr;
    if (!sort)
        return;
    // While the popup is open the strip shows the sub-menu's own caption in place of the caller's
    // title, which is put back at the end.
    WCHAR title[64] = {};
    GetMenuStringW(m_hSortMenu, IDM_FORMS_CONTEXT_MEDIA_SORT, title, 64, MF_BYPOSITION);
    if (m_pTopMenu)
        m_pTopMenu->SetItemText(kStripTitleItem, title);
    CheckMenuRadioItem(sort, IDM_MEDIA_SORT_NAME, IDM_MEDIA_SORT_DATE, m_nSortCommand, MF_BYCOMMAND);
    POINT corner{m_rcStrip.right, m_rcStrip.bottom};
    ::ClientToScreen(m_hWnd, &corner);
    // The popup runs a message loop in which the dialog, and this object with it, may go away. The
    // local copy can be tested then, while members could not be read.
    const HWND self = m_hWnd;
    const UINT command = UINT(TrackPopupMenuEx(sort, TPM_RIGHTALIGN | TPM_RETURNCMD, corner.x, corner.y, m_hWnd,
                                               nullptr));
    if (!::IsWindow(self))
        return;
    // With TPM_RETURNCMD the choice comes back as the return value, 0 when the popup was
    // dismissed, so it is passed to OnSortCommand from here.
    if (command)
        SendMessage(WM_COMMAND, command, 0);
    if (m_pTopMenu)
        m_pTopMenu->SetItemText(kStripTitleItem, m_strTitle);
}

void CMediaPickerDlg::ShowFolderPopup()
{
    // The general label goes up before the drop-down is made, so both failure paths below have to
    // put the folder's name back.
    UpdateFolderText(TRUE);
    if (!m_pFolderPopup) {
        m_pFolderPopup = new (std::nothrow) CFolderPopup;
        if (!m_pFolderPopup) {
            UpdateFolderText();
            return;
        }
        const RECT place{0, m_rcStrip.bottom, Ui_ScaleX(kDropDownWidth), Ui_ScaleY(kDropDownHeight)};
        if (!m_pFolderPopup->Create(place, m_hModule, m_hWnd)) {
            delete m_pFolderPopup;
            m_pFolderPopup = nullptr;
            UpdateFolderText();
            return;
        }
    }
    // Set on each showing, because a drop-down that still exists may hold an earlier folder.
    m_pFolderPopup->SetPath(*MediaPickerState_Folder(Kind()));
    m_pFolderPopup->ShowWindow(SW_SHOW);
}

LRESULT CMediaPickerDlg::OnPopupClosed(WPARAM, LPARAM)
{
    if (!m_pFolderPopup)
        return 0;
    // The dialog is placed directly behind the drop-down before that is deleted, so it is the next
    // window in the z-order when the drop-down disappears.
    if (const HWND popup = m_pFolderPopup->GetHwnd())
        ::SetWindowPos(m_hWnd, popup, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    delete m_pFolderPopup;
    m_pFolderPopup = nullptr;
    return 0;
}

LRESULT CMediaPickerDlg::OnRecordingAdded(WPARAM, LPARAM)
{
    // Only the list view gives a recording's path; a thumbnail view or a null pointer makes the
    // cast null, and the message is ignored.
    auto *list = dynamic_cast<CMediaListView *>(m_pView);
    if (!list || !FormAlive())
        return 0;
    // GetResult prefers this path to the remembered item, so it must be stored before Finish, as
    // must the flag word.
    list->GetRecordingPath(&m_strSelectedPath);
    m_dwRecorded = 1;
    // Behind another application the pick ends when the person is back.
    if (::GetActiveWindow() == m_hWnd)
        Finish(1);
    else
        m_bFinishPending = TRUE;
    return 0;
}

LRESULT CMediaPickerDlg::OnUnloadVideo(WPARAM, LPARAM)
{
    // An engine that was never made has nothing loaded.
    const QVR_Global *global = QVR_Global::PeekGlobal();
    if (global && global->m_pVideoEngine) {
        if (QVR_VideoEngine *engine = QVR_Global::InitVideoInstance())
            Engine_VideoUnloadFile(engine);
    }
    return 0;
}

LRESULT CMediaPickerDlg::OnCancelMode(WPARAM wParam, LPARAM lParam)
{
    if (m_nViewMode == MEDIA_VIEW_MODE_LIST && m_pView && m_pView->GetWindow())
        ::PostMessageW(m_pView->GetWindow(), WM_CANCELMODE, wParam, lParam);
    return 0;
}

LRESULT CMediaPickerDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    if (m_nViewMode == MEDIA_VIEW_MODE_LIST && m_pView && m_pView->GetWindow())
        ::SendMessageW(m_pView->GetWindow(), WM_ACTIVATE, wParam, lParam);
    // Ends a pick that OnRecordingAdded put off. The flag is cleared first so that the owner is
    // told once, and a mere loss of activation doesn't count.
    if (m_bFinishPending && LOWORD(wParam) != WA_INACTIVE) {
        m_bFinishPending = FALSE;
        Finish(1);
        return 0;
    }
    if (LOWORD(wParam) == WA_ACTIVE)
        FitInputPanel();
    return 0;
}

LRESULT CMediaPickerDlg::OnMarkCurrentItem(WPARAM, LPARAM)
{
    if (!m_pView || !FormAlive())
        return 0;
    // OnPreview posts this message, so the item is marked when messages are next dispatched, not
    // inside OnPreview itself. Items with DRM state 0 are left unmarked.
    if (CFileItem *item = m_pView->GetCurrentItem()) {
        if (item->m_nDrmState != 0)
            item->m_bMark = TRUE;
    }
    return 0;
}

LRESULT CMediaPickerDlg::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    const HMENU menu = reinterpret_cast<HMENU>(wParam);
    // Only the soft key's own menu, which holds Cancel; the View sub-menu
    // and the sort popup are set with it or by their own step.
    if (!menu || !m_pView || !HoldsCommand(menu, IDM_PICKER_CANCEL))
        return 0;
    const CFileItem *item = m_pView->GetCurrentItem();
    if (!item)
        return 0;
    const int kind = Kind();
    // Deleted by position, so it has to come before the deletions by command below, which would
    // shift the items after them.
    if (!IsVisualKind(kind))
        DeleteMenu(menu, kViewSubMenuPosition, MF_BYPOSITION);

    const QVR_Global *global = QVR_Global::GetGlobal();
    const DWORD capture = Config_GetDword(SETTING_DWORD_CAPTURE_ENABLE);
    const BOOL sensor = Camera_HasSensor();
    // A capture command stays only if its setting bit, the global permission and a camera sensor
    // are all there. With a setting of 1, both permissions and a sensor, the photo command stays
    // and the video command goes.
    if (!((capture & kCapturePhotoBit) && global->m_bAllowPicture && sensor))
        DeleteMenu(menu, IDM_MEDIA_TAKE_PHOTO, MF_BYCOMMAND);
    if (!((capture & kCaptureVideoBit) && global->m_bAllowVideo && sensor))
        DeleteMenu(menu, IDM_MEDIA_RECORD_VIDEO, MF_BYCOMMAND);

    const int itemKind = int(Media_Kind(item->m_nType));
    // Deleting a command that is already gone just fails, so these lists may repeat the capture
    // commands removed above.
    auto remove = [menu](std::initializer_list<UINT> commands) {
        for (UINT command : commands)
            DeleteMenu(menu, command, MF_BYCOMMAND);
    };
    auto enable = [menu](std::initializer_list<UINT> commands, UINT flag) {
        for (UINT command : commands)
            EnableMenuItem(menu, command, MF_BYCOMMAND | flag);
    };
    // The order matters: an any-file pick is settled first, whatever the item is. Then come sound
    // files, which keep Play, then folders and capture entries, and last pictures and videos.
    if (kind == MEDIA_KIND_OTHER) {
        remove({IDM_MEDIA_PLAY, IDM_MEDIA_PREVIEW, IDM_MEDIA_TAKE_PHOTO, IDM_MEDIA_RECORD_VIDEO});
    } else if (item->m_nEntryKind == FILE_ENTRY_FILE && itemKind == MEDIA_KIND_SOUND) {
        remove({IDM_MEDIA_OPEN, IDM_MEDIA_PREVIEW, IDM_MEDIA_TAKE_PHOTO, IDM_MEDIA_RECORD_VIDEO});
    } else if (IsFolderOrCapture(item)) {
        remove({IDM_MEDIA_OPEN, IDM_MEDIA_PLAY});
        enable({IDM_MEDIA_PREVIEW, IDM_MEDIA_PROPERTIES, IDM_MEDIA_DELETE}, MF_GRAYED);
    } else if (IsVisualKind(itemKind)) {
        remove({IDM_MEDIA_OPEN, IDM_MEDIA_PLAY});
        // Enabled explicitly, because the same items are greyed for a folder or a capture entry
        // and the menu may still carry that state.
        enable({IDM_MEDIA_PREVIEW, IDM_MEDIA_PROPERTIES, IDM_MEDIA_DELETE}, MF_ENABLED);
    }

    // SVG items are played like videos, so for both the preview command reads Play. The text is
    // set on each opening since the current item may have changed.
    const BOOL plays = itemKind == MEDIA_KIND_VIDEO || item->m_nType == MEDIA_TYPE_SVG;
    SetTextOf(menu, IDM_MEDIA_PREVIEW, Res_LoadUiString(plays ? IDS_TIP_PLAY : IDS_MEDIA_PICKER_PREVIEW));
    CheckMenuRadioItem(menu, IDM_MEDIA_VIEW_LIST, IDM_MEDIA_VIEW_THUMBNAILS, m_nViewCommand, MF_BYCOMMAND);
    // Commands ruled out by setting, permission or sensor are deleted above; those that can't be
    // used at the moment are only greyed. Greying a deleted command has no effect.
    if (!CanCapture(FALSE))
        EnableMenuItem(menu, IDM_MEDIA_TAKE_PHOTO, MF_BYCOMMAND | MF_GRAYED);
    if (!CanCapture(TRUE))
        EnableMenuItem(menu, IDM_MEDIA_RECORD_VIDEO, MF_BYCOMMAND | MF_GRAYED);
    return 0;
}

LRESULT CMediaPickerDlg::OnTooltipClosed(WPARAM, LPARAM)
{
    ::SetActiveWindow(m_hWnd);
    return 0;
}

LRESULT CMediaPickerDlg::OnSetFocus(WPARAM, LPARAM)
{
    if (!m_bModal && m_pView && m_pView->GetWindow())
        ::SetFocus(m_pView->GetWindow());
    return 0;
}

LRESULT CMediaPickerDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == kPickerSettingOrientation) {
        const int rotation = Ui_GetDisplayRotation();
        // The setting message can arrive without a real turn; then the layout is left as it is.
        if (rotation == m_nRotation)
            return 0;
        m_nRotation = rotation;
        m_bRelayoutPending = TRUE;
        // The order is fixed: the shell sizes the dialog, the task bar's band is covered, the
        // rectangles are measured, and only then are the strip and the view laid out in them.
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kPickerTurnFlags);
        CoverHiddenTaskBar(m_hWnd);
        ComputeRects();
        CreateTopMenu();
        if (m_pView)
            m_pView->Move(m_rcView);
        PostMessage(WM_MMS_SELECTION_CHANGED, 0, 0);
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        // The height after a turn replaces the old one, and the dialog counts as full height
        // again. Otherwise the next input-panel change would work from the previous orientation.
        m_nFullHeight = window.bottom - window.top;
        m_bInputPanelShort = FALSE;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    } else if (wParam == kPickerSettingInputPanel || wParam == kPickerSettingWorkArea) {
        FitInputPanel();
    }
    return 0;
}

// ---- Commands ------------------------------------------------------------------------

int CMediaPickerDlg::Choose()
{
    SipShowIM(SIPF_OFF);
    CFileItem *item = m_pView ? m_pView->GetCurrentItem() : nullptr;
    if (!item)
        return 0;
    if (item->m_nEntryKind == FILE_ENTRY_TAKE_PHOTO || item->m_nEntryKind == FILE_ENTRY_RECORD_VIDEO) {
        // Capture ends the pick itself when it gets a usable file, so the answer here is 0 either
        // way.
        Capture(item->m_nEntryKind == FILE_ENTRY_RECORD_VIDEO);
        return 0;
    }
    if (!m_pFileList) {
        Finish(2);
        return 0;
    }
    CString path;
    CFileItem::GetPath(m_pFileList, &path, item);
    // A folder is no choice: it opens.
    if (item->m_nEntryKind == FILE_ENTRY_FOLDER) {
        // Must be sent, not posted: lParam points into the local string, which is gone once this
        // method returns.
        SendMessage(WM_MMS_PICKER_OPEN_FOLDER, 0, reinterpret_cast<LPARAM>(LPCWSTR(path)));
        return 0;
    }
    const HWND self = m_hWnd;
    const int drm = Drm_CheckFile(path, FALSE, nullptr);
    // Results 1 and 2 refuse the file with a message, and 3 leaves it to the person. The -1 tells
    // OnPreview that the pick goes on and the view has to be shown again.
    if (drm == 1 || drm == 2) {
        Ui_MessageBoxId(m_hWnd, IDS_COMPOSE_IMPORT_DRM_LOCKED, MB_OK);
        return -1;
    }
    if (drm == 3 && Ui_MessageBoxId(m_hWnd, IDS_FORWARD_DRM_USABLE, MB_YESNO) != IDYES)
        return -1;
    // The message boxes above run their own loop, so the dialog may have been destroyed before the
    // answer came.
    if (!::IsWindow(self) || !FormAlive())
        return 0;
    // Stored before Finish, because GetResult reads the path from the shared state once the pick
    // has ended.
    MediaPickerState_SetCurrentPath(path);
    Finish(1);
    return 1;
}

LRESULT CMediaPickerDlg::OnChoose(WPARAM, LPARAM)
{
    if (FormAlive())
        Choose();
    return 0;
}

void CMediaPickerDlg::Capture(BOOL video)
{
    if (!CanCapture(video))
        return;
    CString filter, folder;
    Config_GetAllMediaFilters(&filter);
    Config_GetFolder(video ? SETTING_FOLDER_VIDEO : SETTING_FOLDER_PICTURE, &folder);
    const CString title = Res_LoadUiString(video ? IDS_COMPOSE_CAPTURE_VIDEO_TITLE : IDS_COMPOSE_CAPTURE_PHOTO_TITLE);
    // The request only points at these local buffers and strings, so they have to last until the
    // capture call returns.
    WCHAR path[kPathCapacity] = {};
    MEDIA_PICK_REQUEST request{};
    request.hwndOwner = m_hWnd;
    request.pszFilter = filter;
    request.pszFolder = folder;
    request.pszTitle = title;
    request.pszPathBuf = path;
    request.cchPathBuf = kPathCapacity;
    request.dwSizeBudget = m_dwSizeBudget;
    const HWND self = m_hWnd;
    const BOOL taken = video ? Camera_CaptureVideo(&request) : Camera_CapturePhoto(&request);
    // The capture is a long stay in other windows. Without a file, or with the dialog gone by
    // then, nothing more is touched.
    if (!taken || !::IsWindow(self) || !FormAlive())
        return;
    // The type is taken from the file that came back, not from what was asked for, since a capture
    // may return the other kind.
    const MEDIA_TYPE type = Media_TypeFromExtension(path, TRUE);
    const int kind = int(Media_Kind(type));
    // A file that is neither picture nor video ends nothing: the picker stays open and the keys go
    // back to the view.
    if (!IsVisualKind(kind)) {
        if (m_pView && m_pView->GetWindow())
            ::SetFocus(m_pView->GetWindow());
        return;
    }
    // Stored before the path and before Finish, so that the path is remembered and the result read
    // under the kind actually captured. A video request that returns a picture switches the kind
    // to picture and sets the flag word to 2.
    MediaPicker_GetState()->type = type;
    if (!video && kind == MEDIA_KIND_VIDEO)
        m_dwKindSwitch = MEDIA_PICK_FLAG_PHOTO_GAVE_VIDEO;
    else if (video && kind == MEDIA_KIND_PICTURE)
        m_dwKindSwitch = MEDIA_PICK_FLAG_VIDEO_GAVE_PHOTO;
    MediaPickerState_SetCurrentPath(path);
    Finish(1);
}

LRESULT CMediaPickerDlg::OnCapture(WPARAM wParam, LPARAM)
{
    if (FormAlive())
        Capture(LOWORD(wParam) == IDM_MEDIA_RECORD_VIDEO);
    return 0;
}

LRESULT CMediaPickerDlg::OnPreview(WPARAM, LPARAM)
{
    if (!FormAlive())
        return 0;
    PostMessage(WM_MMS_MARK_CURRENT_ITEM, 0, 0);
    CFileItem *item = m_pView ? m_pView->GetCurrentItem() : nullptr;
    // Folders, the parent entry and the capture entries have nothing to preview.
    if (!item || item->m_nEntryKind != FILE_ENTRY_FILE)
        return 0;
    // A nonzero answer means the item has been dealt with, and the preview dialog is skipped.
    if (MediaPreviewDlg_OpenInPlayer(m_hWnd, item))
        return 0;
    m_pView->Show(SW_HIDE);
    int chosen = 0;
    const HWND self = m_hWnd;
    MediaPreviewDlg_Show(m_hWnd, item, &chosen);
    if (!::IsWindow(self) || !FormAlive())
        return 0;
    // Only a refusal brings the view back after a choice. For a locked file Choose shows its
    // message and gives -1, so the code below runs; with 1 the pick has ended and with 0 there is
    // nothing left to restore here.
    if (chosen && Choose() != -1)
        return 0;
    if (m_pView) {
        m_pView->Show(SW_SHOW);
        if (m_pView->GetWindow())
            ::SetFocus(m_pView->GetWindow());
    }
    return 0;
}

LRESULT CMediaPickerDlg::OnCancelCommand(WPARAM, LPARAM)
{
    SipShowIM(SIPF_OFF);
    // A modeless picker stays on screen after this, without a view, until its owner deletes it.
    // The handlers that can still run test m_pView for that reason.
    DeleteView();
    Finish(2);
    return 0;
}

LRESULT CMediaPickerDlg::OnCancel(WPARAM, LPARAM)
{
    Finish(2);
    return 0;
}

LRESULT CMediaPickerDlg::OnOK(WPARAM, LPARAM)
{
    // Both the list and the view are needed, because an item's path is worked out from the list it
    // belongs to.
    CFileItem *item = m_pFileList && m_pView ? m_pView->GetCurrentItem() : nullptr;
    if (!item) {
        Finish(2);
        return 0;
    }
    if (IsFolderOrCapture(item)) {
        CString path;
        if (item->m_nEntryKind == FILE_ENTRY_FOLDER)
            CFileItem::GetPath(m_pFileList, &path, item);
        SendMessage(WM_MMS_PICKER_OPEN_FOLDER, 0, reinterpret_cast<LPARAM>(LPCWSTR(path)));
        return 0;
    }
    // Goes through the command, so the Enter key and the Select key share OnChoose with its check
    // and its DRM questions.
    SendMessage(WM_COMMAND, IDM_MEDIA_CHOOSE, 0);
    return 0;
}

BOOL CMediaPickerDlg::SetViewMode(int mode, int index)
{
    SipShowIM(SIPF_OFF);
    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    const int kind = Kind();
    // The mode is remembered for pictures and videos only; sound and any-file picks open as a list
    // each time.
    if (kind == MEDIA_KIND_PICTURE)
        state->pictureViewMode = DWORD(mode);
    else if (kind == MEDIA_KIND_VIDEO)
        state->videoViewMode = DWORD(mode);

    const CWaitCursor wait;
    if (m_pView) {
        const CFileItem *current = m_pView->GetCurrentItem();
        m_nSelection = -1;
        // The item is found by its address, not its path. OnSortCommand has already re-sorted the
        // list by now, so this gives the item's new row.
        for (int i = 0; m_pFileList && current && i < m_pFileList->GetCount(); ++i) {
            if (m_pFileList->GetItem(i) == current) {
                m_nSelection = i;
                break;
            }
        }
        DeleteView();
    }
    // With -1 an item on row 7 stays chosen at row 7; 0 moves to the first row, as does a current
    // item that wasn't found. Index values above 0 aren't used as a row.
    if (m_nSelection < 0 || index == 0)
        m_nSelection = 0;
    // The old view is already deleted here, so a failure from this point on leaves the picker
    // without a view.
    if (!CreateMenuBar(mode == MEDIA_VIEW_MODE_LIST))
        return FALSE;
    m_nViewMode = mode;
    m_nViewCommand = mode == MEDIA_VIEW_MODE_LIST ? IDM_MEDIA_VIEW_LIST : IDM_MEDIA_VIEW_THUMBNAILS;
    CMediaView *view = nullptr;
    if (mode == MEDIA_VIEW_MODE_LIST)
        view = new (std::nothrow) CMediaListView;
    else
        view = new (std::nothrow) CMediaThumbView;
    if (!view)
        return FALSE;
    // The view goes into m_pView only once it is created and filled, so the other handlers never
    // meet a half-made one.
    if (!view->Create(ViewModule(), m_hWnd, m_rcView) ||
        !view->Fill(m_pFileList, m_nSelection, state->type, m_dwSizeBudget)) {
        delete view;
        return FALSE;
    }
    m_pView = view;
    // The new bar starts without the states that suit the current item. Posting lets the caller
    // finish first and the keys follow when the message is dispatched.
    PostMessage(WM_MMS_SELECTION_CHANGED, 0, 0);
    return TRUE;
}

LRESULT CMediaPickerDlg::OnViewCommand(WPARAM wParam, LPARAM)
{
    const UINT command = LOWORD(wParam);
    // Choosing the mode already shown does nothing, which avoids rebuilding the bar and the view.
    if (command == m_nViewCommand || !FormAlive())
        return 0;
    SetViewMode(command == IDM_MEDIA_VIEW_LIST ? MEDIA_VIEW_MODE_LIST : MEDIA_VIEW_MODE_THUMBNAILS, -1);
    return 0;
}

LRESULT CMediaPickerDlg::OnSortCommand(WPARAM wParam, LPARAM)
{
    if (!FormAlive())
        return 0;
    const UINT command = LOWORD(wParam);
    // Choosing the marked key again turns the direction round; another key keeps the direction.
    // From name with the flag unset, date sorts with it still unset, and date once more sorts
    // ascending.
    if (command == m_nSortCommand)
        m_bSortAscending = !m_bSortAscending;
    else
        m_nSortCommand = command;
    if (m_pFileList)
        m_pFileList->Sort(SortKey(command), m_bSortAscending);
    const MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    const int kind = Kind();
    int mode = MEDIA_VIEW_MODE_LIST;
    if (kind == MEDIA_KIND_PICTURE)
        mode = int(state->pictureViewMode);
    else if (kind == MEDIA_KIND_VIDEO)
        mode = int(state->videoViewMode);
    // The view is rebuilt in its present mode over the sorted list; index 0 moves the choice to
    // the first item.
    SetViewMode(mode, 0);
    if (m_pTopMenu)
        m_pTopMenu->SetItemText(kStripTitleItem, m_strTitle);
    return 0;
}

LRESULT CMediaPickerDlg::OnViewItemCommand(WPARAM wParam, LPARAM)
{
    if (!m_pView || !m_pView->GetWindow() || !FormAlive())
        return 0;
    const UINT command = LOWORD(wParam);
    ::SendMessageW(m_pView->GetWindow(), WM_COMMAND, command, 0);
    // Playing may leave another window active, so the dialog is made active again, provided it
    // still exists after the sent command.
    if (command == IDM_MEDIA_PLAY && ::IsWindow(m_hWnd))
        ::SetActiveWindow(m_hWnd);
    return 0;
}

LRESULT CMediaPickerDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    state->pictureViewMode = MEDIA_VIEW_MODE_THUMBNAILS;
    state->videoViewMode = MEDIA_VIEW_MODE_THUMBNAILS;
    // The parts go while the dialog's window still exists, before the base class handles the
    // request; the destructor's later call then finds only null pointers.
    ReleaseParts();
    m_dwKindSwitch = 0;
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
