// The sending options of the message being composed: delivery and read
// report, expiry and delivery time. Priority, class and sender visibility
// come from the user's defaults.
#pragma once

#include "forms/compose/SendOptionsBase.h"

// Runs the dialog over parent for the message: -1 without a message, 0 when
// the dialog cannot be made, else how it ended (IDOK when the options were
// written into the message).
int SendOptions_Show(HWND parent, CMMSMessage *message);

class CSendOptionsDlg : public CSendOptionsBase {
public:
    CSendOptionsDlg(CMMSMessage *message, UINT templateId);

    const MSGMAP *GetMessageMap() const override;
    // A turn of the screen: the dialog fills the screen again, the controls
    // go back to their places and the soft keys are made again. 0.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);

protected:
    // The user's default priority and class, where saved, else the
    // message's own; the default sender visibility.
    void CollectOwn() override;

    static const MSGMAP s_messageMap;
};
