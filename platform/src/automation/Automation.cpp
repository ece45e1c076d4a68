// Finding and reading windows, input as a user gives it, the screen, the
// clock and running until idle, for tests and headless runs.
#include <algorithm>
#include <chrono>
#include <thread>

#include "automation/DeviceInput.h"
#include "automation/Settle.h"
#include "platform/automation.h"
#include "platform/kernel.h"
#include "platform/wstring.h"
#include "user/Remote.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

using namespace plat::wm;
using plat::automation::SettleInput;

namespace plat::automation {

// Lets queued input take effect before the caller goes on. It runs the queues only for a thread
// that has a live window of its own, and returns at once inside a modal loop, which is left to
// handle the messages itself.
void SettleInput()
{
    if (InModalLoop())
        return;
    // Carries the answer out of the locked block, so RunUntilIdle starts with the state's mutex
    // free. Code run from there may need that mutex.
    bool ownsWindows = false;
    {
        State &s = State::Get();
        std::lock_guard lock(s.mutex);
        DWORD thread = GetCurrentThreadId();
        for (const auto &[serial, w] : s.windows)
            ownsWindows = ownsWindows || (w->thread == thread && !w->dead);
    }
    if (ownsWindows)
        RunUntilIdle();
}

// The state holds one active window, whichever thread owns it. The answer is null unless that
// window is alive and belongs to the same thread as `any`.
HWND ActiveWindowOfThread(HWND any)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    WindowRef w = FindWindow(any);
    WindowRef active = FindWindow(s.active);
    if (!w || w->dead || !active || active->dead || active->thread != w->thread)
        return nullptr;
    return active->hwnd;
}

}  // namespace plat::automation

namespace {

// Another process's window tells no length: the buffer grows until the
// title fits.
std::u16string RemoteTitle(HWND hwnd)
{
    constexpr size_t kLongest = 1 << 20;
    // The sizes go 256, 1024, 4096 and so on up to kLongest, which is itself one of the steps.
    for (size_t size = 256;; size *= 4) {
        std::u16string text(size, u'\0');
        int copied = GetWindowTextW(hwnd, text.data(), int(size));
        text.resize(size_t(std::max(copied, 0)));
        // A title that fills the buffer may have been cut: 255 characters in a buffer of 256 are
        // read again with 1024, while 254 are taken as whole. At kLongest the text is returned
        // even if cut.
        if (text.size() < size - 1 || size >= kLongest)
            return text;
    }
}

bool Matches(HWND hwnd, int id, LPCWSTR className, LPCWSTR text)
{
    // An id of -1 and null strings match anything. Class names compare without regard to case, the
    // text exactly. The text comes last because reading it may mean asking another process.
    if (id != -1 && GetDlgCtrlID(hwnd) != id)
        return false;
    if (className && lstrcmpiW(className, Auto_GetClass(hwnd).c_str()) != 0)
        return false;
    return !text || Auto_GetText(hwnd) == text;
}

struct ChildSearch {
    int id;
    LPCWSTR className;
    LPCWSTR text;
    HWND found;
};

// Returning FALSE ends the enumeration, so the first match in its order is the one found.
BOOL CheckChild(HWND hwnd, LPARAM lParam)
{
    auto *search = reinterpret_cast<ChildSearch *>(lParam);
    if (!Matches(hwnd, search->id, search->className, search->text))
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

// A window no table lists, a child: its process reads it.
std::u16string DeviceText(HWND hwnd)
{
    DeviceRequest request;
    request.verb = DeviceVerb::Text;
    request.hwnd = hwnd;
    uint64_t length = 0;
    std::u16string text;
    return AskDevice(request, &length, &text) ? text : std::u16string();
}

// Any window of another process, a top-level one too: only its process
// knows where it is now.
RECT DeviceRect(HWND hwnd)
{
    // The rectangle comes back encoded in the text answer. A request that fails and a text that
    // does not decode both give the empty rectangle.
    DeviceRequest request;
    request.verb = DeviceVerb::Rect;
    request.hwnd = hwnd;
    uint64_t got = 0;
    std::u16string text;
    RECT rect{};
    if (!AskDevice(request, &got, &text) || !plat::automation::DecodeRect(text, &rect))
        return RECT{};
    return rect;
}

}  // namespace

PLATFORM_API HWND Auto_FindWindow(LPCWSTR className, LPCWSTR title)
{
    // Only this process's windows are searched, and the lock is held for the whole search.
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    return FindLocalTopLevel(className, title);
}

PLATFORM_API HWND Auto_FindDeviceWindow(LPCWSTR className, LPCWSTR title)
{
    // FindWindowW looks here first, then in the device's table.
    return FindWindowW(className, title);
}

PLATFORM_API HWND Auto_FindChild(HWND parent, int id, LPCWSTR className, LPCWSTR text)
{
    ChildSearch search{id, className, text, nullptr};
    EnumChildWindows(parent, CheckChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

PLATFORM_API std::u16string Auto_GetText(HWND hwnd)
{
    // A remote window that RemoteIsWindow knows is read by its title; for any other, its own
    // process is asked.
    if (IsRemote(hwnd))
        return RemoteIsWindow(hwnd) ? RemoteTitle(hwnd) : DeviceText(hwnd);
    int length = GetWindowTextLengthW(hwnd);
    // One more for the terminator that GetWindowTextW writes. The resize then goes by what was
    // really copied, in case the text became shorter between the two calls.
    std::u16string text(size_t(length) + 1, u'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

PLATFORM_API std::u16string Auto_GetClass(HWND hwnd)
{
    WCHAR name[256];
    int length = GetClassNameW(hwnd, name, 256);
    return std::u16string(name, size_t(length));
}

PLATFORM_API RECT Auto_GetRect(HWND hwnd)
{
    if (IsRemote(hwnd))
        return DeviceRect(hwnd);
    RECT rect{};
    if (!GetWindowRect(hwnd, &rect))
        return RECT{};
    return rect;
}

PLATFORM_API DWORD Auto_GetStyle(HWND hwnd)
{
    return DWORD(GetWindowLongW(hwnd, GWL_STYLE));
}

PLATFORM_API DWORD Auto_GetExStyle(HWND hwnd)
{
    return DWORD(GetWindowLongW(hwnd, GWL_EXSTYLE));
}

PLATFORM_API AUTO_WINDOW_STATE Auto_GetState(HWND hwnd)
{
    AUTO_WINDOW_STATE state{};
    {
        // The flags are read under one lock, so they belong to the same moment. The block ends
        // before the button is asked, because the answering thread may need this mutex.
        State &s = State::Get();
        std::lock_guard lock(s.mutex);
        WindowRef w = FindWindow(hwnd);
        if (!w || w->dead)
            return AUTO_WINDOW_STATE{};
        // Focus is kept per thread's queue while the active window is kept for the whole state. A
        // thread without a queue has no focus to compare.
        QueueRef q = FindQueue(w->thread);
        state = AUTO_WINDOW_STATE{true, IsVisibleTree(w.get()), w->Enabled(), s.active == hwnd, q && q->focus == hwnd};
    }
    // Only the button's thread knows its check; asked outside the lock, as
    // any cross-thread read.
    if (lstrcmpiW(Auto_GetClass(hwnd).c_str(), u"Button") == 0)
        state.checked = SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return state;
}

PLATFORM_API BOOL Auto_Click(HWND hwnd)
{
    // Without a click there is nothing to settle, so a failure returns with the queues not run.
    if (!ClickWindow(hwnd))
        return FALSE;
    SettleInput();
    return TRUE;
}

PLATFORM_API void Auto_ClickAt(POINT screen)
{
    Click(screen);
    SettleInput();
}

PLATFORM_API BOOL Auto_TapAndHold(HWND hwnd)
{
    POINT origin;
    SIZE size;
    if (!GetClientArea(hwnd, &origin, &size))
        return FALSE;
    // The middle of the client area in screen coordinates: an origin of (100, 50) and a size of 40
    // by 20 give (120, 60).
    TapAndHold(POINT{origin.x + size.cx / 2, origin.y + size.cy / 2});
    SettleInput();
    return TRUE;
}

PLATFORM_API void Auto_TapAndHold(POINT screen)
{
    TapAndHold(screen);
    SettleInput();
}

PLATFORM_API void Auto_Drag(POINT from, POINT to, int steps)
{
    Drag(from, to, steps);
    SettleInput();
}

PLATFORM_API void Auto_KeyPress(UINT vk)
{
    KeyPress(vk);
    SettleInput();
}

PLATFORM_API void Auto_TypeText(LPCWSTR text)
{
    TypeText(text);
    SettleInput();
}

PLATFORM_API BOOL Auto_Activate(HWND hwnd)
{
    // Settling follows only a successful switch, so on return this thread has handled the messages
    // the activation caused.
    if (!SetForegroundWindow(hwnd))
        return FALSE;
    SettleInput();
    return TRUE;
}

PLATFORM_API void Auto_SetScreen(int width, int height, int dpi)
{
    SetScreen({width, height, dpi});
}

PLATFORM_API void Auto_Rotate()
{
    Rotate();
}

PLATFORM_API void Auto_AdvanceClock(ULONGLONG ms)
{
    // The clock moves first, so the run that follows handles what has come due by the new time.
    Test_AdvanceClock(ms);
    RunUntilIdle();
}

PLATFORM_API void Auto_RunUntilIdle()
{
    RunUntilIdle();
}

PLATFORM_API bool Auto_WaitFor(const std::function<bool()> &done, DWORD timeoutMs)
{
    // The deadline is in real time, so a driven clock that stands still cannot keep the loop
    // waiting forever.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The queues run and the condition is tested before the deadline is looked at, so a
        // timeout of 0 still gets one full try. The wait can outlast the timeout, since neither
        // the run nor the condition is cut short.
        RunUntilIdle();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Real time: Sleep would move a driven clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

PLATFORM_API HWND Auto_WaitForWindow(LPCWSTR className, LPCWSTR title, DWORD timeoutMs)
{
    HWND found = nullptr;
    // The condition stores each search's result in `found`, so after a timeout it holds the last
    // one, null.
    Auto_WaitFor([&] { return (found = Auto_FindWindow(className, title)) != nullptr; }, timeoutMs);
    return found;
}

PLATFORM_API HWND Auto_WaitForDeviceWindow(LPCWSTR className, LPCWSTR title, DWORD timeoutMs)
{
    HWND found = nullptr;
    // Same wait as for a local window, but each try also searches the device's table, so it can
    // find a window that another process opens meanwhile.
    Auto_WaitFor([&] { return (found = Auto_FindDeviceWindow(className, title)) != nullptr; }, timeoutMs);
    return found;
}
