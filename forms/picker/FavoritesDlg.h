// The favourites chooser: a full-screen list of the browser's Internet
// favourites under a title strip, with Select and Cancel soft keys. The
// chosen favourite's address goes back to the caller (FavoritesDlg_Choose,
// declared with the pickers in MediaPicker.h).
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "platform/windows.h"

class CFavoriteList;
class CMenuBar;
class CPTopMenu;

class CFavoritesDlg : public CBaseDialog {
public:
    CFavoritesDlg();
    ~CFavoritesDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // The title bar's OK and Enter choose, as Select does.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    // Select: the selected favourite's address becomes the result and the
    // dialog ends with IDOK; a favourite without one is not chosen.
    LRESULT OnChoose(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelKey(WPARAM wParam, LPARAM lParam);

    RECT m_rcStrip{};
    RECT m_rcList{};
    std::unique_ptr<CMenuBar> m_pMenuBar;
    std::unique_ptr<CPTopMenu> m_pTopStrip;
    std::unique_ptr<CFavoriteList> m_pList;
    CString m_strResult;

protected:
    static const MSGMAP s_messageMap;

private:
    void ComputeRects();
    void CreateMenuBar();
    void CreateTitleStrip();
};
