// Events, threads, waits, handles and critical sections.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/kernel.h"

namespace {

// Closes a handle at the end of a test.
class Handle {
public:
    // Takes over the handle. Null is accepted, so a test can check get() after a creation that
    // failed.
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle()
    {
        if (m_h)
            CloseHandle(m_h);
    }
    // Two copies would each close the same handle.
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};

// Lets a blocked thread reach its wait; the checks never depend on it.
void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// What a waiter thread passes to WaitForMultipleObjects. The thread reads it through a pointer, so
// it must live until the thread has finished with it; several waiters may share one, as they only
// read.
struct WaitArgs {
    HANDLE handles[4];
    // How many of the four places in handles are in use.
    DWORD count;
    BOOL all;
    DWORD ms;
};

DWORD RunWait(LPVOID p)
{
    auto *a = static_cast<WaitArgs *>(p);
    // The result of the wait becomes the thread's exit code, which ExitCodeOf later reads.
    return WaitForMultipleObjects(a->count, a->handles, a->all, a->ms);
}

HANDLE StartWaiter(WaitArgs *args)
{
    return CreateThread(nullptr, 0, RunWait, args, 0, nullptr);
}

DWORD ExitCodeOf(HANDLE thread)
{
    // The starting 0 equals WAIT_OBJECT_0, so it is the check on the call that tells a failed read
    // from a satisfied wait.
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    return code;
}

TEST(Events, AutoResetEventWakesOneWaiterPerSet)
{
    Handle ev(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    WaitArgs args = {{ev.get()}, 1, FALSE, INFINITE};
    Handle a(StartWaiter(&args));
    Handle b(StartWaiter(&args));
    Pause();
    // The event has not been set yet, so the waiter must still be blocked.
    EXPECT_EQ(WaitForSingleObject(a.get(), 0), WAIT_TIMEOUT);

    ASSERT_TRUE(SetEvent(ev.get()));
    HANDLE both[] = {a.get(), b.get()};
    // Either thread may be the one woken. The wait for any gives its index, and 1 - first is then
    // the other.
    DWORD first = WaitForMultipleObjects(2, both, FALSE, 5000);
    // Rules out a timeout or a failure before the value is used as an index.
    ASSERT_LT(first, 2u);
    EXPECT_EQ(ExitCodeOf(both[first]), WAIT_OBJECT_0);
    // The set was consumed by the one wait it satisfied.
    Pause();
    EXPECT_EQ(WaitForSingleObject(both[1 - first], 0), WAIT_TIMEOUT);
    // The event itself must be unset as well: the woken thread used up the signal.
    EXPECT_EQ(WaitForSingleObject(ev.get(), 0), WAIT_TIMEOUT);

    // Besides checking the second wake, this ends the remaining thread before the handles and args
    // it uses go out of scope.
    ASSERT_TRUE(SetEvent(ev.get()));
    EXPECT_EQ(WaitForSingleObject(both[1 - first], 5000), WAIT_OBJECT_0);
}

TEST(Events, ManualResetStaysSignalledUntilReset)
{
    Handle ev(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    EXPECT_EQ(WaitForSingleObject(ev.get(), 0), WAIT_OBJECT_0);
    // A second wait succeeds because a wait does not reset a manual-reset event.
    EXPECT_EQ(WaitForSingleObject(ev.get(), 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(ev.get()));
    EXPECT_EQ(WaitForSingleObject(ev.get(), 0), WAIT_TIMEOUT);
}

TEST(Events, PulseReleasesTheWaitingThreadsAndLeavesTheEventReset)
{
    struct Case {
        BOOL manual;
        int released;
    } cases[] = {{TRUE, 2}, {FALSE, 1}};
    // A manual-reset event lets both waiters go, an auto-reset one just one of them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.manual);
        Handle ev(CreateEventW(nullptr, c.manual, FALSE, nullptr));
        WaitArgs args = {{ev.get()}, 1, FALSE, INFINITE};
        Handle a(StartWaiter(&args));
        Handle b(StartWaiter(&args));
        Pause();
        // A pulse acts on the threads waiting at that moment and is not kept for later ones.
        ASSERT_TRUE(PulseEvent(ev.get()));
        EXPECT_EQ(WaitForSingleObject(ev.get(), 0), WAIT_TIMEOUT);
        // Gives the released threads time to end, since the count below polls their handles.
        Pause();
        // An ended thread is signalled, so each comparison adds 1 for a waiter that got through.
        int released = (WaitForSingleObject(a.get(), 0) == WAIT_OBJECT_0) +
                       (WaitForSingleObject(b.get(), 0) == WAIT_OBJECT_0);
        EXPECT_EQ(released, c.released);
        // Let the threads still waiting go.
        SetEvent(ev.get());
        SetEvent(ev.get());
        HANDLE both[] = {a.get(), b.get()};
        // Both threads must be done before ev and args go out of scope at the end of the round.
        EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
    }
}

TEST(Events, NamedEventMadeTwiceIsOneEvent)
{
    Handle first(CreateEventW(nullptr, TRUE, FALSE, u"Tessaly.Test.Named"));
    ASSERT_NE(first.get(), nullptr);
    // A creation that makes a new event sets the last error to success, so a caller can tell it
    // from opening an existing one.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    // Asks for auto reset on purpose; the event already exists, so this argument has no effect.
    Handle second(CreateEventW(nullptr, FALSE, FALSE, u"Tessaly.Test.Named"));
    ASSERT_NE(second.get(), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Two handles, each to be closed by itself, for the one event.
    EXPECT_NE(first.get(), second.get());

    ASSERT_TRUE(SetEvent(second.get()));
    // The first creation's manual reset holds for both handles.
    EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0);
    // Had the second creation turned the event into an auto-reset one, the wait before would have
    // used up the signal and this one would time out.
    EXPECT_EQ(WaitForSingleObject(second.get(), 0), WAIT_OBJECT_0);

    Handle other(CreateEventW(nullptr, TRUE, FALSE, u"Tessaly.Test.Other"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(other.get(), 0), WAIT_TIMEOUT);
}

TEST(Events, NameIsFreeAgainOnceEveryHandleIsClosed)
{
    // Both creations ask for a signalled event and the later one for an unsignalled one, so a
    // leftover of the old event would show in the last wait.
    HANDLE a = CreateEventW(nullptr, TRUE, TRUE, u"Tessaly.Test.Reused");
    HANDLE b = CreateEventW(nullptr, TRUE, TRUE, u"Tessaly.Test.Reused");
    CloseHandle(a);
    // The name lives as long as any handle to the event does, so it takes this second close to
    // free it.
    CloseHandle(b);
    Handle fresh(CreateEventW(nullptr, TRUE, FALSE, u"Tessaly.Test.Reused"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh.get(), 0), WAIT_TIMEOUT);
}

TEST(Waits, WaitAnyReturnsTheLowestSignalledAndTakesOnlyThatOne)
{
    Handle a(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    Handle b(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    Handle c(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    HANDLE all[] = {a.get(), b.get(), c.get()};
    // The first event is unset, so the answer is index 1. That resets the second event alone, the
    // next wait finds index 2, and after that nothing is left.
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Waits, WaitAllTakesEveryObjectAtOnceOrNone)
{
    Handle a(CreateEventW(nullptr, FALSE, TRUE, nullptr));
    Handle b(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    HANDLE both[] = {a.get(), b.get()};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    // The unsatisfied wait left the signalled event alone.
    EXPECT_EQ(WaitForSingleObject(a.get(), 0), WAIT_OBJECT_0);

    // Set again because the wait above consumed it.
    SetEvent(a.get());
    WaitArgs args = {{a.get(), b.get()}, 2, TRUE, INFINITE};
    Handle waiter(StartWaiter(&args));
    Pause();
    // One of two events is not enough for a wait on all.
    EXPECT_EQ(WaitForSingleObject(waiter.get(), 0), WAIT_TIMEOUT);
    SetEvent(b.get());
    ASSERT_EQ(WaitForSingleObject(waiter.get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(waiter.get()), WAIT_OBJECT_0);
    // The satisfied wait reset both auto-reset events together.
    EXPECT_EQ(WaitForSingleObject(a.get(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(b.get(), 0), WAIT_TIMEOUT);
}

TEST(Waits, BadArgumentsFail)
{
    // Already signalled, so a call that was wrongly accepted would succeed at once and not go
    // unnoticed as a timeout.
    Handle ev(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    HANDLE twice[] = {ev.get(), ev.get()};
    // One handle over the limit, each of them valid, so the count is the sole fault.
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, ev.get());
    struct Case {
        DWORD count;
        const HANDLE *handles;
        BOOL all;
        DWORD error;
    } cases[] = {
        {0, twice, FALSE, ERROR_INVALID_PARAMETER},
        {MAXIMUM_WAIT_OBJECTS + 1, many.data(), FALSE, ERROR_INVALID_PARAMETER},
        {2, twice, TRUE, ERROR_INVALID_PARAMETER},
        {1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // The same object twice is fine when any one will do.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
}

DWORD ReturnParam(LPVOID p)
{
    // Ends with its parameter as exit code. The test below uses it just to get a handle that is
    // not an event.
    return DWORD(reinterpret_cast<uintptr_t>(p));
}

TEST(Handles, StaleForeignAndPseudoHandlesAreRefused)
{
    HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    Handle thread(CreateThread(nullptr, 0, ReturnParam, nullptr, 0, nullptr));
    int local = 0;
    // A handle already closed, an address that is not a handle, a made-up number and null.
    HANDLE bad[] = {closed, (HANDLE)&local, (HANDLE)(uintptr_t)0x12345678, nullptr};
    for (HANDLE h : bad) {
        SetLastError(0);
        EXPECT_FALSE(SetEvent(h));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
        EXPECT_FALSE(CloseHandle(h));
    }
    // A handle of another kind is refused by the calls of this kind.
    SetLastError(0);
    // The thread handle is valid, so the refusal is about its kind.
    EXPECT_FALSE(SetEvent(thread.get()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    // A wait on the caller itself could never end.
    EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), WAIT_FAILED);
    // Closing a pseudo handle reports success but does nothing, as the call on it below shows.
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
}

// Shared between a test and its thread. GatedThread sets started on entry and then waits for
// release; Relay uses the same two the other way round, waiting first and setting started last.
struct Gate {
    HANDLE started;
    HANDLE release;
    // Atomic because the thread writes it and the test reads it.
    std::atomic<DWORD> id{0};
};

DWORD GatedThread(LPVOID p)
{
    auto *g = static_cast<Gate *>(p);
    // Stored before the event is set, so a test that has waited for started finds the id in place.
    g->id = GetCurrentThreadId();
    SetEvent(g->started);
    WaitForSingleObject(g->release, INFINITE);
    return 42;
}

TEST(Threads, SuspendedThreadRunsOnResumeAndEndsWithItsCode)
{
    Handle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Handle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Gate gate{started.get(), release.get()};
    DWORD id = 0;
    Handle thread(CreateThread(nullptr, 0, GatedThread, &gate, CREATE_SUSPENDED, &id));
    ASSERT_NE(thread.get(), nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());

    // A suspended thread has not run a single step, so it cannot have set the event.
    EXPECT_EQ(WaitForSingleObject(started.get(), 100), WAIT_TIMEOUT);
    // ResumeThread returns the suspend count from before the call: 1 for a thread created
    // suspended, and 0 below once it is running.
    EXPECT_EQ(ResumeThread(thread.get()), 1u);
    ASSERT_EQ(WaitForSingleObject(started.get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(gate.id.load(), id);
    EXPECT_EQ(ResumeThread(thread.get()), 0u);
    // The thread is held at its wait for release, so it cannot have ended yet.
    EXPECT_EQ(ExitCodeOf(thread.get()), STILL_ACTIVE);

    SetEvent(release.get());
    ASSERT_EQ(WaitForSingleObject(thread.get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(thread.get()), 42u);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_OBJECT_0);
}

// Copies its arguments first: the test may be gone once `done` is set.
DWORD Relay(LPVOID p)
{
    const Gate gate{static_cast<Gate *>(p)->started, static_cast<Gate *>(p)->release};
    WaitForSingleObject(gate.release, INFINITE);
    // The last use of anything that belongs to the test, which may return as soon as it sees this
    // event.
    SetEvent(gate.started);
    return 0;
}

TEST(Threads, ThreadOutlivesItsClosedHandle)
{
    Handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Handle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Gate gate{done.get(), release.get()};
    HANDLE thread = CreateThread(nullptr, 0, Relay, &gate, 0, nullptr);
    // The thread still waits for release at this point, so its handle is closed while it runs.
    ASSERT_TRUE(CloseHandle(thread));
    SetEvent(release.get());
    EXPECT_EQ(WaitForSingleObject(done.get(), 5000), WAIT_OBJECT_0);
    // The closed value no longer names a thread, and the call answers with its failure value.
    EXPECT_EQ(ResumeThread(thread), 0xFFFFFFFFu);
}

DWORD SetOwnError(LPVOID p)
{
    SetLastError(DWORD(reinterpret_cast<uintptr_t>(p)));
    // Read back on the same thread and handed over as the exit code.
    return GetLastError();
}

TEST(Threads, LastErrorIsPerThread)
{
    SetLastError(7);
    Handle thread(CreateThread(nullptr, 0, SetOwnError, reinterpret_cast<LPVOID>(uintptr_t(99)), 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(thread.get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCodeOf(thread.get()), 99u);
    // The other thread's 99 did not reach this one. The successful calls in between must leave the
    // last error alone too.
    EXPECT_EQ(GetLastError(), 7u);
}

// One of these is shared by both counting threads; it points at the lock and at the counter it
// guards.
struct LockArgs {
    CRITICAL_SECTION *cs;
    std::atomic<int> *counter;
};

DWORD TryTheLock(LPVOID p)
{
    auto *cs = static_cast<CRITICAL_SECTION *>(p);
    // 0 tells that another thread holds the lock, 1 that it could be taken.
    if (!TryEnterCriticalSection(cs))
        return 0;
    // Given back before the thread ends, or the lock would stay with a thread that is gone.
    LeaveCriticalSection(cs);
    return 1;
}

DWORD CountUnderLock(LPVOID p)
{
    auto *a = static_cast<LockArgs *>(p);
    for (int i = 0; i < 10000; ++i) {
        EnterCriticalSection(a->cs);
        // A read and a write apart: only the lock keeps increments from being lost.
        int v = a->counter->load(std::memory_order_relaxed);
        a->counter->store(v + 1, std::memory_order_relaxed);
        LeaveCriticalSection(a->cs);
    }
    return 0;
}

DWORD TryFromOtherThread(CRITICAL_SECTION *cs)
{
    // The try needs a thread of its own, because the owner would be let in again.
    Handle t(CreateThread(nullptr, 0, TryTheLock, cs, 0, nullptr));
    // The exit code is final only once the thread has ended.
    WaitForSingleObject(t.get(), INFINITE);
    return ExitCodeOf(t.get());
}

TEST(CriticalSections, OwnerReentersOthersWaitUntilLastLeave)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // A successful try counts as an entry like any other. The lock is now held three times and
    // needs three leaves: after two the other thread still gets 0, after the third 1.
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    EXPECT_EQ(TryFromOtherThread(&cs), 0u);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_EQ(TryFromOtherThread(&cs), 0u);
    LeaveCriticalSection(&cs);
    EXPECT_EQ(TryFromOtherThread(&cs), 1u);

    std::atomic<int> counter{0};
    LockArgs args{&cs, &counter};
    Handle a(CreateThread(nullptr, 0, CountUnderLock, &args, 0, nullptr));
    Handle b(CreateThread(nullptr, 0, CountUnderLock, &args, 0, nullptr));
    HANDLE both[] = {a.get(), b.get()};
    ASSERT_EQ(WaitForMultipleObjects(2, both, TRUE, 30000), WAIT_OBJECT_0);
    // Two threads with 10000 increments each; a lost one would leave the sum short.
    EXPECT_EQ(counter.load(), 20000);
    DeleteCriticalSection(&cs);
    // Deleting the section also clears its implementation pointer.
    EXPECT_EQ(cs.impl, nullptr);
}

DWORD Increment(LPVOID p)
{
    auto *v = static_cast<LONG volatile *>(p);
    for (int i = 0; i < 10000; ++i)
        InterlockedIncrement(v);
    return 0;
}

TEST(Interlocked, OperationsReturnWhatWin32Returns)
{
    LONG v = 5;
    // Increment and decrement return the new value, while the exchange calls below return the one
    // from before: adding 10 to 5 returns 5 and leaves 15.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 5);
    EXPECT_EQ(v, 15);
    EXPECT_EQ(InterlockedExchange(&v, 3), 15);
    // The comparand 4 does not match 3, so nothing is stored and 3 comes back. With comparand 3
    // the result is again 3, but v becomes 9.
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 4), 3);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 3), 3);
    EXPECT_EQ(v, 9);

    int x = 0, y = 0;
    PVOID p = &x;
    // The pointer form works the same way: p holds &x, not &y, so it stays as it is.
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &y, &y), &x);
    EXPECT_EQ(p, &x);
    EXPECT_EQ(InterlockedExchangePointer(&p, &y), &x);
    EXPECT_EQ(p, &y);

    // A plain LONG, changed by two threads at once through InterlockedIncrement alone.
    LONG shared = 0;
    Handle a(CreateThread(nullptr, 0, Increment, &shared, 0, nullptr));
    Handle b(CreateThread(nullptr, 0, Increment, &shared, 0, nullptr));
    HANDLE both[] = {a.get(), b.get()};
    // Both threads must have ended before shared is read without an interlocked call, and before
    // it goes out of scope.
    ASSERT_EQ(WaitForMultipleObjects(2, both, TRUE, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(shared, 20000);
}

}  // namespace
