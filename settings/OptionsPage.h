// The general options page: boxes and lists bound to integer settings. Rows
// the device hides (setting 122) close up; the page scrolls when its rows
// are taller than the screen, and follows the focus down the rows. Values
// are read when the page opens and written when it is left.
#pragma once

#include "forms/toolkit/UiHelpers.h"
#include "settings/SettingsSheet.h"

// Posted by the page to itself when the creation mode changed.
#define WM_SETTINGS_MODE_CHANGED (WM_USER + 250)

class COptionsPage : public CSettingsPage {
public:
    static constexpr int kControlCount = 22;
    static constexpr int kSubclassedCount = 18;

    explicit COptionsPage(CSettingsSheet *sheet);
    ~COptionsPage() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnInitPage() override;

    // Writes what the controls show; 1.
    BOOL SaveValues();
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnRejectAllClicked(WPARAM wParam, LPARAM lParam);
    LRESULT OnCreationModeChanged(WPARAM wParam, LPARAM lParam);

    HFONT m_hFont = nullptr;
    int m_nContentHeight = 0;
    DLGITEM_PLACE m_places[kControlCount]{};

private:
    BOOL LoadValues();
    void HideControls();
    void UpdateScrollRange();
    void MoveControlsToPlaces();
    void OffsetControls(int dy);
};

// Sets or clears bit 3 of a notification "Options" setting, the rest kept.
BOOL Config_SetNotificationOption(int settingId, BOOL on);
// The procedure of the page's subclassed controls: the focused control is
// scrolled into view.
LRESULT Options_ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
