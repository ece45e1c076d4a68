// The save-contact dialog: saves a phone number or an e-mail address found
// in a message as a new contact. It shows the address, which it saves as the
// link gave it, and takes a name; Save makes the contact in the contacts
// store with the name as its file-as and first name (the address when no
// name is typed) and the address as its first e-mail address or its mobile
// number. A contact the store refuses is said, and the dialog stays with
// what was typed. Like the dial dialog it ends above the input panel and
// scrolls its controls.
#pragma once

#include <memory>

#include "core/text/CString.h"
#include "forms/toolkit/FrameworkExt.h"

class CMenuBar;

class CSaveContactDlg : public CWhiteDialog {
public:
    // Runs the dialog over owner for the address: an e-mail address when
    // email is set, else a phone number. Nothing happens when the dialog
    // cannot be made.
    static void Show(HWND owner, const CString &address, BOOL email);

    // address: the caller's, alive while the dialog runs.
    CSaveContactDlg(const CString &address, BOOL email);
    ~CSaveContactDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // Saves the contact and ends with IDOK; when the store refuses it the
    // dialog says so and stays with the name typed.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // A turned screen: the dialog fills it again and lays itself out at its
    // next activation; the input panel moving: fitted above it at once. 0.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // Lines of 10 scaled pixels, pages of the client height, the thumb's
    // position, within the range less a page. 0.
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    // The focus goes to the name. 0.
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);

    BOOL FitAboveSip();
    // A scroll bar over the whole content, at the top, while the window is
    // shorter than the address's bottom; none otherwise.
    void UpdateScrollBar();
    // The four controls back at their places; the dialog is painted again.
    void RestoreControls();

    static constexpr int kPlaceCount = 4;

    const CString *m_pAddress;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    BOOL m_bEmail;
    // The address 1346, the name label 1332, the name 1333 and the kind
    // label 1334 as first laid out, in client coordinates.
    RECT m_places[kPlaceCount]{};
    BOOL m_bSipShrunk = FALSE;
    BOOL m_bRelayoutPending = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    // Makes and saves the contact: FALSE when the store refused the item, a
    // field or the save.
    BOOL SaveContact(const CString &name);
    bool StillOpen() const;
};
