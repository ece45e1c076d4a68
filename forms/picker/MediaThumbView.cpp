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
constexpr int kCaptionFontKind = 1;
constexpr int kCaptionFontPoints = 12;
// The transparent colour of the folder picture.
constexpr COLORREF kFolderKey = RGB(255, 0, 255);
// The DRM mark: a 16-unit icon two units inside the cell's bottom-right
// corner.
constexpr int kDrmMarkUnits = 16;
constexpr int kDrmMarkMargin = 2;

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0)
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

CString PathOf(const CFileList *list, const CFileItem *item)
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
    MsgMap_Command<&CMediaThumbWnd::OnChoose>(IDM_PICKER_SELECT),
    MsgMap_End(),
};

const MSGMAP CMediaThumbWnd::s_messageMap = {&CThumbWnd::s_messageMap, kMediaThumbWndEntries};

// A vertical scroll bar, and cells parted by grid lines rather than framed.
CMediaThumbWnd::CMediaThumbWnd() : CThumbWnd(TRUE, FALSE) {}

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

BOOL CMediaThumbWnd::Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget)
{
    m_dwSizeBudget = sizeBudget;
    m_nType = type;
    m_bEmpty = !files || files->GetCount() == 0;
    InvalidateRect(nullptr, TRUE);
    return SetFileList(files, selection, kThumbCellInset, TRUE);
}

CFileItem *CMediaThumbWnd::GetCurrentItem()
{
    return GetVisibleItem(m_nFocused);
}

void CMediaThumbWnd::Move(const RECT *rect)
{
    LoadBackground();
    CThumbWnd::Move(rect);
}

BOOL CMediaThumbWnd::OnDraw(HDC dc, PAINTSTRUCT *)
{
    RECT client;
    GetClientRect(&client);
    Ui_DrawBitmap(dc, m_hBackground, &client, FALSE);
    int width, height;
    GetCellSize(&width, &height);
    DrawGridLines(dc, &client, width, height);
    return TRUE;
}

// The piece of the background under the cell, so that the cells and the
// lines between them show one picture.
void CMediaThumbWnd::DrawUnfocusedBackground(HDC dc, int cell)
{
    if (!m_hBackground || !m_pPager || m_pPager->m_nColumns < 1 || cell < 0)
        return;
    int width, height;
    GetCellSize(&width, &height);
    const int row = cell / m_pPager->m_nColumns, column = cell % m_pPager->m_nColumns;
    MemoryDc source(CreateCompatibleDC(dc));
    SelectedObject selected(source.Get(), m_hBackground);
    if (selected.Selected())
        BitBlt(dc, 0, 0, width, height, source.Get(), (width + 1) * column, (height + 1) * row, SRCCOPY);
}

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

void CMediaThumbWnd::DrawFolderCaption(const THUMB_CELL_TEXT *text)
{
    if (!text)
        return;
    CResModule *resources = Res_GetProcessModule();
    BitmapHandle folder(resources ? resources->LoadBitmap(IDB_PICKER_FOLDER) : nullptr);
    const SIZE size = BitmapSize(folder.Get());
    const RECT &r = text->rect;
    Ui_DrawTransparentBitmap(text->hdc, (r.left + r.right - size.cx) / 2, r.top, folder.Get(), kFolderKey);

    FontHandle bold(resources ? resources->CreateFont(kCaptionFontKind, TRUE, kCaptionFontPoints, FALSE) : nullptr);
    SelectedObject font(text->hdc, bold.Get());
    // A focused cell is painted in the selection colour.
    const BOOL focused = text->cell >= 0 && size_t(text->cell) < m_cells.size() &&
                         GetFocus() == m_cells[size_t(text->cell)]->m_hWnd;
    SetTextColor(text->hdc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT caption{r.left, r.top + size.cy + Ui_ScaleY(2), r.right, r.bottom};
    Ui_DrawTextEllipsis(text->hdc, &caption, text->text, -1, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
}

void CMediaThumbWnd::DrawCellOverlay(HDC dc, const RECT *rect, int cell)
{
    CFileItem *item = GetVisibleItem(cell);
    if (!item || !rect || item->m_nDrmState == 0)
        return;
    // A played or previewed item may have used up its rights.
    if (item->m_bMark)
        item->m_bUsable = Drm_CanUse(PathOf(m_pList, item));
    const int inset = kDrmMarkUnits + kDrmMarkMargin;
    Ui_DrawSmallIconResource(dc, item->m_bUsable ? IDI_SLIDEITEM_DRM_USABLE : IDI_SLIDEITEM_DRM_LOCKED,
                             rect->right - Ui_ScaleX(inset), rect->bottom - Ui_ScaleY(inset));
}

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
            return;
        }
    }
    ::SendMessageW(picker, WM_MMS_SELECTION_CHANGED, 0, 0);
    if (!GetCurrentItem() && !m_bEmpty) {
        m_bEmpty = TRUE;
        InvalidateRect(nullptr, TRUE);
    }
}

void CMediaThumbWnd::OnItemActivate()
{
    const CFileItem *item = GetCurrentItem();
    if (!item)
        return;
    const HWND picker = Picker();
    if (item->m_nEntryKind == FILE_ENTRY_FOLDER) {
        const CString path = PathOf(m_pList, item);
        ::SendMessageW(picker, WM_MMS_PICKER_OPEN_FOLDER, 0, LPARAM(static_cast<LPCWSTR>(path)));
        return;
    }
    ::SendMessageW(picker, WM_MMS_SELECTION_CHANGED, 0, 0);
    ::PostMessageW(picker, WM_COMMAND, IDM_PICKER_SELECT, 0);
}

LRESULT CMediaThumbWnd::OnSetFocusMsg(WPARAM, LPARAM)
{
    FocusItem(m_nFocused);
    return 0;
}

LRESULT CMediaThumbWnd::OnChoose(WPARAM, LPARAM)
{
    ::PostMessageW(Picker(), WM_COMMAND, IDM_PICKER_SELECT, 0);
    return 0;
}

// ---- Adapter ---------------------------------------------------------------------------

BOOL CMediaThumbView::Create(HINSTANCE module, HWND parent, const RECT &rect)
{
    m_pWnd.reset();
    m_pWnd.reset(new (std::nothrow) CMediaThumbWnd);
    return m_pWnd && m_pWnd->Create(module, parent, &rect);
}

BOOL CMediaThumbView::Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget)
{
    return m_pWnd && m_pWnd->Fill(files, selection, type, sizeBudget);
}

CFileItem *CMediaThumbView::GetCurrentItem()
{
    return m_pWnd ? m_pWnd->GetCurrentItem() : nullptr;
}

void CMediaThumbView::Move(const RECT &rect)
{
    if (m_pWnd)
        m_pWnd->Move(&rect);
}
