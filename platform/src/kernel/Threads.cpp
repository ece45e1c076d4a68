// Threads. Each runs on a detached host thread that holds a reference to its
// object; the object is signalled with the exit code when the routine
// returns. Threads stop cooperatively: nothing ends a thread from outside.

#include <pthread.h>

#include <condition_variable>
#include <mutex>

#include "internal/KObject.h"
#include "platform/kernel.h"

namespace plat {
namespace {

// The one mutex guards m_id and m_suspendCount, and the one condition variable serves two waits:
// the creator waits for the id, and the new host thread waits for the suspend count to reach zero.
class LocalThread : public ExitObject {
public:
    LocalThread(LPTHREAD_START_ROUTINE start, LPVOID param, bool suspended)
        : ExitObject(KType::Thread), m_start(start), m_param(param), m_suspendCount(suspended ? 1 : 0)
    {
    }

    // Starts the host thread and waits until it reported its id.
    bool Launch()
    {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        // The host thread's reference is taken before the thread exists, because Main may run to
        // its end and release it before pthread_create even returns. If creation fails, Main never
        // runs and the reference is given back here.
        AddRef();
        pthread_t thread;
        int rc = pthread_create(&thread, &attr, &LocalThread::Main, this);
        pthread_attr_destroy(&attr);
        if (rc != 0) {
            Release();
            return false;
        }
        std::unique_lock lock(m_mutex);
        // A thread created suspended gets past this wait too, since Run publishes the id before it
        // waits to be resumed.
        m_cv.wait(lock, [this] { return m_id != 0; });
        return true;
    }

    DWORD Id()
    {
        std::lock_guard lock(m_mutex);
        return m_id;
    }

    DWORD Resume()
    {
        std::lock_guard lock(m_mutex);
        DWORD previous = m_suspendCount;
        // A count of 1 drops to 0, wakes Run and answers 1; a count of 0 stays 0 and answers 0, so
        // a surplus call cannot wrap the unsigned value.
        if (m_suspendCount > 0 && --m_suspendCount == 0)
            m_cv.notify_all();
        return previous;
    }

private:
    static void *Main(void *arg)
    {
        auto *self = static_cast<LocalThread *>(arg);
        self->Run();
        // This may drop the last reference, so nothing may touch self afterwards.
        self->Release();
        return nullptr;
    }

    void Run()
    {
        {
            std::unique_lock lock(m_mutex);
            m_id = GetCurrentThreadId();
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return m_suspendCount == 0; });
        }
        // The routine runs with the mutex free, because Id and Resume need it while the thread is
        // at work.
        End(m_start(m_param));
    }

    const LPTHREAD_START_ROUTINE m_start;
    const LPVOID m_param;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    DWORD m_id = 0;
    DWORD m_suspendCount;
};

}  // namespace
}  // namespace plat

extern "C" {

PLATFORM_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start, LPVOID param,
                                 DWORD flags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto *thread = new plat::LocalThread(start, param, (flags & CREATE_SUSPENDED) != 0);
    if (!thread->Launch()) {
        // Launch has already given back the host thread's reference; this drops the creator's own.
        thread->Release();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId)
        *threadId = thread->Id();
    return plat::HandleFromObject(thread);
}

PLATFORM_API DWORD ResumeThread(HANDLE h)
{
    plat::KRef<plat::KObject> obj(plat::ObjectFromHandle(h, plat::KType::Thread));
    if (!obj)
        return 0xFFFFFFFFu;
    // The first thread of a started process is never suspended.
    auto *thread = dynamic_cast<plat::LocalThread *>(obj.get());
    return thread ? thread->Resume() : 0;
}

PLATFORM_API BOOL GetExitCodeThread(HANDLE h, LPDWORD code)
{
    if (!code) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A thread that asks about itself is still running, so no object has to be looked up.
    if (h == GetCurrentThread()) {
        *code = STILL_ACTIVE;
        return TRUE;
    }
    auto thread = plat::RefFromHandle<plat::ExitObject>(h, plat::KType::Thread);
    if (!thread)
        return FALSE;
    *code = thread->ExitCode();
    return TRUE;
}

}  // extern "C"
