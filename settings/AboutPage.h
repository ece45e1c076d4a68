// The about page: the program's icon and picture, the version whose build
// number tells the screen profile and the network edition, a text block and
// the notice, laid out again when the screen turns.
#pragma once

#include "forms/toolkit/UiHelpers.h"
#include "settings/SettingsSheet.h"

class CAboutPage : public CSettingsPage {
public:
    static constexpr int kPlaceCount = 6;

    explicit CAboutPage(CSettingsSheet *sheet);
    ~CAboutPage() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    void OnInitPage() override;

    HBITMAP m_hPicture = nullptr;
    HICON m_hIcon = nullptr;
    CString m_strVersion;
    CString m_strNotice;
    DLGITEM_PLACE m_places[kPlaceCount]{};

private:
    void Layout(BOOL portrait);
    CString NoticeForScreen(BOOL portrait) const;
};

// "5.2.n.22" into buffer (260 characters); E_FAIL without a buffer.
HRESULT About_GetVersionText(WCHAR *buffer);
