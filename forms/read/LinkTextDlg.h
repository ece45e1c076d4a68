// CLinkTextDlg: what the message text dialog and the text viewer share. A
// full-screen dialog over a text whose phone numbers, e-mail addresses and
// web links lead to the same commands: call, compose to the link, open it,
// keep it as a favourite or a contact, put it on the black list. The Talk
// key dials the focused number, and a close takes an open contact chooser
// down before the dialog.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"

class CHyperTextCtrl;
class CMenuBar;

class CLinkTextDlg : public CBaseDialog {
public:
    CLinkTextDlg();
    // Tells the form the dialog went; the views and the bar go with it.
    ~CLinkTextDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // Cancels a contact chooser open over the dialog and deletes the views
    // and the bar before the dialog closes.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    // WM_HYPERTEXT_LINK: the link's menu at the point (a web link activated
    // by a key opens at once); the link the menu was shown for becomes the
    // dialog's.
    LRESULT OnLink(WPARAM wParam, LPARAM lParam);
    // WM_HYPERTEXT_FOCUS: the focused link becomes the dialog's.
    LRESULT OnLinkFocus(WPARAM wParam, LPARAM lParam);
    // The keys go to the view whenever the dialog becomes active again.
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    // The Talk key: a phone number goes to the dial dialog; on anything
    // else the dialer starts.
    LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);
    LRESULT OnCall(WPARAM wParam, LPARAM lParam);
    LRESULT OnNewContact(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpen(WPARAM wParam, LPARAM lParam);
    LRESULT OnFavourite(WPARAM wParam, LPARAM lParam);
    LRESULT OnExistingContact(WPARAM wParam, LPARAM lParam);
    LRESULT OnSms(WPARAM wParam, LPARAM lParam);
    LRESULT OnMms(WPARAM wParam, LPARAM lParam);
    LRESULT OnEmail(WPARAM wParam, LPARAM lParam);
    LRESULT OnVoiceMail(WPARAM wParam, LPARAM lParam);
    LRESULT OnBlackList(WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CMenuBar> m_pMenuBar;
    std::unique_ptr<CHyperTextCtrl> m_pTextView;
    // The focused or chosen link as the commands take it, and its kind
    // (LINK_TYPE_*; 0 for none).
    CString m_strLink;
    int m_nLinkKind = 0;

protected:
    // The folder of the document the links belong to, whose files a plain
    // name may open; a text without one has none.
    virtual LPCWSTR GetLinkFolder() const { return nullptr; }
    // After a call, an open or a black-list entry made from the link.
    virtual void OnLinkUsed() {}
    virtual void DeleteViews();
    // The view that takes the keys; none without one.
    virtual HWND GetKeyView() const;
    // The soft-key bar of the menu (0: an empty bar) with the input-panel
    // button hidden, which passes the Talk key on to the dialog. FALSE when
    // there is no memory for it.
    BOOL CreateMenuBar(UINT menuId);
    // The dial dialog with the link's number.
    void DialLink();
    // Opens the link as a received one: a web address through the shell, a
    // file of the document's folder as a copy; anything else is refused.
    void OpenLink();
    // Starts a new message of the kind (MSG_COMPOSE_*) to the link.
    void ComposeToLink(int kind);
    // The client area, for the views that cover it.
    RECT ClientArea();

    static const MSGMAP s_messageMap;
};
