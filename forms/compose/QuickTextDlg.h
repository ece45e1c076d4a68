// The quick-text chooser: a full-screen dialog with a title strip over the
// list of quick texts kept in the canned-text file. The user inserts one
// (it goes back to the caller) or creates, changes and deletes entries,
// each change saved to the file at once.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "platform/windows.h"

class CMenuBar;
class CPTopMenu;
class CStringList;
class CTextMediaView;

// Lets the user choose a quick text; 1 with it in result, else 0 and an
// empty result. A device that never kept a quick text opens an empty list;
// a canned-text file that cannot be read cancels at once.
BOOL QuickText_Choose(HWND parent, CString *result);

class CQuickTextDlg : public CBaseDialog {
public:
    CQuickTextDlg();
    ~CQuickTextDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // Enter: insert, as the Insert key does.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    LRESULT OnInsert(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelKey(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    RECT m_rcStrip{};
    RECT m_rcView{};
    std::unique_ptr<CMenuBar> m_pMenuBar;
    std::unique_ptr<CPTopMenu> m_pTopStrip;
    std::unique_ptr<CTextMediaView> m_pView;
    std::unique_ptr<CStringList> m_pTexts;
    CString m_strResult;
    BOOL m_bOrientationChanged = FALSE;
    int m_nFullHeight = 0;
    BOOL m_bSipShrunk = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    void ComputeRects();
    void CreateTitleStrip();
    BOOL CreateMenuBar();
    // Shrinks the dialog above a shown input panel, or gives it its full
    // height back; TRUE when its size changed.
    BOOL FitAboveInputPanel();
    // The texts of the canned-text file; FALSE when the file is there but
    // cannot be read.
    BOOL LoadTexts();
    void FreeParts();
};
