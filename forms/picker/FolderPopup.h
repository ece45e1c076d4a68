// The media picker's folder drop-down: a small modeless popup below the
// picker's title strip that lists the levels of the current folder's path,
// the root first, one row each. Choosing a row, tapping outside or the list
// losing the focus closes it: the picker then gets WM_MMS_PICKER_OPEN_FOLDER
// (0, 0), reads the path (the level chosen, else the folder as it was) and
// deletes the drop-down on WM_MMS_PICKER_POPUP_CLOSED.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "platform/commctrl.h"
#include "platform/windows.h"

class CFolderPopup : public CBaseDialog {
public:
    CFolderPopup() = default;
    // Deletes the font and the image list, then the window goes.
    ~CFolderPopup() override;

    const MSGMAP *GetMessageMap() const override;
    // The title answers those who ask for it (WM_GETTEXT, WM_GETTEXTLENGTH),
    // which the dialog manager would otherwise answer with 0.
    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Makes the hidden drop-down of the module's template on parent; rect
    // is in parent's client coordinates, of which the left, the top and the
    // width are used.
    BOOL Create(const RECT &rect, HINSTANCE module, HWND parent);
    // One row per level of folder (a backslash is added when missing), the
    // root's row selected; the drop-down takes the pen and is sized to its
    // rows. 0 without a window, a list or a form window.
    BOOL SetPath(LPCWSTR folder);
    // The folder shown, or the level chosen. 1.
    BOOL GetPath(CString *out);

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);

    RECT m_rect = {};
    HWND m_hList = nullptr;
    CString m_strPath;
    HFONT m_hFont = nullptr;
    HIMAGELIST m_hImageList = nullptr;

protected:
    static const MSGMAP s_messageMap;

private:
    // Lets the pen go and tells the picker to read the path and close.
    void Close();
};
