// The message kind pane: a small modeless dialog of the compose frame in
// which the user picks the kind of message before composing, a video
// message (choice 0) or a multimedia message (choice 1). OK tells the parent;
// the frame deletes the pane.
#pragma once

#include "core/framework/BaseDialog.h"

class CMenuBar;

class CComposeRadioPane : public CBaseDialog {
public:
    CComposeRadioPane() = default;
    ~CComposeRadioPane() override;

    const MSGMAP *GetMessageMap() const override;
    // The choice as checked, posted to the parent as WM_MMS_KIND_CHOSEN. 0.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // Asks the parent to close the form, unless the form is closing. 0.
    LRESULT OnCancel(WPARAM wParam, LPARAM lParam) override;
    // When the screen turned: full-screen again with a new soft-key bar. 0.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    // 0 without parent.
    BOOL Create(HWND parent, HINSTANCE module);

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // Up and Down switch between the two choices.
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);

    int m_nChoice = 0;
    CMenuBar *m_pMenuBar = nullptr;

protected:
    static const MSGMAP s_messageMap;

private:
    void MakeMenuBar();

    HWND m_hParent = nullptr;
};
