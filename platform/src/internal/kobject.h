// Kernel objects behind HANDLE values. Every handle the platform gives out
// (threads, events, processes, files, finds) is a KObject with a reference
// count; CloseHandle drops one reference.
#pragma once

#include <atomic>

#include "platform/types.h"

namespace plat {

enum class KType { Event, Thread, Process, File, Find, Other };

class KObject {
public:
    explicit KObject(KType type) : m_type(type) {}
    virtual ~KObject() = default;
    KType Type() const { return m_type; }
    void AddRef() { m_refs.fetch_add(1); }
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
// live in a table, so stale or foreign handles are refused).
HANDLE HandleFromObject(KObject *obj);
// Looks a handle up and adds a reference (null for a bad handle; sets
// ERROR_INVALID_HANDLE). Release the result.
KObject *ObjectFromHandle(HANDLE h, KType type);
KObject *ObjectFromHandleAny(HANDLE h);

}  // namespace plat
