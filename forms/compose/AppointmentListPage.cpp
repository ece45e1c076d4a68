/*
 * Lists the appointments whose end is not before a filter time, which starts as the current local
 * time. OnInitPage puts that time into both pickers; OnOK reads them back into the filter and
 * rebuilds the rows. Columns, layout and row drawing are left to the shared list page.
 */
#include "forms/compose/AppointmentListPage.h"

#include "core/pim/PimTime.h"
#include "core/pim/Poom.h"
#include "forms/toolkit/FormsModule.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"

namespace {

constexpr int kRowSide = 40;

const MSGMAP_ENTRY kAppointmentListEntries[] = {
    MsgMap_First(),
    MsgMap_Command<&CAppointmentListPage::OnOK>(IDC_PIM_APPLY),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CAppointmentListPage::s_messageMap = {&CPimListPage::s_messageMap, kAppointmentListEntries};

CAppointmentListPage::CAppointmentListPage(LONG *resultOid, UINT titleId, UINT templateId)
    : CPimListPage(resultOid, titleId, templateId)
{
}

const MSGMAP *CAppointmentListPage::GetMessageMap() const
{
    return &s_messageMap;
}

void CAppointmentListPage::OnInitPage()
{
    GetLocalTime(&m_stFilter);
    SendDlgItemMessageW(m_hWnd, IDC_PIM_DATE, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&m_stFilter));
    SendDlgItemMessageW(m_hWnd, IDC_PIM_TIME, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&m_stFilter));
    CPimListPage::OnInitPage();
}

LRESULT CAppointmentListPage::OnOK(WPARAM, LPARAM)
{
    SYSTEMTIME day{}, clock{};
    SendDlgItemMessageW(m_hWnd, IDC_PIM_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day));
    SendDlgItemMessageW(m_hWnd, IDC_PIM_TIME, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&clock));
    // The date comes from one picker and the clock from the other: 5 May in the first and 14:30 in
    // the second give 5 May 14:30, whatever date the time picker carries.
    m_stFilter.wYear = day.wYear;
    m_stFilter.wMonth = day.wMonth;
    m_stFilter.wDayOfWeek = day.wDayOfWeek;
    m_stFilter.wDay = day.wDay;
    m_stFilter.wHour = clock.wHour;
    m_stFilter.wMinute = clock.wMinute;
    m_stFilter.wSecond = clock.wSecond;
    m_stFilter.wMilliseconds = clock.wMilliseconds;
    if (m_hList) {
        SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
        FillList();
    }
    return 0;
}

void CAppointmentListPage::CreateColumns()
{
    CreateTextColumns(kRowSide);
}

void CAppointmentListPage::FillList()
{
    CMMSGlobal *global = Forms_GetMMSGlobal();
    QVR_Poom *store = global ? global->GetAppointmentPoom() : nullptr;
    if (!store || !m_hList)
        return;
    const int count = store->Count();
    for (int i = 0; i < count; ++i) {
        MMS_APPOINTMENT record;
        // Set before the call, so that no indeterminate value is read should Get leave a field
        // alone.
        record.oid = 0;
        record.start = record.end = SYSTEMTIME{};
        record.busyState = 0;
        // The end is compared, not the start: with a filter of 14:30, an appointment from 14:00 to
        // 15:00 is listed and one that ended at 14:00 is not.
        if (store->Get(i, &record) && Time_IsNotBefore(&record.end, &m_stFilter))
            AppendRow(record.subject, record.oid, record.end);
    }
}

void CAppointmentListPage::LayoutList()
{
    LayoutBelowFilter();
}

LRESULT CAppointmentListPage::DrawListItem(WPARAM, DRAWITEMSTRUCT *item)
{
    return DrawRow(item, TRUE);
}
