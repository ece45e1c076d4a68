// A recipient field of the compose header pane: the toolkit's recipient
// field whose keys, focus and limit go to the pane that holds its EDIT.
#pragma once

#include "forms/toolkit/RecipientEdit.h"

class CHeaderRecipientEdit : public CRecipientEdit {
public:
    // 0 when edit is not a window.
    BOOL Attach(HWND edit) override;
    // 0 for a null value.
    BOOL SetInputClass(void *value) override;
    // With keepCaret the caret stays at the end of the recipient it was in or
    // after, else at the start of the one after it, as they stand resolved.
    BOOL ResolveAll(BOOL keepCaret) override;
    // Before a new recipient (kind 1) the pane is asked, without a message;
    // any other kind is refused. 0 without a pane.
    BOOL IsRecipientLimitReached(int kind) override;
    // The pane hears of the focus; the EDIT too (0).
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam) override;
    // Enter goes to the pane, which opens the chooser for the field.
    LRESULT HandleReturnKey(UINT key, LPARAM lParam) override;
    // Left and Right move over recipients; Up and Down stay in a field of
    // several lines until its first (Up) or last line (Down), then go to the
    // pane, which moves the focus.
    LRESULT HandleArrowKey(UINT key, LPARAM lParam) override;
    // Swallowed.
    LRESULT HandleEscapeKey(UINT key, LPARAM lParam) override;
    // Collapses the selection to its end and moves the focus down.
    LRESULT HandleTabKey(UINT key, LPARAM lParam) override;

private:
    BOOL HasPane() const;
    void ShowCaret();
};
