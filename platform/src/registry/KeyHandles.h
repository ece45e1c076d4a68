// HKEY values given to callers. A handle is a number looked up in a table,
// never a pointer, so a stale or foreign value is refused instead of followed.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "registry/Store.h"

namespace plat::reg {

class KeyHandles {
public:
    static KeyHandles &Instance();

    HKEY Add(const KeyRef &key);
    // The predefined roots resolve without an entry.
    bool Find(HKEY handle, KeyRef *key);
    // False for a value that is no open handle; the roots are never closed.
    bool Close(HKEY handle);

private:
    KeyHandles() = default;

    std::mutex m_lock;
    std::unordered_map<uintptr_t, KeyRef> m_open;
    // Above every predefined root and never reused.
    uintptr_t m_next = uintptr_t(1) << 32;
};

}  // namespace plat::reg
