// Tapping tabs as a person would: where a tab is comes from the control, the
// tap goes through the real input.
#include "automation/PenTargets.h"
#include "platform/automation.h"
#include "platform/commctrl.h"
#include "platform/kernel.h"

namespace {

bool IsTabControl(HWND hwnd)
{
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    return IsWindow(hwnd) && process == GetCurrentProcessId() && Auto_GetClass(hwnd) == WC_TABCONTROLW;
}

}  // namespace

namespace plat::automation {

bool TabCentre(HWND tab, int index, POINT *centre)
{
    RECT r{};
    if (!IsTabControl(tab) || !SendMessageW(tab, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r)))
        return false;
    *centre = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tab, centre);
    return true;
}

}  // namespace plat::automation

PLATFORM_API BOOL Auto_TabTap(HWND tab, int index)
{
    POINT centre{};
    if (!plat::automation::TabCentre(tab, index, &centre))
        return FALSE;
    Auto_ClickAt(centre);
    return TRUE;
}
