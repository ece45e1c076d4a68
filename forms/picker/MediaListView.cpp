/*
 * Runs the picker's report list: a child window holding an owner-drawn list control and, in sound
 * mode, a record toolbar under it. Create makes the control and must come before Fill, which
 * borrows a file list and adds its items in order. From then on the control's row number serves as
 * the index into that list for drawing, taps and commands. Choosing and previewing are posted to
 * the parent picker, while deletion, properties, sound playback and opening a copy are carried out
 * here. The adapter at the end owns one such window and reports failure or null while it has none.
 */
#include "forms/picker/MediaListView.h"

#include <algorithm>
#include <new>

#include "core/files/FileUtils.h"
#include "core/files/RecordFiles.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaPickerState.h"
#include "forms/picker/RecordToolbar.h"
#include "forms/read/viewers/ImagePropsDlg.h"
#include "forms/read/viewers/PropsDlg.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FileList.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/ShellHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Child, visible, bordered report list of single selection always shown,
// owner-drawn rows and no header.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                             LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER;
// The column shares add up to 100 percent of the list's width, so there is nothing to scroll to
// sideways.
constexpr DWORD kListExStyle = LVS_EX_FULLROWSELECT | LVS_EX_NOHSCROLL;
// Name, date and size, in hundredths of the list's width.
constexpr int kColumnPercent[] = {55, 25, 20};
// Must equal the number of shares above, since the loops that index them run up to it.
constexpr int kColumns = 3;
// Unscaled side of the square image that sets the row height; it is also the step from a row's
// icon to its overlay and on to its name.
constexpr int kRowUnits = 20;
constexpr int kCellInset = 4;
constexpr int kIconTop = 2;
// Unscaled height kept free at the bottom in sound mode while there is no toolbar to ask for its
// own.
constexpr int kToolbarUnits = 24;
constexpr int kRowFontKind = 1;
constexpr int kRowFontPoints = 12;
constexpr int kCellTextChars = 260;
constexpr int kHideListChars = 2048;
// Keeps the low 16 bits of the full type, so that it can be compared with what Media_Subtype
// returns.
constexpr uint32_t kHtmlSubtype = MEDIA_TYPE_HTML & 0xFFFF;
constexpr uint32_t kSvgSubtype = MEDIA_TYPE_SVG & 0xFFFF;
constexpr uint32_t kVCardSubtype = MEDIA_TYPE_VCARD & 0xFFFF;
constexpr uint32_t kVCalendarSubtype = MEDIA_TYPE_VCALENDAR & 0xFFFF;
// A row's item data: the clip length the toolbar has not measured yet.
constexpr LPARAM kLengthUnknown = -1;
// The customisation elements of the capture entries' row icons.
constexpr int kElementNone = -1;
constexpr int kElementTakePhotoRow = 5;
constexpr int kElementRecordVideoRow = 6;
constexpr int kElementTakePhotoRowOff = 9;
constexpr int kElementRecordVideoRowOff = 10;

// The commands are those of the held file's menu, which arrive here because the menu is tracked
// with this window as owner. Each relay names its message twice, as the one matched and as the one
// passed on; the two must agree, or the picker would receive a different message from the one that
// came.
const MSGMAP_ENTRY kMediaListEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMediaListWnd::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CMediaListWnd::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Command<&CMediaListWnd::OnChoose>(IDM_MEDIA_CHOOSE),
    MsgMap_Command<&CMediaListWnd::OnPreview>(IDM_MEDIA_PREVIEW),
    MsgMap_Command<&CMediaListWnd::OnPlay>(IDM_MEDIA_PLAY),
    MsgMap_Command<&CMediaListWnd::OnProperties>(IDM_MEDIA_PROPERTIES),
    MsgMap_Command<&CMediaListWnd::OnDelete>(IDM_MEDIA_DELETE),
    MsgMap_Command<&CMediaListWnd::OnOpen>(IDM_MEDIA_OPEN),
    MsgMap_Message<&CMediaListWnd::OnRelay<WM_MMS_RECORDING_ADDED>>(WM_MMS_RECORDING_ADDED),
    MsgMap_Message<&CMediaListWnd::OnRelay<WM_MMS_PICKER_RELAY>>(WM_MMS_PICKER_RELAY),
    MsgMap_Message<&CMediaListWnd::OnRelay<WM_MMS_TOOLTIP_CLOSED>>(WM_MMS_TOOLTIP_CLOSED),
    MsgMap_Message<&CMediaListWnd::OnRelay<WM_MMS_MARK_CURRENT_ITEM>>(WM_MMS_MARK_CURRENT_ITEM),
    MsgMap_Message<&CMediaListWnd::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CMediaListWnd::OnCancelMode>(WM_CANCELMODE),
    MsgMap_Message<&CMediaListWnd::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

// Tells whether the main form's window still exists. It is asked before a list notification is
// handled and again after a message box or properties dialog, during which the form may have been
// closed.
BOOL FormAlive()
{
    return ::IsWindow(QVR_Global::GetGlobal()->m_hFormWnd);
}

// Capture entries are rows that stand for an action instead of a file: they show a fixed label,
// and no size, menu, playback or deletion applies to them.
BOOL IsCaptureEntry(const CFileItem &item)
{
    return item.m_nEntryKind == FILE_ENTRY_TAKE_PHOTO || item.m_nEntryKind == FILE_ENTRY_RECORD_VIDEO;
}

// A video and a drawing are played where other pictures are previewed.
BOOL PlaysAsPreview(MEDIA_TYPE type)
{
    return Media_Kind(type) == MEDIA_KIND_VIDEO || type == MEDIA_TYPE_SVG;
}

// The text after the last backslash.
CString RowName(const CString &path)
{
    // Without a backslash ReverseFind gives -1, so Mid starts at 0 and keeps the whole text. For
    // "a\b.wav" the backslash is at 1 and the name starts at 2, giving "b.wav".
    return path.Mid(path.ReverseFind(u'\\') + 1);
}

// An icon resource with the customisation element that may replace it, or kElementNone for an icon
// drawn straight from the resource.
struct ROW_ICON {
    UINT icon;
    int element;
};

// Picks the icon by entry kind first and looks at the media type only for what is left, so a
// folder or capture entry never depends on its type. A capture entry that the size budget rules
// out gets its "off" icon but stays in the list.
ROW_ICON RowIcon(const CFileItem &item, DWORD sizeBudget)
{
    switch (item.m_nEntryKind) {
    case FILE_ENTRY_FOLDER:
        return {IDI_MEDIA_FOLDER, kElementNone};
    case FILE_ENTRY_TAKE_PHOTO:
        return MediaPicker_CanCapture(sizeBudget, FALSE) ? ROW_ICON{IDI_MEDIA_TAKE_PHOTO_ROW, kElementTakePhotoRow}
                                                         : ROW_ICON{IDI_MEDIA_TAKE_PHOTO_ROW_OFF, kElementTakePhotoRowOff};
    case FILE_ENTRY_RECORD_VIDEO:
        return MediaPicker_CanCapture(sizeBudget, TRUE)
                   ? ROW_ICON{IDI_MEDIA_RECORD_VIDEO_ROW, kElementRecordVideoRow}
                   : ROW_ICON{IDI_MEDIA_RECORD_VIDEO_ROW_OFF, kElementRecordVideoRowOff};
    default:
        break;
    }
    const MEDIA_TYPE type = item.m_nType;
    // Tested before the kind, so a playable type gets the playable icon whatever kind it belongs
    // to.
    if (Media_IsPlayableType(type))
        return {IDI_SLIDEITEM_PLAYABLE, kElementNone};
    const uint32_t subtype = Media_Subtype(type);
    switch (Media_Kind(type)) {
    case MEDIA_KIND_SOUND:
        return {IDI_SLIDEITEM_SOUND, kElementNone};
    case MEDIA_KIND_VIDEO:
        return {IDI_SLIDEITEM_VIDEO, kElementNone};
    case MEDIA_KIND_TEXT:
        return {subtype == kHtmlSubtype ? UINT(IDI_SLIDEITEM_HTML) : UINT(IDI_SLIDEITEM_OTHER), kElementNone};
    case MEDIA_KIND_OTHER:
        return {IDI_SLIDEITEM_OTHER, kElementNone};
    case MEDIA_KIND_PIM:
        if (subtype == kVCalendarSubtype)
            return {IDI_SLIDEITEM_VCALENDAR, kElementNone};
        if (subtype == kVCardSubtype)
            return {IDI_SLIDEITEM_VCARD, kElementNone};
        // A subtype other than the two above leaves the switch for the icon of no type.
        break;
    case MEDIA_KIND_PICTURE:
        return {subtype == kSvgSubtype ? UINT(IDI_SLIDEITEM_SVG) : UINT(IDI_SLIDEITEM_PICTURE), kElementNone};
    default:
        break;
    }
    return {IDI_SLIDEITEM_NO_TYPE, kElementNone};
}

// The icon at (x, y): a capture entry's as a device maker may have replaced
// it, the others at the rows' small size.
void DrawRowIcon(HDC dc, const ROW_ICON &icon, int x, int y)
{
    CResModule *resources = Res_GetProcessModule();
    // Without the resource module a capture entry is still drawn, from its plain icon resource.
    if (icon.element != kElementNone && resources)
        resources->DrawElementIcon(icon.element, icon.icon, POINT{x, y}, dc, x, y);
    else
        Ui_DrawSmallIconResource(dc, icon.icon, x, y);
}

void DrawCellText(HDC dc, RECT cell, LPCWSTR text)
{
    // The length of -1 has the text measured up to its terminating zero. DT_NOPREFIX keeps an
    // ampersand in a file name visible instead of turning it into an underline. The cell is a
    // copy, so the caller's rectangle stays unchanged.
    Ui_DrawTextEllipsis(dc, &cell, text, -1, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

// ---- The window --------------------------------------------------------------------

const MSGMAP CMediaListWnd::s_messageMap = {&CBaseWnd::s_messageMap, kMediaListEntries};

const MSGMAP *CMediaListWnd::GetMessageMap() const
{
    return &s_messageMap;
}

// The file list is only borrowed from whoever called Fill, so it is not freed here.
CMediaListWnd::~CMediaListWnd()
{
    m_bClosing = TRUE;
    delete m_pList;
    // The message handlers test these pointers, so each is cleared as soon as its object is gone.
    m_pList = nullptr;
    delete m_pToolbar;
    m_pToolbar = nullptr;
    if (m_hContextMenu)
        DestroyMenu(m_hContextMenu);
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
}

HWND CMediaListWnd::Picker() const
{
    return GetParent();
}

// Posts instead of sending, so the picker acts only after the current handler has returned and may
// then refill this window. Parameters must not point to locals, which would be gone by then; a
// folder's path is sent for that reason. Without a picker window the message is dropped.
void CMediaListWnd::PostToPicker(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND picker = Picker();
    if (::IsWindow(picker))
        ::PostMessageW(picker, msg, wParam, lParam);
}

// Searching from -1 starts before the first row, and the control allows a single selection, so the
// first hit is the only one. The result is -1 when no row is selected or there is no control.
int CMediaListWnd::SelectedRow() const
{
    HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    return list ? int(::SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
}

// The pointer comes from the borrowed file list. Copy what is needed from it before running
// anything that may refill or shorten that list.
CFileItem *CMediaListWnd::GetCurrentItem()
{
    const int row = SelectedRow();
    return row >= 0 && m_pFiles ? m_pFiles->GetItem(row) : nullptr;
}

BOOL CMediaListWnd::Create(HINSTANCE module, HWND parent, const RECT &rect)
{
    // If a later step fails, this window stays until the object is destroyed. m_pList is then
    // null, which the other methods treat as having no rows.
    if (!CBaseWnd::Create(UIC_LISTMEDIAVIEWCLS, Res_LoadUiString(IDS_APP_NAME), WS_CHILD | WS_VISIBLE, rect.left,
                          rect.top, rect.right - rect.left, rect.bottom - rect.top, module, parent, nullptr,
                          reinterpret_cast<HBRUSH>(-1)))
        return FALSE;
    RECT client{};
    GetClientRect(&client);
    m_pList = new (std::nothrow) CListView;
    if (!m_pList || !m_pList->Create(m_hWnd, module, &client, kListStyle, 0, 0)) {
        // Reset to null after the delete, so that neither the destructor nor a later message uses
        // the failed control.
        delete m_pList;
        m_pList = nullptr;
        return FALSE;
    }
    HWND list = m_pList->GetHwnd();
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, kListExStyle);
    for (int column = 0; column < kColumns; ++column)
        m_pList->InsertColumn(column, 0, FALSE, nullptr);
    // Comes after the loop, because a width can only be set on a column that exists.
    SetColumnWidths();
    const int side = Ui_ScaleX(kRowUnits);
    // Failure here does not fail Create: the icons are drawn by OnDrawItem and not taken from this
    // image list, so only the row height is affected.
    m_hImageList = ImageList_Create(side, side, ILC_COLOR, 1, 0);
    if (m_hImageList)
        ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImageList));
    return TRUE;
}

void CMediaListWnd::SetColumnWidths()
{
    HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    if (!list)
        return;
    RECT client{};
    ::GetClientRect(list, &client);
    // Widths are in pixels and do not follow the control, so they are worked out again after each
    // resize. A list 240 wide gives 132, 60 and 48. Fractions are cut off, so the sum cannot
    // exceed the width: 233 gives 128, 58 and 46, one pixel short.
    const double width = client.right - client.left;
    for (int column = 0; column < kColumns; ++column)
        ::SendMessageW(list, LVM_SETCOLUMNWIDTH, WPARAM(column), int(width * kColumnPercent[column] / 100.0));
}

// With a toolbar its real height is taken off the bottom. In sound mode without one, for instance
// when its creation failed, a strip of fixed height is left free instead.
RECT CMediaListWnd::ListRect()
{
    RECT client{};
    GetClientRect(&client);
    if (m_pToolbar)
        client.bottom -= m_pToolbar->GetHeight();
    else if (m_bSoundMode)
        client.bottom -= Ui_ScaleY(kToolbarUnits);
    return client;
}

void CMediaListWnd::MoveToRect(RECT *rect)
{
    if (!rect || !IsWindow())
        return;
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    // Read after the window has moved, because the toolbar and the list are placed within the new
    // client area.
    RECT client{};
    GetClientRect(&client);
    if (m_pToolbar) {
        RECT strip{};
        m_pToolbar->GetWindowRect(&strip);
        // The toolbar keeps its height and takes the new width: in a client area 300 high, a
        // toolbar of 24 goes from 276 to 300.
        RECT bottom{client.left, client.bottom - (strip.bottom - strip.top), client.right, client.bottom};
        m_pToolbar->MoveToRect(&bottom);
    }
    HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    if (!list)
        return;
    const RECT area = ListRect();
    ::MoveWindow(list, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetColumnWidths();
    ::InvalidateRect(list, nullptr, TRUE);
}

// Replaces the toolbar with a new one and gives it a fresh recording path. It runs on each Fill in
// sound mode, so nothing set on the old toolbar survives a refill.
void CMediaListWnd::CreateToolbar()
{
    delete m_pToolbar;
    m_pToolbar = new (std::nothrow) CRecordToolbar;
    if (m_pToolbar && !m_pToolbar->Create(m_hWnd)) {
        delete m_pToolbar;
        m_pToolbar = nullptr;
    }
    if (m_pToolbar)
        m_pToolbar->ShowWindow(SW_SHOW);
    // The path is kept in the window as well as in the toolbar, because the picker fetches it from
    // here after a recording. The next Fill in sound mode replaces it, so it has to be fetched
    // before that.
    m_strNewRecording.Empty();
    Record_MakeNewFileName(&m_strNewRecording);
    // A fixed temporary name may hold an older recording.
    if (!m_strNewRecording.IsEmpty())
        File_Delete(m_strNewRecording);
    if (m_pToolbar)
        m_pToolbar->SetNewFileName(m_strNewRecording);
}

// Appends one row, using the current row count as its position, so rows follow the order in which
// Fill adds them. The row starts with an unknown clip length as its item data; GiveToolbarRow
// replaces that later.
void CMediaListWnd::AddRow(const CFileItem &item)
{
    const int row = m_pList->AddItem(::SendMessageW(m_pList->GetHwnd(), LVM_GETITEMCOUNT, 0, 0), 0,
                                     RowName(item.m_strPath), -1, kLengthUnknown);
    // Without the row there is nothing to hang the date and size on.
    if (row < 0)
        return;
    // Stays empty when the file time cannot be converted or there is no resource module; the
    // column is then blank.
    CString date;
    SYSTEMTIME written{};
    CResModule *resources = Res_GetProcessModule();
    if (resources && FileTimeToSystemTime(&item.m_ftLastWrite, &written))
        resources->FormatDate(&date, written.wYear, written.wMonth, written.wDay);
    m_pList->AddItem(row, 1, date, -1, 0);
    CString size;
    // Folders and capture entries keep an empty size column.
    if (item.m_nEntryKind == FILE_ENTRY_FILE)
        Ui_FormatSizeText(int(item.m_nSize), &size);
    m_pList->AddItem(row, 2, size, -1, 0);
}

// Rebuilds the whole view: filters the list, clears the old rows, remakes the toolbar in sound
// mode, adds the rows and selects one. OnDelete calls it again with the stored type and budget.
// The list must outlive its use here, as only the pointer is kept.
BOOL CMediaListWnd::Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget)
{
    HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    if (!list || !files)
        return FALSE;
    m_pFiles = files;
    CString hidden;
    Config_GetString(SETTING_STRING_MEDIA_PICKER_FILTER, &hidden, kHideListChars);
    if (!hidden.IsEmpty()) {
        // Makes the text end in a semicolon before it is used: "a;b" becomes "a;b;", while "a;b;"
        // stays as it is.
        if (hidden[hidden.GetLength() - 1] != u';')
            hidden += u';';
        // Removes the items from the caller's own list, before the count is taken. If they were
        // only skipped while adding rows, row numbers and item indexes would no longer match.
        files->RemoveFiltered(hidden);
    }
    const int count = files->GetCount();
    // Hiding the control uncovers this window's client area, where OnDraw puts the notice that
    // there is nothing to list.
    m_bEmpty = count == 0;
    ::ShowWindow(list, m_bEmpty ? SW_HIDE : SW_SHOW);
    ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    if (m_pToolbar && m_pToolbar->m_bPlaying)
        m_pToolbar->Stop();

    // Fill switches sound mode on but not off, so a window once filled with sounds keeps its
    // toolbar.
    if (Media_Kind(type) == MEDIA_KIND_SOUND)
        m_bSoundMode = TRUE;
    // Kept for the row icons, the empty notice, the menu and the refill after a deletion.
    m_nType = type;
    m_dwSizeBudget = sizeBudget;
    // Has to come before ListRect, which takes the toolbar's height off the rows' area.
    if (m_bSoundMode)
        CreateToolbar();
    const RECT area = ListRect();
    ::MoveWindow(list, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetColumnWidths();

    for (int index = 0; index < count; ++index) {
        if (const CFileItem *item = files->GetItem(index))
            AddRow(*item);
    }
    if (count > 0) {
        // Brings the wished row into range: with 3 items, 7 becomes 2 and -1 becomes 0. The check
        // for items comes first, because std::clamp needs its lower bound not to exceed the upper
        // one, and no items would give 0 and -1.
        const int row = std::clamp(selection, 0, count - 1);
        m_pList->SelectItem(row);
        ::SetFocus(list);
        // The toolbar was made anew above and does not know of a file yet.
        if (m_bSoundMode)
            GiveToolbarRow(row);
    }
    // Draws the empty notice, or clears one left from an earlier fill.
    InvalidateRect(nullptr, TRUE);
    return TRUE;
}

void CMediaListWnd::GiveToolbarRow(int row)
{
    if (!m_pToolbar)
        return;
    const CFileItem *item = m_pFiles && row >= 0 ? m_pFiles->GetItem(row) : nullptr;
    // A folder, a capture entry or no row at all clears the toolbar, so that it does not go on
    // offering the sound of an earlier row.
    if (!item || item->m_nEntryKind != FILE_ENTRY_FILE) {
        m_pToolbar->SetFile(nullptr, nullptr);
        return;
    }
    // Holds -1 until the clip has been measured. SetFile gets the address and can put the length
    // there; the value is stored back in the row, so the next time the row is chosen it is handed
    // over again.
    int length = int(m_pList->GetItemData(row));
    m_pToolbar->SetFile(item->m_strPath, &length);
    // Only the item data is named as changed, so the null text and zero image passed along leave
    // the name in place.
    m_pList->SetItem(row, 0, LVIF_PARAM, nullptr, 0, 0, 0, length);
}

// ---- Drawing -----------------------------------------------------------------------

BOOL CMediaListWnd::OnDraw(HDC dc, PAINTSTRUCT *)
{
    // With rows present the list control covers this area, and nothing needs to be drawn behind
    // it.
    if (!m_bEmpty)
        return TRUE;
    RECT client{};
    GetClientRect(&client);
    const uint32_t kind = Media_Kind(m_nType);
    UINT text = IDS_MEDIA_NO_FILES;
    if (kind == MEDIA_KIND_SOUND)
        text = IDS_MEDIA_NO_SOUNDS;
    else if (kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_VIDEO)
        text = IDS_MEDIA_NO_PICTURES;
    Ui_DrawEmptyNotice(dc, &client, text);
    return TRUE;
}

// Paints a whole row: background, icon, rights overlay, then either the capture label or the three
// texts. The texts are read back from the control, while the icon and overlay come from the file
// item with the same index.
LRESULT CMediaListWnd::OnDrawItem(WPARAM, LPARAM lParam)
{
    const auto *draw = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    if (!draw || !list || draw->hwndItem != list)
        return 0;
    CResModule *resources = Res_GetProcessModule();
    FontHandle font(resources ? resources->CreateFont(kRowFontKind, TRUE, kRowFontPoints, FALSE) : nullptr);
    HDC dc = draw->hDC;
    // Saved before the font is selected, so that one RestoreDC undoes the font and the background
    // mode together.
    const int saved = SaveDC(dc);
    if (font)
        SelectObject(dc, font.Get());

    const RECT &row = draw->rcItem;
    RECT cells[kColumns]{};
    int left = row.left;
    // Uses the control's actual widths, so the cells match the columns. With widths of 132, 60 and
    // 48 and an inset of 4 pixels, the name runs from 4 to 128, the date from 136 to 188 and the
    // size from 196 to 236.
    for (int column = 0; column < kColumns; ++column) {
        const int width = int(::SendMessageW(list, LVM_GETCOLUMNWIDTH, WPARAM(column), 0));
        cells[column] = RECT{left + Ui_ScaleX(kCellInset), row.top, left + width - Ui_ScaleX(kCellInset), row.bottom};
        left += width;
    }
    // The control is asked for the state because the flags in the draw structure have none for a
    // drop target, which is highlighted like a selected row.
    const UINT state =
        UINT(::SendMessageW(list, LVM_GETITEMSTATE, draw->itemID, LVIS_SELECTED | LVIS_DROPHILITED));
    Ui_PaintListRow(dc, &row, (state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0);
    SetBkMode(dc, TRANSPARENT);

    // Not const, because drawing may refresh the item's usable flag in the list itself.
    CFileItem *item = m_pFiles ? m_pFiles->GetItem(int(draw->itemID)) : nullptr;
    if (item) {
        UINT overlay = 0;
        if (item->m_nDrmState) {
            // A file played or previewed may have used up its rights.
            if (item->m_bMark)
                item->m_bUsable = Drm_CanUse(item->m_strPath);
            overlay = item->m_bUsable ? IDI_SLIDEITEM_DRM_USABLE : IDI_SLIDEITEM_DRM_LOCKED;
        }
        const int side = Ui_ScaleX(kRowUnits);
        const int top = row.top + Ui_ScaleY(kIconTop);
        DrawRowIcon(dc, RowIcon(*item, m_dwSizeBudget), cells[0].left, top);
        if (overlay)
            Ui_DrawSmallIconResource(dc, overlay, cells[0].left + side, top);
        RECT name = cells[0];
        // Leaves room for the icon and the overlay even where there is no overlay, so the names
        // line up. With a side of 20 and the cell at 4, the icon is at 4, the overlay at 24 and
        // the name at 44.
        name.left += 2 * side;
        if (IsCaptureEntry(*item)) {
            // The label comes from the string resources, so the path, date and size of a capture
            // entry are not shown.
            const UINT id = item->m_nEntryKind == FILE_ENTRY_TAKE_PHOTO ? IDS_MEDIA_TAKE_PHOTO : IDS_MEDIA_RECORD_VIDEO;
            DrawCellText(dc, name, Res_LoadUiString(id));
        } else {
            for (int column = 0; column < kColumns; ++column) {
                WCHAR text[kCellTextChars] = {};
                ListView_GetItemTextInto(list, int(draw->itemID), column, text, kCellTextChars);
                DrawCellText(dc, column == 0 ? name : cells[column], text);
            }
        }
    }
    if (draw->itemState & ODS_FOCUS)
        DrawFocusRect(dc, &row);
    // Also takes the font out of the device context. This has to happen before the font holder
    // goes at the end of the function, as a font should not be deleted while it is selected.
    RestoreDC(dc, saved);
    return TRUE;
}

// ---- Taps, keys and holds ----------------------------------------------------------

LRESULT CMediaListWnd::OnNotify(WPARAM, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    // Other controls, such as the toolbar, can notify this window too; only the list's own codes
    // are handled here.
    if (!header || !list || header->hwndFrom != list || !FormAlive())
        return 0;
    // The picker may fill this list again, or delete it, while it opens a
    // folder: nothing of the window is touched after that.
    const HWND picker = Picker();
    switch (header->code) {
    case NM_CLICK:
    // A click and the start of a drag share this branch. Both report the selection, but only the
    // click opens a folder or chooses a file.
    case LVN_BEGINDRAG: {
        const BOOL click = header->code == UINT(NM_CLICK);
        const int hit = click ? reinterpret_cast<const NMITEMACTIVATE *>(lParam)->iItem
                              : reinterpret_cast<const NMLISTVIEW *>(lParam)->iItem;
        const int row = SelectedRow();
        // The hit only tells whether a row was touched at all, being -1 for empty space; the item
        // acted on is the selected one.
        const CFileItem *item = hit >= 0 && row >= 0 && m_pFiles ? m_pFiles->GetItem(row) : nullptr;
        if (!item) {
            if (!click)
                break;
            // A tap beside the rows leaves the toolbar nothing to play, even if a row is still
            // selected.
            if (m_bSoundMode && m_pToolbar)
                m_pToolbar->SetFile(nullptr, nullptr);
            PostToPicker(WM_MMS_SELECTION_CHANGED, 0, 0);
            break;
        }
        if (item->m_nEntryKind == FILE_ENTRY_FOLDER) {
            if (click) {
                // Done before the folder is opened, since afterwards this window may be gone. A
                // folder is no file, so this clears the toolbar.
                if (m_bSoundMode)
                    GiveToolbarRow(row);
                // Copied because opening the folder may replace the list that holds the item. The
                // message is sent, not posted, because its parameter points to this local copy,
                // which must last until the picker has read it.
                const CString path = item->m_strPath;
                ::SendMessageW(picker, WM_MMS_PICKER_OPEN_FOLDER, 0, reinterpret_cast<LPARAM>(LPCWSTR(path)));
            }
        } else if (click) {
            ::PostMessageW(picker, WM_COMMAND, IDM_MEDIA_CHOOSE, 0);
        }
        // Posts through the local handle and not PostToPicker, which would use this window to find
        // its parent.
        if (::IsWindow(picker))
            ::PostMessageW(picker, WM_MMS_SELECTION_CHANGED, 0, 0);
        break;
    }
    // Enter does what a tap does: it opens a folder or chooses a file. The folder's path is copied
    // and sent for the same reasons as above.
    case NM_RETURN: {
        const CFileItem *item = GetCurrentItem();
        if (!item)
            break;
        if (item->m_nEntryKind == FILE_ENTRY_FOLDER) {
            const CString path = item->m_strPath;
            ::SendMessageW(picker, WM_MMS_PICKER_OPEN_FOLDER, 0, reinterpret_cast<LPARAM>(LPCWSTR(path)));
        } else {
            PostToPicker(WM_COMMAND, IDM_MEDIA_CHOOSE, 0);
        }
        break;
    }
    case LVN_ITEMCHANGED:
        PostToPicker(WM_MMS_SELECTION_CHANGED, 0, 0);
        if (GetCurrentItem())
            PostToPicker(WM_MMS_SELECTION_CHANGED, 0, 0);
        // Keeps the toolbar in step when the selection moves by keys as well; a row of -1 clears
        // it.
        if (m_bSoundMode)
            GiveToolbarRow(SelectedRow());
        break;
    case GN_CONTEXTMENU: {
        const int row = SelectedRow();
        const CFileItem *item = row >= 0 && m_pFiles ? m_pFiles->GetItem(row) : nullptr;
        if (!item)
            break;
        if (m_bSoundMode)
            GiveToolbarRow(row);
        // Folders and capture entries can be held too, but have no menu.
        if (item->m_nEntryKind == FILE_ENTRY_FILE)
            TrackContextMenu(*item, reinterpret_cast<const NMRGINFO *>(lParam)->ptAction);
        break;
    }
    default:
        break;
    }
    return 0;
}

void CMediaListWnd::TrackContextMenu(const CFileItem &item, POINT screen)
{
    // Loaded for each hold: the rules below only take items away and
    // rename one, and the next file held may need them back.
    if (m_hContextMenu)
        DestroyMenu(m_hContextMenu);
    CResModule *resources = Res_GetProcessModule();
    m_hContextMenu = resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr;
    // The submenu follows the type the list was filled for, not the type of the held file, which
    // only decides the items taken away below.
    const int position =
        Media_Kind(m_nType) == MEDIA_KIND_OTHER ? IDM_FORMS_CONTEXT_OTHER_FILE : IDM_FORMS_CONTEXT_MEDIA_FILE;
    // The submenu belongs to the loaded menu, which is therefore kept in the member and not
    // destroyed when this method ends.
    HMENU popup = m_hContextMenu ? GetSubMenu(m_hContextMenu, position) : nullptr;
    if (!popup)
        return;
    if (m_bSoundMode) {
        // Sounds are played in the toolbar, so the preview is left out, and so is choosing.
        RemoveMenu(popup, IDM_MEDIA_PREVIEW, MF_BYCOMMAND);
        RemoveMenu(popup, IDM_MEDIA_CHOOSE, MF_BYCOMMAND);
    }
    if (PlaysAsPreview(item.m_nType)) {
        // The preview command stays but carries the play text, so the menu shows one play entry
        // that leads to the preview.
        RemoveMenu(popup, IDM_MEDIA_PLAY, MF_BYCOMMAND);
        Ui_SetMenuItemText(popup, IDM_MEDIA_PREVIEW, Res_LoadUiString(IDS_TIP_PLAY));
    } else if (Media_Kind(item.m_nType) == MEDIA_KIND_PICTURE) {
        RemoveMenu(popup, IDM_MEDIA_PLAY, MF_BYCOMMAND);
    }
    // Without a returned command the choice comes to this window as a
    // posted WM_COMMAND, after the hold that opened the menu is done.
    TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, m_hWnd, nullptr);
}

// ---- Commands ----------------------------------------------------------------------

LRESULT CMediaListWnd::OnChoose(WPARAM, LPARAM)
{
    PostToPicker(WM_COMMAND, IDM_MEDIA_CHOOSE, 0);
    return 0;
}

LRESULT CMediaListWnd::OnPreview(WPARAM, LPARAM)
{
    // Posted messages arrive in order, so the picker gets the mark before the command to preview.
    PostToPicker(WM_MMS_MARK_CURRENT_ITEM, 0, 0);
    PostToPicker(WM_COMMAND, IDM_MEDIA_PICKER_PREVIEW, 0);
    return 0;
}

LRESULT CMediaListWnd::OnPlay(WPARAM, LPARAM)
{
    // Playback runs through the toolbar or a temporary copy, and only for lists of sounds.
    if (!m_bSoundMode)
        return 0;
    PostToPicker(WM_MMS_MARK_CURRENT_ITEM, 0, 0);
    const int row = SelectedRow();
    const CFileItem *item = row >= 0 && m_pFiles ? m_pFiles->GetItem(row) : nullptr;
    if (!item || item->m_nEntryKind != FILE_ENTRY_FILE)
        return 0;
    // Only a file whose check gives DRM_CHECK_NONE can be opened as a temporary copy. With another
    // result it goes on to the toolbar, even when its type is a playable one.
    if (Drm_CheckFile(item->m_strPath, FALSE, nullptr) != DRM_CHECK_NONE) {
        Drm_SetOpenOptions(TRUE, Picker(), FALSE);
    } else if (Media_IsPlayableType(item->m_nType)) {
        Shell_OpenTempCopy(item->m_strPath, m_hWnd);
        return 0;
    }
    if (!m_pToolbar)
        return 0;
    // Makes sure the toolbar holds this very row, with its known length, before it is told to
    // play.
    GiveToolbarRow(row);
    m_pToolbar->Play();
    return 0;
}

void CMediaListWnd::ShowProperties(const CFileItem &item)
{
    // Copied because messages go on being handled while the dialog is open, and the item may leave
    // the list meanwhile.
    const CString path = item.m_strPath;
    const MEDIA_TYPE type = item.m_nType;
    const DWORD size = item.m_nSize;
    HMODULE strings = Res_GetStringModule();
    enum { NONE, OBJECT, SOUND, PICTURE, MEDIA } dialog = NONE;
    // The first match wins, and the list's type goes before the file's: a video in a list of other
    // files gets the object dialog, not the media one.
    if (Media_Kind(m_nType) == MEDIA_KIND_OTHER)
        dialog = OBJECT;
    else if (m_bSoundMode)
        dialog = SOUND;
    else if (PlaysAsPreview(type))
        dialog = MEDIA;
    else if (Media_Kind(type) == MEDIA_KIND_PICTURE)
        dialog = PICTURE;
    // Returns before the picker is hidden, as no dialog would follow to bring it back.
    if (dialog == NONE)
        return;
    // The picker steps aside while the dialog runs over it.
    const HWND picker = Picker();
    ::ShowWindow(picker, SW_HIDE);
    switch (dialog) {
    case OBJECT:
        CObjectPropsDlg::Show(path, strings, m_hWnd, size);
        break;
    case SOUND:
        CFilePropsDlg::Show(path, strings, m_hWnd);
        break;
    case PICTURE:
        CImagePropsDlg::Show(path, strings, m_hWnd, type);
        break;
    default:
        CMediaPropsDlg::Show(path, m_hWnd, type);
        break;
    }
    // The form or the picker may have been closed during the dialog, so the saved handle is
    // checked before the picker is shown again.
    if (FormAlive() && ::IsWindow(picker))
        ::ShowWindow(picker, SW_SHOW);
}

LRESULT CMediaListWnd::OnProperties(WPARAM, LPARAM)
{
    const CFileItem *item = GetCurrentItem();
    if (item && item->m_nEntryKind == FILE_ENTRY_FILE)
        ShowProperties(*item);
    return 0;
}

LRESULT CMediaListWnd::OnDelete(WPARAM, LPARAM)
{
    const int row = SelectedRow();
    const CFileItem *item = row >= 0 && m_pFiles ? m_pFiles->GetItem(row) : nullptr;
    // Only a file: a folder would go with all it holds.
    if (!item || item->m_nEntryKind != FILE_ENTRY_FILE)
        return 0;
    // The wording follows the type of the list, so a video in a list of pictures is asked about as
    // a picture.
    const uint32_t kind = Media_Kind(m_nType);
    UINT question = IDS_MEDIA_DELETE_FILE;
    if (kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_VIDEO)
        question = IDS_MEDIA_DELETE_PICTURE;
    else if (kind == MEDIA_KIND_SOUND)
        question = IDS_MEDIA_DELETE_SOUND;
    // Copied before the question, because the message box runs its own message loop and the list
    // may be refilled meanwhile.
    const CString path = item->m_strPath;
    if (Ui_MessageBoxId(m_hWnd, question, MB_YESNO | MB_ICONQUESTION) != IDYES || !FormAlive() || !IsWindow())
        return 0;
    // Windows can refuse to delete a file that is still open, so playback ends first.
    if (m_bSoundMode && m_pToolbar && m_pToolbar->m_bPlaying)
        m_pToolbar->Stop();
    if (!File_Delete(path)) {
        Ui_MessageBoxId(m_hWnd, IDS_MEDIA_NOT_DELETED, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // The list may have changed while the question was open.
    CFileList *files = m_pFiles;
    // Searches by path, because the row remembered from before the question may now belong to
    // another file.
    int index = 0;
    while (index < files->GetCount() && !(files->GetItem(index) && files->GetItem(index)->m_strPath == path))
        ++index;
    files->RemoveAt(index);
    const int count = files->GetCount();
    // Selects the item that moved up, or the new last one. Removing index 2 of 5 leaves 4 and
    // selects 2; removing index 4 selects 3. Removing the only item passes -1, and Fill shows the
    // empty notice.
    Fill(files, index < count ? index : count - 1, m_nType, m_dwSizeBudget);
    PostToPicker(WM_MMS_SELECTION_CHANGED, 0, 0);
    return 0;
}

LRESULT CMediaListWnd::OnOpen(WPARAM, LPARAM)
{
    PostToPicker(WM_MMS_MARK_CURRENT_ITEM, 0, 0);
    const CFileItem *item = GetCurrentItem();
    // Unlike OnPlay, this works for files of any type and outside sound mode.
    if (item && item->m_nEntryKind == FILE_ENTRY_FILE)
        Shell_OpenTempCopy(item->m_strPath, m_hWnd);
    return 0;
}

// ---- Messages ----------------------------------------------------------------------

LRESULT CMediaListWnd::OnSetFocus(WPARAM, LPARAM)
{
    HWND list = m_pList ? m_pList->GetHwnd() : nullptr;
    // Passes the focus on to the rows, so that arrow keys and Enter reach them.
    if (!m_bClosing && list)
        ::SetFocus(list);
    return 0;
}

LRESULT CMediaListWnd::OnCancelMode(WPARAM, LPARAM)
{
    // Pauses instead of stopping, and only if something is playing.
    if (m_pToolbar && m_pToolbar->m_bPlaying)
        m_pToolbar->Pause();
    return 0;
}

LRESULT CMediaListWnd::OnActivate(WPARAM wParam, LPARAM)
{
    // The activation state is only the low word; the high word tells whether the window is
    // minimised and has to be left out of the comparison.
    if (LOWORD(wParam) == WA_INACTIVE && m_pToolbar && m_pToolbar->m_bPlaying)
        m_pToolbar->Pause();
    return 0;
}

// ---- The adapter ---------------------------------------------------------------------

CMediaListView::~CMediaListView()
{
    delete m_pWnd;
}

BOOL CMediaListView::Create(HINSTANCE module, HWND parent, const RECT &rect)
{
    // A second call replaces the earlier window. If creation fails, the object is still kept and
    // its Fill returns FALSE for want of a list control.
    delete m_pWnd;
    m_pWnd = new (std::nothrow) CMediaListWnd;
    return m_pWnd && m_pWnd->Create(module, parent, rect);
}

BOOL CMediaListView::Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget)
{
    return m_pWnd && m_pWnd->Fill(files, selection, type, sizeBudget);
}

CFileItem *CMediaListView::GetCurrentItem()
{
    return m_pWnd ? m_pWnd->GetCurrentItem() : nullptr;
}

void CMediaListView::Move(const RECT &rect)
{
    // MoveToRect takes a pointer it could write through, so it gets a copy.
    RECT to = rect;
    if (m_pWnd)
        m_pWnd->MoveToRect(&to);
}

void CMediaListView::GetRecordingPath(CString *out) const
{
    // Without a window the result is emptied, so no earlier path is left in it.
    if (out)
        *out = m_pWnd ? m_pWnd->m_strNewRecording : CString();
}
