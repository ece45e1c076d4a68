// Windows standing for another application that takes the screen, as an
// incoming call does. They live on a thread of their own that runs its
// message loop as that application would, so this process's threads see the
// activation and the focus leave their windows, and come back, exactly as
// when any other window takes and gives them.
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "automation/Settle.h"
#include "platform/automation.h"
#include "platform/kernel.h"
#include "user/Remote.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

namespace {

using namespace plat::wm;

// Posted to the foreign thread when work waits for it.
constexpr UINT kWake = WM_APP;

struct Job {
    std::function<void()> work;
    QueueRef waiter;    // the queue of the thread waiting for the job
    bool done = false;  // guarded by the window manager's lock
};

class ForeignThread {
public:
    static ForeignThread &Get()
    {
        // Never destroyed: its thread runs until the process ends.
        static ForeignThread &thread = *new ForeignThread;
        return thread;
    }

    // Runs work on the foreign thread and waits for it. Meanwhile the
    // calling thread answers what the foreign thread sends to its windows
    // (the activation leaving them, the focus going), as a cross-thread
    // SendMessageW would. False when the work could not be handed over.
    bool Run(std::function<void()> work)
    {
        if (GetCurrentThreadId() == m_thread) {
            work();
            return true;
        }
        State &s = State::Get();
        auto job = std::make_shared<Job>();
        job->work = std::move(work);
        {
            std::lock_guard lock(s.mutex);
            job->waiter = CurrentQueue();
        }
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(job);
        }
        if (!PostThreadMessageW(m_thread, kWake, 0, 0)) {
            std::lock_guard lock(m_mutex);
            std::erase(m_jobs, job);
            return false;
        }
        Lock lock(s.mutex);
        while (!job->done) {
            if (!job->waiter->sent.empty()) {
                AnswerSent(lock, *job->waiter);
                continue;
            }
            job->waiter->cv.wait(lock);
        }
        return true;
    }

    // Whether hwnd is a live window of the foreign thread.
    bool Holds(HWND hwnd) const
    {
        if (!hwnd || IsRemote(hwnd) || !IsWindow(hwnd))
            return false;
        DWORD process = 0;
        return GetWindowThreadProcessId(hwnd, &process) == m_thread && process == GetCurrentProcessId();
    }

private:
    ForeignThread()
    {
        std::promise<DWORD> started;
        std::future<DWORD> thread = started.get_future();
        std::thread([this, &started] { Loop(started); }).detach();
        m_thread = thread.get();
    }

    void Loop(std::promise<DWORD> &started)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = AUTO_FOREIGN_CLASS;
        RegisterClassW(&wc);
        // The queue exists before anyone posts to it.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        started.set_value(GetCurrentThreadId());
        // The other application never quits: a stray WM_QUIT changes nothing.
        for (;;) {
            if (GetMessageW(&msg, nullptr, 0, 0) < 0)
                continue;
            if (!msg.hwnd && msg.message == kWake) {
                RunJobs();
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    void RunJobs()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::lock_guard lock(m_mutex);
                if (m_jobs.empty())
                    return;
                job = m_jobs.front();
                m_jobs.pop_front();
            }
            job->work();
            State &s = State::Get();
            std::lock_guard lock(s.mutex);
            job->done = true;
            job->waiter->cv.notify_all();
        }
    }

    DWORD m_thread = 0;
    std::mutex m_mutex;
    std::deque<std::shared_ptr<Job>> m_jobs;
};

}  // namespace

PLATFORM_API HWND Auto_ShowForeignWindow(LPCWSTR title)
{
    HWND hwnd = nullptr;
    // Above this process's windows, covering the work area, as a call's
    // screen does.
    bool ran = ForeignThread::Get().Run([&] {
        hwnd = CreateWindowExW(WS_EX_TOPMOST, AUTO_FOREIGN_CLASS, title ? title : u"", WS_POPUP | WS_VISIBLE,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr,
                               nullptr);
    });
    if (!ran)
        return nullptr;
    plat::automation::SettleInput();
    return hwnd;
}

PLATFORM_API BOOL Auto_CloseForeignWindow(HWND hwnd)
{
    ForeignThread &foreign = ForeignThread::Get();
    BOOL closed = FALSE;
    bool ran = foreign.Run([&] {
        // The other application first takes what reached it before it was
        // asked to close: input typed at it must not fall to the next window.
        RunUntilIdle();
        closed = foreign.Holds(hwnd) && DestroyWindow(hwnd);
    });
    if (!ran)
        return FALSE;
    plat::automation::SettleInput();
    return closed;
}
