/*
 * Maps handle values to shared records under one mutex, so an object a caller has looked up stays
 * alive even when another thread removes its handle. CountLive skips stock objects, which Remove
 * also refuses to erase.
 */
#include "gdi/GdiTable.h"

#include "platform/testing.h"

namespace plat::gdi {

HandleTable &HandleTable::Get()
{
    // Never destroyed: a thread may still release a DC while the process exits.
    static HandleTable &table = *new HandleTable;
    return table;
}

HGDIOBJ HandleTable::Add(std::shared_ptr<GdiObject> object)
{
    std::lock_guard lock(m_mutex);
    // Values go up in steps of 4 and a removed one is not handed out again, so a stale handle
    // finds nothing rather than a newer object.
    uintptr_t value = m_next;
    m_next += 4;
    m_objects[value] = std::move(object);
    return HGDIOBJ(value);
}

std::shared_ptr<GdiObject> HandleTable::Find(HGDIOBJ handle) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(uintptr_t(handle));
    return it == m_objects.end() ? nullptr : it->second;
}

std::shared_ptr<GdiObject> HandleTable::Find(HGDIOBJ handle, ObjectKind kind) const
{
    // The other Find takes m_mutex, which is not recursive, so it must not be held here.
    std::shared_ptr<GdiObject> object = Find(handle);
    return object && object->Kind() == kind ? object : nullptr;
}

bool HandleTable::Remove(HGDIOBJ handle)
{
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(uintptr_t(handle));
    if (it == m_objects.end() || it->second->IsStock())
        return false;
    m_objects.erase(it);
    return true;
}

size_t HandleTable::CountLive() const
{
    std::lock_guard lock(m_mutex);
    size_t live = 0;
    for (const auto &[value, object] : m_objects)
        live += object->IsStock() ? 0 : 1;
    return live;
}

std::mutex &DrawMutex()
{
    static std::mutex &mutex = *new std::mutex;
    return mutex;
}

}  // namespace plat::gdi

PLATFORM_API int Test_CountGdiObjects()
{
    return int(plat::gdi::HandleTable::Get().CountLive());
}
