// The shell's frame as a person sees and uses it: the navigation bar, its
// title-bar button and the input panel.
#include "automation/Settle.h"
#include "platform/automation.h"
#include "shell/ShellFrame.h"
#include "shell/ShellUi.h"

using namespace plat::shellui;

PLATFORM_API AUTO_SHELL_STATE Auto_GetShellState()
{
    AUTO_SHELL_STATE state;
    HWND bar = Auto_FindWindow(SHNAVBAR_CLASS, nullptr);
    NavigationView view = CurrentNavigation();
    // A missing bar reads as hidden; IsWindowVisible is asked only about a window that was found.
    state.navigationBar = bar && IsWindowVisible(bar);
    state.title = view.title;
    state.titleButton = view.button;
    state.sipButtonHidden = view.window && HidesSipButton(view.window);
    SIPINFO sip{};
    FillSipInfo(&sip);
    state.panelOn = (sip.fdwFlags & SIPF_ON) != 0;
    state.sipRect = sip.rcSipRect;
    state.visibleDesktop = sip.rcVisibleDesktop;
    return state;
}

PLATFORM_API BOOL Auto_PressTitleButton()
{
    NavigationView view = CurrentNavigation();
    if (!view.shown || !view.button)
        return FALSE;
    Auto_ClickAt(view.ButtonCentre());
    return TRUE;
}

PLATFORM_API void Auto_SetInputPanel(BOOL on)
{
    // Any nonzero BOOL means on, so the value is narrowed to bool before comparing; a raw 2 would
    // differ from true and toggle an already shown panel off. Asking for the present state toggles
    // nothing, though the settling still runs.
    if (bool(on) != PanelShown())
        ToggleInputPanel();
    plat::automation::SettleInput();
}
