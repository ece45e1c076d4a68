// Waits on events, threads and processes (a mutex waits in its own way:
// internal/Mutexes.h). One lock guards the state of every
// waitable object, so a wait on several objects decides on one instant, and
// whoever signals an object completes the waits it satisfies, oldest first:
// an auto-reset event goes to exactly one waiter, and a pulse reaches the
// threads that were waiting at that moment.

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <vector>

#include "internal/Clock.h"
#include "internal/KObject.h"
#include "internal/Mutexes.h"
#include "platform/kernel.h"

namespace plat {
namespace {

struct WaitBlock {
    std::vector<Waitable *> objects;
    bool all = false;
    bool done = false;
    DWORD result = WAIT_TIMEOUT;
};

class Dispatcher {
public:
    static Dispatcher &Get()
    {
        // Never destroyed: detached threads may end while the process exits.
        static Dispatcher *dispatcher = new Dispatcher;
        return *dispatcher;
    }

    std::mutex &Mutex() { return m_mutex; }

    // Under the lock.
    void SatisfyPending()
    {
        for (WaitBlock *wb : m_pending)
            if (!wb->done)
                TrySatisfy(*wb);
        m_cv.notify_all();
    }

    DWORD Wait(std::vector<Waitable *> objects, bool all, DWORD ms)
    {
        std::unique_lock lock(m_mutex);
        WaitBlock wb;
        wb.objects = std::move(objects);
        wb.all = all;
        if (TrySatisfy(wb) || ms == 0)
            return wb.result;
        uint64_t deadline = ms == INFINITE ? UINT64_MAX : ClockTicks() + ms;
        // On the host clock the wait lasts its time in host time: whole
        // milliseconds of ticks could end it up to one early.
        auto hostDeadline = std::chrono::steady_clock::now() + ClockHostWait(ms);
        m_pending.push_back(&wb);
        while (!wb.done) {
            if (deadline == UINT64_MAX) {
                m_cv.wait(lock);
                continue;
            }
            if (ClockDriven()) {
                if (ClockTicks() >= deadline)
                    break;
                // A driven clock wakes us through the clock listener.
                m_cv.wait(lock);
                continue;
            }
            if (std::chrono::steady_clock::now() >= hostDeadline)
                break;
            m_cv.wait_until(lock, hostDeadline);
        }
        m_pending.remove(&wb);
        return wb.result;
    }

private:
    Dispatcher()
    {
        AddClockListener([this](uint64_t) {
            std::lock_guard lock(m_mutex);
            m_cv.notify_all();
        });
    }

    static bool TrySatisfy(WaitBlock &wb)
    {
        if (wb.all) {
            for (Waitable *o : wb.objects)
                if (!o->IsSignalled())
                    return false;
            for (Waitable *o : wb.objects)
                o->Acquire();
            return Complete(wb, WAIT_OBJECT_0);
        }
        for (size_t i = 0; i < wb.objects.size(); ++i) {
            if (wb.objects[i]->IsSignalled()) {
                wb.objects[i]->Acquire();
                return Complete(wb, WAIT_OBJECT_0 + DWORD(i));
            }
        }
        return false;
    }

    static bool Complete(WaitBlock &wb, DWORD result)
    {
        wb.done = true;
        wb.result = result;
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::list<WaitBlock *> m_pending;
};

bool IsPseudoHandle(HANDLE h)
{
    return h == GetCurrentProcess() || h == GetCurrentThread();
}

// Holds a reference to every object of a wait.
class WaitList {
public:
    bool Add(HANDLE h)
    {
        // Waiting on oneself could never end.
        if (IsPseudoHandle(h)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        KRef<KObject> obj(ObjectFromHandleAny(h));
        if (!obj)
            return false;
        auto *waitable = dynamic_cast<Waitable *>(obj.get());
        if (!waitable) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        m_objects.push_back(waitable);
        m_refs.push_back(std::move(obj));
        return true;
    }

    bool HasDuplicates() const
    {
        std::vector<Waitable *> sorted = m_objects;
        std::sort(sorted.begin(), sorted.end());
        return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    }

    const std::vector<Waitable *> &Objects() const { return m_objects; }

private:
    std::vector<Waitable *> m_objects;
    std::vector<KRef<KObject>> m_refs;
};

// Made when the library loads, before any thread of the process: its first
// use on one thread registers a clock listener under the clock's lock, while
// another thread's clock advance, holding that lock, runs listeners that set
// events and so wait for the dispatcher to be made.
[[maybe_unused]] const bool g_dispatcherMade = (Dispatcher::Get(), true);

}  // namespace

DispatcherLock::DispatcherLock()
{
    Dispatcher::Get().Mutex().lock();
}

DispatcherLock::~DispatcherLock()
{
    Dispatcher::Get().Mutex().unlock();
}

void DispatcherLock::Satisfy()
{
    Dispatcher::Get().SatisfyPending();
}

DWORD ExitObject::ExitCode() const
{
    DispatcherLock lock;
    return m_ended ? m_code : STILL_ACTIVE;
}

void ExitObject::End(DWORD code)
{
    DispatcherLock lock;
    m_code = code;
    m_ended = true;
    lock.Satisfy();
}

}  // namespace plat

extern "C" {

PLATFORM_API DWORD WaitForSingleObject(HANDLE h, DWORD ms)
{
    DWORD result;
    if (plat::WaitIfMutex(h, ms, &result))
        return result;
    plat::WaitList list;
    if (!list.Add(h))
        return WAIT_FAILED;
    return plat::Dispatcher::Get().Wait(list.Objects(), false, ms);
}

PLATFORM_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD ms)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    plat::WaitList list;
    for (DWORD i = 0; i < count; ++i)
        if (!list.Add(handles[i]))
            return WAIT_FAILED;
    // One object twice in a wait for all could never be taken twice at once.
    if (waitAll && list.HasDuplicates()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return plat::Dispatcher::Get().Wait(list.Objects(), waitAll != FALSE, ms);
}

}  // extern "C"
