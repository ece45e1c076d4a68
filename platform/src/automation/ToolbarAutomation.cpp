// Reading and tapping toolbars as a person would: the buttons come from the
// toolbar's own messages, the taps go through the real input.
#include "automation/PenTargets.h"
#include "automation/PrivateMessages.h"
#include "platform/automation.h"
#include "platform/commctrl.h"

using plat::automation::WM_AUTO_TOOLBARTIP;

namespace plat::automation {

bool ToolbarButtonCentre(HWND toolbar, int command, POINT *centre)
{
    if (!IsWindow(toolbar))
        return false;
    LRESULT index = SendMessageW(toolbar, TB_COMMANDTOINDEX, WPARAM(command), 0);
    RECT r{};
    if (index < 0 || !SendMessageW(toolbar, TB_GETITEMRECT, WPARAM(index), LPARAM(&r)))
        return false;
    MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT *>(&r), 2);
    *centre = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return true;
}

}  // namespace plat::automation

namespace {

// A tap or a hold on the command's visible button.
BOOL PenOnButton(HWND toolbar, int command, void (*pen)(POINT))
{
    POINT centre;
    if (!plat::automation::ToolbarButtonCentre(toolbar, command, &centre))
        return FALSE;
    pen(centre);
    return TRUE;
}

}  // namespace

PLATFORM_API std::vector<AUTO_TOOLBAR_BUTTON> Auto_ToolbarGetButtons(HWND toolbar)
{
    std::vector<AUTO_TOOLBAR_BUTTON> buttons;
    std::u16string tip;
    // Only a toolbar answers the tip request, so any other window lists
    // nothing.
    if (!IsWindow(toolbar))
        return buttons;
    int count = int(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count && SendMessageW(toolbar, WM_AUTO_TOOLBARTIP, WPARAM(i), LPARAM(&tip)); ++i) {
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_IMAGE | TBIF_STATE | TBIF_STYLE;
        if (SendMessageW(toolbar, TB_GETBUTTONINFOW, WPARAM(i), LPARAM(&info)) != i)
            break;
        AUTO_TOOLBAR_BUTTON button;
        button.index = i;
        button.command = info.idCommand;
        button.image = info.iImage;
        button.state = info.fsState;
        button.style = info.fsStyle;
        button.tooltip = tip;
        if (SendMessageW(toolbar, TB_GETITEMRECT, WPARAM(i), LPARAM(&button.screen)))
            MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT *>(&button.screen), 2);
        buttons.push_back(std::move(button));
    }
    return buttons;
}

PLATFORM_API BOOL Auto_ToolbarTap(HWND toolbar, int command)
{
    return PenOnButton(toolbar, command, Auto_ClickAt);
}

PLATFORM_API BOOL Auto_ToolbarHold(HWND toolbar, int command)
{
    return PenOnButton(toolbar, command, static_cast<void (*)(POINT)>(Auto_TapAndHold));
}
