// The default handling of window messages.
#include <algorithm>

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
    w->text = text ? text : u"";
    return TRUE;
}

LRESULT GetText(HWND hwnd, size_t size, LPWSTR buffer)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(hwnd);
    if (!w || !buffer || size == 0)
        return 0;
    size_t count = std::min(w->text.size(), size - 1);
    std::copy_n(w->text.begin(), count, buffer);
    buffer[count] = 0;
    return LRESULT(count);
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
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT:
        return SetText(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return GetText(hwnd, size_t(wParam), reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return GetTextLength(hwnd);
    case WM_ERASEBKGND:
        return 1;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(hwnd);
        return 0;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    default:
        return 0;
    }
}

extern "C" PLATFORM_API LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
