// The read view as the read form and the compose form's preview use it.
// Until the real view comes it shows, in a small dialog built at run time,
// the message's subject as its caption and one line per slide naming the
// slide's part files, with the read view's soft keys for the message.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "forms/toolkit/MenuBar.h"

class CMMSMessage;

// One STATIC line per slide, from this id on.
#define READVIEW_FIRST_LINE 1100

class CReadView : public CBaseDialog {
public:
    CReadView(CMMSMessage *message, HINSTANCE stringModule);
    ~CReadView() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // The text part command is grey while no slide has a text, the part
    // list while the message has no attachment.
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    // The read view's commands on the message; the stand-in plays nothing,
    // so none stops or pauses a show first. The details dialog hands its
    // Details back here, and the view opens them again over it.
    LRESULT OnDetails(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageText(WPARAM wParam, LPARAM lParam);
    LRESULT OnTextPart(WPARAM wParam, LPARAM lParam);
    // The details dialog hands its Objects back here too.
    LRESULT OnObjects(WPARAM wParam, LPARAM lParam);
    LRESULT OnPartList(WPARAM wParam, LPARAM lParam);
    // The message's attachments: its parts no slide shows.
    int GetPartCount() const;

    // Shows the message modally over the window: 1 when the user closed the
    // view with OK, else 0. 0 without a message or while no form is open.
    // The string module and flag are the real view's; this one shows no
    // resources and makes no difference between a preview and a reading.
    static BOOL ShowMessage(CMMSMessage *message, HWND window, HINSTANCE stringModule, int preview);

    // The text part the view offers: the first slide's that has one, with
    // whether it is HTML; empty when no slide has a text.
    const CString &GetTextPath() const { return m_strTextPath; }
    BOOL IsTextHtml() const { return m_bTextHtml; }

protected:
    static const MSGMAP s_messageMap;

private:
    void FindTextPart();

    CMMSMessage *m_pMessage;
    HINSTANCE m_hStringModule;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    CString m_strTextPath;
    BOOL m_bTextHtml = FALSE;
};
