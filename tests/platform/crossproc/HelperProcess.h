// A helper program of bin/ run on the test's device, its stdout on a pipe.
#pragma once

#include <sys/types.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/windows.h"

// How long a helper may take to start and to answer: generous, since the
// tests share the machine with others.
constexpr int kStartMs = 20000;

class HelperProcess {
public:
    // args[0] names the program in bin/, or a host path ("/proc/self/exe" for
    // this test program). Entries of `environment` ("NAME=value") replace
    // what the test's environment holds under the same names.
    HelperProcess(const std::string &device, const std::vector<std::string> &args,
                  const std::vector<std::string> &environment = {});
    // tessaly-winhelper holding a window of that class and title.
    HelperProcess(const std::string &device, const std::string &className, const std::string &title, UINT allow,
                  UINT answer);
    ~HelperProcess();
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    pid_t Pid() const { return m_pid; }
    // Kills the process and reaps it.
    void Kill();
    // Waits for the process to end by itself; its exit status, or -1.
    int Wait(int timeoutMs);
    // The next line the helper printed, without the newline; empty after
    // timeoutMs of real time.
    std::string ReadLine(int timeoutMs);

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

// Polls FindWindowW for up to timeoutMs of real time.
HWND WaitForWindow(LPCWSTR className, LPCWSTR title, int timeoutMs);

// Writes one raw frame to a socket of the device's run folder and reads
// everything that comes back until the other side closes the connection.
std::string RawExchange(const std::string &socketPath, const std::string &frame);

// Appends a field of a raw frame as it lies in memory.
template <typename T>
void AppendRaw(std::string &frame, T value)
{
    frame.append(reinterpret_cast<const char *>(&value), sizeof value);
}
