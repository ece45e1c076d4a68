// Tapping tabs as a person would: where a tab is comes from the control, the
// tap goes through the real input.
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

PLATFORM_API BOOL Auto_TabTap(HWND tab, int index)
{
    RECT r{};
    if (!IsTabControl(tab) || !SendMessageW(tab, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r)))
        return FALSE;
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tab, &centre);
    Auto_ClickAt(centre);
    return TRUE;
}
