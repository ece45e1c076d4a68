// What the dialog manager keeps of each dialog it made, beside the window:
// its font and base units, its default button, the focus it saved, and for
// a modal dialog the record its loop reads.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/user.h"

namespace plat::dlg {

// Lives on the stack of the call running the modal dialog.
struct ModalRecord {
    HWND owner = nullptr;  // the top-level window the loop keeps disabled
    bool ended = false;
    INT_PTR result = 0;
    HWND loop = nullptr;  // the window whose modal loop ends; the dialog's own when null
};

struct DialogState {
    HFONT font = nullptr;
    bool ownsFont = false;
    SIZE base{};            // the base units of the font
    int defId = 0;          // the default push button's id; 0 for none
    HWND savedFocus = nullptr;
    ModalRecord *modal = nullptr;  // null for a modeless dialog
};

// Process-wide, guarded by its own lock. Nothing here calls a window
// procedure, so the lock is never held across one.
class DialogTable {
public:
    static DialogTable &Get();

    // Also forgets the dialogs whose windows went without telling.
    void Add(HWND hwnd, const DialogState &state);
    std::optional<DialogState> Find(HWND hwnd);
    // Runs change on the dialog's state; false when the window is no dialog.
    bool Change(HWND hwnd, const std::function<void(DialogState &)> &change);
    // Drops the state and deletes the font it owns.
    void Forget(HWND hwnd);

private:
    DialogTable() = default;

    std::mutex m_mutex;
    std::map<HWND, DialogState> m_dialogs;
};

}  // namespace plat::dlg
