/*
 * Fills in the drawing and event hooks of the CThumbWnd grid for the media picker, and wraps that
 * window in a CMediaView adapter at the end. Create loads the background and sizes the grid; Fill
 * then hands over the list, with the type and size budget that deleting and drawing read later.
 * Choices leave as messages to the parent picker, while the menu of a held file brings its
 * commands back to this window. Handlers look up the focused item afresh, and test the windows
 * again after a dialog, because its message loop can change both.
 */
#include "forms/picker/MediaThumbView.h"

#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "forms/picker/MediaPickerState.h"
#include "forms/read/viewers/ImagePropsDlg.h"
#include "forms/read/viewers/PropsDlg.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/GestureInfo.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// The gap around a cell's content and a cell's taps.
constexpr int kThumbCellInset = 5;
// The folder cell's caption: bold, in the forms' first font kind.
constexpr int kThumbCaptionFontKind = 1;
constexpr int kThumbCaptionFontPoints = 12;
// The transparent colour of the folder picture.
constexpr COLORREF kThumbFolderKey = RGB(255, 0, 255);
// The DRM mark: a 16-unit icon two units inside the cell's bottom-right
// corner.
constexpr int kThumbDrmMarkUnits = 16;
constexpr int kThumbDrmMarkMargin = 2;
// The camera cells' icon, centred, and the customisation elements that may
// replace it (the disabled forms for a capture that is not possible).
constexpr int kThumbCaptureIconUnits = 32;
constexpr int kThumbElementTakePhoto = 3;
constexpr int kThumbElementRecordVideo = 4;
constexpr int kThumbElementTakePhotoOff = 7;
constexpr int kThumbElementRecordVideoOff = 8;

// Asked after a modal dialog returns, since the form may have been destroyed while the dialog ran
// its own message loop.
BOOL ThumbFormAlive()
{
    return ::IsWindow(QVR_Global::GetGlobal()->m_hFormWnd);
}

// A video and a drawing are played where other pictures are previewed.
BOOL ThumbPlaysAsPreview(MEDIA_TYPE type)
{
    // Video is matched by kind but SVG by its exact type, so the other picture types keep the
    // preview wording and the image dialog.
    return Media_Kind(type) == MEDIA_KIND_VIDEO || type == MEDIA_TYPE_SVG;
}

// Gives 0 by 0 for a null bitmap or a failed query, so DrawFolderCaption still places its text,
// just under the top of the cell.
SIZE ThumbBitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0)
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// Returned by value, so a caller can keep the path across a message or dialog that may change the
// list.
CString ThumbItemPath(const CFileList *list, const CFileItem *item)
{
    CString path;
    CFileItem::GetPath(list, &path, item);
    return path;
}

}  // namespace

// ---- Window ----------------------------------------------------------------------------

const MSGMAP_ENTRY kMediaThumbWndEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMediaThumbWnd::OnSetFocusMsg>(WM_SETFOCUS),
    MsgMap_Command<&CMediaThumbWnd::OnChoose>(IDM_MEDIA_CHOOSE),
    MsgMap_Command<&CMediaThumbWnd::OnPreview>(IDM_MEDIA_PREVIEW),
    MsgMap_Command<&CMediaThumbWnd::OnProperties>(IDM_MEDIA_PROPERTIES),
    MsgMap_Command<&CMediaThumbWnd::OnDelete>(IDM_MEDIA_DELETE),
    MsgMap_End(),
};

const MSGMAP CMediaThumbWnd::s_messageMap = {&CThumbWnd::s_messageMap, kMediaThumbWndEntries};

// A vertical scroll bar, and cells parted by grid lines rather than framed.
CMediaThumbWnd::CMediaThumbWnd() : CThumbWnd(TRUE, FALSE) {}

// The window owns both handles. LoadBackground and TrackContextMenu free the old one before
// loading another, so at most one of each is left to free here.
CMediaThumbWnd::~CMediaThumbWnd()
{
    if (m_hContextMenu)
        DestroyMenu(m_hContextMenu);
    if (m_hBackground)
        DeleteObject(m_hBackground);
}

const MSGMAP *CMediaThumbWnd::GetMessageMap() const
{
    return &s_messageMap;
}

// Clears the handle right after freeing it, so a missing module or failed load leaves null, which
// DrawUnfocusedBackground tests, and not a deleted bitmap. Create and Move both call this before
// the base class does its part, because the picture depends on the orientation.
void CMediaThumbWnd::LoadBackground()
{
    if (m_hBackground)
        DeleteObject(m_hBackground);
    m_hBackground = nullptr;
    CResModule *resources = Res_GetProcessModule();
    if (HMODULE library = resources ? resources->GetResourceLibrary() : nullptr)
        m_hBackground =
            SHLoadImageResource(library, Ui_IsPortrait() ? IDB_PICKER_GRID_PORTRAIT : IDB_PICKER_GRID_LANDSCAPE);
}

BOOL CMediaThumbWnd::Create(HINSTANCE module, HWND parent, const RECT *rect)
{
    LoadBackground();
    int rows, columns;
    GetScreenShape(&rows, &columns);
    return CThumbWnd::Create(parent, rect, module, rows, columns);
}

// A null list counts as empty. In this window only Fill turns m_bEmpty off again; OnFocusChanged
// can turn it on later, when the list has run out of items.
BOOL CMediaThumbWnd::Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget)
{
    m_dwSizeBudget = sizeBudget;
    m_nType = type;
    m_bEmpty = !files || files->GetCount() == 0;
    InvalidateRect(nullptr, TRUE);
    return SetFileList(files, selection, kThumbCellInset, TRUE);
}

// The focus index counts visible cells, not list entries, so the same index can give another item
// once the page or the list changes. Don't keep the pointer across a dialog or a message to the
// picker.
CFileItem *CMediaThumbWnd::GetCurrentItem()
{
    return GetVisibleItem(m_nFocused);
}

void CMediaThumbWnd::Move(const RECT *rect)
{
    LoadBackground();
    CThumbWnd::Move(rect);
}

// The order matters: the background covers the whole client area, so the lines and the notice have
// to be drawn after it.
BOOL CMediaThumbWnd::OnDraw(HDC dc, PAINTSTRUCT *)
{
    RECT client;
    GetClientRect(&client);
    Ui_DrawBitmap(dc, m_hBackground, &client, FALSE);
    int width, height;
    GetCellSize(&width, &height);
    DrawGridLines(dc, &client, width, height);
    if (m_bEmpty)
        Ui_DrawEmptyNotice(dc, &client, IDS_MEDIA_NO_PICTURES);
    return TRUE;
}

// The piece of the background under the cell, so that the cells and the
// lines between them show one picture.
void CMediaThumbWnd::DrawUnfocusedBackground(HDC dc, int cell)
{
    // The column count is a divisor below, so a grid without columns must stop here; a negative
    // cell would give a source position outside the picture.
    if (!m_hBackground || !m_pPager || m_pPager->m_nColumns < 1 || cell < 0)
        return;
    int width, height;
    GetCellSize(&width, &height);
    // With 3 columns, cell 7 is in row 2, column 1. If cells are 70 by 60, the copy starts at x =
    // 71 and y = 122 in the background: the added 1 is the grid line after each cell.
    const int row = cell / m_pPager->m_nColumns, column = cell % m_pPager->m_nColumns;
    MemoryDc source(CreateCompatibleDC(dc));
    // Declared after the memory DC and so destroyed before it, which ends the selection while the
    // DC still exists.
    SelectedObject selected(source.Get(), m_hBackground);
    if (selected.Selected())
        BitBlt(dc, 0, 0, width, height, source.Get(), (width + 1) * column, (height + 1) * row, SRCCOPY);
}

// An empty cell draws nothing. The null fourth argument is what sets this call apart from the one
// in DrawItemNoThumbnail, which passes a marker there and draws as selected in any orientation.
void CMediaThumbWnd::DrawItemContent(HDC dc, const RECT *rect, int cell)
{
    const CFileItem *item = GetVisibleItem(cell);
    if (!item)
        return;
    // The large screen draws the placeholders as selected in either
    // orientation, the others only in portrait.
    const BOOL selected = Ui_GetScreenLayoutClass() == 1 ? TRUE : Ui_IsPortrait();
    Ui_DrawMediaTypeIcon(dc, rect, item->m_strPath, nullptr, item->m_nType, selected);
}

void CMediaThumbWnd::DrawItemNoThumbnail(HDC dc, const RECT *rect, int cell)
{
    if (const CFileItem *item = GetVisibleItem(cell))
        Ui_DrawMediaTypeIcon(dc, rect, item->m_strPath, PACKED_DIB_MARKER_1, item->m_nType, TRUE);
}

// Stacks the folder picture over one line of text, both centred. In a cell from 0 to 80 a picture
// 32 wide starts at x = 24. Without the resource module there is neither picture nor bold font,
// but the caption is still drawn.
void CMediaThumbWnd::DrawFolderCaption(const THUMB_CELL_TEXT *text)
{
    if (!text)
        return;
    CResModule *resources = Res_GetProcessModule();
    BitmapHandle folder(resources ? resources->LoadBitmap(IDB_PICKER_FOLDER) : nullptr);
    const SIZE size = ThumbBitmapSize(folder.Get());
    const RECT &r = text->rect;
    Ui_DrawTransparentBitmap(text->hdc, (r.left + r.right - size.cx) / 2, r.top, folder.Get(), kThumbFolderKey);

    FontHandle bold(resources ? resources->CreateFont(kThumbCaptionFontKind, TRUE, kThumbCaptionFontPoints, FALSE) : nullptr);
    // The font holder is declared first and so goes last; a font must not be deleted while it is
    // still selected into a DC.
    SelectedObject font(text->hdc, bold.Get());
    // A focused cell is painted in the selection colour.
    const BOOL focused = text->cell >= 0 && size_t(text->cell) < m_cells.size() &&
                         GetFocus() == m_cells[size_t(text->cell)]->m_hWnd;
    SetTextColor(text->hdc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // The text starts a scaled two units under the picture and is cut with an ellipsis at the
    // cell's right edge. DT_NOPREFIX keeps an ampersand in a folder name from being taken as an
    // underline mark.
    RECT caption{r.left, r.top + size.cy + Ui_ScaleY(2), r.right, r.bottom};
    Ui_DrawTextEllipsis(text->hdc, &caption, text->text, -1, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

// Draws the photo cell when kind3 is set, otherwise the video cell. The budget given to Fill
// decides between the normal and disabled forms; the cell is drawn either way.
void CMediaThumbWnd::DrawSpecialEntry(const THUMB_CELL_TEXT *text, BOOL kind3)
{
    CResModule *resources = Res_GetProcessModule();
    if (!text || !resources)
        return;
    const BOOL possible = MediaPicker_CanCapture(m_dwSizeBudget, !kind3);
    UINT icon;
    int element;
    if (kind3) {
        icon = possible ? IDI_MEDIA_TAKE_PHOTO : IDI_MEDIA_TAKE_PHOTO_OFF;
        element = possible ? kThumbElementTakePhoto : kThumbElementTakePhotoOff;
    } else {
        icon = possible ? IDI_MEDIA_RECORD_VIDEO : IDI_MEDIA_RECORD_VIDEO_OFF;
        element = possible ? kThumbElementRecordVideo : kThumbElementRecordVideoOff;
    }
    const RECT &r = text->rect;
    // Only the icon size is scaled, as the rectangle is already in pixels: in a cell from 0 to 100
    // an icon scaled to 32 starts at 34.
    const POINT centred{(r.left + r.right - Ui_ScaleX(kThumbCaptureIconUnits)) / 2,
                        (r.top + r.bottom - Ui_ScaleY(kThumbCaptureIconUnits)) / 2};
    resources->DrawElementIcon(element, icon, centred, text->hdc, r.left, r.top);
}

// Items with a DRM state of 0 get no mark. For a marked item the rights are asked again and stored
// in the item; nothing here clears m_bMark, so that check is repeated at each paint of the cell.
void CMediaThumbWnd::DrawCellOverlay(HDC dc, const RECT *rect, int cell)
{
    CFileItem *item = GetVisibleItem(cell);
    if (!item || !rect || item->m_nDrmState == 0)
        return;
    // A played or previewed item may have used up its rights.
    if (item->m_bMark)
        item->m_bUsable = Drm_CanUse(ThumbItemPath(m_pList, item));
    // At a scale of 1 the inset is 18, so in a cell ending at 100 by 90 the icon starts at 82 by
    // 72 and leaves two pixels free on both sides.
    const int inset = kThumbDrmMarkUnits + kThumbDrmMarkMargin;
    Ui_DrawSmallIconResource(dc, item->m_bUsable ? IDI_SLIDEITEM_DRM_USABLE : IDI_SLIDEITEM_DRM_LOCKED,
                             rect->right - Ui_ScaleX(inset), rect->bottom - Ui_ScaleY(inset));
}

// Handles a focus move made by pen, with tap in screen coordinates, or without one, when tap is
// null. A hold is found either by the shell's recogniser or by a GID_HOLD code while the gesture
// library is loaded. The picker hears of the selection before the menu opens, so it already knows
// the item when a command arrives.
void CMediaThumbWnd::OnFocusChanged(const POINT *tap, int code)
{
    const HWND picker = Picker();
    if (tap) {
        POINT client = *tap;
        ScreenToClient(m_hWnd, &client);
        SHRGINFO gesture{};
        gesture.cbSize = sizeof gesture;
        gesture.hwndClient = m_hWnd;
        gesture.ptDown = client;
        gesture.dwFlags = SHRG_RETURNCMD;
        const bool held =
            SHRecognizeGesture(&gesture) == GN_CONTEXTMENU || (code == GID_HOLD && Gesture_LoadedGlobal());
        if (held) {
            // A hold is no tap: the pen's release chooses nothing.
            if (size_t(m_nFocused) < m_cells.size())
                m_cells[size_t(m_nFocused)]->m_rcPressed = RECT{};
            ::SendMessageW(picker, WM_MMS_SELECTION_CHANGED, 0, 0);
            // Fetched after the picker has handled the message, which may have changed the list.
            // Folder and camera cells get no menu.
            const CFileItem *item = GetCurrentItem();
            if (item && item->m_nEntryKind == FILE_ENTRY_FILE)
                TrackContextMenu(*item, *tap);
            return;
        }
    }
    ::SendMessageW(picker, WM_MMS_SELECTION_CHANGED, 0, 0);
    // The focused cell has no item although the list was not known to be empty, so the notice is
    // due. Testing m_bEmpty first limits this to one repaint.
    if (!GetCurrentItem() && !m_bEmpty) {
        m_bEmpty = TRUE;
        InvalidateRect(nullptr, TRUE);
    }
}

void CMediaThumbWnd::TrackContextMenu(const CFileItem &item, POINT screen)
{
    // Loaded for each hold: the rules below only take an item away and
    // rename one, and the next file held may need them back.
    if (m_hContextMenu)
        DestroyMenu(m_hContextMenu);
    CResModule *resources = Res_GetProcessModule();
    m_hContextMenu = resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr;
    // The popup belongs to the loaded menu and goes with it, so only m_hContextMenu is ever
    // destroyed.
    HMENU popup = m_hContextMenu ? GetSubMenu(m_hContextMenu, IDM_FORMS_CONTEXT_MEDIA_FILE) : nullptr;
    if (!popup)
        return;
    if (ThumbPlaysAsPreview(item.m_nType))
        Ui_SetMenuItemText(popup, IDM_MEDIA_PREVIEW, Res_LoadUiString(IDS_TIP_PLAY));
    // The preview entry already stands for playing, and this window's own message table has no
    // entry for IDM_MEDIA_PLAY.
    RemoveMenu(popup, IDM_MEDIA_PLAY, MF_BYCOMMAND);
    // Without a returned command the choice comes to this window as a
    // posted WM_COMMAND, after the hold that opened the menu is done.
    TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, m_hWnd, nullptr);
}

void CMediaThumbWnd::OnItemActivate()
{
    const CFileItem *item = GetCurrentItem();
    if (!item)
        return;
    const HWND picker = Picker();
    if (item->m_nEntryKind == FILE_ENTRY_FOLDER) {
        // The message carries a bare pointer into this local string, so it must be sent and not
        // posted: the string has to live until the picker is done. Nothing of the item is read
        // afterwards, since opening a folder may replace the list.
        const CString path = ThumbItemPath(m_pList, item);
        ::SendMessageW(picker, WM_MMS_PICKER_OPEN_FOLDER, 0, LPARAM(static_cast<LPCWSTR>(path)));
        return;
    }
    ::SendMessageW(picker, WM_MMS_SELECTION_CHANGED, 0, 0);
    ::PostMessageW(picker, WM_COMMAND, IDM_MEDIA_CHOOSE, 0);
}

// The window does not keep the focus itself but hands it to the cell that had it last.
LRESULT CMediaThumbWnd::OnSetFocusMsg(WPARAM, LPARAM)
{
    FocusItem(m_nFocused);
    return 0;
}

LRESULT CMediaThumbWnd::OnChoose(WPARAM, LPARAM)
{
    ::PostMessageW(Picker(), WM_COMMAND, IDM_MEDIA_CHOOSE, 0);
    return 0;
}

LRESULT CMediaThumbWnd::OnPreview(WPARAM, LPARAM)
{
    // Posted messages arrive in order, so the picker gets the mark before the preview command.
    const HWND picker = Picker();
    ::PostMessageW(picker, WM_MMS_MARK_CURRENT_ITEM, 0, 0);
    ::PostMessageW(picker, WM_COMMAND, IDM_MEDIA_PICKER_PREVIEW, 0);
    return 0;
}

LRESULT CMediaThumbWnd::OnProperties(WPARAM, LPARAM)
{
    const CFileItem *item = GetCurrentItem();
    if (!item || item->m_nEntryKind != FILE_ENTRY_FILE)
        return 0;
    // Path and type are copied, because the item may be gone by the time the dialog closes.
    const CString path = ThumbItemPath(m_pList, item);
    const MEDIA_TYPE type = item->m_nType;
    const BOOL media = ThumbPlaysAsPreview(type);
    // Other types have no dialog. This return must stay ahead of hiding the picker, which would
    // otherwise remain hidden.
    if (!media && Media_Kind(type) != MEDIA_KIND_PICTURE)
        return 0;
    // The picker steps aside while the dialog runs over it.
    const HWND picker = Picker();
    ::ShowWindow(picker, SW_HIDE);
    if (media)
        CMediaPropsDlg::Show(path, m_hWnd, type);
    else
        CImagePropsDlg::Show(path, Res_GetStringModule(), m_hWnd, type);
    // If the form, the picker or this window went while the dialog was open, there is nothing left
    // to show or refresh.
    if (!ThumbFormAlive() || !::IsWindow(picker) || !IsWindow())
        return 0;
    ::ShowWindow(picker, SW_SHOW);
    Refresh();
    return 0;
}

LRESULT CMediaThumbWnd::OnDelete(WPARAM, LPARAM)
{
    // Only a file: a folder would go with all it holds.
    const CFileItem *item = GetCurrentItem();
    if (!item || item->m_nEntryKind != FILE_ENTRY_FILE)
        return 0;
    // The wording follows the type given to Fill, not that of the file, so all files in one pick
    // get the same question.
    const uint32_t kind = Media_Kind(m_nType);
    UINT question = IDS_MEDIA_DELETE_FILE;
    if (kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_VIDEO)
        question = IDS_MEDIA_DELETE_PICTURE;
    else if (kind == MEDIA_KIND_SOUND)
        question = IDS_MEDIA_DELETE_SOUND;
    if (Ui_MessageBoxId(m_hWnd, question, MB_YESNO | MB_ICONQUESTION) != IDYES || !ThumbFormAlive() || !IsWindow())
        return 0;
    // What the grid deletes is what has the focus now, which the list may
    // have changed while the question was open.
    const CFileItem *focused = GetCurrentItem();
    if (!focused || focused->m_nEntryKind != FILE_ENTRY_FILE)
        return 0;
    if (!DeleteFocusedItem(TRUE))
        Ui_MessageBoxId(m_hWnd, IDS_MEDIA_NOT_DELETED, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// ---- Adapter ---------------------------------------------------------------------------

BOOL CMediaThumbView::Create(HINSTANCE module, HWND parent, const RECT &rect)
{
    // The old window is destroyed before the new one is made. A single reset with the new object
    // would construct that first and have both alive for a moment. A failed allocation leaves
    // null, and Create returns FALSE.
    m_pWnd.reset();
    m_pWnd.reset(new (std::nothrow) CMediaThumbWnd);
    return m_pWnd && m_pWnd->Create(module, parent, &rect);
}

BOOL CMediaThumbView::Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget)
{
    return m_pWnd && m_pWnd->Fill(files, selection, type, sizeBudget);
}

// Like Fill and Move, this can be called before Create: without a window there is no item, no fill
// and no move.
CFileItem *CMediaThumbView::GetCurrentItem()
{
    return m_pWnd ? m_pWnd->GetCurrentItem() : nullptr;
}

void CMediaThumbView::Move(const RECT &rect)
{
    if (m_pWnd)
        m_pWnd->Move(&rect);
}
