// The compose window: the compose frame that answers the user. The compose
// form object makes it and deletes it; the host's close reaches it as
// WM_MMS_CLOSE.
#pragma once

#include "forms/compose/ComposerFrame.h"

class CComposeWindow : public CComposerFrame {
public:
    CComposeWindow(CComposeForm *form, LPCWSTR initialText);
    // Deletes the content temporary folder and stops the focus timer before
    // the frame goes.
    ~CComposeWindow() override;
    const MSGMAP *GetMessageMap() const override;

    // WM_MMS_CLOSE: the host gets its title back and is asked to close, and
    // the window goes.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);

    CString m_strSoundFolder;
    int m_nPickFlag = 0;
    UINT_PTR m_nFocusTimer = 0;

protected:
    static const MSGMAP s_messageMap;
};
