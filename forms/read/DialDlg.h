// The dial dialog: offers to call a phone number found in a message. The
// number stands in an edit, all of it selected, so that a person can put it
// right before Call or the phone's Talk key places the call with what the
// edit holds. A call the phone refuses is said, and the dialog stays with
// the number to correct. The dialog ends above the input panel while the
// panel is up and scrolls its three controls when they no longer fit.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"

class CDialDlg : public CBaseDialog {
public:
    // Runs the dialog over owner for the number: 0 when it could not be
    // made, else 1, whether or not a call was placed.
    static int Show(HWND owner, const CString &number);

    CDialDlg() = default;
    ~CDialDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // A turned screen: the dialog fills it again and lays itself out at its
    // next activation; the input panel moving: fitted above it at once. 0.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // Calls the edit's text as it stands, an empty one too (the phone then
    // opens its dialer), and ends with IDOK; a call the phone refuses is
    // said and the dialog stays with the number selected.
    LRESULT OnDial(WPARAM wParam, LPARAM lParam);
    // The Talk key dials as Call does when the caller gave a number.
    LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);
    // Lines of 10 scaled pixels, pages of the client height, the thumb's
    // position (while it is dragged, in whole lines), within the range. 0.
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    // Shortens the dialog above a shown input panel, or gives it its full
    // height back; TRUE when it was resized.
    BOOL FitAboveSip();
    // A scroll bar, at the top, while the hint's bottom lies below the client
    // area; none otherwise.
    void UpdateScrollBar();
    // The three controls back at their places, without painting.
    void RestoreControls();

    // The label 998, the number 997 and the hint 999 as first laid out, in
    // client coordinates.
    RECT m_rcLabel{};
    RECT m_rcNumber{};
    RECT m_rcHint{};
    BOOL m_bSipShrunk = FALSE;
    BOOL m_bRelayoutPending = FALSE;
    // The number the caller gave.
    CString m_strNumber;

protected:
    static const MSGMAP s_messageMap;

private:
    bool StillOpen() const;
};
