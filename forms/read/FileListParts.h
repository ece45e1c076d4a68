// What the objects and the part list dialogs share around their lists: the
// small player bar a sound is previewed in, and the sort menu under the
// title strip.
#pragma once

#include <memory>

#include "core/text/CString.h"
#include "platform/windows.h"

class CToolbar;
class CToolbarProgressBar;

// Makes bar afresh along the bottom of owner as a player bar of mode, its
// time bar in progress, with the play tooltips (strings kept in tips, their
// buffers in texts). bar stays empty, and progress null, when it cannot be
// made.
void PreviewBar_Create(HWND owner, int mode, std::unique_ptr<CToolbar> &bar, CToolbarProgressBar *&progress,
                       CString *tips, LPCWSTR *texts);

// Shows bar playing or not, with the tooltip of the button it then offers.
// Nothing without a bar.
void PreviewBar_ShowPlaying(CToolbar *bar, BOOL playing, int mode, CString *tips, LPCWSTR *texts);

// The file sort pop-up; the sort menu is loaded into menu on first use and
// is the caller's to destroy. Null when it cannot be loaded.
HMENU SortMenu_Popup(HMENU &menu);

// Takes command as the sort: the current one again turns the order round,
// another one becomes current and starts descending.
void SortMenu_Choose(UINT command, UINT &current, BOOL &ascending);

// The first selected row of list; -1 without a list or a selection.
int FileList_SelectedRow(HWND list);

// The data kept with a row of list, into param; FALSE without a list, for a
// negative row, or when the list has no such row.
BOOL FileList_RowParam(HWND list, int row, LPARAM *param);

// Paints the ground of a row (the given state's selection) across the whole
// client width of dialog, and sets the text to draw over it transparently;
// the painted rectangle, for the focus frame.
RECT FileList_PaintRowGround(HWND dialog, HDC dc, const RECT &row, UINT state);
