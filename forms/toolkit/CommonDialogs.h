// The forms' small modal questions: a caller's template closed by any of its
// buttons, and the question of what to do with a file that already exists.
// Both tell the current form they are open, take the application caption,
// and stay centred when the screen turns.
#pragma once

#include "core/framework/FrameworkDialogs.h"

// The file-exists question on template 319, centred over its parent.
class CFileExistsDialog : public CBaseDialog {
public:
    explicit CFileExistsDialog(LPCWSTR fileName) : m_strFileName(fileName) {}
    ~CFileExistsDialog() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorFace(WPARAM wParam, LPARAM lParam);
    LRESULT OnButton(WPARAM wParam, LPARAM lParam);

    CString m_strFileName;
    HBRUSH m_hBtnFaceBrush = nullptr;

protected:
    static const MSGMAP s_messageMap;

private:
    void ShowFileName();
    void CenterOnParent();
};

// The id of the command that closed the caller's template templateId of the
// resource module; defaultResult at once for template 0, and what the
// dialog manager gave (-1) when the template is missing.
int Ui_ShowSimpleDialog(HWND parent, UINT templateId, int defaultResult);
// 1 to keep both files (a new unique name), 2 to replace the existing one,
// 0 to cancel the save; 0 also when the question could not be asked.
int Ui_ShowFileExistsDialog(LPCWSTR fileName, HWND parent);
