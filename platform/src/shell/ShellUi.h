// What the shell's windows ask of one another inside the platform: the
// navigation bar and input panel on one side, the soft-key bars on the other,
// and the modal automation, which describes and taps their buttons as part of
// a dialog.
#pragma once

#include <vector>

#include "platform/user.h"
#include "user/WindowManager.h"

namespace plat::shellui {

// The navigation bar appears in a process at its first shell call, so
// screens of programs that never call the shell stay as they were.
void Touch();

// The panel button of a soft-key bar.
void ToggleInputPanel();

// The title-bar button the navigation bar shows for the top-level window of
// `window` (IDOK "ok" or IDCANCEL "cancel"), appended to `buttons`; and its
// tap, false when that window shows no button of that id.
void DescribeTitleButton(HWND window, std::vector<plat::wm::ModalButton> *buttons);
bool PressTitleButton(HWND window, int id);

// The enabled command keys of the soft-key bar `window` owns, as buttons of
// their command and text; and the tap of one, false when it has none of that
// command.
void DescribeBarKeys(HWND window, std::vector<plat::wm::ModalButton> *buttons);
bool PressBarKey(HWND window, int id);

// Whether SHFullScreen hid the input-panel button for the top-level window
// of `window`; a soft-key bar shows none while that window is active.
bool HidesSipButton(HWND window);
// The bars paint their panel buttons again, after the active window's
// SHFullScreen state changed or another window became active with another.
void RepaintSoftKeyBars();

}  // namespace plat::shellui
