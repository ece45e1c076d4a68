// Last error, interlocked operations and the identities of the caller.

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/kernel.h"

namespace {

// One per thread, so a failure on one thread cannot overwrite the code another is about to read.
thread_local DWORD t_lastError = 0;

}  // namespace

extern "C" {

PLATFORM_API DWORD GetLastError()
{
    return t_lastError;
}

PLATFORM_API void SetLastError(DWORD code)
{
    t_lastError = code;
}

PLATFORM_API LONG InterlockedIncrement(LONG volatile *p)
{
    return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}

PLATFORM_API LONG InterlockedDecrement(LONG volatile *p)
{
    // Gives the value after the subtraction, so of several threads counting down to 0 just one
    // sees the 0.
    return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}

PLATFORM_API LONG InterlockedExchange(LONG volatile *p, LONG value)
{
    return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}

PLATFORM_API LONG InterlockedCompareExchange(LONG volatile *p, LONG exchange, LONG comparand)
{
    // On a mismatch the builtin stores the value it found in comparand; on a match the two are
    // equal already. Either way comparand ends as the value before the call: with 5 in *p and a
    // comparand of 3, *p stays 5 and 5 is returned.
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// Returns the value before the addition.
PLATFORM_API LONG InterlockedExchangeAdd(LONG volatile *p, LONG value)
{
    return __atomic_fetch_add(p, value, __ATOMIC_SEQ_CST);
}

PLATFORM_API PVOID InterlockedExchangePointer(PVOID volatile *p, PVOID value)
{
    return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}

PLATFORM_API PVOID InterlockedCompareExchangePointer(PVOID volatile *p, PVOID exchange, PVOID comparand)
{
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// The host's thread id: unique in the system and what a debugger shows.
PLATFORM_API DWORD GetCurrentThreadId()
{
    // The system call runs once per thread; later calls read the kept id.
    thread_local DWORD id = DWORD(syscall(SYS_gettid));
    return id;
}

PLATFORM_API DWORD GetCurrentProcessId()
{
    return DWORD(getpid());
}

PLATFORM_API BOOL DisableThreadLibraryCalls(HMODULE)
{
    // Accepts any module and changes nothing.
    return TRUE;
}

}  // extern "C"
