// The picker's appointment tab: appointments that end at or after a chosen
// day and time, two lines a row (subject, then the end time).
#pragma once

#include "forms/compose/PimListPage.h"

class CAppointmentListPage : public CPimListPage {
public:
    CAppointmentListPage(LONG *resultOid, UINT titleId, UINT templateId);

    const MSGMAP *GetMessageMap() const override;
    // Command IDC_PIM_APPLY and the sheet's OK: the pickers become the
    // filter and the list is read again.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    void OnInitPage() override;
    void CreateColumns() override;
    void FillList() override;
    void LayoutList() override;
    LRESULT DrawListItem(WPARAM wParam, DRAWITEMSTRUCT *item) override;

    // Local time.
    SYSTEMTIME m_stFilter{};

protected:
    static const MSGMAP s_messageMap;
};
