// CBaseDialog: the base of the system's dialogs. Its template comes from a
// resource module, and the one framework procedure serves as its dialog
// procedure; messages no entry takes go to the platform's default window
// procedure rather than back to the dialog manager.
#pragma once

#include "core/framework/BaseWnd.h"

class CBaseDialog : public CBaseWnd {
public:
    CBaseDialog();
    // Deletes m_hBrush, then destroys the window as every framework window.
    ~CBaseDialog() override;

    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    const MSGMAP *GetMessageMap() const override;

    // Tells the current form window that this dialog is open: TRUE when
    // there was a window and a form to tell.
    virtual BOOL AttachToForm();
    // Tells the form the dialog has gone.
    virtual BOOL DetachFromForm();
    virtual void EndDialog(int result);
    virtual LRESULT OnOK(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnCancel(WPARAM wParam, LPARAM lParam);
    // White text on a pushed button; the dialog's brush for the face.
    virtual HBRUSH OnCtlColorBtn(HDC dc, HWND button);
    virtual LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
    // WM_MMS_CLOSE: destroys the window, so a modal run ends with 0.
    virtual LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);

    // Runs the dialog of template templateId of module; the dialog's result,
    // -1 when the template is missing or the dialog could not be made.
    int DoModal(HINSTANCE module, UINT templateId, HWND parent);
    // Makes the dialog of template templateId of module modeless: it is not
    // counted among the modal dialogs and tells no form by itself. 0 when
    // no window was made, else OnCreate's result.
    BOOL Create(HINSTANCE module, HWND parent, UINT templateId);

    // WM_CTLCOLORBTN as a map entry: (HDC, button) into OnCtlColorBtn.
    LRESULT OnCtlColorBtnMessage(WPARAM wParam, LPARAM lParam);

    HBRUSH m_hBrush = nullptr;
    BOOL m_bPortrait;
    // Whether the form was told the dialog is open and not yet that it went.
    BOOL m_bAttached = FALSE;

protected:
    // The white brush, made when the dialog has none.
    void MakeWhiteBrush();

    static const MSGMAP s_messageMap;
};
