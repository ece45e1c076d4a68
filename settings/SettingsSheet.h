// The MMS settings sheet: a full-screen sheet over the Inbox window that ran
// the settings command, with its pages. While it is up the Inbox window's
// procedure is ours, so that a policy that turns MMS off, another program's
// request or the messaging host's close closes the sheet and whatever it
// has open, answering a pending question "no".
#pragma once

#include "forms/toolkit/PropertySheet.h"
#include "platform/regnotify.h"

// Sent by the messaging host to its window before it serves a request that
// must not wait behind the sheet.
#define WM_SETTINGS_CLOSE_REQUEST (WM_APP + 15)

class CSettingsPage;

// The sheet's windows as the owner's procedure sees them. A window handle
// is cleared only by the closing steps, so it may name a window that has
// gone: test it before use.
struct SETTINGS_WINDOWS {
    HWND optionsPage;
    HWND serverDialog;
    HWND entryDialog;
    WNDPROC ownerProc;
};

SETTINGS_WINDOWS &Settings_Windows();

class CSettingsSheet : public CPropertySheet {
public:
    CSettingsSheet(UINT captionId, HWND owner, UINT startPage);
    ~CSettingsSheet() override;

    // Every page gets a new soft-key bar; with onlyIfForeground only the
    // page that is the foreground window.
    void RecreateMenuBars(BOOL onlyIfForeground);
    void AddPage(CSettingsPage *page);

    static int SettingsSheet_Callback(HWND hwnd, UINT msg, LPARAM lParam);

    HREGNOTIFY m_hPolicyNotify = nullptr;

private:
    std::vector<CSettingsPage *> m_settingsPages;
};

class CSettingsPage : public CPropertyPage {
public:
    CSettingsPage(UINT templateId, CSettingsSheet *sheet, UINT titleId);
    ~CSettingsPage() override;

    const MSGMAP *GetMessageMap() const override;
    // The input panel goes down as the page comes up.
    BOOL OnSetActive() override;
    // An empty soft-key bar and the first layout; no form is told: the
    // settings run without one.
    void OnInitPage() override;
    void RecreateMenuBar(BOOL onlyIfForeground);

    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);

    // On a reset that turned the screen: the sheet's foreground soft-key bar
    // is made again and m_bPortrait follows the screen. TRUE when it turned,
    // for the page to lay itself out again.
    BOOL TakeOrientationChange(WPARAM settingChange);

    CSettingsSheet *m_pSheet;

protected:
    void CreatePageMenuBar();
    static const MSGMAP s_messageMap;
};

// The Inbox window's procedure while the sheet is up.
LRESULT Settings_OwnerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Opens the help on the settings: the language's file, else the common one.
LRESULT Settings_OnHelp();
