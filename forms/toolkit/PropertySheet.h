// Property sheets whose pages are framework dialogs: each page keeps its
// record for the platform's sheet and becomes a framework window when the
// sheet makes it, with a soft-key bar of its own. The sheet fills the
// screen with its tabs at the bottom, tells the current form it is open,
// and closes when the form asks its dialogs to (WM_MMS_CLOSE). One sheet
// runs at a time: its caption, its window's own procedure and the page
// being made are kept once for the module.
#pragma once

#include <vector>

#include "core/framework/BaseDialog.h"
#include "platform/commctrl.h"

class CMenuBar;

class CPropertyPage : public CBaseDialog {
public:
    // Template and title ids of the resource module; 0 for none.
    CPropertyPage(UINT templateId, UINT titleId);
    ~CPropertyPage() override;

    // What no entry takes goes on to the dialog manager's procedure the page
    // had before it became a framework window.
    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    const MSGMAP *GetMessageMap() const override;

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    // Zero keeps the sheet open on this page. Runs the page's OnOK, whose
    // EndDialog(IDOK) leaves the ending to the sheet.
    virtual BOOL OnApply();
    void EndDialog(int result) override;
    virtual void OnInitPage();
    // WM_NOTIFY from the sheet; lParam the NMHDR.
    virtual LRESULT OnNotify(WPARAM wParam, LPARAM lParam);

    void InitPageHeader(UINT templateId, UINT titleId);
    // Ends the page 23 (scaled) above the input panel while it is shown,
    // else above the bottom of the panel's rectangle, across the sheet's
    // width.
    void FitAboveInputPanel();

    // Binds the page the sheet is making to its window.
    static INT_PTR PageDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static UINT PageCallback(HWND hwnd, UINT msg, PROPSHEETPAGEW *page);

    PROPSHEETPAGEW m_psp;
    CString m_strTitle;
    CMenuBar *m_pMenuBar = nullptr;
    // The page window's procedure before the framework's.
    WNDPROC m_pfnDialogWndProc = nullptr;
    // Within OnApply.
    BOOL m_bApplying = FALSE;

protected:
    static const MSGMAP s_messageMap;
};

class CPropertySheet : public CBaseWnd {
public:
    // The caption is UI string captionId.
    CPropertySheet(UINT captionId, HWND parent, UINT startPage);
    ~CPropertySheet() override;

    void InitHeader(HWND parent, UINT startPage);
    // Appends the page; while the sheet runs it also joins the sheet as a
    // new tab. The caller keeps the page, and deletes it after the sheet.
    void AddPage(CPropertyPage *page);
    // 1 when ok applied every page, 2 when cancelled, -1 when the sheet could
    // not be made. The caller counts the sheet among the modal dialogs.
    INT_PTR DoModal();

    static int SheetCallback(HWND hwnd, UINT msg, LPARAM lParam);
    // The sheet window's procedure put in front of the platform's.
    static LRESULT SheetWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // A derived sheet may put its own callback here.
    PROPSHEETHEADERW m_psh;

private:
    void BuildPageArray();

    std::vector<CPropertyPage *> m_pages;
    std::vector<PROPSHEETPAGEW> m_pageRecords;
};
