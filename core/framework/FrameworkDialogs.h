// The framework's own small dialogs: a message with OK or Yes/No, a question
// with three or four answers, and a caller's template under the
// application's caption. Each ends by itself with a default answer when
// another window takes the activation, so it never stays hidden behind an
// incoming call.
#pragma once

#include "core/framework/BaseDialog.h"
#include "resources/tessaly_res.h"

class CMessageDialog : public CBaseDialog {
public:
    CMessageDialog() = default;
    ~CMessageDialog() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorFace(WPARAM wParam, LPARAM lParam);

    CString m_strCaption;
    CString m_strText;
    int m_nDefaultResult = 0;
    HBRUSH m_hFaceBrush = nullptr;
    BOOL m_bEnded = FALSE;
    BOOL m_bForeground = FALSE;
    BOOL m_bTall = FALSE;
    // The cursor hidden at WM_INITDIALOG, for the caller to restore.
    HCURSOR m_hSavedCursor = nullptr;

protected:
    static const MSGMAP s_messageMap;

private:
    void Layout();
};

class CChoiceDialog : public CBaseDialog {
public:
    CChoiceDialog() = default;
    ~CChoiceDialog() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorFace(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnButton(WPARAM wParam, LPARAM lParam);

    int m_nResult = 0;
    HBRUSH m_hFaceBrush = nullptr;
    BOOL m_bPortraitNow = FALSE;
    BOOL m_bSecond = FALSE;  // b
    BOOL m_bFirst = FALSE;   // a
    BOOL m_bPressed = FALSE;
    BOOL m_bForeground = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    void CentreHorizontally();
};

// A caller's template under the application's caption, centred on the
// screen; any command ends it with the command's id.
class CSimpleDialog : public CBaseDialog {
public:
    CSimpleDialog() = default;
    ~CSimpleDialog() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorFace(WPARAM wParam, LPARAM lParam);

    // What the caller takes when the dialog cannot be shown.
    int m_nDefaultResult = 0;
    HBRUSH m_hFaceBrush = nullptr;

protected:
    static const MSGMAP s_messageMap;

private:
    void CenterOnScreen();
};

// type 0: OK (needs variant != 0); type 4: Yes/No (tall template when
// variant != 0; variant 2 lays the text out tall). The dialog's result, or
// defaultResult when it cannot be shown.
int Ui_ShowMessageDialog(HWND parent, LPCWSTR text, LPCWSTR caption, int type, int defaultResult, BOOL foreground,
                         int variant);
// The answer to a retrieval question as a choice code 0-6; 1 (3 when b is
// set) when the dialog cannot be shown.
int Ui_ShowChoiceDialog(HWND parent, BOOL a, BOOL b);
