// Timers on the platform clock. A timer is due when the clock reaches its due
// time; taking its WM_TIMER starts the next period, so periods that went by
// unseen give one message.
#include <algorithm>

#include "internal/Clock.h"
#include "platform/kernel.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// Shorter periods are raised to this, 0 included: a timer asked for at 3 ticks runs at 10.
constexpr UINT kMinimumElapse = 10;

// A window's timer is known by window and id alone. With a null hwnd the thread counts too, so two
// threads may each hold a thread timer of the same id.
Timer *FindTimer(HWND hwnd, DWORD thread, UINT_PTR id)
{
    for (Timer &t : State::Get().timers)
        if (t.hwnd == hwnd && t.id == id && (hwnd || t.thread == thread))
            return &t;
    return nullptr;
}

// Skips 0, which SetTimer's caller would read as failure, and ids this thread still uses: with 5
// next and taken, it returns 6 and leaves 7.
UINT_PTR NewThreadTimerId(DWORD thread)
{
    State &s = State::Get();
    while (s.nextThreadTimer == 0 || FindTimer(nullptr, thread, s.nextThreadTimer))
        s.nextThreadTimer++;
    return s.nextThreadTimer++;
}

}  // namespace

// Takes no lock of its own. A null hwnd would match the thread timers of every thread.
void KillWindowTimers(HWND hwnd)
{
    std::erase_if(State::Get().timers, [hwnd](const Timer &t) { return t.hwnd == hwnd; });
}

}  // namespace plat::wm

using namespace plat::wm;

extern "C" PLATFORM_API UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    CurrentQueue();
    DWORD thread = GetCurrentThreadId();
    if (hwnd) {
        WindowRef w = CheckWindow(hwnd);
        if (!w)
            return 0;
        if (w->thread != thread) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    // A timer found here is restarted in place with the new period and procedure. A thread timer
    // not found gets a new id, whatever id was passed.
    Timer *t = FindTimer(hwnd, thread, id);
    if (!t) {
        Timer fresh;
        fresh.hwnd = hwnd;
        fresh.thread = thread;
        fresh.id = hwnd ? id : NewThreadTimerId(thread);
        s.timers.push_back(fresh);
        // Taken after the push, which may move the vector's elements.
        t = &s.timers.back();
    }
    t->period = std::max(elapse, kMinimumElapse);
    t->proc = proc;
    t->due = plat::ClockTicks() + t->period;
    // A window timer may have id 0; 1 is returned then, since 0 means failure.
    return t->id ? t->id : 1;
}

extern "C" PLATFORM_API BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    State &s = State::Get();
    std::lock_guard lock(s.mutex);
    if (hwnd && !CheckWindow(hwnd))
        return FALSE;
    DWORD thread = GetCurrentThreadId();
    auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer &t) {
        return t.hwnd == hwnd && t.id == id && (hwnd || t.thread == thread);
    });
    if (it == s.timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s.timers.erase(it);
    return TRUE;
}
