/*
 * Fills a list with the tasks that start no earlier than a chosen day. The filter starts as today;
 * OnOK replaces it with the date picker's day, empties the list and has FillList read the store
 * again. Columns, rows and drawing are left to the base page's helpers.
 */
#include "forms/compose/TaskListPage.h"

#include "core/pim/PimTime.h"
#include "core/pim/Poom.h"
#include "forms/toolkit/FormsModule.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"

namespace {

constexpr int kRowSide = 20;

const MSGMAP_ENTRY kTaskListEntries[] = {
    MsgMap_First(),
    MsgMap_Command<&CTaskListPage::OnOK>(IDC_PIM_APPLY),
    MsgMap_End(),
};

// Tasks carry days, not moments: the filter is the day's first moment.
SYSTEMTIME StartOfDay(SYSTEMTIME day)
{
    // A day picked at 15:42 becomes 00:00, so a task dated midnight of that same day still passes
    // the filter.
    day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
    return day;
}

}  // namespace

const MSGMAP CTaskListPage::s_messageMap = {&CPimListPage::s_messageMap, kTaskListEntries};

CTaskListPage::CTaskListPage(LONG *resultOid, UINT titleId, UINT templateId)
    : CPimListPage(resultOid, titleId, templateId)
{
}

const MSGMAP *CTaskListPage::GetMessageMap() const
{
    return &s_messageMap;
}

void CTaskListPage::OnInitPage()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    m_stFilter = StartOfDay(now);
    SendDlgItemMessageW(m_hWnd, IDC_PIM_DATE, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&now));
    if (HWND clock = ::GetDlgItem(m_hWnd, IDC_PIM_TIME))
        ::ShowWindow(clock, SW_HIDE);
    // Runs last, when the filter and the pickers already hold today.
    CPimListPage::OnInitPage();
}

LRESULT CTaskListPage::OnOK(WPARAM, LPARAM)
{
    SYSTEMTIME day{};
    SendDlgItemMessageW(m_hWnd, IDC_PIM_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day));
    m_stFilter = StartOfDay(day);
    if (m_hList) {
        // FillList only appends, so without this the matching tasks would be listed again at each
        // apply.
        SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
        FillList();
    }
    return 0;
}

void CTaskListPage::CreateColumns()
{
    CreateTextColumns(kRowSide);
}

void CTaskListPage::FillList()
{
    CMMSGlobal *global = Forms_GetMMSGlobal();
    QVR_Poom *store = global ? global->GetTaskPoom() : nullptr;
    if (!store || !m_hList)
        return;
    const int count = store->Count();
    for (int i = 0; i < count; ++i) {
        MMS_TASK record;
        // Cleared in each round, so a field that Get leaves alone reads as zero and not as
        // garbage.
        record.oid = 0;
        record.startDate = record.dueDate = record.completedDate = SYSTEMTIME{};
        record.importance = record.complete = 0;
        // A failed read skips that one task. The start date decides whether a task is listed, but
        // the row is given its due date.
        if (store->Get(i, &record) && Time_IsNotBefore(&record.startDate, &m_stFilter))
            AppendRow(record.subject, record.oid, record.dueDate);
    }
}

void CTaskListPage::LayoutList()
{
    LayoutBelowFilter();
}

LRESULT CTaskListPage::DrawListItem(WPARAM, DRAWITEMSTRUCT *item)
{
    return DrawRow(item, FALSE);
}
