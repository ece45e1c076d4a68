// The read view as the compose form's preview uses it. Until the real view
// comes it shows, in a small dialog built at run time, the message's subject
// as its caption and one line per slide naming the slide's part files.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"

class CMMSMessage;

// One STATIC line per slide, from this id on.
#define READVIEW_FIRST_LINE 1100

class CReadView : public CBaseDialog {
public:
    CReadView() = default;
    ~CReadView() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);

    // Shows the message modally over the window: 1 when the user closed the
    // view with OK, else 0. 0 without a message or while no form is open.
    // The string module and flag are the real view's; this one shows no
    // resources and makes no difference between a preview and a reading.
    static BOOL ShowMessage(CMMSMessage *message, HWND window, HINSTANCE stringModule, int preview);

protected:
    static const MSGMAP s_messageMap;
};
