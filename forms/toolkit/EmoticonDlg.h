// The emoticon picker: a full-screen dialog with a title strip, a grid of
// the emoticons' pictures and Select / Cancel soft keys. The chosen
// emoticon's text code comes back to the caller, who inserts it.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "forms/toolkit/ThumbWnd.h"

class CEmoticonSet;
class CMenuBar;
class CPTopMenu;

// The command the grid sends its dialog when an emoticon is picked.
#define IDC_EMOTICON_PICKED 1393

// A grid of emoticon pictures in framed cells without grid lines; picking
// a cell (a tap released on it, or Enter) tells the parent.
class CEmoticonPickList : public CThumbWnd {
public:
    CEmoticonPickList();

    void OnItemActivate() override;
};

class CEmoticonDlg : public CBaseDialog {
public:
    CEmoticonDlg();
    ~CEmoticonDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // Enter reaches the dialog as IDOK before the grid sees it: it picks
    // the focused emoticon, as Enter in the grid does.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCancel(WPARAM wParam, LPARAM lParam) override;
    // Lays the dialog out again when the screen turned; the set stays.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // The focused emoticon's code becomes the choice; the dialog ends with 1.
    LRESULT OnChoose(WPARAM wParam, LPARAM lParam);
    // Strip, soft keys and grid for the screen as it is; the set is loaded
    // on first use. 0 when a window could not be made.
    BOOL Layout();

    RECT m_rcStrip{};
    RECT m_rcGrid{};
    std::unique_ptr<CMenuBar> m_pMenuBar;
    std::unique_ptr<CPTopMenu> m_pTopMenu;
    CString m_strCode;
    std::unique_ptr<CEmoticonSet> m_pSet;
    std::unique_ptr<CEmoticonPickList> m_pGrid;

protected:
    static const MSGMAP s_messageMap;

private:
    BOOL CreateMenuBar();
    BOOL CreateTopMenu();
    BOOL CreateGrid();
};

// Lets the user choose an emoticon; 1 with its code in code, 0 when the
// dialog was left, parent is no window or the dialog could not be made.
BOOL EmoticonDlg_Choose(HWND parent, CString *code);
