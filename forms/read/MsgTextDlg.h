// CMsgTextDlg: a message's details (sender, recipients, subject, text) as
// one text whose links the person calls, writes to, opens or keeps. The
// left soft key is the focused link's own action, the menu holds the link
// commands that fit its kind.
#pragma once

#include "core/text/CString.h"
#include "forms/read/LinkTextDlg.h"

class CMMSMessage;

// Runs the dialog over parent for the message: 0 for a null message or no
// memory, else 1 when it has ended.
int MsgTextDlg_Show(HWND parent, CMMSMessage *message);

class CMsgTextDlg : public CLinkTextDlg {
public:
    explicit CMsgTextDlg(CMMSMessage *message);
    ~CMsgTextDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // A message without text says so in the middle of the dialog.
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    // A turn of the screen lays the dialog out again and shows the text
    // anew over the new client area.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // As the base, and the action key names what it does with the link.
    LRESULT OnFocusChanged(WPARAM wParam, LPARAM lParam);
    // The menu offers what fits the link's kind and the sending policy.
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    // The action key: call a number, write to an e-mail address, open a
    // web link.
    LRESULT OnAction(WPARAM wParam, LPARAM lParam);

    CMMSMessage *m_pMessage;
    CString m_strText;

protected:
    static const MSGMAP s_messageMap;

private:
    // The shell's full-screen set-up; the text area over the client area.
    void LayOut();
    // Makes the bar and the text view; FALSE when either cannot be made.
    BOOL ShowText();
};
