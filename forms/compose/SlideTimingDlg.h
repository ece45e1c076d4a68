// The slide timing dialog: every slide of the message as a grid of
// thumbnails with their durations, under a title strip. Changes go straight
// into the slide model; there is no cancel.
#pragma once

#include "core/framework/BaseDialog.h"
#include "platform/windows.h"

class CMMSMessage;
class CPTopMenu;
class CpSlideWnd;
class CSlideModel;

// Runs the dialog over parent with template 218 of instance; signatureSlide
// is read and written back (the message ends with a signature slide). The
// modal result (1 for Done); -1 for a missing argument or no dialog.
int SlideTiming_Show(CMMSMessage *message, HWND parent, HINSTANCE instance, CSlideModel *model,
                     BOOL *signatureSlide);

class CSlideTimingDlg : public CBaseDialog {
public:
    CSlideTimingDlg(CMMSMessage *message, CSlideModel *model, BOOL signatureSlide);
    ~CSlideTimingDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // The input panel or a turn of the screen: the grid is fitted and told.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);

    CPTopMenu *m_pStrip = nullptr;
    CpSlideWnd *m_pList = nullptr;
    CMMSMessage *m_pMessage;
    CSlideModel *m_pModel;
    RECT m_rcStrip{};
    RECT m_rcList{};
    BOOL m_bSignatureSlide;

protected:
    static const MSGMAP s_messageMap;

private:
    void ComputeRects();
};
