/*
 * Runs a modal sheet with two list pages, each holding a pointer to its own local slot, and turns
 * the two slots into one object id. A page fills its slot only if it is the current one when the
 * sheet is accepted. The appointment slot is looked at first, and a zero there sends the task slot
 * back.
 */
#include "forms/compose/PimItemPicker.h"

#include <memory>
#include <new>

#include "core/framework/Global.h"
#include "forms/compose/AppointmentListPage.h"
#include "forms/compose/TaskListPage.h"
#include "forms/toolkit/PropertySheet.h"
#include "resources/tessaly_res.h"

namespace {

constexpr INT_PTR kSheetAccepted = 1;

}  // namespace

LONG PimItem_Choose(HWND parent, BOOL *isTask)
{
    if (!IsWindow(parent))
        return 0;
    LONG appointmentOid = 0;
    LONG taskOid = 0;
    // Declared before the pages, so the pages are destroyed first and the sheet last. AddPage gets
    // plain pointers; the unique_ptrs keep the ownership.
    std::unique_ptr<CPropertySheet> sheet(new (std::nothrow) CPropertySheet(IDS_PIM_PICKER_CAPTION, parent, 0));
    std::unique_ptr<CAppointmentListPage> appointments(
        new (std::nothrow) CAppointmentListPage(&appointmentOid, IDS_PIM_PICKER_APPOINTMENTS, IDD_PIM_LIST));
    std::unique_ptr<CTaskListPage> tasks(new (std::nothrow)
                                             CTaskListPage(&taskOid, IDS_PIM_PICKER_TASKS, IDD_PIM_LIST));
    if (!sheet || !appointments || !tasks)
        return 0;
    sheet->AddPage(appointments.get());
    sheet->AddPage(tasks.get());

    QVR_Global *global = QVR_Global::GetGlobal();
    ++global->m_nModalDialogs;
    const INT_PTR result = sheet->DoModal();
    --global->m_nModalDialogs;

    // A sheet that could not be made chose nothing, as a cancelled one.
    if (result != kSheetAccepted)
        return 0;
    if (isTask)
        *isTask = appointmentOid == 0;
    return appointmentOid ? appointmentOid : taskOid;
}
