// The handle table: handles are slot numbers with a generation, so a closed,
// stale or made-up handle is refused instead of touching freed memory.

#include <mutex>
#include <vector>

#include "internal/KObject.h"
#include "platform/kernel.h"

namespace plat {
namespace {

const HANDLE kCurrentProcess = (HANDLE)(uintptr_t)-1;
const HANDLE kCurrentThread = (HANDLE)(uintptr_t)-2;

class HandleTable {
public:
    static HandleTable &Get()
    {
        // Never destroyed: threads may still close handles while the process exits.
        static HandleTable *table = new HandleTable;
        return *table;
    }

    HANDLE Add(KObject *obj)
    {
        std::lock_guard lock(m_mutex);
        size_t slot;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = m_slots.size();
            m_slots.push_back({});
        }
        Slot &s = m_slots[slot];
        if (++s.generation == 0)
            s.generation = 1;
        s.obj = obj;
        return Encode(slot, s.generation);
    }

    // Adds a reference to the object of a live handle.
    KObject *Find(HANDLE h)
    {
        std::lock_guard lock(m_mutex);
        Slot *s = Lookup(h);
        if (!s)
            return nullptr;
        s->obj->AddRef();
        return s->obj;
    }

    // Takes the handle out of the table and hands its reference over.
    KObject *Remove(HANDLE h)
    {
        std::lock_guard lock(m_mutex);
        Slot *s = Lookup(h);
        if (!s)
            return nullptr;
        KObject *obj = s->obj;
        s->obj = nullptr;
        m_free.push_back(size_t(s - m_slots.data()));
        return obj;
    }

private:
    struct Slot {
        KObject *obj = nullptr;
        uint32_t generation = 0;
    };

    // Slot + 1 sits above the two low bits, the generation in the high word:
    // never null and never one of the pseudo handles.
    static HANDLE Encode(size_t slot, uint32_t generation)
    {
        return (HANDLE)((uint64_t(generation) << 32) | (uint64_t(slot + 1) << 2));
    }

    Slot *Lookup(HANDLE h)
    {
        uint64_t v = (uint64_t)(uintptr_t)h;
        if (v & 3)
            return nullptr;
        uint64_t index = (v & 0xFFFFFFFFu) >> 2;
        if (index == 0 || index > m_slots.size())
            return nullptr;
        Slot &s = m_slots[index - 1];
        if (!s.obj || s.generation != uint32_t(v >> 32))
            return nullptr;
        return &s;
    }

    std::mutex m_mutex;
    std::vector<Slot> m_slots;
    std::vector<size_t> m_free;
};

}  // namespace

HANDLE HandleFromObject(KObject *obj)
{
    if (!obj)
        return nullptr;
    return HandleTable::Get().Add(obj);
}

KObject *ObjectFromHandleAny(HANDLE h)
{
    KObject *obj = HandleTable::Get().Find(h);
    if (!obj)
        SetLastError(ERROR_INVALID_HANDLE);
    return obj;
}

KObject *ObjectFromHandle(HANDLE h, KType type)
{
    KObject *obj = ObjectFromHandleAny(h);
    if (obj && obj->Type() != type) {
        obj->Release();
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return obj;
}

}  // namespace plat

extern "C" {

PLATFORM_API HANDLE GetCurrentProcess()
{
    return plat::kCurrentProcess;
}

PLATFORM_API HANDLE GetCurrentThread()
{
    return plat::kCurrentThread;
}

PLATFORM_API BOOL CloseHandle(HANDLE h)
{
    // Closing a pseudo handle does nothing and succeeds.
    if (h == plat::kCurrentProcess || h == plat::kCurrentThread)
        return TRUE;
    plat::KObject *obj = plat::HandleTable::Get().Remove(h);
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    obj->OnClose();
    obj->Release();
    return TRUE;
}

}  // extern "C"
