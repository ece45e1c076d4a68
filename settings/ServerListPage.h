// The MMS server profiles of one network: the protocol library's profiles,
// the current one marked, made current, created, edited and deleted.
#pragma once

#include "forms/toolkit/UiHelpers.h"
#include "platform/commctrl.h"
#include "settings/SettingsSheet.h"

class CMm1Config;

class CServerListPage : public CSettingsPage {
public:
    CServerListPage(CSettingsSheet *sheet, UINT titleId);
    ~CServerListPage() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    BOOL OnSetActive() override;
    void OnInitPage() override;
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorButton(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCurrent(WPARAM wParam, LPARAM lParam);
    LRESULT OnDelete(WPARAM wParam, LPARAM lParam);
    LRESULT OnNew(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
    int OnEdit();

    int SelectedRow() const;
    // The row keeps the profile: the caller does not delete it, and the pointer dies when the list
    // is filled again. Null when row is -1 or holds no profile.
    CMm1Config *ProfileOfRow(int row) const;

    HINSTANCE m_hStringModule = nullptr;
    HWND m_hList = nullptr;
    HFONT m_hFont = nullptr;
    HBRUSH m_hButtonBrush = nullptr;
    int m_nColumnWidth = 0;
    // Places of the list, New and Set current before Layout has moved them.
    DLGITEM_PLACE m_places[3]{};
    // Above this many rows the column gives up a scroll bar's width: 7 or 10 in portrait, 4 in
    // landscape.
    int m_nRowThreshold = 7;
    BOOL m_bEditAllowed = TRUE;
    // Set by OnSetActive, used up by the list's next NM_KILLFOCUS.
    BOOL m_bRefocusPending = FALSE;
    HIMAGELIST m_hImageList = nullptr;
    void *m_pSession = nullptr;
    int m_nNetwork;
    // Next insert position while FillList runs; 0 between fills.
    int m_nInsertAt = 0;

private:
    void FillList();
    void SetColumnWidth(int profileCount);
    void SelectRow(int row, BOOL focusList);
    void ShowContextMenu(POINT at);
    void Layout(BOOL portrait);
    void EnableSetCurrent(BOOL enable);
};

int Server_CompareNames(LPARAM first, LPARAM second, LPARAM sort);
