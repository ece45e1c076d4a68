// The one modal loop: dialogs and message boxes now, popup menus and
// property sheets later. Each running loop is on a process-wide list so
// EndModal can reach it from the window's procedure, whichever loop is
// innermost.
#include <algorithm>
#include <chrono>
#include <thread>
#include <mutex>

#include "platform/kernel.h"
#include "user/Dialogs.h"
#include "user/WindowManager.h"

namespace plat::wm {
namespace {

struct RunningLoop {
    HWND hwnd = nullptr;
    DWORD thread = 0;
    bool keysToWindow = false;
    bool ended = false;
    INT_PTR result = 0;
};

class ModalLoops {
public:
    static ModalLoops &Get()
    {
        // Never destroyed: a thread may still run a loop while the process exits.
        static ModalLoops &loops = *new ModalLoops;
        return loops;
    }

    void Push(RunningLoop *loop)
    {
        std::lock_guard lock(m_mutex);
        m_loops.push_back(loop);
    }

    void Pop(RunningLoop *loop)
    {
        std::lock_guard lock(m_mutex);
        m_loops.erase(std::remove(m_loops.begin(), m_loops.end(), loop), m_loops.end());
    }

    bool End(HWND hwnd, INT_PTR result)
    {
        std::lock_guard lock(m_mutex);
        for (RunningLoop *loop : m_loops) {
            if (loop->hwnd != hwnd || loop->ended)
                continue;
            loop->ended = true;
            loop->result = result;
            return true;
        }
        return false;
    }

    bool Ended(const RunningLoop &loop)
    {
        std::lock_guard lock(m_mutex);
        return loop.ended;
    }

    bool ThreadRuns(DWORD thread)
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_loops.begin(), m_loops.end(), [&](RunningLoop *l) { return l->thread == thread; });
    }

private:
    std::mutex m_mutex;
    std::vector<RunningLoop *> m_loops;
};

// Keeps the loop on the list for exactly as long as it runs.
class LoopRegistration {
public:
    explicit LoopRegistration(RunningLoop *loop) : m_loop(loop) { ModalLoops::Get().Push(loop); }
    ~LoopRegistration() { ModalLoops::Get().Pop(m_loop); }
    LoopRegistration(const LoopRegistration &) = delete;
    LoopRegistration &operator=(const LoopRegistration &) = delete;

private:
    RunningLoop *m_loop;
};

// Runs what is queued; false when a WM_QUIT came, with its code. A
// dialog's keyboard navigation comes first.
bool Pump(const RunningLoop &loop, int *quitCode)
{
    bool dialog = plat::dlg::IsDialog(loop.hwnd);
    MSG msg;
    while (!ModalLoops::Get().Ended(loop) && IsWindow(loop.hwnd) &&
           PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            *quitCode = int(msg.wParam);
            return false;
        }
        if (dialog && IsDialogMessageW(loop.hwnd, &msg))
            continue;
        // A popup menu takes the keys without taking the focus from the
        // window it was opened over.
        if (loop.keysToWindow && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
            msg.hwnd = loop.hwnd;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

bool Gone(const ModalWindow &modal)
{
    return !IsWindow(modal.hwnd) || (modal.servedWindow && !IsWindow(modal.servedWindow));
}

// A loop whose window takes the keys holds the process's keyboard while it
// runs, so strokes reach it wherever the focus is.
class KeyHold {
public:
    explicit KeyHold(const ModalWindow &modal) : m_hwnd(modal.keysToWindow ? modal.hwnd : nullptr)
    {
        if (m_hwnd)
            HoldKeys(m_hwnd);
    }
    ~KeyHold()
    {
        if (m_hwnd)
            ReleaseKeys(m_hwnd);
    }
    KeyHold(const KeyHold &) = delete;
    KeyHold &operator=(const KeyHold &) = delete;

private:
    HWND m_hwnd;
};

}  // namespace

INT_PTR RunModalLoop(const ModalWindow &modal, HWND owner)
{
    RunningLoop loop{modal.hwnd, GetCurrentThreadId(), modal.keysToWindow};
    LoopRegistration registration(&loop);
    KeyHold keys(modal);
    if (owner)
        EnableWindow(owner, FALSE);
    bool wasActive = false;
    bool quit = false;
    int quitCode = 0;
    for (;;) {
        if (!Pump(loop, &quitCode)) {
            quit = true;
            break;
        }
        if (ModalLoops::Get().Ended(loop) || Gone(modal))
            break;
        wasActive = GetActiveWindow() == modal.hwnd;
        AutomationModalIdle(modal);
        if (ModalLoops::Get().Ended(loop) || Gone(modal))
            break;
        // An answer may come from another thread, or a responder asked to
        // be shown the window again: look again shortly.
        // Real time: Sleep would move a driven clock.
        if (IsIdle())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (IsWindow(modal.hwnd))
        wasActive = GetActiveWindow() == modal.hwnd;
    bool ended = ModalLoops::Get().Ended(loop);
    INT_PTR result = ended ? loop.result : 0;
    if (owner) {
        EnableWindow(owner, TRUE);
        if (wasActive)
            SetForegroundWindow(owner);
    }
    ModalOutcome outcome = quit && !ended ? ModalOutcome::Quit
                           : ended        ? ModalOutcome::Ended
                                          : ModalOutcome::Destroyed;
    AutomationModalEnded(modal, result, outcome);
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

bool EndModal(HWND modal, INT_PTR result)
{
    return ModalLoops::Get().End(modal, result);
}

bool InModalLoop()
{
    return ModalLoops::Get().ThreadRuns(GetCurrentThreadId());
}

}  // namespace plat::wm
