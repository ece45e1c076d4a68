// A full-screen dialog of the blank template that holds one page: the title
// strip along the top, an empty soft-key bar, and the page, a child dialog
// the derived class makes, which shows the content and may own the
// commands. The read side's details dialogs are built this way.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"

class CMenuBar;
class CPTopMenu;

// The title strip's height in 96-DPI units: the page starts below it.
#define PAGE_HOST_STRIP_UNITS 20

class CPageHostDlg : public CBaseDialog {
public:
    // initFlags: the shell's dialog set-up flags.
    explicit CPageHostDlg(DWORD initFlags);
    // Detaches from the form; the bar and the strip go.
    ~CPageHostDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // A turn of the screen: the dialog fills the new screen, the strip is
    // made again across it and the page hears of the turn.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    // Attaches to the form, makes the dialog full-screen, the empty bar
    // (without the input panel's button), the strip, then the page; without
    // a page the dialog ends with 1.
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CMenuBar> m_pMenuBar;
    std::unique_ptr<CPTopMenu> m_pTopStrip;

protected:
    // Makes the page on the dialog; FALSE when it could not be made.
    virtual BOOL CreatePage() = 0;
    // The page's window, null while there is none.
    virtual HWND PageWindow() const = 0;
    // What the strip shows; the dialog's window takes it as its title.
    virtual CString GetTitle() = 0;

    static const MSGMAP s_messageMap;

private:
    void CreateTopStrip();

    DWORD m_dwInitFlags;
};
