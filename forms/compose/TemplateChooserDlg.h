// The template chooser: a full-screen modeless dialog over the compose
// window with a title strip, the grid of the template store's templates (the
// blank entry first) and a check box that makes the blank entry the standing
// choice for new messages. Choosing or cancelling is posted back to the
// compose window.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "platform/windows.h"

class CMenuBar;
class CPTopMenu;
class CTemplateStore;
class CTemplateWnd;

class CTemplateChooserDlg : public CBaseDialog {
public:
    CTemplateChooserDlg();
    ~CTemplateChooserDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // Stores the check box; ends a modal run, else posts
    // WM_MMS_TEMPLATE_CHOSEN (0, the change-template flag) to the parent.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // Stores the check box; posts WM_MMS_TEMPLATE_CHANGE_ABANDONED while a
    // change is under way, else WM_COMMAND 1143; no template is pending
    // any more.
    LRESULT OnCancel(WPARAM wParam, LPARAM lParam) override;
    // A turn of the screen lays strip, grid and bottom band out anew.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    // Asks the parent to close; the chooser stays until the parent deletes
    // it.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // Both give the focus to the selected cell of the grid.
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);

    // Creates the dialog modeless over parent from module's template; 0
    // without a parent or a window.
    BOOL Show(HWND parent, HINSTANCE module, LPCWSTR customName);
    // The selected cell's package path and name; both stay as they were when
    // no cell is selected. The blank entry gives two empty strings.
    BOOL GetSelection(CString *contentPath, CString *name) const;

    HFONT m_hCheckFont = nullptr;
    RECT m_rcStrip{};
    RECT m_rcGrid{};
    CString m_strCustomName;
    CMenuBar *m_pMenuBar = nullptr;
    CPTopMenu *m_pTopStrip = nullptr;
    CTemplateStore *m_pStore = nullptr;
    CTemplateWnd *m_pGrid = nullptr;
    BOOL m_bModal = TRUE;

protected:
    static const MSGMAP s_messageMap;

private:
    void ComputeRects();
    BOOL CreateMenuBar();
    void PlaceStrip();
    void LayOutBottomBand();
    void StoreCheckBox();
};
