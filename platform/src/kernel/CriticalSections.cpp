// Critical sections: re-entrant locks behind the caller's record.

#include <mutex>

#include "platform/kernel.h"

namespace {

// Casts back the pointer InitializeCriticalSection stored in impl, so every other call here needs
// an initialised record.
std::recursive_mutex *Lock(LPCRITICAL_SECTION cs)
{
    return static_cast<std::recursive_mutex *>(cs->impl);
}

}  // namespace

extern "C" {

PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    *cs = {};
    cs->impl = new std::recursive_mutex;
}

PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    Lock(cs)->lock();
}

PLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    // Also succeeds for a thread that already owns the lock; each success needs its own
    // LeaveCriticalSection before another thread can enter.
    return Lock(cs)->try_lock() ? TRUE : FALSE;
}

PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    Lock(cs)->unlock();
}

PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    delete Lock(cs);
    cs->impl = nullptr;
}

}  // extern "C"
