// CVideoDlg: the full-screen modal dialog that plays one video in a
// CVideoView, as the message objects and part list dialogs open it for a
// video part.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "forms/read/viewers/VideoView.h"

class CMenuBar;

// Plays at once; Done or WM_MMS_CLOSE ends it.
class CVideoDlg : public CBaseDialog {
public:
    CVideoDlg();
    ~CVideoDlg() override;

    // Shows the video modally, owned by parent when ownedByParent is set,
    // else by parent's parent; the dialog's result, 0 for a null or empty
    // path or a null parent.
    static int Show(LPCWSTR path, HWND parent, BOOL ownedByParent);

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnTooltipClosed(WPARAM wParam, LPARAM lParam);
    // The screen less the navigation and soft-key bands, the view over it.
    void Relayout();

    // The display rotation of the last layout.
    int m_nRotation = 0;
    std::unique_ptr<CVideoView> m_pView;
    CString m_strPath;
    std::unique_ptr<CMenuBar> m_pMenuBar;

protected:
    static const MSGMAP s_messageMap;
};
