// The picker's task tab: tasks that start on or after a chosen day, one line
// a row. The time of day plays no part, so its picker is hidden.
#pragma once

#include "forms/compose/PimListPage.h"

class CTaskListPage : public CPimListPage {
public:
    CTaskListPage(LONG *resultOid, UINT titleId, UINT templateId);

    const MSGMAP *GetMessageMap() const override;
    // Command IDC_PIM_APPLY and the sheet's OK: the day becomes the filter
    // and the list is read again.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    void OnInitPage() override;
    void CreateColumns() override;
    void FillList() override;
    void LayoutList() override;
    LRESULT DrawListItem(WPARAM wParam, DRAWITEMSTRUCT *item) override;

    // Local time, always at midnight.
    SYSTEMTIME m_stFilter{};

protected:
    static const MSGMAP s_messageMap;
};
