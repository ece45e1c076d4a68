// One MMS server profile of the protocol library, created or edited: name,
// addresses, port and WAP version, connection and the largest message sizes.
// Nothing reaches the library before Done has checked every field.
#pragma once

#include "core/framework/BaseDialog.h"
#include "forms/toolkit/UiHelpers.h"

class CMm1Config;
class CMenuBar;

class CServerDlg : public CBaseDialog {
public:
    static constexpr int kPlaceCount = 18;

    CServerDlg(CMm1Config *profile, BOOL isNew, int network);
    ~CServerDlg() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    const MSGMAP *GetMessageMap() const override;
    // Done: checks and stores the profile; the dialog stays open on a fault.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCancel(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    // 1 when stored and ended.
    BOOL Save();

    CMm1Config *m_pProfile;
    int m_nContentHeight = 0;
    BOOL m_bNew;
    BOOL m_bScrolled = FALSE;
    CMenuBar *m_pMenuBar = nullptr;
    HFONT m_hFont = nullptr;
    DLGITEM_PLACE m_places[kPlaceCount]{};
    DWORD *m_pWap1SendSizes = nullptr;
    DWORD *m_pWap2SendSizes = nullptr;
    DWORD *m_pWap1RecvSizes = nullptr;
    DWORD *m_pWap2RecvSizes = nullptr;
    int m_nNetwork;

private:
    void LoadSizeTables();
    void FreeSizeTables();
    BOOL IsSizeListUsable(BOOL send) const;
    void FillSizeList(BOOL send);
    void FillConnections(BOOL byId);
    void OnWapVersionChanged();
    void TrimField(int id);
    void UpdateScrollRange();
    void MoveControlsToPlaces();
    void EnsureFocusVisible();
    int HighestPosition() const;
    void CreateMenuBar();
};

LRESULT ServerDlg_ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
