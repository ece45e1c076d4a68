// The notification dialog: what the read form shows for a message the phone
// was told of but has not downloaded. A full-screen container (title strip,
// empty soft-key bar) holds a scrolling page with the notification's fields,
// its soft keys and every command. Download and Reject move nothing
// themselves: they mark the notification for the transport's download or
// ask the transport window, then close.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/PageHostDlg.h"
#include "forms/toolkit/PolicyWatch.h"
#include "forms/toolkit/UiHelpers.h"

class CMMSMessage;
class CMenuBar;

// The controls the page keeps places for, moves and scrolls: the six rows
// of label and value, the roaming note, the download hint, and the markers
// beside the sender and the subject.
#define NOTIFY_PLACE_COUNT 16

class CNotificationPage : public CWhiteDialog {
public:
    CNotificationPage() = default;
    // The label font and the soft-key bar go, the policy watch closes, the
    // two subclassed fields get their procedures back.
    ~CNotificationPage() override;

    const MSGMAP *GetMessageMap() const override;
    // A turn of the screen (the dialog passes it on): placed again, the
    // scroll range for the new shape, the fields back where they were made.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    // The page of template 209 on container, for message; FALSE when it
    // could not be made.
    BOOL Create(CMMSMessage *message, HWND container);

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnPolicyChanged(WPARAM wParam, LPARAM lParam);
    // Download (40654): the radio notice, the expired or too-large choice,
    // the other-network question, then the download mark, and the dialog
    // ends.
    LRESULT OnDownload(WPARAM wParam, LPARAM lParam);
    // Reject (40713): asks, then has the transport refuse the message.
    LRESULT OnReject(WPARAM wParam, LPARAM lParam);
    // Done (40655): the container ends with IDOK.
    LRESULT OnDone(WPARAM wParam, LPARAM lParam);
    // Message text (40949): the notification's details as a text whose
    // links the person can use.
    LRESULT OnMessageText(WPARAM wParam, LPARAM lParam);

    // The focus handler of the first and last field: the page scrolls to
    // its top or its end.
    static LRESULT FieldProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CMMSMessage *m_pMessage = nullptr;
    HFONT m_hLabelFont = nullptr;
    CPolicyWatch m_policy;
    DLGITEM_PLACE m_places[NOTIFY_PLACE_COUNT]{};
    // The transport cannot be reached or already has a retrieve, reject or
    // expiry job for the notification.
    BOOL m_bBusy = TRUE;
    // The notification lies in the Inbox or the new-message box.
    BOOL m_bInInbox = TRUE;
    // The height of what the page shows, scrolled or not.
    int m_nContentHeight = 0;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    BOOL m_bMenuTrimmed = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    HWND Container() const;
    // Whether Download and Reject may be offered under the policy value.
    BOOL CanDownload(int policy) const;
    void UpdateDownloadState();
    void FillFields();
    // Moves every placed control by dy, unpainted.
    void OffsetControls(int dy);
    // Hides the control and moves every placed control up by its height
    // and 5 units; the content shrinks by as much. The height moved.
    int CloseUp(int controlId);
    void RecordPlaces();
    // Below the title strip, across the screen, down to the soft-key bar.
    void PlaceWindow();
    // The page's visible height.
    int VisibleHeight() const;
    void SetUpScrollRange();
    void StretchBand();
    void ApplySquareScreenLayout();
    // Sends the container the end of its modal run.
    void EndContainer(int result);
    // Posts a delete, expire or reject request for the notification to the
    // transport window. FALSE, after telling the user, when it could not be
    // posted.
    BOOL PostRequest(UINT msg);
    // The page and the form are both still there after a nested modal step.
    BOOL StillShown() const;
};

class CNotificationDlg : public CPageHostDlg {
public:
    CNotificationDlg();
    ~CNotificationDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // A policy change the page heard is told once the dialog is active.
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CNotificationPage> m_pPage;
    CMMSMessage *m_pMessage = nullptr;

protected:
    BOOL CreatePage() override;
    HWND PageWindow() const override;
    // Voice mail's when its class is set up, else a multimedia message's.
    CString GetTitle() override;

    static const MSGMAP s_messageMap;
};

// Shows the notification modally over parent: 0 for a null message or no
// memory, else the dialog's result.
int NotificationDlg_Show(CMMSMessage *message, HWND parent);
