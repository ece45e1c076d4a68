// The message options of the message being composed: the sending options
// with priority, message class and sender visibility, on a page that
// scrolls and keeps above the input panel.
#pragma once

#include "forms/compose/SendOptionsBase.h"

// Runs the dialog over parent for the message: -1 without a message, 0 when
// the dialog cannot be made, else how it ended (IDOK when the options were
// written into the message).
int MsgOptions_Show(HWND parent, CMMSMessage *message);

class CMsgOptionsDlg : public CSendOptionsBase {
public:
    CMsgOptionsDlg(CMMSMessage *message, UINT templateId);

    const MSGMAP *GetMessageMap() const override;
    // Choosing the automatic class takes the reports away; any other class
    // gives them back.
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A turn of the screen lays the page out at the next activation; the
    // input panel shortens or lengthens it at once. 0.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // Hiding the sender is asked about; No leaves it shown.
    LRESULT OnHideSenderToggled(WPARAM wParam, LPARAM lParam);
    // Lines of 10 scaled pixels, pages of the client height, the thumb's
    // position (while tracking, in whole lines). 0.
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    // The scroll bar and its range for the shown content; from an
    // activation the position is kept, otherwise the page goes to its top.
    void UpdateScrollRange(BOOL fromActivate);
    // The dialog's height with the input panel's taken off while it is up,
    // its full height when it is down; TRUE when the dialog was resized.
    BOOL FitAboveInputPanel();

    // Index into m_places of the lowest shown control.
    int m_nLastPlace = 9;
    BOOL m_bRelayoutPending = FALSE;
    int m_nFullHeight = 0;
    BOOL m_bShrunk = FALSE;

protected:
    void CollectOwn() override;
    void ShowResetOwn() override;

    static const MSGMAP s_messageMap;

private:
    // The priority of m_options, or normal for one outside the three.
    void ShowPriority();
    void SetHeight(int height);
};
