// What the sheet's pages and dialogs share of their layout: the bands the
// screen keeps above and below a page, the bold font of their labels and
// rows, and the list and scroll helpers of their controls. Lengths are
// pixels at 96 dpi, scaled to the screen where they are used.
#pragma once

#include "core/settings/Settings.h"
#include "platform/commctrl.h"
#include "platform/windows.h"

namespace settings_layout {

// The title band above a page and the tabs (or soft keys) below it.
inline constexpr int kPageTop = 26;
inline constexpr int kTabsHeight = 23;
// A list's margin in its page, and what its column leaves free.
inline constexpr int kMargin = 2;
inline constexpr int kColumnSlack = 4;
inline constexpr int kScrollLine = 10;
inline constexpr int kFontKind = 1;
inline constexpr int kFontPoints = 12;
inline constexpr UINT kImageListFlags = 0xFE;

// The controls the device hides (setting 122).
inline DWORD HiddenMask()
{
    return Config_GetDword(SETTING_DWORD_HIDE_DLG_CONTROL);
}

inline int ListRowCount(HWND list)
{
    return list ? int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

inline SCROLLINFO VerticalScroll(HWND hwnd)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    GetScrollInfo(hwnd, SB_VERT, &info);
    return info;
}

// Where a WM_VSCROLL request moves a window's view: by a line, a page (the
// client's height) or to the thumb, kept within info's least and highest.
// With snapTrack a dragged thumb moves by whole lines.
int ScrollRequestPosition(HWND hwnd, WPARAM wParam, const SCROLLINFO &info, int highest, bool snapTrack);
void SetVerticalPosition(HWND hwnd, int position);

// A page's list of owner-drawn rows: full-row selection, an image list of
// size-pixel images (held, replacing any before), and a width stretched to
// the page's client area less the margin.
void SetUpList(HWND page, HWND list, int imageSize, HIMAGELIST *images);
// The list's one column, emptied first; its width is the screen less the
// margins, less a scroll bar once rows outnumber threshold. Returns the
// width before the scroll bar is taken off.
int InsertListColumn(HWND list, int rows, int threshold);
void SetListColumnWidth(HWND list, int baseWidth, int rows, int threshold);
// The item data of row; 0 when there is no such row.
LPARAM ListRowData(HWND list, int row);
// The first selected row; -1 when none.
int ListSelectedRow(HWND list);
void SetListRowState(HWND list, int row, UINT state, UINT mask);
void SelectListRow(HWND list, int row, BOOL focusList);
// After a row went: the row now at its place, else the last.
void SelectListRowNear(HWND list, int row);
// A row is drawn highlighted when selected or a drop target.
bool IsListRowHighlighted(HWND list, UINT row);

}  // namespace settings_layout
