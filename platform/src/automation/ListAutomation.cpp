// Reading and choosing in list controls as a person would: the rows come from
// the control itself, the taps go through the real input.
#include "automation/PenTargets.h"
#include "automation/PrivateMessages.h"
#include "automation/Settle.h"
#include "platform/automation.h"

using namespace plat::automation;

namespace plat::automation {

bool ListRowCentre(HWND list, int index, POINT *centre)
{
    RECT row{};
    if (index < 0 || !IsWindow(list) || !SendMessageW(list, WM_AUTO_SHOWROW, WPARAM(index), LPARAM(&row)))
        return false;
    *centre = POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    return true;
}

}  // namespace plat::automation

namespace {

bool ShowRow(HWND list, int index, POINT *center)
{
    if (!ListRowCentre(list, index, center))
        return false;
    // The scroll may repaint and move things; let it land before the tap.
    SettleInput();
    return true;
}

}  // namespace

PLATFORM_API std::vector<AUTO_LIST_ITEM> Auto_ListGetItems(HWND list)
{
    std::vector<AUTO_LIST_ITEM> items;
    if (!IsWindow(list) || !SendMessageW(list, WM_AUTO_LISTITEMS, 0, LPARAM(&items)))
        items.clear();
    return items;
}

PLATFORM_API BOOL Auto_ListTapItem(HWND list, int index)
{
    POINT center;
    if (!ShowRow(list, index, &center))
        return FALSE;
    Auto_ClickAt(center);
    return TRUE;
}

PLATFORM_API BOOL Auto_ListHoldItem(HWND list, int index)
{
    POINT center;
    if (!ShowRow(list, index, &center))
        return FALSE;
    Auto_TapAndHold(center);
    return TRUE;
}

PLATFORM_API BOOL Auto_ComboChoose(HWND combo, int index)
{
    // A row that is not there: the combo is left closed, as it was found.
    if (index < 0 || size_t(index) >= Auto_ListGetItems(combo).size())
        return FALSE;
    if (!Auto_Click(combo))
        return FALSE;
    HWND dropped = HWND(SendMessageW(combo, WM_AUTO_DROPPEDLIST, 0, 0));
    return dropped && Auto_ListTapItem(dropped, index);
}
