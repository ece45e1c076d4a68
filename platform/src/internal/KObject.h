// Kernel objects behind HANDLE values. Every handle the platform gives out
// (threads, events, mutexes, processes, files, finds) is a KObject with a
// reference count; CloseHandle drops one reference.
#pragma once

#include <atomic>
#include <utility>

#include "platform/types.h"

namespace plat {

enum class KType { Event, Mutex, Thread, Process, File, Find, Other };

class KObject {
public:
    explicit KObject(KType type) : m_type(type) {}
    virtual ~KObject() = default;
    KObject(const KObject &) = delete;
    KObject &operator=(const KObject &) = delete;

    KType Type() const { return m_type; }
    void AddRef() { m_refs.fetch_add(1); }
    // Adds a reference unless the object is already on its way out; lets a
    // name table hand out objects it does not own.
    bool TryAddRef()
    {
        int refs = m_refs.load();
        while (refs > 0)
            if (m_refs.compare_exchange_weak(refs, refs + 1))
                return true;
        return false;
    }
    void Release()
    {
        if (m_refs.fetch_sub(1) == 1)
            delete this;
    }
    // Called by CloseHandle before the reference is dropped.
    virtual void OnClose() {}

private:
    KType m_type;
    std::atomic<int> m_refs{1};
};

// Registers an object and returns its handle (the object's address tagged as
// live in a table, so stale or foreign handles are refused). The handle owns
// the reference the caller passes in.
HANDLE HandleFromObject(KObject *obj);
// Looks a handle up and adds a reference (null for a bad handle; sets
// ERROR_INVALID_HANDLE). Release the result.
KObject *ObjectFromHandle(HANDLE h, KType type);
KObject *ObjectFromHandleAny(HANDLE h);

// Owns one reference to a kernel object.
template <class T>
class KRef {
public:
    KRef() = default;
    explicit KRef(T *obj) : m_obj(obj) {}
    KRef(KRef &&other) noexcept : m_obj(other.m_obj) { other.m_obj = nullptr; }
    KRef &operator=(KRef &&other) noexcept
    {
        std::swap(m_obj, other.m_obj);
        return *this;
    }
    ~KRef()
    {
        if (m_obj)
            m_obj->Release();
    }
    T *get() const { return m_obj; }
    T *operator->() const { return m_obj; }
    T &operator*() const { return *m_obj; }
    explicit operator bool() const { return m_obj != nullptr; }

private:
    T *m_obj = nullptr;
};

// Looks a handle up as an object of type T (T's type tag must be `type`).
template <class T>
KRef<T> RefFromHandle(HANDLE h, KType type)
{
    return KRef<T>(static_cast<T *>(ObjectFromHandle(h, type)));
}

// An object waits are satisfied by. Its state changes only under a
// DispatcherLock, and every change that may signal it ends with Satisfy().
class Waitable : public KObject {
public:
    using KObject::KObject;
    // Both called under the dispatcher lock.
    virtual bool IsSignalled() const = 0;
    // A satisfied wait takes the object (an auto-reset event resets).
    virtual void Acquire() {}
};

// Threads and processes: signalled once they end, with their exit code.
class ExitObject : public Waitable {
public:
    using Waitable::Waitable;
    bool IsSignalled() const override { return m_ended; }
    // Both take the dispatcher lock themselves.
    // STILL_ACTIVE until the object ended.
    DWORD ExitCode() const;
    // Records the exit code and releases every wait on the object.
    void End(DWORD code);

private:
    bool m_ended = false;
    DWORD m_code = 0;
};

// The one lock under which waitable objects change state and waits are
// decided, so a wait on several objects sees them all at one instant.
class DispatcherLock {
public:
    DispatcherLock();
    ~DispatcherLock();
    DispatcherLock(const DispatcherLock &) = delete;
    DispatcherLock &operator=(const DispatcherLock &) = delete;
    // Completes, oldest first, the pending waits that the objects' state now
    // allows, and wakes their threads.
    void Satisfy();
};

}  // namespace plat
