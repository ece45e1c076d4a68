// The message details dialog: a message's header as labelled fields
// (sender, recipients, subject, class, playing time, size and dates, and for
// a sent message the delivery status) on a page that scrolls under a title
// strip. A received message has a page of its own; a sent and an unsent one
// share the other. The soft keys also hand the read view's own commands back
// to the view, so the user can act on the message from here.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/UiHelpers.h"

class CMenuBar;
class CMMSMessage;
class CMsgDetailsDlg;
class CPTopMenu;

enum MSGDETAILS_MODE {
    MSGDETAILS_RECEIVED = 0,  // retrieved from the centre
    MSGDETAILS_SENT = 1,
    MSGDETAILS_UNSENT = 2,
};

// The fields a person moves through, and the controls a page places.
constexpr int MSGDETAILS_FIELD_COUNT = 9;
constexpr int MSGDETAILS_MAX_PLACES = 23;

class CMsgDetailsPage : public CWhiteDialog {
public:
    CMsgDetailsPage() = default;
    // Deletes the labels' font and the status bitmap; the fields get their
    // own procedures back when they are still there.
    ~CMsgDetailsPage() override;

    const MSGMAP *GetMessageMap() const override;
    // Sets the status bitmap on the address-list button while it shows.
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    // Hands the page's OK to the dialog.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // A turn lays the page out again.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    // Picks the mode from the message and makes the page of that mode on the
    // dialog; FALSE without a message or dialog window, or when the page
    // could not be made.
    BOOL Create(CMMSMessage *message, CMsgDetailsDlg *container);

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    // The list of every recipient with its status.
    LRESULT OnAddressList(WPARAM wParam, LPARAM lParam);
    // The subject in the text viewer.
    LRESULT OnSubject(WPARAM wParam, LPARAM lParam);

    // The delivery status of a sent message, when the page shows it: the
    // one status all recipients share, or that they differ.
    void FillDeliveryStatus();

    // The focus-follow procedure of the fields.
    static LRESULT FieldProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CMMSMessage *m_pMessage = nullptr;
    HFONT m_hLabelFont = nullptr;
    HBITMAP m_hStatusBitmap = nullptr;
    int m_nMode = MSGDETAILS_UNSENT;
    DLGITEM_PLACE m_places[MSGDETAILS_MAX_PLACES]{};
    int m_nPlaces = 0;
    int m_nContentHeight = 0;
    CMsgDetailsDlg *m_pContainer = nullptr;
    // Each field's procedure before the focus-follow one.
    WNDPROC m_fieldProcs[MSGDETAILS_FIELD_COUNT]{};

protected:
    static const MSGMAP s_messageMap;

private:
    BOOL ShowsDeliveryStatus() const;
    void SetLabelFont();
    void HideDeliveryStatus();
    void RecordPlaces();
    void FillAddresses();
    void FillSender();
    void FillSubject();
    void FillClass();
    void FillPlayingTime();
    void FillSize();
    void FillDates();
    // Placement, scroll range and the recorded places.
    void Layout();
    void SubclassFields();
    // The field of control id in the mode's order; -1 for none.
    int FieldIndex(int controlId) const;
    void ScrollIntoView(HWND field, int index);
};

class CMsgDetailsDlg : public CBaseDialog {
public:
    CMsgDetailsDlg() = default;
    ~CMsgDetailsDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // Done, IDOK, IDCANCEL and the Done command: the page goes and the
    // dialog ends with 1.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCancel(WPARAM wParam, LPARAM lParam) override;
    // A turn makes the title strip again and tells the page.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    // The message's text with its links.
    LRESULT OnMessageText(WPARAM wParam, LPARAM lParam);
    // The read view's commands go back to the view unchanged.
    LRESULT OnForward(WPARAM wParam, LPARAM lParam);

    // The strip's height, 20 units when there is no strip.
    int GetStripHeight() const;

    CMMSMessage *m_pMessage = nullptr;
    std::unique_ptr<CMsgDetailsPage> m_pPage;
    std::unique_ptr<CPTopMenu> m_pTopStrip;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    BOOL m_bMenuTipShown = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    void CreateTopStrip();
    void EndWithPageGone();
};

// Shows the message's details modally over parent: 1 when the dialog ended
// with 1, else 0; 0 for no message.
int MsgDetailsDlg_Show(HWND parent, CMMSMessage *message);
