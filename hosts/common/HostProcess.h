// What every host program of a device needs: a device-wide mutex that keeps
// it to one copy per device, and to let go of the streams of the program
// that started it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include "platform/holders.h"
#include "platform/windows.h"

// A device-wide named mutex. Its owner's death frees it, so a killed host
// never blocks the next one.
class DeviceMutex {
public:
    explicit DeviceMutex(LPCWSTR name) : m_mutex(CreateMutexW(nullptr, FALSE, name)) {}
    ~DeviceMutex()
    {
        if (m_held)
            ReleaseMutex(m_mutex.Get());
    }
    DeviceMutex(const DeviceMutex &) = delete;
    DeviceMutex &operator=(const DeviceMutex &) = delete;

    bool Opened() const { return bool(m_mutex); }
    bool Held() const { return m_held; }
    // Takes the mutex when it is free, without waiting.
    bool TryTake()
    {
        if (!m_held)
            m_held = m_mutex && WaitForSingleObject(m_mutex.Get(), 0) == WAIT_OBJECT_0;
        return m_held;
    }

private:
    KernelHandle m_mutex;
    bool m_held = false;
};

// A host outlives the program that started it: holding that program's
// standard input and output would keep a reader of its output (a shell's
// $(...), a pipe) waiting until the host stops. Errors still go to stderr.
inline void LetGoOfStartersStreams()
{
    const int none = open("/dev/null", O_RDWR);
    if (none < 0)
        return;
    dup2(none, STDIN_FILENO);
    dup2(none, STDOUT_FILENO);
    if (none > STDOUT_FILENO)
        close(none);
}
