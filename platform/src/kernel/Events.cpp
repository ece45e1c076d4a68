// Events, manual or auto reset. A named event is shared within the process:
// creating the name again opens the same event.

#include <mutex>
#include <string>

#include "internal/Events.h"
#include "internal/KObject.h"
#include "internal/NameTable.h"
#include "platform/kernel.h"

namespace plat {
namespace {

class Event;

NameTable<std::u16string, Event> &EventNames()
{
    // Never destroyed: events may go while the process exits.
    static auto *names = new NameTable<std::u16string, Event>;
    return *names;
}

class Event : public Waitable {
public:
    Event(bool manualReset, bool signalled, std::u16string name)
        : Waitable(KType::Event), m_manualReset(manualReset), m_signalled(signalled), m_name(std::move(name))
    {
    }

    // The name table holds a plain pointer, not a reference, so a named event takes itself out. By
    // the time the lock is held, CreateNamedEvent may have put a new event under the name, hence
    // the this argument.
    ~Event() override
    {
        if (m_name.empty())
            return;
        auto &names = EventNames();
        std::lock_guard lock(names.Mutex());
        names.Forget(m_name, this);
    }

    // The dispatcher calls this and Acquire with its lock already held; taking DispatcherLock here
    // would deadlock.
    bool IsSignalled() const override { return m_signalled; }
    void Acquire() override
    {
        if (!m_manualReset)
            m_signalled = false;
    }

    void Set()
    {
        DispatcherLock lock;
        m_signalled = true;
        // Completing a wait on an auto-reset event clears the signal again through Acquire; with
        // no waiter it stays set for the next wait.
        lock.Satisfy();
    }

    void Reset()
    {
        DispatcherLock lock;
        m_signalled = false;
    }

    // Releases the threads waiting now (one, for an auto-reset event) and
    // leaves the event reset.
    void Pulse()
    {
        // The lock is held until the signal is cleared, so no wait that starts later can see it.
        // With three threads waiting on this event alone, a manual event frees three and an
        // auto-reset event one.
        DispatcherLock lock;
        m_signalled = true;
        lock.Satisfy();
        m_signalled = false;
    }

private:
    const bool m_manualReset;
    bool m_signalled;
    const std::u16string m_name;
};

HANDLE CreateNamedEvent(bool manualReset, bool signalled, const std::u16string &name)
{
    auto &names = EventNames();
    // Held from the lookup to Put, so two threads creating one name cannot both make an event.
    std::lock_guard lock(names.Mutex());
    Event *existing = names.Find(name);
    // Fails when the last reference is gone but the destructor has not yet removed the name; a new
    // event then takes its place. On success the new reference goes to the handle, and the
    // existing event keeps its own mode and state.
    if (existing && existing->TryAddRef()) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return HandleFromObject(existing);
    }
    auto *event = new Event(manualReset, signalled, name);
    names.Put(name, event);
    SetLastError(ERROR_SUCCESS);
    return HandleFromObject(event);
}

template <class Fn>
BOOL WithEvent(HANDLE h, Fn fn)
{
    KRef<Event> event = RefFromHandle<Event>(h, KType::Event);
    if (!event)
        return FALSE;
    fn(*event);
    return TRUE;
}

}  // namespace

bool SetNamedEvent(const std::u16string &name)
{
    // Declared outside the lock's scope: dropping the last reference runs the destructor, which
    // takes the names lock itself.
    KRef<Event> event;
    {
        auto &names = EventNames();
        std::lock_guard lock(names.Mutex());
        Event *found = names.Find(name);
        if (!found || !found->TryAddRef())
            return false;
        event = KRef<Event>(found);
    }
    event->Set();
    return true;
}

}  // namespace plat

extern "C" {

PLATFORM_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    if (name && *name)
        return plat::CreateNamedEvent(manualReset != FALSE, initialState != FALSE, name);
    SetLastError(ERROR_SUCCESS);
    return plat::HandleFromObject(new plat::Event(manualReset != FALSE, initialState != FALSE, {}));
}

PLATFORM_API BOOL SetEvent(HANDLE event)
{
    return plat::WithEvent(event, [](plat::Event &e) { e.Set(); });
}

PLATFORM_API BOOL ResetEvent(HANDLE event)
{
    return plat::WithEvent(event, [](plat::Event &e) { e.Reset(); });
}

PLATFORM_API BOOL PulseEvent(HANDLE event)
{
    return plat::WithEvent(event, [](plat::Event &e) { e.Pulse(); });
}

}  // extern "C"
