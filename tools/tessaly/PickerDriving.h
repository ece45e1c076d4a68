// The media picker of the messaging host, used from outside its process as
// a person uses it: the folder drop-down and the sort popup of its top
// strip, the list or the thumbnail grid of the folder, its soft keys, the
// preview and the camera entries.
#pragma once

#include <optional>
#include <string>

#include "tools/tessaly/FormDriving.h"

// What the person does in the picker besides the choice.
struct PickActs {
    std::optional<std::string> view;  // "list" or "thumbnails": Menu, View
    std::optional<std::string> sort;  // "name", "size" or "date": the strip's sort popup
    bool preview = false;             // the file is chosen from its preview
    bool showItems = false;           // the folder's items are printed before the choice
    std::optional<std::string> screenshots;
};

// The picker the form's process shows (class "Dialog" with the picker's
// title), once it shows; null when none did by then.
HWND Picker_WaitOpen(FormClock::time_point until);

// The picker's title, which a modal picker's answer is queued for.
std::u16string Picker_Title();

// Chooses the device file: through the drop-down to the deepest level of
// the current folder's path the file's folder lies in, then down through
// sub-folders by name; there the view and the order are chosen, then the
// file (or its preview's Select). Prints
// "picked <file>". False with the reason printed; a name the picker does
// not show cancels it.
bool Picker_Choose(HWND picker, const std::u16string &file, const std::string &shown, const PickActs &acts);

// Taps the take-photo or record-video entry and prints "captured <path>"
// with the file the camera made. False with the reason printed.
bool Picker_Capture(HWND picker, bool photo, const PickActs &acts, int waitSeconds);

// The view and sort acts, and the items shown, before a recording made in
// the picker's record toolbar.
bool Picker_Prepare(HWND picker, const PickActs &acts);

// Menu, Cancel.
bool Picker_Cancel(HWND picker);
