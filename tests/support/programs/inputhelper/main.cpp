// tessaly-inputhelper: a window for a person to use from another process of
// the device, as the automation's device calls do.
//
//   tessaly-inputhelper
//
// A top-level window of class "InputHelper", title "Input Helper", between
// the navigation bar (which shows its OK button) and its soft-key bar: the
// left key "Send" (IDC_INPUT_SEND), the right key "Menu", a popup with
// "Reply" and "Ask" (InputHelper.h). A single-line EDIT of id IDC_INPUT_EDIT
// runs along its top. It prints "ready" once all of it is there, "command <id>" for
// each WM_COMMAND it gets but the EDIT's notifications, in the order they
// come. Command IDC_INPUT_ASK
// shows a message box captioned "Ask" with Yes and No, No being the default,
// and prints "box <result>" when it ends. The box waits for a person: the
// process's automation leaves it open. It runs until WM_CLOSE.
#include <cstdio>

#include "InputHelper.h"
#include "platform/automation.h"
#include "platform/shell.h"
#include "platform/windows.h"

namespace {

void Print(const char *what, long value)
{
    std::printf("%s %ld\n", what, value);
    std::fflush(stdout);
}

LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The EDIT's notifications are no commands of a person's.
    if (msg == WM_COMMAND && LOWORD(wParam) != IDC_INPUT_EDIT) {
        Print("command", long(LOWORD(wParam)));
        if (LOWORD(wParam) == IDC_INPUT_ASK)
            Print("box", long(MessageBoxW(hwnd, u"Keep it?", u"Ask", MB_YESNO | MB_DEFBUTTON2)));
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool Build()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.lpszClassName = u"InputHelper";
    if (!RegisterClassW(&wc))
        return false;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HWND hwnd = CreateWindowExW(0, u"InputHelper", u"Input Helper", WS_POPUP | WS_VISIBLE, 0, 26, width, height - 52,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd)
        return false;
    HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                4, 4, width - 8, 24, hwnd, HMENU(uintptr_t(IDC_INPUT_EDIT)), instance,
                                nullptr);
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    bar.hwndParent = hwnd;
    bar.dwFlags = SHCMBF_HMENU;
    bar.nToolBarId = IDM_INPUT_SOFTKEYS;
    bar.hInstRes = instance;
    return edit && SHCreateMenuBar(&bar) && SHDoneButton(hwnd, SHDB_SHOW);
}

}  // namespace

int main()
{
    if (!Build())
        return 1;
    // Message boxes stay until input ends them.
    Auto_AddResponder([](const AUTO_MODAL &modal) {
        return AUTO_ANSWER{modal.kind == AUTO_MODAL_MESSAGEBOX ? AUTO_REPLY::Wait : AUTO_REPLY::Pass, 0};
    });
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
