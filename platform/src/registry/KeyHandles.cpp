/*
 * Keeps the process-wide table from handle numbers to key references. The predefined roots are
 * worked out from their value and never enter the table, so finding or closing one takes no lock.
 * Other handles live from Add until Close, under one mutex.
 */
#include "registry/KeyHandles.h"

namespace plat::reg {

namespace {

bool RootOf(HKEY handle, int *root)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    uintptr_t first = reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT);
    if (value < first || value >= first + kRootCount)
        return false;
    *root = int(value - first);
    return true;
}

}  // namespace

KeyHandles &KeyHandles::Instance()
{
    // Never destroyed: threads of the process may still use keys while it exits.
    static KeyHandles &handles = *new KeyHandles;
    return handles;
}

HKEY KeyHandles::Add(const KeyRef &key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    uintptr_t value = m_next;
    // Handles go up in steps of four, 0x100000000 and then 0x100000004; opening one key twice
    // gives two handles, each to be closed.
    m_next += 4;
    m_open.emplace(value, key);
    return reinterpret_cast<HKEY>(value);
}

bool KeyHandles::Find(HKEY handle, KeyRef *key)
{
    int root = 0;
    if (RootOf(handle, &root)) {
        *key = RootKey(root);
        return true;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_open.find(reinterpret_cast<uintptr_t>(handle));
    if (it == m_open.end())
        return false;
    *key = it->second;
    return true;
}

bool KeyHandles::Close(HKEY handle)
{
    int root = 0;
    if (RootOf(handle, &root))
        return true;
    std::lock_guard<std::mutex> guard(m_lock);
    // A second close of the same handle erases nothing and so returns false.
    return m_open.erase(reinterpret_cast<uintptr_t>(handle)) == 1;
}

}  // namespace plat::reg
