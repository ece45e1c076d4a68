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
