#include "transport/service/HostWindowSubclass.h"

#include "pravel/PravelExports.h"
#include "platform/shell.h"
#include "transport/service/FormsLibrary.h"

namespace {

WNDPROC g_pfnSavedHostProc;

HWND FindComposeWindow()
{
    return FindWindowW(PRAVEL_COMPOSE_WND_CLASS, PRAVEL_COMPOSE_WND_TITLE);
}

// Activates the window together with the windows it owns.
HWND WithOwnedWindows(HWND hwnd)
{
    return reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(hwnd) | 1);
}

void OnHostSized()
{
    HWND compose = FindComposeWindow();
    if (IsWindow(compose))
        PostMessageW(compose, WM_MMS_ACTIVATE_FORM, 0, 0);
}

// The compose form brings its own soft keys; the frame's bar would cover
// them.
void OnHostActivated(HWND hostWindow)
{
    HWND compose = FindComposeWindow();
    if (!compose)
        return;
    ShowWindow(SHFindMenuBar(hostWindow), SW_HIDE);
    SetForegroundWindow(WithOwnedWindows(compose));
}

// The frame's own procedure runs first: a frame that lets the default
// procedure take its activation focuses itself there, which would take the
// front back from the compose window and activate the frame again.
LRESULT HostWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CallWindowProcW(g_pfnSavedHostProc, hwnd, msg, wParam, lParam);
    if (FormsLib_Unloading())
        return result;
    if (msg == WM_SIZE)
        OnHostSized();
    else if (msg == WM_ACTIVATE && LOWORD(wParam) == WA_ACTIVE)
        OnHostActivated(hwnd);
    return result;
}

}  // namespace

void FormsLib_SubclassHostWindow(HWND hostWindow)
{
    const auto subclass = reinterpret_cast<LONG_PTR>(&HostWndProc);
    if (GetWindowLongPtrW(hostWindow, GWLP_WNDPROC) == subclass)
        return;
    // A window that cannot be subclassed leaves the saved procedure alone.
    if (const LONG_PTR previous = SetWindowLongPtrW(hostWindow, GWLP_WNDPROC, subclass))
        g_pfnSavedHostProc = reinterpret_cast<WNDPROC>(previous);
}
