// The transport host as a device runs it: tessaly-transport processes on a
// fresh device, each of which the test ends again. A host started by the
// test is its child; one started through the device (the host map, or
// `tessaly transport start`) is found by its program and device and killed
// when the test ends, so no test leaves a host running.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/framework/TransportMessages.h"
#include "core/net/TransportStart.h"
#include "support/DeviceHosts.h"
#include "support/MessagePump.h"
#include "support/TestDevice.h"

namespace transport_host {

// Time enough for a sanitizer-built host to start or stop on a busy machine.
constexpr auto kHostWait = std::chrono::seconds(60);
using device_hosts::kHostProgram;

using device_hosts::EnvironmentOf;
using device_hosts::HostsOfDevice;
using device_hosts::KillHostsOfDevice;
using device_hosts::ProcessEnded;
using device_hosts::WaitUntilEnded;

// Whether the device settles to this one host: a start repeated while the
// first host opens its window makes a second one, which leaves again at once.
inline bool SettlesToOneHost(const std::string &deviceRoot, pid_t host)
{
    const auto until = std::chrono::steady_clock::now() + kHostWait;
    while (HostsOfDevice(deviceRoot) != std::vector<pid_t>{host}) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// One host program started by the test (tessaly-transport unless named),
// with what it writes on stderr. Killed and reaped when it goes, if it still
// runs.
class HostProcess {
public:
    explicit HostProcess(const std::string &deviceRoot, const std::string &program = kHostProgram,
                         std::vector<std::string> args = {})
    {
        // Made before the fork: the child of a threaded process only execs.
        std::string path = std::string(TESSALY_BIN_DIR) + "/" + program;
        args.insert(args.begin(), path);
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment{"TESSALY_DEVICE=" + deviceRoot};
        for (char **entry = environ; *entry; ++entry)
            if (std::string_view(*entry).substr(0, 15) != "TESSALY_DEVICE=")
                environment.push_back(*entry);
        std::vector<char *> envp;
        for (std::string &entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 2);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        close(fds[1]);
        m_err = fds[0];
    }
    ~HostProcess()
    {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            Wait(std::chrono::seconds(10));
        }
        if (m_err >= 0)
            close(m_err);
    }
    HostProcess(const HostProcess &) = delete;
    HostProcess &operator=(const HostProcess &) = delete;

    pid_t Pid() const { return m_pid; }

    // Its wait status once it has ended within the limit.
    std::optional<int> Wait(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!m_status && m_pid > 0) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = status;
            else if (std::chrono::steady_clock::now() >= until)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_status;
    }

    // Whether it ended within the limit with exit code 0.
    bool ExitsCleanly(std::chrono::milliseconds limit)
    {
        const std::optional<int> status = Wait(limit);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }

    // Everything it wrote on stderr; read after it has ended.
    std::string Errors()
    {
        std::string text;
        char buffer[1024];
        pollfd ready{m_err, POLLIN, 0};
        while (m_err >= 0 && poll(&ready, 1, 0) == 1) {
            const ssize_t n = read(m_err, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, size_t(n));
        }
        return text;
    }

private:
    pid_t m_pid = -1;
    int m_err = -1;
    std::optional<int> m_status;
};

// The process whose window is the device's transport window, or 0.
inline DWORD TransportPid()
{
    DWORD pid = 0;
    if (HWND window = Wnd_FindMainFrame())
        GetWindowThreadProcessId(window, &pid);
    return pid;
}

inline bool WaitForTransportOf(pid_t pid)
{
    return PumpMessagesUntil([pid] { return TransportPid() == DWORD(pid); }, kHostWait);
}

class TransportHostTest : public DeviceTest {
protected:
    void TearDown() override { KillHostsOfDevice(device.Root()); }

    // Runs "tessaly ARGS" on the device; what it printed is in out and err.
    int Tessaly(const std::string &args)
    {
        out.clear();
        err.clear();
        return RunTool(device.Root(), "tessaly " + args, &out, &err);
    }

    std::string out, err;
};

}  // namespace transport_host
