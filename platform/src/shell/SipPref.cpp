// "SIPPREF": a hidden child that makes the input panel follow the focus
// inside its parent. The panel comes up for a field that takes text and goes
// down for any other control; going down waits for the thread to run dry, so
// moving between two fields does not flicker.
#include "platform/wstring.h"
#include "shell/ShellFrame.h"
#include "shell/SipPref.h"
#include "shell/ShellUi.h"

namespace plat::shellui {

namespace {

bool IsClass(HWND hwnd, LPCWSTR name)
{
    WCHAR className[32];
    return GetClassNameW(hwnd, className, int(sizeof className / sizeof className[0])) > 0 &&
           _wcsicmp(className, name) == 0;
}

bool TakesText(HWND control)
{
    return IsClass(control, u"Edit") && IsWindowEnabled(control) &&
           !(GetWindowLongW(control, GWL_STYLE) & ES_READONLY);
}

HWND SipPrefChild(HWND parent)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsClass(child, SIPPREF_CLASS))
            return child;
    return nullptr;
}

// The SIPPREF window serving the focus: a child of one of its ancestors.
HWND SipPrefFor(HWND focus)
{
    for (HWND parent = GetParent(focus); parent; parent = GetParent(parent)) {
        if (HWND pref = SipPrefChild(parent))
            return pref;
        if (!(GetWindowLongW(parent, GWL_STYLE) & WS_CHILD))
            break;
    }
    return nullptr;
}

// It draws nothing and takes nothing: the shell watches the focus for it,
// so making one is a call on the shell.
LRESULT SipPrefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
        Touch();
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

WNDCLASSW SipPrefClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = SipPrefProc;
    wc.lpszClassName = SIPPREF_CLASS;
    return wc;
}

void ApplySipPreference(HWND focus)
{
    if (!focus || (GetWindowLongW(focus, GWL_STYLE) & WS_CHILD) == 0)
        return;
    HWND pref = SipPrefFor(focus);
    if (!pref)
        return;
    SHSipPreference(pref, TakesText(focus) ? SIP_UP : SIP_DOWN);
}

}  // namespace plat::shellui
