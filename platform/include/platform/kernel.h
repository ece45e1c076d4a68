// Kernel: last error, interlocked operations, critical sections, threads,
// events, mutexes, waits, the platform clock and processes.
#pragma once

#include "platform/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 0x00000103u
#define CREATE_SUSPENDED 0x00000004u

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID param);

// A re-entrant lock. The record is the caller's; the platform keeps its lock
// object behind the pointer.
struct CRITICAL_SECTION {
    void *impl;
    DWORD reserved[4];
};
typedef CRITICAL_SECTION *LPCRITICAL_SECTION;

struct STARTUPINFOW;
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION *LPPROCESS_INFORMATION;

extern "C" {
PLATFORM_API DWORD GetLastError();
PLATFORM_API void SetLastError(DWORD code);

PLATFORM_API LONG InterlockedIncrement(LONG volatile *p);
PLATFORM_API LONG InterlockedDecrement(LONG volatile *p);
PLATFORM_API LONG InterlockedExchange(LONG volatile *p, LONG value);
PLATFORM_API LONG InterlockedCompareExchange(LONG volatile *p, LONG exchange, LONG comparand);
PLATFORM_API LONG InterlockedExchangeAdd(LONG volatile *p, LONG value);
PLATFORM_API PVOID InterlockedExchangePointer(PVOID volatile *p, PVOID value);
PLATFORM_API PVOID InterlockedCompareExchangePointer(PVOID volatile *p, PVOID exchange, PVOID comparand);

PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION cs);

PLATFORM_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, DWORD stackSize, LPTHREAD_START_ROUTINE start,
                                 LPVOID param, DWORD flags, LPDWORD threadId);
// Returns the previous suspend count, 0xFFFFFFFF on failure.
PLATFORM_API DWORD ResumeThread(HANDLE thread);
PLATFORM_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD code);
PLATFORM_API DWORD GetCurrentThreadId();
PLATFORM_API DWORD GetCurrentProcessId();
PLATFORM_API HANDLE GetCurrentThread();
PLATFORM_API HANDLE GetCurrentProcess();
// Thread notifications are never sent; always TRUE.
PLATFORM_API BOOL DisableThreadLibraryCalls(HMODULE module);

PLATFORM_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCWSTR name);
PLATFORM_API BOOL SetEvent(HANDLE event);
PLATFORM_API BOOL ResetEvent(HANDLE event);
PLATFORM_API BOOL PulseEvent(HANDLE event);

// A named mutex is one object for every process of the device, as its other
// named objects are not: each name has a namespace of its own, the empty name
// included, and the last error tells whether the name existed (bInitialOwner
// is then ignored). The owning thread may wait again and releases it once per
// taking; a thread or process that ends owning it frees it, and the next
// taker gets WAIT_OBJECT_0. Names longer than MAX_PATH fail with
// ERROR_FILENAME_EXCED_RANGE.
PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER for a thread that does not own the mutex.
PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);

// Waits on events, threads and processes, on the platform clock, and with
// WaitForSingleObject on a mutex, which a timeout of 0 tries once and other
// timeouts look at every 10 ms. WaitForMultipleObjects refuses mutexes
// (ERROR_INVALID_HANDLE).
PLATFORM_API DWORD WaitForSingleObject(HANDLE h, DWORD ms);
PLATFORM_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL waitAll, DWORD ms);

PLATFORM_API BOOL CloseHandle(HANDLE h);

// TESSALY_CLOCK_RATE=N (an integer from 1 to 1000) in a process's environment
// makes its clock run N times as fast as the host's from the clock's first
// use: tick count, system time, sleeps, timed waits, timers and user
// notifications. Other values are ignored; a driven clock overrides it.
// In driven mode Sleep advances the clock by ms itself and returns at once.
PLATFORM_API void Sleep(DWORD ms);
PLATFORM_API DWORD GetTickCount();

// CE form: the program path and a command line of the arguments only.
PLATFORM_API BOOL CreateProcessW(LPCWSTR program, LPCWSTR args, LPSECURITY_ATTRIBUTES pa,
                                 LPSECURITY_ATTRIBUTES ta, BOOL inherit, DWORD flags, LPVOID env,
                                 LPCWSTR cwd, STARTUPINFOW *si, LPPROCESS_INFORMATION pi);
PLATFORM_API BOOL GetExitCodeProcess(HANDLE process, LPDWORD code);
}

// ---- User notifications -------------------------------------------------
// A notification belongs to the process that set it and fires once, at its
// start time on the platform clock; then it is gone. Only timed triggers
// exist: an application "\\.\Notifications\NamedEvents\NAME" sets the
// process's named event NAME, any other is started with its arguments.

#define CNT_EVENT 1
#define CNT_TIME 2
#define CNT_PERIOD 3
#define CNT_CLASSICTIME 4

// The platform's record in its field order; dwSize is sizeof of this one.
struct CE_NOTIFICATION_TRIGGER {
    DWORD dwSize;
    DWORD dwType;
    DWORD dwEvent;
    LPWSTR lpszApplication;
    LPWSTR lpszArguments;
    SYSTEMTIME stStartTime;  // local time
    SYSTEMTIME stEndTime;
};

// How a notification shows itself to the user; accepted and not shown, as
// the device has no one to show it to.
struct CE_USER_NOTIFICATION {
    DWORD ActionFlags;
    LPWSTR pwszDialogTitle;
    LPWSTR pwszDialogText;
    LPWSTR pwszSound;
    DWORD nMaxSound;
    DWORD dwReserved;
};

// ---- Power ----------------------------------------------------------------

#define POWER_STATE_ON 0x00010000u
#define POWER_FORCE 0x00001000u
// The device of a power requirement is given by its name ("BKL1:").
#define POWER_NAME 0x00000001u

// A device's power state, from full power (D0) to off (D4).
typedef enum _CEDEVICE_POWER_STATE {
    PwrDeviceUnspecified = -1,
    D0 = 0,
    D1,
    D2,
    D3,
    D4,
} CEDEVICE_POWER_STATE;

extern "C" {
// A given handle is replaced and returned again. Null with
// ERROR_INVALID_PARAMETER for a trigger of another size or type, without an
// application or with a start time that is no date; with
// ERROR_INVALID_HANDLE for a handle that is not pending.
PLATFORM_API HANDLE CeSetUserNotificationEx(HANDLE notification, CE_NOTIFICATION_TRIGGER *trigger,
                                            CE_USER_NOTIFICATION *user);
PLATFORM_API BOOL CeClearUserNotification(HANDLE notification);

// The device is always on: the request is journalled and ERROR_SUCCESS.
PLATFORM_API DWORD SetSystemPowerState(LPCWSTR state, DWORD flags, DWORD options);
// Counted for the device, with the time of the last reset.
PLATFORM_API void SystemIdleTimerReset();

// Asks that a device (named, with POWER_NAME) stay at least at `state` while
// the requirement is held. The requirement is the device's: every process of
// it sees it, until it is released or its process ends. Null with
// ERROR_INVALID_PARAMETER for no name, a state outside D0-D4 or flags without
// POWER_NAME; the system state and the last word are ignored.
PLATFORM_API HANDLE SetPowerRequirement(LPCVOID device, CEDEVICE_POWER_STATE state, ULONG flags,
                                        LPCVOID systemState, ULONG reserved);
// ERROR_SUCCESS, or ERROR_INVALID_HANDLE for a handle this process does not
// hold.
PLATFORM_API DWORD ReleasePowerRequirement(HANDLE requirement);
}
