// The default handling of window messages.
#include <algorithm>

#include "gdi/WindowPaint.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

LRESULT SetText(HWND hwnd, LPCWSTR text)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(hwnd);
    if (!w)
        return FALSE;
    // A null text clears the title instead of failing.
    w->text = text ? text : u"";
    // Only top-level windows other than the shell's own are reported, and the call is made with
    // the mutex still held.
    if (!w->IsChild() && w->hwnd != s.shellWindow)
        NotifyShellLocked();
    return TRUE;
}

LRESULT GetText(HWND hwnd, size_t size, LPWSTR buffer)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(hwnd);
    // A size of 0 must be refused here, because size - 1 below would wrap to a huge count.
    if (!w || !buffer || size == 0)
        return 0;
    // A five-character text with size 4 gives three characters and a terminator, and returns 3.
    size_t count = std::min(w->text.size(), size - 1);
    std::copy_n(w->text.begin(), count, buffer);
    buffer[count] = 0;
    return LRESULT(count);
}

// Fills the client area (as far as the DC reaches) with the class
// background; 0 when the class has none.
LRESULT EraseBackground(HWND hwnd, HDC hdc)
{
    // The brush is copied out under the lock, which is released before the client area is measured
    // and filled.
    HBRUSH background = nullptr;
    {
        State &s = State::Get();
        std::lock_guard lock(s.mutex);
        WindowRef w = FindWindow(hwnd);
        if (!w)
            return 0;
        background = w->cls->wc.hbrBackground;
    }
    RECT client;
    if (!background || !GetClientRect(hwnd, &client))
        return 0;
    return FillRect(hdc, &client, background) ? 1 : 0;
}

// Draws nothing itself; the BeginPaint and EndPaint pair validates the update region, without
// which WM_PAINT would keep coming.
void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps))
        EndPaint(hwnd, &ps);
}

LRESULT GetTextLength(HWND hwnd)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(hwnd);
    return w ? LRESULT(w->text.size()) : 0;
}

}  // namespace

}  // namespace plat::wm

using namespace plat::wm;

extern "C" PLATFORM_API LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CLOSE:
        // A window procedure that wants to refuse closing must handle WM_CLOSE itself and not pass
        // it on to here.
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT: {
        LRESULT set = SetText(hwnd, reinterpret_cast<LPCWSTR>(lParam));
        // The caption shows the new title at once.
        if (set && IsWindowVisible(hwnd))
            DrawNonClient(hwnd);
        return set;
    }
    case WM_GETTEXT:
        return GetText(hwnd, size_t(wParam), reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return GetTextLength(hwnd);
    case WM_ERASEBKGND:
        return EraseBackground(hwnd, HDC(wParam));
    case WM_ACTIVATE:
        // The state is in the low word only, since the high word tells whether the window is
        // minimized.
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(hwnd);
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    default:
        return 0;
    }
}

extern "C" PLATFORM_API LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null procedure gives 0 instead of a call through null.
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
