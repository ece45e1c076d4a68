// The dialog manager inside the platform: the "Dialog" class, the modal
// dialog run that MessageBoxW shares, the dialog font, and what the
// automation reads of a dialog.
#pragma once

#include <string>

#include "platform/user.h"
#include "user/WindowManager.h"

namespace plat::dlg {

// The system "Dialog" class: DefDlgProcW with room for the dialog longs.
WNDCLASSW DialogClass();

// Whether the window is a dialog the dialog manager made and still runs.
bool IsDialog(HWND hwnd);

struct ModalRecord;
// EndDialog on the modeless dialog ends record->loop's modal loop and leaves
// the result in the record, as a property page ends its sheet; false when
// the window is no dialog. The record outlives the dialog.
bool EndsLoopOf(HWND dialog, ModalRecord *record);

// Focuses the control now when the dialog shows, else when it is first
// activated: a dialog still hidden while it initialises takes no focus from
// the window it is about to cover.
void FocusWhenShown(HWND dialog, HWND control);

// A template's font: the one DS_SETFONT names, at its point size on the
// screen's DPI, else the system font (not owned).
struct DialogFont {
    HFONT font = nullptr;
    bool owned = false;
};
DialogFont MakeDialogFont(bool setFont, WORD pointSize, const std::u16string &face);
// x = (extent of "A".."Z" "a".."z" / 26 + 1) / 2, y = tmHeight.
SIZE BaseUnits(HFONT font);
// MulDiv: value * numerator / denominator, rounded half away from zero.
int ScaleRounded(int value, int numerator, int denominator);

// Runs a modal dialog as DialogBoxIndirectParamW does. `modal` tells the
// automation what it is: a dialog's caption, texts and buttons are read
// from its window; other kinds keep what the caller filled in.
INT_PTR RunModalDialog(HINSTANCE instance, const void *dialogTemplate, HWND owner, DLGPROC proc, LPARAM param,
                       plat::wm::ModalWindow modal);

// Fills caption, text (the visible STATIC controls' texts, one per line),
// buttons (the visible BUTTON controls, labels without '&' marks) and the
// default button's id (0 for none) from the dialog's window.
void Describe(HWND dialog, plat::wm::ModalWindow *modal);

}  // namespace plat::dlg
