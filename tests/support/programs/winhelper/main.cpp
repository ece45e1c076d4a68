// tessaly-winhelper: a process holding one top-level window, for driving
// messages between processes of a device, or showing one message box.
//
//   tessaly-winhelper CLASS TITLE ALLOW ANSWER
//   tessaly-winhelper --messagebox CAPTION TEXT FLAGS
//   tessaly-winhelper --post|--send CLASS MSG[,MSG...] WPARAM LPARAM
//   tessaly-winhelper --bubble ID TITLE
//   tessaly-winhelper --paint CLASS TITLE X Y WIDTH HEIGHT COLOR
//   tessaly-winhelper --copy TEXT close|hold
//
// The window lets message ALLOW in from other processes, answers message
// ANSWER with wParam + lParam, and prints "<msg> <wParam> <lParam>" on stdout
// for each ALLOW or WM_COMMAND it receives; WM_COMMAND 1 renames the window
// "Renamed", WM_COMMAND 2 answers with what the window lParam names answers
// to ALLOW (7, 8). It runs until WM_CLOSE.
//
// The second form shows a message box without owner, with the MB_ FLAGS
// (decimal, or hexadecimal after 0x), prints the button it returned on
// stdout and exits; the box is answered as every headless process's is.
//
// The third form posts or sends each message in turn to the window of CLASS
// with an empty title, as another process of the device does, prints
// "<result> <last error>" for each and exits.
//
// The fourth form adds a notification bubble of class {0A1B2C3D-0001-0002-
// 0102-030405060708} shown for 5 seconds, prints the call's code and waits
// until it is killed.
//
// The fifth form holds a popup window at that place that fills itself with
// COLOR (a COLORREF) when it paints. Message WM_APP + 2 from any process sets
// the colour to its wParam and only invalidates the window, so the new colour
// shows once what is pending is painted; with a window in lParam it then sends
// WM_APP + 2 to that window before it returns, so while that window's process
// answers, the helper has its painting pending. It runs until WM_CLOSE.
//
// The sixth form copies TEXT (UTF-8) to the clipboard as CF_UNICODETEXT,
// closes the clipboard or keeps holding it open, prints 1 when it copied or
// 0 and waits until it is killed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/Utf8.h"
#include "platform/shell.h"
#include "platform/windows.h"

namespace {

UINT g_allow = 0;
UINT g_answer = 0;

LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == g_allow || msg == WM_COMMAND) {
        std::printf("%u %llu %lld\n", msg, static_cast<unsigned long long>(wParam), static_cast<long long>(lParam));
        std::fflush(stdout);
    }
    if (msg == WM_COMMAND && wParam == 1)
        SetWindowTextW(hwnd, u"Renamed");
    if (msg == WM_COMMAND && wParam == 2)
        return SendMessageW(reinterpret_cast<HWND>(lParam), g_allow, 7, 8);
    if (msg == g_answer)
        return LRESULT(wParam + WPARAM(lParam));
    if (msg == g_allow || msg == WM_COMMAND)
        return 0;
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int ShowMessageBox(const char *caption, const char *text, const char *flags)
{
    UINT type = UINT(std::strtoul(flags, nullptr, 0));
    int result = MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), type);
    std::printf("%d\n", result);
    std::fflush(stdout);
    return result != 0 ? 0 : 1;
}

int Deliver(bool post, const char *className, const char *msg, const char *wParam, const char *lParam)
{
    HWND target = FindWindowW(Widen(className).c_str(), u"");
    if (!target) {
        std::fprintf(stderr, "no window of class %s\n", className);
        return 1;
    }
    const WPARAM w = WPARAM(std::strtoull(wParam, nullptr, 0));
    const LPARAM l = LPARAM(std::strtoll(lParam, nullptr, 0));
    for (const char *next = msg; *next;) {
        char *end = nullptr;
        const UINT id = UINT(std::strtoul(next, &end, 0));
        if (end == next)
            return 2;
        SetLastError(0);
        const LRESULT result = post ? LRESULT(PostMessageW(target, id, w, l)) : SendMessageW(target, id, w, l);
        std::printf("%lld %lu\n", static_cast<long long>(result), static_cast<unsigned long>(GetLastError()));
        next = *end == ',' ? end + 1 : end;
    }
    std::fflush(stdout);
    return 0;
}

int AddBubble(const char *id, const char *title)
{
    std::u16string text = Widen(title);
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof(data);
    data.dwID = DWORD(std::strtoul(id, nullptr, 0));
    data.csDuration = 5;
    data.clsid = {0x0A1B2C3D, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    data.pszTitle = text.c_str();
    std::printf("%ld\n", long(SHNotificationAdd(&data)));
    std::fflush(stdout);
    for (;;)
        Sleep(1000);
}

constexpr UINT kRecolour = WM_APP + 2;
COLORREF g_colour = 0;

LRESULT PaintedProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kRecolour) {
        g_colour = COLORREF(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        if (lParam)
            SendMessageW(reinterpret_cast<HWND>(lParam), kRecolour, 0, 0);
        return 1;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(g_colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int RunLoop()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

int ShowPainted(char **argv)
{
    std::u16string className = Widen(argv[2]);
    std::u16string title = Widen(argv[3]);
    auto number = [](const char *text) { return int(std::strtol(text, nullptr, 0)); };
    g_colour = COLORREF(std::strtoul(argv[8], nullptr, 0));
    WNDCLASSW wc{};
    wc.lpfnWndProc = PaintedProcedure;
    wc.lpszClassName = className.c_str();
    if (!RegisterClassW(&wc))
        return 1;
    HWND hwnd = CreateWindowExW(0, className.c_str(), title.c_str(), WS_POPUP | WS_VISIBLE, number(argv[4]),
                                number(argv[5]), number(argv[6]), number(argv[7]), nullptr, nullptr, nullptr, nullptr);
    if (!hwnd || !ChangeWindowMessageFilterEx(hwnd, kRecolour, MSGFLT_ALLOW, nullptr))
        return 1;
    return RunLoop();
}

bool Copy(const std::u16string &text)
{
    if (!OpenClipboard(nullptr))
        return false;
    HLOCAL block = LocalAlloc(LMEM_ZEROINIT, (text.size() + 1) * sizeof(char16_t));
    if (!block || !EmptyClipboard())
        return false;
    std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
    if (!SetClipboardData(CF_UNICODETEXT, block)) {
        LocalFree(block);
        return false;
    }
    return true;
}

int CopyText(const char *text, const char *after)
{
    bool copied = Copy(Widen(text));
    if (copied && std::strcmp(after, "hold") != 0)
        copied = CloseClipboard() != FALSE;
    std::printf("%d\n", copied ? 1 : 0);
    std::fflush(stdout);
    for (;;)
        Sleep(1000);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 9 && std::strcmp(argv[1], "--paint") == 0)
        return ShowPainted(argv);
    if (argc == 5 && std::strcmp(argv[1], "--messagebox") == 0)
        return ShowMessageBox(argv[2], argv[3], argv[4]);
    if (argc == 6 && (std::strcmp(argv[1], "--post") == 0 || std::strcmp(argv[1], "--send") == 0))
        return Deliver(argv[1][2] == 'p', argv[2], argv[3], argv[4], argv[5]);
    if (argc == 4 && std::strcmp(argv[1], "--bubble") == 0)
        return AddBubble(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--copy") == 0)
        return CopyText(argv[2], argv[3]);
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: tessaly-winhelper CLASS TITLE ALLOW ANSWER\n"
                     "       tessaly-winhelper --messagebox CAPTION TEXT FLAGS\n"
                     "       tessaly-winhelper --post|--send CLASS MSG[,MSG...] WPARAM LPARAM\n"
                     "       tessaly-winhelper --bubble ID TITLE\n"
                     "       tessaly-winhelper --paint CLASS TITLE X Y WIDTH HEIGHT COLOR\n"
                     "       tessaly-winhelper --copy TEXT close|hold\n");
        return 2;
    }
    std::u16string className = Widen(argv[1]);
    std::u16string title = Widen(argv[2]);
    g_allow = UINT(std::strtoul(argv[3], nullptr, 0));
    g_answer = UINT(std::strtoul(argv[4], nullptr, 0));

    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.lpszClassName = className.c_str();
    if (!RegisterClassW(&wc))
        return 1;
    HWND hwnd = CreateWindowExW(0, className.c_str(), title.c_str(), WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
    if (!hwnd)
        return 1;
    if (!ChangeWindowMessageFilterEx(hwnd, g_allow, MSGFLT_ALLOW, nullptr))
        return 1;
    return RunLoop();
}
