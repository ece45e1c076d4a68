// The black-list entry dialog: a name and an address of a sender, checked
// before they are taken, in a full-screen dialog with Done / Cancel soft
// keys. The forms library runs it on a sender it proposes (AddSender) and
// appends the entry to the black-list file; the settings' black-list page
// runs the same dialog on an entry of its own list, without a form.
#pragma once

#include "core/address/BlackList.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/UiHelpers.h"

class CMenuBar;

class CBlackListEntryDlg : public CWhiteDialog {
public:
    // attachToForm: whether the dialog tells the current form that it is
    // open (the forms library's dialogs do; the settings run without a form).
    explicit CBlackListEntryDlg(BOOL attachToForm = TRUE);
    ~CBlackListEntryDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // Done: takes the name and the checked address into the entry and ends
    // with IDOK; an empty name or a refused address keeps the dialog open.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // When the screen turned: the controls back at their places, the
    // dialog filling the new screen, a new soft-key bar. 0.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    // Fills and selects both edits, sets the bold font, records the
    // controls' places and makes the soft-key bar. 0: it sets the focus.
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // Lines of 10 scaled pixels, pages of the client height, the thumb's
    // position (while tracking, in whole lines), held within the range. 0.
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);

    // The six controls to their recorded places, without painting.
    void LayoutControls();
    // The six controls moved by (dx, dy); the dialog is painted again.
    void OffsetControls(int dx, int dy);
    // The soft-key bar of menu 260 unless the dialog has one, IDOK and
    // IDCANCEL hidden. 0 when the bar object could not be made.
    BOOL CreateMenuBar();
    // Empty, a number with other characters than digits and '+', or an
    // e-mail address with an '@' first, last or twice is refused with its
    // message and the focus on the address edit: 0. Else 1.
    BOOL ValidateAddress(const CString &address);

    // Proposes the sender of text (an address or "name"<address>) for the
    // black list: the contact's name when it has one, and appends what the
    // user accepts to the black-list file unless the address is listed
    // (then says so), telling the transport window that the list changed.
    // 1 when the dialog could be made, else 0.
    static BOOL AddSender(HWND parent, LPCWSTR text);

    static constexpr int kPlaceCount = 6;

    // The entry edited, the list it goes to: the caller's.
    BLACKLIST_ENTRY *m_pEntry = nullptr;
    CMenuBar *m_pMenuBar = nullptr;
    QVR_BlackList *m_pBlackList = nullptr;
    HFONT m_hFont = nullptr;
    // 1332, 1344, 1343, 1345, IDOK and IDCANCEL as the dialog first laid
    // them out, relative to its window.
    DLGITEM_PLACE m_places[kPlaceCount]{};
    BOOL m_bAttachToForm;
    // Where the dialog writes its window once it is made, so that the one who
    // ran it can reach it (the settings' closing steps); null for none.
    HWND *m_phWindowSlot = nullptr;

protected:
    static const MSGMAP s_messageMap;

private:
    void RemoveMenuBar();
};
