/*
 * Shows a file list as a page of child windows, one per cell, that scrolls by whole rows. The
 * pager holds the list and the first visible row and turns a cell into a list index; the grid owns
 * the pager and the cells and keeps the focused cell's number on the page. Cells look up their
 * item through the grid and forward keys to it; the grid then moves the pager, updates the scroll
 * bar, lays the cells out again and moves the focus, in that order. Create must come before
 * SetFileList, whose first call makes the cells that later lists and shapes reuse.
 */
#include "forms/toolkit/ThumbWnd.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/MediaTypes.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/GestureInfo.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"

namespace {

constexpr COLORREF kGridLineColor = 0xC0C0C0;
constexpr COLORREF kFrameColor = 0xC0C0C0;
constexpr COLORREF kMarkedFrameColor = RGB(255, 0, 0);
constexpr COLORREF kFocusFrameColor = RGB(0, 0, 255);

bool IsVideo(const CFileItem *item)
{
    return item && Media_Kind(item->m_nType) == MEDIA_KIND_VIDEO;
}

// A region of the rectangle; an empty one for a rectangle without area,
// which CreateRectRgn would otherwise turn round.
HRGN RegionOf(const RECT &r)
{
    // The caller deletes the region, the empty one included.
    return Ui_IsRectEmpty(&r) ? CreateRectRgn(0, 0, 0, 0) : CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

// Fills the part of rect that lies in region.
void FillClipped(HDC dc, HRGN region, const RECT &rect, HBRUSH brush)
{
    HRGN part = RegionOf(rect);
    if (!part)
        return;
    // CombineRgn returns ERROR (0) or NULLREGION (1) when there is nothing to fill, so only larger
    // results are painted. The region may serve as both source and target.
    if (CombineRgn(part, part, region, RGN_AND) > NULLREGION)
        FillRgn(dc, part, brush);
    DeleteObject(part);
}

// The last component of an item's path, a trailing backslash removed
// first: a sub-folder's caption, a file's or folder's name.
CString LastPathComponent(const CFileList *list, const CFileItem *item)
{
    // With "\DCIM\100\" the trailing backslash goes first and "100" is left. Without any backslash
    // ReverseFind gives -1, so Mid starts at 0 and returns the whole path.
    CString path;
    CFileItem::GetPath(list, &path, item);
    while (!path.IsEmpty() && path[path.GetLength() - 1] == u'\\')
        path = path.Left(path.GetLength() - 1);
    return path.Mid(path.ReverseFind(u'\\') + 1);
}

// What a person reads on a cell showing the item.
CString CellName(const CFileList *list, const CFileItem *item)
{
    switch (item->m_nEntryKind) {
    case FILE_ENTRY_PARENT:
        return CString(u"..");
    case FILE_ENTRY_FILE:
    case FILE_ENTRY_FOLDER:
        return LastPathComponent(list, item);
    case FILE_ENTRY_TAKE_PHOTO:
        return Res_LoadUiString(IDS_MEDIA_TAKE_PHOTO);
    case FILE_ENTRY_RECORD_VIDEO:
        return Res_LoadUiString(IDS_MEDIA_RECORD_VIDEO);
    default:
        return CString();
    }
}

}  // namespace

// ---- Pager -------------------------------------------------------------------------

CGridPager::CGridPager(int rows, int columns) : m_nRows(rows), m_nColumns(columns) {}

// A negative row is ignored. A row past the end is stored, but GetFirstRow puts it back to 0 when
// it is next read.
void CGridPager::SetFirstRow(int row)
{
    if (row >= 0)
        m_nFirstRow = row;
}

// Returns the rows really moved, which may be fewer than n. Callers take 0 as "nothing changed"
// and skip the new layout.
int CGridPager::ScrollUp(int n)
{
    int first = GetFirstRow();
    if (n < 0 || first == 0)
        return 0;
    m_nFirstRow = std::max(first - n, 0);
    return first - m_nFirstRow;
}

// The last allowed first row is the one that puts the list's last row at the bottom of the page.
// With 10 rows, 4 of them visible, that is 6: from row 5, ScrollDown(4) stops at 6 and returns 1.
// A list shorter than the page gives a limit of 0 or less and does not move.
int CGridPager::ScrollDown(int n)
{
    int first = GetFirstRow();
    int last = GetRowCount() - m_nRows;
    if (n < 0 || first >= last)
        return 0;
    m_nFirstRow = std::min(first + n, last);
    return m_nFirstRow - first;
}

BOOL CGridPager::SetList(CFileList *list, int index)
{
    if (!list)
        return FALSE;
    m_pList = list;
    m_nFirstRow = 0;
    // For a bad index the list is kept all the same and shown from the top; only the result says
    // FALSE. For a good one, take 4 rows of 3 columns and index 14: 14 / 3 - 4 + 1 = 1, so the
    // page shows items 3 to 14 with 14 in its last cell.
    if (index < 0 || index >= list->GetCount() || m_nColumns < 1)
        return FALSE;
    // The smallest first row that shows index on the page's last row.
    if (index >= m_nRows * m_nColumns)
        m_nFirstRow = index / m_nColumns - m_nRows + 1;
    return TRUE;
}

// Corrects the stored row as it reads it: back to 0 when the row lies past the end or the whole
// list fits on one page. Items can be removed at any time, so the other methods go through this
// rather than trust m_nFirstRow.
int CGridPager::GetFirstRow()
{
    int count = m_pList ? m_pList->GetCount() : 0;
    if (m_nFirstRow < 0 || m_nFirstRow * m_nColumns >= count || count <= m_nRows * m_nColumns)
        m_nFirstRow = 0;
    return m_nFirstRow;
}

int CGridPager::GetRowCount() const
{
    if (!m_pList || m_nColumns < 1)
        return 0;
    // Rounds up so that a part-filled last row counts: 13 items in 3 columns give (13 + 2) / 3 = 5
    // rows.
    return (m_pList->GetCount() + m_nColumns - 1) / m_nColumns;
}

CFileItem *CGridPager::GetItemAt(int row, int column)
{
    // Cells outside the page are refused even where the list has an item for them. LayoutCells
    // relies on this to hide the cells a smaller shape leaves over.
    if (!m_pList || row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns)
        return nullptr;
    return m_pList->GetItem((GetFirstRow() + row) * m_nColumns + column);
}

void CGridPager::Setup(int rows, int columns, int index)
{
    m_nRows = rows;
    m_nColumns = columns;
    if (m_pList)
        SetList(m_pList, index);
}

// Returns the page cell that should take the focus, or -1 when nothing was removed. An emptied
// list gives 0. With deleteFile the disk comes first, so a failed deletion keeps the entry in the
// list; entries that are neither file nor folder cannot be deleted that way and give -1.
int CGridPager::DeleteItemAt(int row, int column, BOOL deleteFile)
{
    CFileItem *item = GetItemAt(row, column);
    if (!item)
        return -1;
    if (deleteFile) {
        CString path;
        CFileItem::GetPath(m_pList, &path, item);
        BOOL deleted = FALSE;
        if (item->m_nEntryKind == FILE_ENTRY_FILE)
            deleted = File_Delete(path);
        else if (item->m_nEntryKind == FILE_ENTRY_FOLDER)
            deleted = File_DeleteTree(path);
        if (!deleted)
            return -1;
    }
    // The index is taken before the scroll below, which changes the first row it is computed from.
    // Example: 2 rows of 3 columns, 10 items, first row 2, the last item removed. 9 items are
    // left, the page would end in an empty row, so the first row becomes 1, and the focus goes to
    // item 8 in cell 8 - 3 = 5.
    int index = (GetFirstRow() + row) * m_nColumns + column;
    int left = m_pList->GetCount() - 1;
    // A page that would end in an empty row shows one row more above; rows
    // still below the page keep it where it is.
    if (left % m_nColumns == 0 && GetFirstRow() + m_nRows > left / m_nColumns)
        ScrollUp(1);
    // The removal follows the scroll: on a page of one row GetFirstRow would otherwise find the
    // row past the end and jump to the top instead of one row up.
    m_pList->RemoveAt(index);
    if (left == 0)
        return 0;
    // The item that takes the removed one's place, or the one before it when
    // it was the last; wherever the scroll put it.
    int next = index < left ? index : index - 1;
    return next - GetFirstRow() * m_nColumns;
}

// ---- Cell ----------------------------------------------------------------------------

const MSGMAP_ENTRY kThumbnailEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CThumbnail::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CThumbnail::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CThumbnail::OnLButtonDown>(WM_LBUTTONDOWN),
    // A second tap soon after the first, on a cell that took over the
    // handle of the one tapped first, is a tap all the same.
    MsgMap_Message<&CThumbnail::OnLButtonDown>(WM_LBUTTONDBLCLK),
    MsgMap_Message<&CThumbnail::OnLButtonUp>(WM_LBUTTONUP),
    MsgMap_Message<&CThumbnail::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CThumbnail::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CThumbnail::OnGetDlgCode>(WM_GETDLGCODE),
    MsgMap_Message<&CThumbnail::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CThumbnail::OnGesture>(WM_GESTURE),
    MsgMap_End(),
};

const MSGMAP CThumbnail::s_messageMap = {&CBaseWnd::s_messageMap, kThumbnailEntries};

CThumbnail::CThumbnail() = default;

const MSGMAP *CThumbnail::GetMessageMap() const
{
    return &s_messageMap;
}

// The window is created without WS_VISIBLE; the grid shows it once it has an item for the cell.
BOOL CThumbnail::Create(CThumbWnd *grid, int cellIndex, const RECT *rect, HINSTANCE instance, int inset)
{
    if (!grid || !rect)
        return FALSE;
    m_pGrid = grid;
    m_cellIndex = cellIndex;
    m_inset = inset;
    return CBaseWnd::Create(THUMBNAIL_CLASS, u"", WS_CHILD, rect->left, rect->top, rect->right - rect->left,
                            rect->bottom - rect->top, instance, grid->m_hWnd, nullptr, HBRUSH(-1));
}

void CThumbnail::MoveToRect(RECT *rect)
{
    if (rect && IsWindow())
        MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
}

// The item is looked up on each call and not stored, so a scroll or a deletion changes what the
// cell shows without touching the cell. Only m_entryKind and the window text are copies, and
// TakeItem has to renew those.
CFileItem *CThumbnail::Item() const
{
    return m_pGrid ? m_pGrid->GetVisibleItem(m_cellIndex) : nullptr;
}

void CThumbnail::GetContentRect(RECT *rect)
{
    GetClientRect(rect);
    rect->left += m_inset;
    rect->top += m_inset;
    // An inset larger than the cell leaves an empty rectangle, not an inverted one.
    rect->right = std::max(rect->right - m_inset, rect->left);
    rect->bottom = std::max(rect->bottom - m_inset, rect->top);
}

PACKED_DIB *CThumbnail::LoadThumbnail(const RECT *rect)
{
    CFileItem *item = Item();
    // The cast gives null for a missing item too, so this one test also covers the empty cell.
    auto *thumbItem = dynamic_cast<CThumbItem *>(item);
    if (!thumbItem || item->m_nEntryKind != FILE_ENTRY_FILE)
        return nullptr;
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    // A video's picture leaves room for the film strip above and below.
    if (IsVideo(item))
        height = height * 5 / 7;
    if (width <= 0 || height <= 0)
        return nullptr;
    return thumbItem->GetThumbnail(width, height);
}

// Centres the picture at its own size, cut down to the content where it is larger. The height of a
// top-down DIB is negative, hence the absolute value.
void CThumbnail::PictureBox(const RECT &content, const PACKED_DIB *dib, RECT *box) const
{
    int width = std::min<int>(content.right - content.left, dib->header.biWidth);
    int height = std::min<int>(content.bottom - content.top, std::abs(dib->header.biHeight));
    box->left = content.left + (content.right - content.left - width) / 2;
    box->top = content.top + (content.bottom - content.top - height) / 2;
    box->right = box->left + width;
    box->bottom = box->top + height;
}

// The frame is 2 pixels thick and lies 1 pixel inside the client edge. The focus frame covers the
// same pixels, so drawn later it replaces the grey one.
void CThumbnail::DrawFrame(HDC dc, COLORREF color)
{
    RECT r;
    GetClientRect(&r);
    r.left += 1;
    r.top += 1;
    r.right -= 1;
    r.bottom -= 1;
    if (Ui_IsRectEmpty(&r))
        return;
    BrushHandle brush(CreateSolidBrush(color));
    const RECT sides[] = {
        {r.left, r.top, r.right, r.top + 2},
        {r.left, r.bottom - 2, r.right, r.bottom},
        {r.left, r.top, r.left + 2, r.bottom},
        {r.right - 2, r.top, r.right, r.bottom},
    };
    for (const RECT &side : sides)
        FillRect(dc, &side, brush.Get());
}

void CThumbnail::DrawFocusFrame(HDC dc)
{
    CFileItem *item = Item();
    DrawFrame(dc, item && item->m_bMark == 1 ? kMarkedFrameColor : kFocusFrameColor);
}

// Chooses by m_entryKind, the copy made by TakeItem, so TakeItem must have run for the current
// item. A file with a valid picture is drawn here; captions and the remaining cases go to the
// grid's hooks.
void CThumbnail::DrawContent(HDC dc)
{
    CFileItem *item = Item();
    if (!item)
        return;
    RECT content;
    GetContentRect(&content);
    PACKED_DIB *thumb = LoadThumbnail(&content);
    // LoadThumbnail may return null or a marker value that is no real pointer, so Dib_IsValid has
    // to come before any access to the header.
    if (m_entryKind == FILE_ENTRY_FILE && Dib_IsValid(thumb)) {
        RECT box;
        PictureBox(content, thumb, &box);
        // The background first: a derived class may paint its whole cell.
        HRGN rest = RegionOf(content);
        HRGN picture = RegionOf(box);
        // Leaves only the border around the picture for the background. If the picture's region
        // could not be made, the whole content is painted and the picture still goes on top.
        if (rest && picture)
            CombineRgn(rest, rest, picture, RGN_DIFF);
        m_pGrid->DrawCellBackground(dc, rest, m_hWnd, m_cellIndex);
        for (HRGN r : {rest, picture})
            if (r)
                DeleteObject(r);
        Dib_DrawScaled(dc, &box, thumb);
        return;
    }
    HRGN all = RegionOf(content);
    m_pGrid->DrawCellBackground(dc, all, m_hWnd, m_cellIndex);
    if (all)
        DeleteObject(all);
    THUMB_CELL_TEXT text{dc, CString(), m_cellIndex, content};
    switch (m_entryKind) {
    case FILE_ENTRY_FOLDER:
        text.text = LastPathComponent(m_pGrid->m_pList, item);
        m_pGrid->DrawFolderCaption(&text);
        break;
    case FILE_ENTRY_PARENT:
        text.text = u"..";
        m_pGrid->DrawFolderCaption(&text);
        break;
    case FILE_ENTRY_TAKE_PHOTO:
    case FILE_ENTRY_RECORD_VIDEO:
        m_pGrid->DrawSpecialEntry(&text, m_entryKind == FILE_ENTRY_TAKE_PHOTO);
        break;
    default:
        // Marker 1 has a hook of its own; null and other invalid values go to DrawItemContent.
        if (thumb == PACKED_DIB_MARKER_1)
            m_pGrid->DrawItemNoThumbnail(dc, &content, m_cellIndex);
        else
            m_pGrid->DrawItemContent(dc, &content, m_cellIndex);
        break;
    }
}

// Draws the whole cell, off screen when possible. The focus state is a parameter because the focus
// handlers and FocusItem paint for a state they already know, in FocusItem's case before the focus
// has moved.
void CThumbnail::Paint(HDC dc, BOOL focused)
{
    if (!m_pGrid || !IsWindow())
        return;
    RECT client;
    GetClientRect(&client);
    if (Ui_IsRectEmpty(&client))
        return;
    int width = client.right, height = client.bottom;
    MemoryDc memory(CreateCompatibleDC(dc));
    // The bitmap is made compatible with dc, not with the memory DC: a new memory DC holds a
    // monochrome bitmap and would give another one. These three locals are destroyed in reverse
    // order, so their sequence matters, since a bitmap must leave its DC before it is deleted.
    BitmapHandle bitmap(memory ? CreateCompatibleBitmap(dc, width, height) : nullptr);
    SelectedObject selected(memory.Get(), bitmap.Get());
    // When memory is short the cell is drawn straight to the window, and the copy at the end is
    // left out.
    HDC target = selected.Selected() ? memory.Get() : dc;
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (m_cellMode) {
        FillRect(target, &client, white);
        DrawFrame(target, kFrameColor);
        if (focused)
            DrawFocusFrame(target);
    } else if (focused) {
        // FillRect takes a system colour index plus one in place of a brush handle.
        FillRect(target, &client, HBRUSH(uintptr_t(COLOR_HIGHLIGHT + 1)));
    } else {
        FillRect(target, &client, white);
        m_pGrid->DrawUnfocusedBackground(target, m_cellIndex);
    }
    SetBkMode(target, TRANSPARENT);
    DrawContent(target);
    m_pGrid->DrawCellOverlay(target, &client, m_cellIndex);
    if (selected.Selected())
        BitBlt(dc, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
}

// Has to run whenever the cell's item changes. Null clears the window text but leaves m_entryKind
// as it was; drawing stops earlier in that case, because it looks the item up first.
void CThumbnail::TakeItem(CFileItem *item)
{
    if (item)
        m_entryKind = int(item->m_nEntryKind);
    SetWindowTextW(m_hWnd, item && m_pGrid ? CellName(m_pGrid->m_pList, item) : CString());
}

BOOL CThumbnail::OnDraw(HDC dc, PAINTSTRUCT *)
{
    Paint(dc, GetFocus() == m_hWnd);
    return TRUE;
}

// The keyboard focus sits on a cell, yet the grid does the navigation, so keys are passed up. The
// send is synchronous and may run a hook of the grid, so nothing of the cell is used after it.
LRESULT CThumbnail::OnKeyDown(WPARAM wParam, LPARAM lParam)
{
    if (m_pGrid)
        ::SendMessageW(m_pGrid->m_hWnd, WM_KEYDOWN, wParam, lParam);
    return 0;
}

LRESULT CThumbnail::OnKeyUp(WPARAM wParam, LPARAM lParam)
{
    if (m_pGrid)
        ::SendMessageW(m_pGrid->m_hWnd, WM_KEYUP, wParam, lParam);
    return 0;
}

// For a real press wParam holds the key flags; OnGesture calls this with the gesture id instead,
// and OnFocusChanged receives whichever it was. The point is in client coordinates in both cases.
LRESULT CThumbnail::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    // Under the gesture interface a tap arrives as a gesture, after the pen
    // went up: the plain press is not one.
    if (Gesture_LoadedGlobal() && wParam != GID_HOLD && wParam != GID_SELECT)
        return 0;
    // SetFocus runs OnSetFocus before it returns, so the grid already counts this cell as focused
    // when the hook is called. The pressed rectangle is stored before the hook as well, while the
    // cell surely exists.
    SetFocus();
    if (m_clickEnabled)
        GetWindowRect(&m_rcPressed);
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(m_hWnd, &point);
    // The hook may end the grid and this cell with it.
    m_pGrid->OnFocusChanged(&point, int(wParam));
    return 0;
}

LRESULT CThumbnail::OnLButtonUp(WPARAM, LPARAM lParam)
{
    // Taking the rectangle and clearing it in one step lets a press activate the item once at
    // most, and a release without a press does nothing. Both the rectangle and the point are in
    // screen coordinates; the right and bottom edges are outside.
    RECT pressed = std::exchange(m_rcPressed, RECT{});
    if (!m_clickEnabled || Ui_IsRectEmpty(&pressed))
        return 0;
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(m_hWnd, &point);
    if (point.x >= pressed.left && point.x < pressed.right && point.y >= pressed.top && point.y < pressed.bottom)
        m_pGrid->OnItemActivate();
    return 0;
}

LRESULT CThumbnail::OnSetFocus(WPARAM wParam, LPARAM lParam)
{
    // MoveFocus sets m_nFocused before it moves the focus and reports the move itself, so this
    // branch is skipped then and the move is not reported twice. The old index is read first
    // because it is computed from m_nFocused.
    if (m_pGrid && m_pGrid->m_nFocused != m_cellIndex) {
        // Focused by a tap or from outside rather than by the grid itself.
        int oldIndex = m_pGrid->GetFocusedItemIndex();
        m_pGrid->m_nFocused = m_cellIndex;
        m_pGrid->NotifyFocusMove(oldIndex, m_pGrid->GetFocusedItemIndex());
    }
    if (HDC dc = GetDC(m_hWnd)) {
        Paint(dc, TRUE);
        ReleaseDC(m_hWnd, dc);
    }
    return DefWindowProc(m_hWnd, WM_SETFOCUS, wParam, lParam);
}

LRESULT CThumbnail::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    if (HDC dc = GetDC(m_hWnd)) {
        Paint(dc, FALSE);
        ReleaseDC(m_hWnd, dc);
    }
    return DefWindowProc(m_hWnd, WM_KILLFOCUS, wParam, lParam);
}

LRESULT CThumbnail::OnGetDlgCode(WPARAM, LPARAM)
{
    // Makes a dialog hand the arrow keys to the cell instead of using them to step between
    // controls.
    return DLGC_WANTARROWS;
}

LRESULT CThumbnail::OnEraseBkgnd(WPARAM wParam, LPARAM lParam)
{
    // Outside cell mode Paint fills the whole client area, so the background is reported as erased
    // and left alone.
    if (!m_cellMode || !m_pGrid)
        return 1;
    RECT content;
    GetContentRect(&content);
    PACKED_DIB *thumb = LoadThumbnail(&content);
    BOOL valid = Dib_IsValid(thumb);
    if (!valid && m_entryKind == FILE_ENTRY_FILE)
        return DefWindowProc(m_hWnd, WM_ERASEBKGND, wParam, lParam);
    RECT client, inner = content;
    GetClientRect(&client);
    // Only the area around the picture is erased, because Paint covers the picture itself; that
    // avoids a white flash under it. Entries other than files use the whole content rectangle as
    // the hole.
    if (valid)
        PictureBox(content, thumb, &inner);
    HDC dc = reinterpret_cast<HDC>(wParam);
    HRGN outside = RegionOf(client);
    HRGN hole = RegionOf(inner);
    if (outside && hole && CombineRgn(outside, outside, hole, RGN_DIFF) != ERROR) {
        FillRgn(dc, outside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        m_pGrid->DrawCellBackground(dc, outside, m_hWnd, m_cellIndex);
    }
    for (HRGN r : {outside, hole})
        if (r)
            DeleteObject(r);
    return 1;
}

LRESULT CThumbnail::OnGesture(WPARAM wParam, LPARAM lParam)
{
    QVR_Global *global = Gesture_LoadedGlobal();
    GESTUREINFO info;
    // A gesture passed to DefWindowProc keeps its handle open, as the system then closes it. Only
    // the branch handled below closes it itself.
    if (!global || !Gesture_Read(global, lParam, &info) || (info.dwID != GID_HOLD && info.dwID != GID_SELECT))
        return DefWindowProc(m_hWnd, WM_GESTURE, wParam, lParam);
    POINT point{info.ptsLocation.x, info.ptsLocation.y};
    ScreenToClient(m_hWnd, &point);
    // The gesture's location is in screen coordinates and is converted above, as OnLButtonDown
    // expects client ones. The hook it calls may end this cell, so the close that follows uses
    // locals only.
    OnLButtonDown(info.dwID, MAKELPARAM(point.x, point.y));
    Gesture_Close(global, lParam);
    return 0;
}

// ---- Grid ------------------------------------------------------------------------------

const MSGMAP_ENTRY kThumbWndEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CThumbWnd::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CThumbWnd::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CThumbWnd::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CThumbWnd::OnGetDlgCode>(WM_GETDLGCODE),
    MsgMap_Message<&CThumbWnd::OnGesture>(WM_GESTURE),
    MsgMap_End(),
};

const MSGMAP CThumbWnd::s_messageMap = {&CBaseWnd::s_messageMap, kThumbWndEntries};

CThumbWnd::CThumbWnd(BOOL hasScrollBar, BOOL cellMode) : m_hasScrollBar(hasScrollBar), m_cellMode(cellMode) {}

CThumbWnd::~CThumbWnd()
{
    // The cells go first because they reach the pager through the grid's GetVisibleItem. The list
    // is left alone: the grid does not own it.
    m_cells.clear();
    delete m_pPager;
    m_pPager = nullptr;
}

const MSGMAP *CThumbWnd::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CThumbWnd::Create(HWND parent, const RECT *rect, HINSTANCE instance, int rows, int columns)
{
    // The pager also marks the grid as created, so a second Create fails. A window that could not
    // be made resets it, and Create may then be tried again. No cells exist until SetFileList.
    if (!rect || m_pPager)
        return FALSE;
    m_hInstance = instance;
    m_pPager = new (std::nothrow) CGridPager(rows, columns);
    if (!m_pPager)
        return FALSE;
    if (!CBaseWnd::Create(THUMB_WND_CLASS, u"", WS_CHILD | WS_VISIBLE, rect->left, rect->top,
                          rect->right - rect->left, rect->bottom - rect->top, instance, parent, nullptr,
                          HBRUSH(-1))) {
        delete m_pPager;
        m_pPager = nullptr;
        return FALSE;
    }
    return TRUE;
}

int CThumbWnd::PageCells() const
{
    return m_pPager ? m_pPager->m_nRows * m_pPager->m_nColumns : 0;
}

// The common guard of the layout and navigation methods. Once it holds, there is a pager, at least
// one cell, and a column count that is fit to divide by.
BOOL CThumbWnd::HasWork() const
{
    return m_pPager && m_pPager->m_nColumns > 0 && !m_cells.empty() && IsWindow();
}

// A client width of 323 with 3 columns gives 107 in cell mode and (323 - 3) / 3 = 106 otherwise,
// the rest going to grid lines. Pixels left over by the division stay unused at the right and
// bottom. A shape without rows or columns gives 0 by 0.
void CThumbWnd::GetCellSize(int *width, int *height)
{
    *width = *height = 0;
    if (!m_pPager || m_pPager->m_nRows < 1 || m_pPager->m_nColumns < 1)
        return;
    RECT client{};
    GetClientRect(&client);
    int rows = m_pPager->m_nRows, columns = m_pPager->m_nColumns;
    if (m_cellMode) {
        *width = client.right / columns;
        *height = client.bottom / rows;
    } else {
        // One pixel of grid line after every cell.
        *width = std::max((client.right - columns) / columns, 0);
        *height = std::max((client.bottom - rows) / rows, 0);
    }
}

void CThumbWnd::GetCellRect(int cell, int cellWidth, int cellHeight, RECT *rect) const
{
    int columns = m_pPager->m_nColumns;
    int column = cell % columns, row = cell / columns;
    // In cell mode each window is a pixel smaller on every side than its share, so neighbours
    // stand 2 pixels apart: with width 107, column 1 runs from 108 to 213. Otherwise a cell is
    // followed by one pixel for the line: with width 106, column 0 ends at 106, the line is at
    // 106, and column 1 starts at 107.
    if (m_cellMode) {
        rect->left = column * cellWidth + 1;
        rect->top = row * cellHeight + 1;
        rect->right = rect->left + std::max(cellWidth - 2, 0);
        rect->bottom = rect->top + std::max(cellHeight - 2, 0);
    } else {
        rect->left = column * (cellWidth + 1);
        rect->top = row * (cellHeight + 1);
        rect->right = rect->left + cellWidth;
        rect->bottom = rect->top + cellHeight;
    }
}

void CThumbWnd::DrawGridLines(HDC dc, const RECT *client, int cellWidth, int cellHeight)
{
    if (!dc || !client || !m_pPager)
        return;
    PenHandle pen(CreatePen(PS_SOLID, 1, kGridLineColor));
    SelectedObject selected(dc, pen.Get());
    // Rows get a line below the last one too, columns only between neighbours. The positions must
    // agree with GetCellRect, or the cells would cover the lines.
    for (int k = 1; k <= m_pPager->m_nRows; ++k) {
        int y = client->top + k * (cellHeight + 1) - 1;
        POINT line[2] = {{client->left, y}, {client->right - 1, y}};
        Polyline(dc, line, 2);
    }
    for (int k = 1; k < m_pPager->m_nColumns; ++k) {
        int x = client->left + k * (cellWidth + 1) - 1;
        POINT line[2] = {{x, client->top}, {x, client->bottom - 1}};
        Polyline(dc, line, 2);
    }
}

BOOL CThumbWnd::OnDraw(HDC dc, PAINTSTRUCT *)
{
    if (!m_cellMode && m_pPager) {
        int width, height;
        GetCellSize(&width, &height);
        RECT client;
        GetClientRect(&client);
        DrawGridLines(dc, &client, width, height);
    }
    return TRUE;
}

void CThumbWnd::UpdateScrollBar(BOOL setPosition)
{
    if (!m_hasScrollBar || !m_pPager || !IsWindow())
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | (setPosition ? SIF_POS : 0);
    info.nMin = 0;
    // The range counts first rows, not items, so a scroll position is a first row: 13 items in 3
    // columns make 5 rows, and with 4 visible the range is 0 to 1. A page size of 1 lets the
    // position reach the maximum. A range of 0 makes Windows remove the bar, which changes the
    // client width, so callers update the bar before they measure cells.
    info.nMax = std::max(m_pPager->GetRowCount() - m_pPager->m_nRows, 0);
    info.nPage = 1;
    info.nPos = m_pPager->GetFirstRow();
    SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

// The picture itself is not used here; the call requests it before the cell is shown. The cell
// must already have its final size, because the content rectangle decides the size requested.
void CThumbWnd::PrefetchThumbnail(CThumbnail &cell, CFileItem *item)
{
    if (item->m_nEntryKind != FILE_ENTRY_FILE)
        return;
    RECT content;
    cell.GetContentRect(&content);
    cell.LoadThumbnail(&content);
}

void CThumbWnd::LayoutCells()
{
    if (!HasWork())
        return;
    CWaitCursor wait;
    int width, height;
    GetCellSize(&width, &height);
    if (!m_cellMode) {
        if (HDC dc = GetDC(m_hWnd)) {
            RECT client;
            GetClientRect(&client);
            DrawGridLines(dc, &client, width, height);
            ReleaseDC(m_hWnd, dc);
        }
    }
    // Runs over all cells made, not just those of the page: cells beyond a smaller shape or past
    // the list's end get no item and are hidden.
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CThumbnail &cell = *m_cells[i];
        RECT r;
        GetCellRect(int(i), width, height, &r);
        // Moved without repainting, since the cell still has its old text and kind; the
        // invalidation below paints it once, after TakeItem.
        MoveWindow(cell.m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        CFileItem *item = GetVisibleItem(int(i));
        cell.TakeItem(item);
        if (!item) {
            cell.ShowWindow(SW_HIDE);
            continue;
        }
        PrefetchThumbnail(cell, item);
        cell.ShowWindow(SW_SHOW);
        cell.InvalidateRect(nullptr, TRUE);
    }
}

// Filters the caller's list in place and keeps the pointer, so the list must outlive its use here.
// The first call makes the cells; later calls reuse them, and with them the inset and click
// setting given first.
BOOL CThumbWnd::SetFileList(CFileList *list, int index, int inset, BOOL clickEnabled)
{
    if (!m_pPager || !IsWindow() || !list || m_pPager->m_nRows < 1 || m_pPager->m_nColumns < 1)
        return FALSE;
    CString hidden;
    Config_GetString(SETTING_STRING_MEDIA_PICKER_FILTER, &hidden, CONFIG_STRING_CHARS);
    if (!hidden.IsEmpty()) {
        if (hidden[hidden.GetLength() - 1] != u';')
            hidden += u';';
        list->RemoveFiltered(hidden);
    }
    // Clamped to the list as shown, so the focus never lands on a cell the
    // hiding emptied.
    index = std::clamp(index, 0, std::max(list->GetCount() - 1, 0));
    m_pList = list;
    m_pPager->SetList(list, index);
    // Turns the list index into a cell of the page: index 14 with first row 1 and 3 columns is
    // cell 11.
    m_nFocused = index - m_pPager->GetFirstRow() * m_pPager->m_nColumns;
    if (m_nFocused < 0 || m_nFocused >= PageCells())
        m_nFocused = 0;
    if (!m_cells.empty()) {
        Refresh();
        OnFocusChanged(nullptr, 0);
        return TRUE;
    }

    // The scroll bar takes client width, so it is set up before the cells are measured.
    if (m_hasScrollBar)
        Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE);
    UpdateScrollBar(index >= PageCells());
    {
        CWaitCursor wait;
        int width, height;
        GetCellSize(&width, &height);
        for (int i = 0; i < PageCells(); ++i) {
            auto cell = std::make_unique<CThumbnail>();
            cell->m_cellMode = m_cellMode;
            RECT r;
            GetCellRect(i, width, height, &r);
            if (!cell->Create(this, i, &r, m_hInstance, inset)) {
                // One cell that fails discards those already made, so the next call starts over
                // instead of using part of a page.
                m_cells.clear();
                return FALSE;
            }
            cell->m_clickEnabled = clickEnabled;
            if (CFileItem *item = GetVisibleItem(i)) {
                PrefetchThumbnail(*cell, item);
                cell->TakeItem(item);
                cell->ShowWindow(SW_SHOW);
            }
            m_cells.push_back(std::move(cell));
        }
    }
    // m_nFocused is already this cell, so OnSetFocus reports no move. The focus is set only after
    // the loop, when all cells exist.
    m_cells[size_t(m_nFocused)]->SetFocus();
    OnFocusChanged(nullptr, 0);
    return TRUE;
}

void CThumbWnd::Move(const RECT *rect)
{
    if (!rect || !IsWindow())
        return;
    MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    // Before there are cells only the window moves. Afterwards the shape comes from the screen and
    // replaces the rows and columns given to Create.
    if (!HasWork())
        return;
    int rows, columns;
    GetScreenShape(&rows, &columns);
    Relayout(rows, columns);
}

void CThumbWnd::GetScreenShape(int *rows, int *columns)
{
    // Both orientations of a layout class have the same number of cells, 15, 6 or 12, so turning
    // the screen does not call for more than were made.
    BOOL portrait = Ui_IsPortrait();
    switch (Ui_GetScreenLayoutClass()) {
    case 5:
        *rows = portrait ? 5 : 3;
        *columns = portrait ? 3 : 5;
        break;
    case 2:
        *rows = 2;
        *columns = 3;
        break;
    default:
        *rows = portrait ? 4 : 3;
        *columns = portrait ? 3 : 4;
        break;
    }
}

void CThumbWnd::MoveToRect(RECT *rect)
{
    Move(rect);
}

void CThumbWnd::Relayout(int rows, int columns)
{
    if (!HasWork() || rows < 1 || columns < 1)
        return;
    // The cells are never more than the first list made: a larger shape
    // keeps to them.
    int cells = int(m_cells.size());
    // With 12 cells a request for 5 rows of 3 becomes 4 rows of 3.
    columns = std::min(columns, cells);
    rows = std::min(rows, cells / columns);
    // The list index is saved before Setup changes the row and column counts it depends on. Item
    // 14 of 20, going from 4 rows of 3 to 3 rows of 4, gets first row 14 / 4 - 3 + 1 = 1 and so
    // cell 14 - 4 = 10.
    int focused = m_pPager->GetFirstRow() * m_pPager->m_nColumns + m_nFocused;
    m_pPager->Setup(rows, columns, focused);
    m_nFocused = focused - m_pPager->GetFirstRow() * columns;
    if (m_nFocused < 0 || m_nFocused >= PageCells())
        m_nFocused = 0;
    Refresh();
}

// Ends with the keyboard focus on the focused cell, taking it from whatever window has it.
void CThumbWnd::Refresh()
{
    if (!HasWork())
        return;
    UpdateScrollBar(TRUE);
    LayoutCells();
    HWND cell = m_cells[size_t(m_nFocused)]->m_hWnd;
    if (GetFocus() != cell)
        m_cells[size_t(m_nFocused)]->SetFocus();
}

CFileItem *CThumbWnd::GetVisibleItem(int cell)
{
    if (!m_pPager || m_pPager->m_nColumns < 1 || cell < 0)
        return nullptr;
    // Cells are numbered row by row: with 3 columns, cell 7 is row 2, column 1.
    return m_pPager->GetItemAt(cell / m_pPager->m_nColumns, cell % m_pPager->m_nColumns);
}

// The result depends on the pager's first row, so code that scrolls must read the old index
// beforehand. It is -1 when the focused cell is empty.
int CThumbWnd::GetFocusedItemIndex()
{
    if (!GetVisibleItem(m_nFocused))
        return -1;
    return m_pPager->GetFirstRow() * m_pPager->m_nColumns + m_nFocused;
}

BOOL CThumbWnd::DeleteFocusedItem(BOOL deleteFile)
{
    if (!HasWork())
        return FALSE;
    int columns = m_pPager->m_nColumns;
    int cell = m_pPager->DeleteItemAt(m_nFocused / columns, m_nFocused % columns, deleteFile);
    if (cell < 0)
        return FALSE;
    UpdateScrollBar(TRUE);
    LayoutCells();
    // m_nFocused is set before SetFocus so that OnSetFocus sees no move to report: after the
    // removal the old index may name a different item. If the cell stays the same, LayoutCells has
    // already given it the next item.
    if (cell != m_nFocused && cell < int(m_cells.size())) {
        m_nFocused = cell;
        m_cells[size_t(cell)]->SetFocus();
    }
    OnFocusChanged(nullptr, 0);
    return TRUE;
}

// The index counts from the start of the list, not of the page. Nothing is repainted here.
void CThumbWnd::SetItemMark(int index, int mark)
{
    if (m_cells.empty() || !m_pList)
        return;
    if (CFileItem *item = m_pList->GetItem(index))
        item->m_bMark = mark;
}

// The index is a cell of the page. m_nFocused is not set here; OnSetFocus does that and reports
// the move. The direct paint matters when the cell already has the focus, as SetFocus then sends
// no message.
void CThumbWnd::FocusItem(int index)
{
    if (!HasWork() || index < 0 || index >= PageCells() || index >= int(m_cells.size()))
        return;
    CThumbnail &cell = *m_cells[size_t(index)];
    if (HDC dc = GetDC(cell.m_hWnd)) {
        cell.Paint(dc, TRUE);
        ReleaseDC(cell.m_hWnd, dc);
    }
    cell.SetFocus();
}

void CThumbWnd::ShowFrom(int index)
{
    if (!HasWork() || index < 0)
        return;
    // Both this index and the one given to FocusItem are cells of the page. From the last cell on,
    // the list is first moved by a Down key; index + 1 then lies outside the page, FocusItem
    // ignores it, and the focus stays where the key left it.
    int page = std::min(PageCells(), int(m_cells.size()));
    if (index >= page - 1) {
        // A release the grid itself asks for counts as pressed.
        m_keyPressed = TRUE;
        SendMessage(WM_KEYUP, VK_DOWN, 0);
    }
    for (int i = index; i < page; ++i) {
        CThumbnail &cell = *m_cells[size_t(i)];
        CFileItem *item = GetVisibleItem(i);
        cell.TakeItem(item);
        cell.ShowWindow(item ? SW_SHOW : SW_HIDE);
        cell.InvalidateRect(nullptr, TRUE);
    }
    FocusItem(index + 1);
}

// Acts only when the item being left has mark 1: both cells are repainted and the parent gets both
// list indices. Cells are counted from the current first row, so after a scroll an item no longer
// on the page gives a number out of range and is skipped.
void CThumbWnd::NotifyFocusMove(int oldIndex, int newIndex)
{
    if (oldIndex == newIndex || !m_pList || !m_pPager)
        return;
    CFileItem *item = m_pList->GetItem(oldIndex);
    if (!item || item->m_bMark != 1)
        return;
    int base = m_pPager->GetFirstRow() * m_pPager->m_nColumns;
    for (int index : {oldIndex, newIndex}) {
        int cell = index - base;
        if (cell >= 0 && cell < PageCells() && cell < int(m_cells.size()))
            m_cells[size_t(cell)]->InvalidateRect(nullptr, TRUE);
    }
    ::SendMessageW(GetParent(), WM_MMS_THUMB_MARK_LEFT, WPARAM(oldIndex), LPARAM(newIndex));
}

// oldIndex must be read before any scrolling. m_nFocused is set ahead of SetFocus so that the move
// is reported once, by the last line, and not by OnSetFocus too.
void CThumbWnd::MoveFocus(int oldIndex, int cell)
{
    if (cell < 0 || cell >= int(m_cells.size()))
        return;
    m_nFocused = cell;
    if (GetFocus() != m_cells[size_t(cell)]->m_hWnd)
        m_cells[size_t(cell)]->SetFocus();
    NotifyFocusMove(oldIndex, GetFocusedItemIndex());
}

void CThumbWnd::AfterScroll()
{
    UpdateScrollBar(TRUE);
    LayoutCells();
}

void CThumbWnd::GoToLast()
{
    if (!HasWork() || !m_pList || m_pList->GetCount() == 0)
        return;
    int oldIndex = GetFocusedItemIndex();
    while (m_pPager->ScrollDown(1) > 0) {
    }
    int count = m_pList->GetCount(), columns = m_pPager->m_nColumns;
    // Rounded up so that the last item is on the page: 14 items, 12 cells and 3 columns give (2 +
    // 2) / 3 = 1. The last item, 13, is then in cell 13 - 3 = 10.
    int first = count > PageCells() ? (count - PageCells() + columns - 1) / columns : 0;
    m_pPager->SetFirstRow(first);
    AfterScroll();
    MoveFocus(oldIndex, count - 1 - m_pPager->GetFirstRow() * columns);
}

void CThumbWnd::GoToFirst()
{
    if (!HasWork())
        return;
    int oldIndex = GetFocusedItemIndex();
    while (m_pPager->ScrollUp(1) > 0) {
    }
    m_pPager->SetFirstRow(0);
    AfterScroll();
    MoveFocus(oldIndex, 0);
}

LRESULT CThumbWnd::OnKeyDown(WPARAM wParam, LPARAM)
{
    // A press is only noted, and the release does the work, so a key held down moves the focus one
    // step however often it repeats. The wrap key's effect lasts until the next release handled.
    m_keyPressed = TRUE;
    if (wParam == THUMB_KEY_WRAP)
        m_wrap = TRUE;
    return 0;
}

LRESULT CThumbWnd::OnKeyUp(WPARAM wParam, LPARAM)
{
    // A release whose press went to another window is not ours.
    if (!m_keyPressed)
        return 0;
    m_keyPressed = FALSE;
    if (HasWork())
        Navigate(UINT(wParam));
    m_wrap = FALSE;
    return 0;
}

void CThumbWnd::Navigate(UINT key)
{
    int columns = m_pPager->m_nColumns, page = PageCells();
    int count = m_pList ? m_pList->GetCount() : 0;
    int focused = m_nFocused, target = focused;
    int oldIndex = GetFocusedItemIndex();
    // With wrap on, up and down step from item to item as left and right do, and so also run round
    // the ends of the list.
    if (m_wrap && key == VK_UP)
        key = VK_LEFT;
    if (m_wrap && key == VK_DOWN)
        key = VK_RIGHT;
    switch (key) {
    case VK_RETURN:
        OnItemActivate();
        return;
    case VK_LEFT:
        if (m_wrap && oldIndex == 0) {
            GoToLast();
            OnFocusChanged(nullptr, 0);
            return;
        }
        if (focused > 0) {
            target = focused - 1;
        } else if (m_pPager->ScrollUp(1)) {
            AfterScroll();
            // The focus goes to the end of the row that has just appeared: with 3 columns, item 3
            // in cell 0 is followed by item 2 in cell 2.
            target = columns - 1;
        }
        break;
    case VK_RIGHT:
        if (m_wrap && count > 0 && oldIndex == count - 1) {
            GoToFirst();
            OnFocusChanged(nullptr, 0);
            return;
        }
        if (focused + 1 < page) {
            if (GetVisibleItem(focused + 1))
                target = focused + 1;
        } else if (m_pPager->ScrollDown(1)) {
            AfterScroll();
            // A successful ScrollDown means there is a further row, which holds at least one item,
            // so its first cell needs no check. On a page of 12 with 3 columns, item 11 in cell 11
            // is followed by item 12 in cell 9.
            target = page - columns;
        }
        break;
    case VK_UP:
        // When the page scrolls, the cell number stays as it is and the item in it is the one a
        // row higher.
        if (focused >= columns)
            target = focused - columns;
        else if (m_pPager->ScrollUp(1))
            AfterScroll();
        break;
    case VK_DOWN:
        if (focused + columns < page)
            target = focused + columns;
        else if (m_pPager->ScrollDown(1))
            AfterScroll();
        else
            break;
        // The last row may be part-filled. With 14 items, 3 columns and 12 cells, Down from cell
        // 11 scrolls a row; cell 11 would be item 14, which does not exist, so the focus goes to
        // cell 10, item 13.
        if (!GetVisibleItem(target)) {
            // Back to the row's last item; a row without any keeps the focus.
            int rowStart = target - target % columns;
            int cell = target;
            while (cell > rowStart && !GetVisibleItem(cell))
                --cell;
            target = GetVisibleItem(cell) ? cell : focused;
        }
        break;
    default:
        return;
    }
    // Both calls are made even if the focus could not move, so OnFocusChanged also runs for an
    // arrow key at the end of the list.
    MoveFocus(oldIndex, target);
    OnFocusChanged(nullptr, 0);
}

LRESULT CThumbWnd::OnVScroll(WPARAM wParam, LPARAM)
{
    if (!HasWork())
        return 0;
    int rows = m_pPager->m_nRows, columns = m_pPager->m_nColumns;
    int first = m_pPager->GetFirstRow();
    int oldIndex = GetFocusedItemIndex();
    int moved = 0;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        moved = m_pPager->ScrollUp(1);
        break;
    case SB_LINEDOWN:
        moved = m_pPager->ScrollDown(1);
        break;
    case SB_PAGEUP:
        moved = m_pPager->ScrollUp(rows);
        break;
    case SB_PAGEDOWN:
        moved = m_pPager->ScrollDown(rows);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The position is the first row wanted, in line with the range set by UpdateScrollBar. The
        // message carries it in 16 bits.
        int position = HIWORD(wParam);
        if (position > first)
            moved = m_pPager->ScrollDown(position - first);
        else if (position < first)
            moved = m_pPager->ScrollUp(first - position);
        break;
    }
    default:
        break;
    }
    if (!moved)
        return 0;
    AfterScroll();
    int target = m_nFocused;
    // The focus keeps its cell while the items move under it. If the cell is now empty, the search
    // goes back by up to a row less one cell, enough to reach the last item of a part-filled row.
    if (!GetVisibleItem(target)) {
        int stop = std::max(target - (columns - 1), 0);
        for (int cell = target - 1; cell >= stop; --cell)
            if (GetVisibleItem(cell)) {
                target = cell;
                break;
            }
    }
    MoveFocus(oldIndex, target);
    OnFocusChanged(nullptr, 0);
    return 0;
}

LRESULT CThumbWnd::OnGetDlgCode(WPARAM, LPARAM)
{
    return DLGC_WANTARROWS;
}

LRESULT CThumbWnd::OnGesture(WPARAM wParam, LPARAM lParam)
{
    QVR_Global *global = Gesture_LoadedGlobal();
    GESTUREINFO info;
    // Without a vertical scroll bar there is nothing to pan, so the gesture is left to the default
    // handling.
    if (!global || !(GetWindowLongW(m_hWnd, GWL_STYLE) & WS_VSCROLL) || !Gesture_Read(global, lParam, &info))
        return DefWindowProc(m_hWnd, WM_GESTURE, wParam, lParam);
    switch (info.dwID) {
    case GID_PAN: {
        int y = info.ptsLocation.y;
        if (info.dwFlags & GF_BEGIN) {
            m_panArmed = TRUE;
            m_panY = y;
        } else if (info.dwFlags & GF_END) {
            m_panArmed = FALSE;
            // The first change of height after the start of a pan scrolls once and disarms;
            // further movement does nothing until the next pan begins. A finger moving up scrolls
            // down.
            m_panY = 0;
        } else if (m_panArmed && y != m_panY) {
            // One page less a row per pan, against the finger.
            m_panArmed = FALSE;
            SCROLLINFO bar{};
            bar.cbSize = sizeof bar;
            bar.fMask = SIF_ALL;
            GetScrollInfo(m_hWnd, SB_VERT, &bar);
            bool down = y < m_panY;
            bool atEnd = down ? bar.nPos >= bar.nMax : bar.nPos <= bar.nMin;
            int step = m_pPager ? m_pPager->m_nRows - 1 : 0;
            if (!atEnd) {
                // A step of one row less than the page keeps a row in view for orientation: 4 rows
                // at position 2 go to 5, limited to the bar's range.
                int target = std::clamp(down ? bar.nPos + step : bar.nPos - step, bar.nMin, bar.nMax);
                // Posted as a thumb position, so OnVScroll does the scrolling and the focus
                // handling after this gesture has been closed.
                PostMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, target), 0);
            }
        }
        break;
    }
    case GID_SCROLL:
        break;
    default:
        return DefWindowProc(m_hWnd, WM_GESTURE, wParam, lParam);
    }
    Gesture_Close(global, lParam);
    return 0;
}

// ---- Hooks -----------------------------------------------------------------------------

void CThumbWnd::DrawCellBackground(HDC dc, HRGN region, HWND, int cell)
{
    if (!region)
        return;
    if (m_cellMode)
        FillRgn(dc, region, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The strip is drawn for videos only, and after the white fill, which would otherwise erase
    // it.
    if (!IsVideo(GetVisibleItem(cell)))
        return;
    RECT box;
    // The result is ERROR or NULLREGION when the region has no area. The box spans the whole
    // region, so around a centred video picture the bands lie at the content's top and bottom.
    if (GetRgnBox(region, &box) <= NULLREGION)
        return;
    FillStrip(dc, region, box);
}

// Grey bands along the top and bottom of the box with white square holes,
// as on film, kept to the region.
void CThumbWnd::FillStrip(HDC dc, HRGN region, const RECT &box)
{
    // A box 70 high and 100 wide gets bands of 10 and holes of side 4 * 10 / 6 = 6, placed 2
    // pixels below the band's top.
    int band = (box.bottom - box.top) / 7;
    if (band < 1)
        return;
    HBRUSH grey = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const int tops[] = {int(box.top), int(box.bottom) - band};
    for (int top : tops)
        FillClipped(dc, region, RECT{box.left, top, box.right, top + band}, grey);
    // A cell too small for a hole keeps plain bands.
    int side = 4 * band / 6;
    if (side < 1)
        return;
    int width = box.right - box.left;
    // Holes and gaps have the same width, so half the squares that fit are drawn, rounded up: a
    // width of 100 with side 6 makes 17 squares and 9 holes. The last one runs from 96 to 102 and
    // is cut off by the region.
    int holes = ((width + side - 1) / side + 1) / 2;
    for (int top : tops) {
        int y = top + (band + 5) / 6;
        for (int k = 0; k < holes; ++k) {
            int x = box.left + 2 * side * k;
            FillClipped(dc, region, RECT{x, y, x + side, y + side}, white);
        }
    }
}

// The grid and its cells call these hooks without a check, so the empty versions let a derived
// class replace only those it needs.
void CThumbWnd::DrawItemContent(HDC, const RECT *, int) {}

void CThumbWnd::DrawItemNoThumbnail(HDC, const RECT *, int) {}

void CThumbWnd::DrawFolderCaption(const THUMB_CELL_TEXT *) {}

void CThumbWnd::DrawSpecialEntry(const THUMB_CELL_TEXT *, BOOL) {}

void CThumbWnd::DrawUnfocusedBackground(HDC, int) {}

void CThumbWnd::DrawCellOverlay(HDC, const RECT *, int) {}

// The point is null after keys, scrolling and list changes. After a press it is in screen
// coordinates, and the number holds the press's key flags or the gesture id.
void CThumbWnd::OnFocusChanged(const POINT *, int) {}

// Called when Return is released, and for a click that ends inside the pressed cell if clicks were
// enabled in SetFileList.
void CThumbWnd::OnItemActivate() {}
