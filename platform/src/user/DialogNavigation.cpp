// Keyboard navigation in dialogs: the tab order, groups, and the keys
// IsDialogMessageW turns into focus moves and commands.
#include <vector>

#include "platform/user.h"

namespace {

DWORD StyleOf(HWND hwnd)
{
    return DWORD(GetWindowLongW(hwnd, GWL_STYLE));
}

// Its own WS_VISIBLE, not its dialog's: a dialog still hidden while it
// initialises has its tab order already.
bool Reachable(HWND control)
{
    DWORD style = StyleOf(control);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// A child that holds controls of its own (WS_EX_CONTROLPARENT, a child
// dialog) stands in the order for its controls, which the keys then reach as
// the dialog's own; hidden or disabled, it stands for none.
void AddControls(HWND parent, std::vector<HWND> *controls)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!(DWORD(GetWindowLongW(c, GWL_EXSTYLE)) & WS_EX_CONTROLPARENT))
            controls->push_back(c);
        else if (Reachable(c))
            AddControls(c, controls);
    }
}

std::vector<HWND> Controls(HWND dialog)
{
    std::vector<HWND> controls;
    AddControls(dialog, &controls);
    return controls;
}

bool IsTabStop(HWND control)
{
    return Reachable(control) && (StyleOf(control) & WS_TABSTOP);
}

// Steps from `from` (excluded) through controls[begin, end), wrapping, and
// returns the first control accepted; null when none is.
template <class Accept>
HWND Step(const std::vector<HWND> &controls, size_t begin, size_t end, size_t from, bool previous, Accept accept)
{
    size_t count = end - begin;
    for (size_t n = 1; n <= count; ++n) {
        size_t offset = previous ? (from - begin + count * 2 - n) % count : (from - begin + n) % count;
        HWND c = controls[begin + offset];
        if (accept(c))
            return c;
    }
    return nullptr;
}

size_t IndexOf(const std::vector<HWND> &controls, HWND control)
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == control)
            return i;
    return controls.size();
}

// ---- IsDialogMessageW's keys -----------------------------------------------

// The platform keeps no key state a dialog could ask for, so the shift keys
// are followed in the key messages that pass through IsDialogMessageW.
thread_local bool t_shiftDown = false;

void FollowShift(const MSG &msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP)
        return;
    if (msg.wParam == VK_SHIFT || msg.wParam == VK_LSHIFT || msg.wParam == VK_RSHIFT)
        t_shiftDown = msg.message == WM_KEYDOWN;
}

void MoveFocus(HWND target)
{
    if (target)
        SetFocus(target);
}

// A control that keeps a selection has all of it selected when tabbed into.
void TabTo(HWND target)
{
    MoveFocus(target);
    if (target && (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessageW(target, EM_SETSEL, 0, -1);
}

// A command as the button with that id gives it; nothing for a disabled one.
void Command(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button))
        return;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
}

// An arrow key moves within a group; landing on an automatic radio button
// checks it, so the focus and the choice move together.
void ArrowTo(HWND target)
{
    MoveFocus(target);
    if (!target || !(SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
        return;
    if ((GetWindowLongW(target, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageW(target, BM_CLICK, 0, 0);
}

// The focused push button, else the default button, else IDOK.
void PressDefault(HWND dialog, HWND focus, LRESULT code)
{
    if (focus != dialog && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        Command(dialog, GetDlgCtrlID(focus));
        return;
    }
    LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    Command(dialog, HIWORD(def) == DC_HASDEFID ? int(LOWORD(def)) : IDOK);
}

bool IsNavigationKey(WPARAM vk)
{
    switch (vk) {
    case VK_TAB:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_RETURN:
    case VK_ESCAPE:
        return true;
    default:
        return false;
    }
}

// True when the key was the dialog's; false leaves it to the control.
bool HandleKey(HWND dialog, MSG &msg)
{
    if (msg.message != WM_KEYDOWN || !IsNavigationKey(msg.wParam))
        return false;
    LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, LPARAM(&msg));
    if (code & DLGC_WANTALLKEYS)
        return false;
    HWND focus = GetFocus();
    switch (msg.wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return false;
        TabTo(GetNextDlgTabItem(dialog, focus, t_shiftDown ? TRUE : FALSE));
        return true;
    case VK_RETURN:
        PressDefault(dialog, msg.hwnd, code);
        return true;
    case VK_ESCAPE:
        Command(dialog, IDCANCEL);
        return true;
    default:
        if (code & DLGC_WANTARROWS)
            return false;
        ArrowTo(GetNextDlgGroupItem(dialog, focus, msg.wParam == VK_LEFT || msg.wParam == VK_UP));
        return true;
    }
}

}  // namespace

extern "C" PLATFORM_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> controls = Controls(dialog);
    if (controls.empty())
        return control;
    size_t at = IndexOf(controls, control);
    // From outside the controls, the first step lands on the first (or last).
    size_t from = at < controls.size() ? at : (previous ? 0 : controls.size() - 1);
    HWND next = Step(controls, 0, controls.size(), from, previous, [&](HWND c) { return IsTabStop(c); });
    if (!next && at == controls.size())
        return nullptr;
    return next ? next : control;
}

extern "C" PLATFORM_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> controls = Controls(dialog);
    size_t at = IndexOf(controls, control);
    if (at == controls.size())
        return GetNextDlgTabItem(dialog, nullptr, previous);
    size_t begin = at;
    while (begin > 0 && !(StyleOf(controls[begin]) & WS_GROUP))
        --begin;
    size_t end = at + 1;
    while (end < controls.size() && !(StyleOf(controls[end]) & WS_GROUP))
        ++end;
    HWND next = Step(controls, begin, end, at, previous, [&](HWND c) { return c != control && Reachable(c); });
    return next ? next : control;
}

extern "C" PLATFORM_API BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!dialog || !msg || !msg->hwnd)
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    FollowShift(*msg);
    if (HandleKey(dialog, *msg))
        return TRUE;
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}
