/*
 * Runs the full-screen dialog that lists, adds and removes a message's attachments, working
 * directly on the caller's slide model. Each row carries its part's list node as item data, which
 * drawing and removal read back. An addition passes a chooser and an insertion check before it
 * reaches the model, and the list is then extended or refilled. The dialog can be closed while a
 * chooser or question is up, so handlers ask StillOpen before touching the model again. Closing
 * releases the controls and clears the model pointer, which makes StillOpen answer FALSE.
 */
#include "forms/compose/AttachmentsDlg.h"

#include <memory>
#include <new>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/pim/Poom.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ContactChooser.h"
#include "forms/compose/CreationMode.h"
#include "forms/compose/PimItemPicker.h"
#include "forms/compose/SimpleItem.h"
#include "forms/picker/MediaPicker.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/TopMenu.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/pim.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/SlideModel.h"

namespace {

// Done button, full screen.
constexpr DWORD kInitFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
constexpr int kStripHeight = 20;
constexpr int kTitleLeft = 8;
constexpr int kThemeTitleRight = 4;
constexpr int kRowIcon = 20;
constexpr int kIconTop = 2;
constexpr int kCellInset = 4;
constexpr int kFontKind = 1;
constexpr int kFontPoints = 12;
constexpr WPARAM kSettingOrientation = 0x3002;
constexpr WPARAM kSettingWorkArea = 250;
// Owner drawing brings the rows to OnDrawItem as WM_DRAWITEM, and single selection is what lets
// SelectedRow stand for the whole selection.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                             LVS_SORTASCENDING | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER;
// Name, date and size, in hundredths of the client width.
constexpr int kColumnShares[] = {45, 30, 25};
constexpr int kColumns = 3;
constexpr LPCWSTR kVCardName = u"vCard.vcf";
constexpr LPCWSTR kVCalendarName = u"vCalendar.vcs";
// Whatever its own type, an attached file goes as any file.
constexpr MEDIA_TYPE kAnyFile = MEDIA_TYPE(0x7FFFF);
// These pick a collection in PimCollection. They are not the subtypes AddPimPart takes, where 1
// goes with a vCard and 2 with a vCalendar.
constexpr int kPimAppointment = 0;
constexpr int kPimTask = 1;
constexpr int kPimContact = 2;

const MSGMAP_ENTRY kAttachmentsDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CAttachmentsDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CAttachmentsDlg::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Command<&CAttachmentsDlg::OnAddFile>(IDM_ATTACH_FILE),
    MsgMap_Command<&CAttachmentsDlg::OnAddContact>(IDM_ATTACH_CONTACT),
    MsgMap_Command<&CAttachmentsDlg::OnAddPimItem>(IDM_ATTACH_PIM_ITEM),
    MsgMap_Command<&CAttachmentsDlg::OnRemove>(IDM_ATTACH_REMOVE),
    MsgMap_Command<&CAttachmentsDlg::OnRemoveAll>(IDM_ATTACH_REMOVE_ALL),
    MsgMap_Message<&CAttachmentsDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Message<&CAttachmentsDlg::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CAttachmentsDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

BOOL FormIsOpen()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_hFormWnd;
}

// Integer division rounds down: a width of 240 gives 108, 72 and 60, which fill it, but 241 gives
// the same three and leaves one pixel over. OnDrawItem therefore fills the row to the client's
// right edge rather than to the last column's.
int ColumnWidth(int clientWidth, int column)
{
    return clientWidth * kColumnShares[column] / 100;
}

// The file's last-write date as the calendar shows it and its size; empty
// texts when the file cannot be found.
void DescribeFile(LPCWSTR path, CString *date, CString *size)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FindClose(search);
    SYSTEMTIME written{};
    CResModule *resources = Res_GetProcessModule();
    if (resources && FileTimeToSystemTime(&found.ftLastWriteTime, &written))
        resources->FormatDate(date, written.wYear, written.wMonth, written.wDay);
    Ui_FormatSizeText(int(found.nFileSizeLow), size);
}

void DrawCellText(HDC dc, RECT cell, LPCWSTR text)
{
    // Insets and icons can use up a narrow column, leaving right at or before left; nothing is
    // drawn then.
    if (cell.right > cell.left && text && *text)
        Ui_DrawTextEllipsis(dc, &cell, text, -1, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// A copy the slide model could not take: why, as the slides say it.
void TellCopyFailure(HWND owner, DWORD error)
{
    // Only the over-long name has its own text; any other code, 0 included, is told as a full
    // disk.
    if (error == ERROR_FILENAME_EXCED_RANGE)
        Ui_MessageBoxId(owner, IDS_COMPOSE_FILE_NAME_TOO_LONG, 0);
    else
        Ui_MessageBoxId(owner, IDS_COMPOSE_DISK_FULL, 0);
}

// Any kind other than appointment or task gives the contacts. Null without the global object,
// which AttachPimItem treats as a failed export.
QVR_Poom *PimCollection(int kind)
{
    CMMSGlobal *global = Forms_GetMMSGlobal();
    if (!global)
        return nullptr;
    if (kind == kPimAppointment)
        return global->GetAppointmentPoom();
    if (kind == kPimTask)
        return global->GetTaskPoom();
    return global->GetContactPoom();
}

}  // namespace

// The dialog borrows the model and writes each change to it at once, so FALSE does not mean that
// nothing changed: additions and removals made before a cancel stay.
BOOL AttachmentsDlg_Show(HWND parent, CSlideModel *model)
{
    if (!parent || !model)
        return FALSE;
    std::unique_ptr<CAttachmentsDlg> dialog(new (std::nothrow) CAttachmentsDlg(model));
    if (!dialog)
        return FALSE;
    return dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent) == IDOK;
}

const MSGMAP CAttachmentsDlg::s_messageMap = {&CBaseDialog::s_messageMap, kAttachmentsDlgEntries};

CAttachmentsDlg::CAttachmentsDlg(CSlideModel *model) : m_pModel(model)
{
    m_bPortrait = Ui_IsPortrait();
}

CAttachmentsDlg::~CAttachmentsDlg()
{
    DetachFromForm();
    ReleaseControls();
}

const MSGMAP *CAttachmentsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Runs from OnCloseRequest and again from the destructor. Each pointer is nulled after its
// release, so the second run finds nothing to free, and the handlers that test m_pList do nothing
// in between.
void CAttachmentsDlg::ReleaseControls()
{
    // The list goes before the image list it was given.
    delete m_pList;
    m_pList = nullptr;
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    delete m_pTopStrip;
    m_pTopStrip = nullptr;
}

UINT CAttachmentsDlg::IconForType(LPCWSTR path, MEDIA_TYPE type)
{
    // Media a slide could show take the slide panels' icons; the rest are
    // told apart by what an attachment may be.
    const UINT kind = Media_Kind(type);
    if (Media_IsPlayableType(type) || kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_SOUND ||
        kind == MEDIA_KIND_TEXT || kind == MEDIA_KIND_VIDEO)
        return SlideItem_PlaceholderIcon(type);
    if (type == MEDIA_TYPE_VCARD)
        return IDI_SLIDEITEM_VCARD;
    if (type == MEDIA_TYPE_VCALENDAR)
        return IDI_SLIDEITEM_VCALENDAR;
    // The path matters only in this last case; without one, the type counts as unknown.
    return path && Media_IsAllowedAttachment(path) ? IDI_SLIDEITEM_OTHER : IDI_SLIDEITEM_NO_TYPE;
}

// Message boxes and choosers run message loops of their own, in which this dialog or the form can
// be closed. Ask again after each such call: OnCloseRequest nulls m_pModel, and a handler still on
// the stack would otherwise go on to use it.
BOOL CAttachmentsDlg::StillOpen() const
{
    return IsWindow() && FormIsOpen() && m_pModel;
}

// ---- Opening and layout ---------------------------------------------------------

LRESULT CAttachmentsDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    m_bSipShrunk = FALSE;

    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // Measured after the dialog was made full screen and before the input panel can shrink it,
    // since FitAboveInputPanel works from this height later on.
    m_nFullHeight = window.bottom - window.top;
    FitAboveInputPanel();

    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_rcStrip = RECT{client.left, client.top, client.right, client.top + Ui_ScaleY(kStripHeight)};
    if (!m_pMenuBar) {
        m_pMenuBar = new (std::nothrow) CMenuBar;
        if (m_pMenuBar &&
            !m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_ATTACHMENTS, nullptr, FALSE, 0, 0)) {
            delete m_pMenuBar;
            m_pMenuBar = nullptr;
        }
    }
    // Tested in this order because CreateList places the list under the strip. Whatever was made
    // before a failure is freed by ReleaseControls, and IDCANCEL makes AttachmentsDlg_Show answer
    // FALSE.
    if (!m_pMenuBar || !CreateTopStrip() || !CreateList()) {
        EndDialog(IDCANCEL);
        return 0;
    }
    Layout();
    FocusFirstRow();
    return 0;
}

// Called again by every Layout that finds a list, so the old strip is deleted first and a new one
// is made to fit the current m_rcStrip. A failure leaves the pointer null.
BOOL CAttachmentsDlg::CreateTopStrip()
{
    delete m_pTopStrip;
    m_pTopStrip = new (std::nothrow) CPTopMenu;
    if (!m_pTopStrip || !m_pTopStrip->Create(Res_GetStringModule(), m_hWnd, &m_rcStrip, u"CPTopMenu")) {
        delete m_pTopStrip;
        m_pTopStrip = nullptr;
        return FALSE;
    }
    m_pTopStrip->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);
    const CString title = Res_LoadUiString(IDS_ATTACH_TITLE);
    TOPMENU_ITEM item{};
    item.text = title;
    item.style = TOPMENU_ALIGN_CENTER;
    item.rect = RECT{Ui_ScaleX(kTitleLeft), 0, Ui_ScaleX(Theme_GetValue(kThemeTitleRight)),
                     m_rcStrip.bottom - m_rcStrip.top};
    m_pTopStrip->SetItems(&item, 1);
    m_pTopStrip->ShowWindow(SW_SHOW);
    m_pTopStrip->UpdateWindow();
    return TRUE;
}

BOOL CAttachmentsDlg::CreateList()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const RECT area{client.left, m_rcStrip.bottom, client.right, client.bottom};
    m_pList = new (std::nothrow) CListView;
    if (!m_pList || !m_pList->Create(m_hWnd, Res_GetStringModule(), &area, kListStyle, IDC_ATTACHMENT_LIST, 0))
        return FALSE;
    HWND list = m_pList->GetHwnd();
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_NOHSCROLL | LVS_EX_FULLROWSELECT);
    const int width = client.right - client.left;
    for (int column = 0; column < kColumns; ++column)
        m_pList->InsertColumn(column, ColumnWidth(width, column), FALSE, nullptr);
    // No pictures: it only gives the rows the height of an icon.
    const int side = Ui_ScaleX(kRowIcon);
    m_hImageList = ImageList_Create(side, side, ILC_COLOR | ILC_MASK, 0, 1);
    if (m_hImageList)
        ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImageList));
    FillList();
    return TRUE;
}

void CAttachmentsDlg::FillList()
{
    if (!m_pList)
        return;
    ::SendMessageW(m_pList->GetHwnd(), LVM_DELETEALLITEMS, 0, 0);
    CMsgContent *content = m_pModel ? m_pModel->GetContent() : nullptr;
    if (!content)
        return;
    for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext) {
        const auto *part = static_cast<const MMS_PART *>(node->data);
        // A part with a positive refCount is left out, and since removal works from the rows, it
        // cannot be removed from this dialog either.
        if (part && part->refCount <= 0)
            AppendRow(node);
    }
}

void CAttachmentsDlg::AppendRow(LIST_NODE *node)
{
    const auto *part = node ? static_cast<const MMS_PART *>(node->data) : nullptr;
    if (!m_pList || !part)
        return;
    // The list sorts by name, so the new row may land elsewhere than at the index asked for, and
    // row order need not match part order. The node pointer in the item data is therefore the link
    // back to the part. Only the name is stored; OnDrawItem looks up date and size.
    m_pList->AddItem(RowCount(), 0, part->fileName, -1, reinterpret_cast<LPARAM>(node));
}

void CAttachmentsDlg::SetColumnWidths()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    for (int column = 0; column < kColumns; ++column)
        ::SendMessageW(m_pList->GetHwnd(), LVM_SETCOLUMNWIDTH, WPARAM(column),
                       MAKELPARAM(ColumnWidth(client.right - client.left, column), 0));
}

// Does nothing without a list, so a resize arriving after ReleaseControls is harmless. The strip's
// rectangle has to be renewed first: CreateTopStrip reads it, and the list begins at its bottom
// edge. The selected row is scrolled back into view last, because a lower window may have hidden
// it.
void CAttachmentsDlg::Layout()
{
    if (!m_pList)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_rcStrip = RECT{client.left, client.top, client.right, client.top + Ui_ScaleY(kStripHeight)};
    CreateTopStrip();
    HWND list = m_pList->GetHwnd();
    ::MoveWindow(list, client.left, m_rcStrip.bottom, client.right, client.bottom - m_rcStrip.bottom, TRUE);
    SetColumnWidths();
    ::SetFocus(list);
    const int selected = SelectedRow();
    if (selected >= 0)
        ::SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(selected), FALSE);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CAttachmentsDlg::FitAboveInputPanel()
{
    return Ui_FitAboveInputPanel(m_hWnd, m_nFullHeight, &m_bSipShrunk);
}

LRESULT CAttachmentsDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == WA_ACTIVE) {
        // Lays out only when the fit reports a change or a rotation has been noted by
        // OnSettingChange. The fit stands first, so it is made in either case.
        if (FitAboveInputPanel() || m_bOrientationChanged) {
            Layout();
            m_bOrientationChanged = FALSE;
        }
    }
    return DefWindowProc(m_hWnd, WM_ACTIVATE, wParam, lParam);
}

LRESULT CAttachmentsDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == kSettingOrientation) {
        // m_bPortrait holds the last orientation handled; a message that brings no new one ends
        // here.
        if (!Ui_OrientationChanged(wParam, &m_bPortrait))
            return 0;
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
        // The dialog has just been made full screen again, so an earlier shrink no longer holds.
        m_bSipShrunk = FALSE;
        Layout();
        m_bOrientationChanged = TRUE;
        RECT window{};
        ::GetWindowRect(m_hWnd, &window);
        // The old height belongs to the other orientation: on a 240 by 320 screen, the full height
        // goes from 320 to 240 when it is turned. Later fits above the input panel need the new
        // one.
        m_nFullHeight = window.bottom - window.top;
    } else if (wParam == SPI_SETSIPINFO || wParam == kSettingWorkArea) {
        FitAboveInputPanel();
        Layout();
    }
    return 0;
}

// ---- The list --------------------------------------------------------------------

int CAttachmentsDlg::RowCount() const
{
    return m_pList ? int(::SendMessageW(m_pList->GetHwnd(), LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// The search starts at -1, before the first row, and gives -1 when nothing is selected. That is
// also the answer without a list, so callers need only test for 0 or more.
int CAttachmentsDlg::SelectedRow() const
{
    return m_pList ? int(::SendMessageW(m_pList->GetHwnd(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
}

// m_bEmpty links two places: the list is hidden here when it has no rows, and OnDraw then paints
// the notice on the bare dialog. It has to run after rows are added or removed, or the list and
// the notice disagree.
void CAttachmentsDlg::UpdateEmptyState()
{
    m_bEmpty = RowCount() == 0;
    if (m_pList)
        ::ShowWindow(m_pList->GetHwnd(), m_bEmpty ? SW_HIDE : SW_SHOW);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CAttachmentsDlg::FocusFirstRow()
{
    if (!m_pList)
        return;
    ::SetFocus(m_pList->GetHwnd());
    // The row is selected before the empty state is worked out, which then hides the list if there
    // was no row to select.
    m_pList->SelectItem(0);
    UpdateEmptyState();
}

BOOL CAttachmentsDlg::OnDraw(HDC dc, PAINTSTRUCT *)
{
    if (!m_bEmpty)
        return TRUE;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    Ui_DrawEmptyNotice(dc, &client, IDS_ATTACH_NONE);
    return TRUE;
}

LRESULT CAttachmentsDlg::OnDrawItem(WPARAM, LPARAM lParam)
{
    auto *item = reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
    // The model is null once closing has begun, and the part's folder below comes from it.
    if (!item || !m_pList || item->hwndItem != m_pList->GetHwnd() || !m_pModel)
        return 0;
    const auto *node = reinterpret_cast<const LIST_NODE *>(item->itemData);
    const auto *part = node ? static_cast<const MMS_PART *>(node->data) : nullptr;
    HDC dc = item->hDC;
    HWND list = m_pList->GetHwnd();

    RECT cells[kColumns];
    int x = item->rcItem.left;
    for (int column = 0; column < kColumns; ++column) {
        // Widths are read back from the list, so the cells follow the columns as they now stand.
        const int width = int(::SendMessageW(list, LVM_GETCOLUMNWIDTH, WPARAM(column), 0));
        cells[column] = RECT{x, item->rcItem.top, x + width, item->rcItem.bottom};
        x += width;
    }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    RECT row{item->rcItem.left, item->rcItem.top, client.right, item->rcItem.bottom};

    const BOOL selected = (item->itemState & ODS_SELECTED) != 0;
    FillRect(dc, &row, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    // The background is already painted, so a row without a part shows as a blank one.
    if (!part)
        return TRUE;

    CString path;
    m_pModel->GetPartFolder(path);
    // Folder and name are joined as they are, so GetPartFolder has to give the folder with its
    // trailing separator.
    path += part->fileName;
    const UINT typeIcon = IconForType(path, part->type);
    CString date, size;
    // The file is looked up at each draw of the row, so a file that has gone shows empty date and
    // size cells.
    DescribeFile(path, &date, &size);
    UINT drmIcon = 0;
    if (Drm_CheckFile(path, FALSE, nullptr))
        drmIcon = Drm_CanUse(path) ? IDI_SLIDEITEM_DRM_USABLE : IDI_SLIDEITEM_DRM_LOCKED;

    CResModule *resources = Res_GetProcessModule();
    HFONT font = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const int inset = Ui_ScaleX(kCellInset);
    // Taken by reference: the cells themselves shrink, and the icon and text positions below start
    // from the inset edges.
    for (RECT &cell : cells) {
        cell.left += inset;
        cell.right -= inset;
    }

    const int iconTop = cells[0].top + Ui_ScaleY(kIconTop);
    int iconX = cells[0].left;
    if (typeIcon)
        Ui_DrawSmallIconResource(dc, typeIcon, iconX, iconTop);
    if (drmIcon) {
        if (typeIcon)
            iconX += Ui_ScaleX(kRowIcon);
        Ui_DrawSmallIconResource(dc, drmIcon, iconX, iconTop);
    }
    RECT name = cells[0];
    // One icon's width is kept free even without an icon, so names line up. At a scale of 1 and a
    // row starting at 0, the inset puts the type icon at 4 and the name at 24; with a DRM icon as
    // well, that icon takes 24 and the name moves to 44.
    name.left = iconX + Ui_ScaleX(kRowIcon);
    DrawCellText(dc, name, part->fileName);
    DrawCellText(dc, cells[1], date);
    DrawCellText(dc, cells[2], size);

    if (font) {
        // The old font goes back first, since GDI does not allow a font to be deleted while it is
        // selected into a device context.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    if (item->itemState & ODS_FOCUS)
        DrawFocusRect(dc, &row);
    return TRUE;
}

// ---- Menus -----------------------------------------------------------------------

LRESULT CAttachmentsDlg::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    if (!menu)
        return 0;
    // Worked out at each opening of the menu, because the selection and the rows may have changed
    // since the last one.
    EnableMenuItem(menu, IDM_ATTACH_REMOVE, MF_BYCOMMAND | (SelectedRow() >= 0 ? MF_ENABLED : MF_GRAYED));
    // Only attachments can be removed here: with none listed there is
    // nothing for "all" to take.
    EnableMenuItem(menu, IDM_ATTACH_REMOVE_ALL, MF_BYCOMMAND | (RowCount() > 0 ? MF_ENABLED : MF_GRAYED));
    if (!Config_GetDword(SETTING_DWORD_ENABLE_GENERIC_PICKER))
        DeleteMenu(menu, IDM_ATTACH_FILE, MF_BYCOMMAND);
    return 0;
}

LRESULT CAttachmentsDlg::OnNotify(WPARAM wParam, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header && m_pList && header->hwndFrom == m_pList->GetHwnd() && header->code == GN_CONTEXTMENU &&
        IsWindow() && FormIsOpen() && SelectedRow() >= 0) {
        // lParam may be read as NMRGINFO only after the code was seen to be GN_CONTEXTMENU; other
        // notifications carry other structures.
        const auto *gesture = reinterpret_cast<const NMRGINFO *>(lParam);
        CResModule *resources = Res_GetProcessModule();
        HMENU menu = resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr;
        if (menu) {
            Ui_TrackPopupSubMenu(m_hWnd, gesture->ptAction, menu, IDM_FORMS_CONTEXT_ATTACHMENT_LIST, m_hWnd);
            DestroyMenu(menu);
        }
    }
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

// ---- Changes ---------------------------------------------------------------------

void CAttachmentsDlg::AfterChange()
{
    // Marked before the size warning, which is handed the dialog's window. Callers test IsWindow
    // or StillOpen again after this method before they touch the list.
    m_pModel->m_bModified = TRUE;
    Ui_WarnSizeOverLimit(m_hWnd, DWORD(m_pModel->GetMessageSize()));
}

LRESULT CAttachmentsDlg::OnRemove(WPARAM, LPARAM)
{
    if (SelectedRow() < 0)
        return 0;
    const int answer = Ui_MessageBoxId(m_hWnd, IDS_ATTACH_REMOVE, MB_YESNO);
    if (answer != IDYES || !StillOpen())
        return 0;
    // The question may have let the selection change.
    const int row = SelectedRow();
    if (row < 0)
        return 0;
    // The node has to be read from the row before the row is deleted, as the row holds the only
    // link to it here.
    m_pModel->RemovePart(reinterpret_cast<LIST_NODE *>(m_pList->GetItemData(row)));
    ::SendMessageW(m_pList->GetHwnd(), LVM_DELETEITEM, WPARAM(row), 0);
    const int rows = RowCount();
    // The row that moved up into the gap is selected, or the new last one: removing row 0 of 3
    // selects row 0 again, while removing row 2 of 3 leaves two rows and selects row 1.
    if (rows > 0)
        m_pList->SelectItem(row < rows ? row : rows - 1);
    AfterChange();
    if (IsWindow())
        UpdateEmptyState();
    return 0;
}

LRESULT CAttachmentsDlg::OnRemoveAll(WPARAM, LPARAM)
{
    const int answer = Ui_MessageBoxId(m_hWnd, IDS_HEADER_REMOVE_ATTACHMENTS, MB_YESNO);
    if (answer != IDYES || !StillOpen())
        return 0;
    // The rows stay while their parts go, because they supply the node pointers, and are then
    // cleared in one call. Parts without a row, such as those a slide refers to, are kept.
    for (int row = RowCount() - 1; row >= 0; --row)
        m_pModel->RemovePart(reinterpret_cast<LIST_NODE *>(m_pList->GetItemData(row)));
    ::SendMessageW(m_pList->GetHwnd(), LVM_DELETEALLITEMS, 0, 0);
    AfterChange();
    if (IsWindow())
        UpdateEmptyState();
    return 0;
}

LRESULT CAttachmentsDlg::OnAddFile(WPARAM, LPARAM)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    const CString filter = global ? global->m_strPickerFilter : CString();
    const CString title = Res_LoadUiString(IDS_ATTACH_TITLE);
    CString folder;
    Config_GetCurrentFolder(SETTING_CURRENT_FOLDER_GENERIC, &folder);
    WCHAR path[MAX_PATH] = {};
    // The request holds plain pointers to the filter, folder, title and path buffer, so these
    // locals have to outlive the picker call.
    MEDIA_PICK_REQUEST request{};
    request.hwndOwner = m_hWnd;
    request.pszFilter = filter;
    request.pszPathBuf = path;
    request.cchPathBuf = MAX_PATH;
    request.pszFolder = folder;
    request.pszTitle = title;
    request.bModal = TRUE;
    const BOOL picked = MediaPicker_PickFile(&request, nullptr) && path[0];
    if (!picked || !StillOpen())
        return 0;
    CString chosenFolder(path);
    const int slash = chosenFolder.ReverseFind(u'\\');
    if (slash >= 0) {
        // The trailing backslash is kept: in "\Docs\a.txt" the last one is at 5, so Left(6) gives
        // "\Docs\" as the folder. It is remembered even if the file itself is then refused.
        chosenFolder = chosenFolder.Left(slash + 1);
        Config_SetCurrentFolder(SETTING_CURRENT_FOLDER_GENERIC, chosenFolder, FALSE);
    }
    AddPickedFile(path);
    return 0;
}

// A PIM file is copied into the part folder here and then registered, while any other file is
// handed to the model's AddFile. TRUE means the part is in the model, even if the dialog was
// closed during the size warning.
BOOL CAttachmentsDlg::AddPickedFile(LPCWSTR path)
{
    if (!path || !*path || !StillOpen())
        return FALSE;
    const MEDIA_TYPE type = Media_TypeFromExtension(path, TRUE);
    const BOOL accepted = CreationMode_CheckInsert(path, type, m_pModel, m_hWnd, TRUE);
    if (!accepted || !StillOpen())
        return FALSE;

    BOOL attached = FALSE;
    if (Media_Kind(type) != MEDIA_KIND_PIM) {
        // Cleared so that an error left by an earlier call is not taken for the reason AddFile
        // failed.
        SetLastError(0);
        LIST_NODE *node = m_pModel->AddFile(path, kAnyFile);
        if (!node) {
            TellCopyFailure(m_hWnd, GetLastError());
        } else {
            AfterChange();
            File_CheckFreeSpace(0);
            if (StillOpen())
                AppendRow(node);
            attached = TRUE;
        }
    } else {
        const int subtype = int(Media_Subtype(type));
        CString folder, target;
        m_pModel->GetPartFolder(folder);
        // The copy takes a fixed base name made unique in the part folder, not the picked file's
        // name. No copy is tried when no unique name could be made.
        if (!Part_MakeUniqueName(subtype == 1 ? kVCardName : kVCalendarName, folder, target) ||
            !File_Copy(path, target, TRUE)) {
            Ui_MessageBoxId(m_hWnd, IDS_COMPOSE_DISK_FULL, 0);
        } else if (!m_pModel->AddPimPart(target, subtype)) {
            // The copy was made for this part alone, so it goes when the model refuses it.
            File_Delete(target);
        } else {
            AfterChange();
            File_CheckFreeSpace(0);
            // AddPimPart's answer is only tested here and no node is kept, so the whole list is
            // read again instead of one row being appended.
            if (StillOpen())
                FillList();
            attached = TRUE;
        }
    }
    if (StillOpen())
        FocusFirstRow();
    return attached;
}

LRESULT CAttachmentsDlg::OnAddContact(WPARAM, LPARAM)
{
    LONG oid = 0;
    CString value, name;
    if (!Contact_ChooseItem(m_hWnd, &oid, &value, &name))
        return 0;
    // A contact may come without a stored record, as a name or value alone; only when all three
    // are missing is there nothing to attach.
    if (oid == 0 && value.IsEmpty() && name.IsEmpty())
        return 0;
    AttachPimItem(kPimContact, oid, name, value);
    return 0;
}

LRESULT CAttachmentsDlg::OnAddPimItem(WPARAM, LPARAM)
{
    BOOL isTask = FALSE;
    const LONG oid = PimItem_Choose(m_hWnd, &isTask);
    if (oid != 0)
        AttachPimItem(isTask ? kPimTask : kPimAppointment, oid, CString(), CString());
    else if (IsWindow())
        UpdateEmptyState();
    return 0;
}

// Exports the item to a new file in the part folder, checks that file, then registers it as a
// part. Once the export has been tried, each way out that does not register the file deletes it,
// so none is left behind in the folder; keep that when adding a return.
BOOL CAttachmentsDlg::AttachPimItem(int kind, LONG oid, const CString &name, const CString &value)
{
    if (!StillOpen())
        return FALSE;
    const BOOL contact = kind == kPimContact;
    CString folder, target;
    m_pModel->GetPartFolder(folder);
    if (!Part_MakeUniqueName(contact ? kVCardName : kVCalendarName, folder, target))
        return FALSE;

    QVR_Poom *collection = PimCollection(kind);
    BOOL exported = FALSE;
    // A stored record is preferred. With oid 0 only a contact can go on, as a simple vCard built
    // from the name and value; an appointment or task then counts as not exported.
    if (collection && oid != 0)
        exported = collection->Export(oid, target);
    else if (collection && contact)
        exported = collection->ExportSimpleVcard(name, value, target);
    // A failed export may have left part of a file: nothing of it stays.
    if (!exported) {
        File_Delete(target);
        UpdateEmptyState();
        return FALSE;
    }

    const MEDIA_TYPE type = Media_TypeFromExtension(target, TRUE);
    const BOOL accepted = CreationMode_CheckInsert(target, type, m_pModel, m_hWnd, FALSE);
    // Asked before the check's answer is used: the dialog may have closed meanwhile, and the next
    // step goes through m_pModel.
    if (!StillOpen()) {
        File_Delete(target);
        return FALSE;
    }
    if (!accepted || !m_pModel->AddPimPart(target, contact ? 1 : 2)) {
        File_Delete(target);
        UpdateEmptyState();
        return FALSE;
    }
    AfterChange();
    File_CheckFreeSpace(0);
    if (StillOpen()) {
        FillList();
        FocusFirstRow();
    }
    return TRUE;
}

// ---- Closing ---------------------------------------------------------------------

LRESULT CAttachmentsDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // The chooser runs its own modal loop over the dialog: it must end
    // before the dialog goes.
    HWND chooser = FindWindowW(CHOOSECONTACT_CLASS, nullptr);
    // The window is found by class alone, so its parent or owner is compared to leave another
    // window's chooser running. The cancel is sent, not posted, so that it is handled before the
    // controls go.
    if (chooser && (::GetParent(chooser) == m_hWnd || GetWindow(chooser, GW_OWNER) == m_hWnd))
        ::SendMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
    ReleaseControls();
    // Cleared before the base class closes the dialog, so that a handler waiting behind a modal
    // loop gets FALSE from StillOpen when it resumes.
    m_pModel = nullptr;
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
