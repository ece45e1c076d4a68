// The hosts of a device (the transport host, the messaging host), found by
// their program and the device they were started for, whoever started them:
// a test ends every one of them so that no host outlives it.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace device_hosts {

constexpr char kHostProgram[] = "tessaly-transport";
constexpr char kMessagingHostProgram[] = "tessaly-messaging";

// A process that has ended: gone, or a zombie nobody reaped yet.
inline bool ProcessEnded(pid_t pid)
{
    // A process can end between the open and the read, which then fails with
    // ESRCH; getline takes that as the end of the text, where reading through
    // a buffer iterator throws.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' ||
           text[close + 2] == 'X';
}

inline bool WaitUntilEnded(pid_t pid, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ProcessEnded(pid)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The environment entry a process was started with, or nothing.
inline std::optional<std::string> EnvironmentOf(pid_t pid, const std::string &name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    std::string entry;
    while (std::getline(in, entry, '\0'))
        if (entry.compare(0, name.size() + 1, name + "=") == 0)
            return entry.substr(name.size() + 1);
    return std::nullopt;
}

// The live processes of a host program on a device, whoever started them.
inline std::vector<pid_t> HostsOfDevice(const std::string &deviceRoot, const std::string &program = kHostProgram)
{
    std::vector<pid_t> hosts;
    DIR *proc = opendir("/proc");
    if (!proc)
        return hosts;
    while (dirent *entry = readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        char exe[4096] = {};
        const std::string link = "/proc/" + std::string(entry->d_name) + "/exe";
        if (pid <= 0 || readlink(link.c_str(), exe, sizeof exe - 1) <= 0)
            continue;
        const std::string running = exe;
        if (running.substr(running.rfind('/') + 1) == program && !ProcessEnded(pid) &&
            EnvironmentOf(pid, "TESSALY_DEVICE") == deviceRoot)
            hosts.push_back(pid);
    }
    closedir(proc);
    return hosts;
}

inline void KillHostsOfDevice(const std::string &deviceRoot)
{
    // Each host may start the other while it runs (the messaging host asks
    // for the transport, the transport for the messaging host), so the passes
    // repeat until a pass finds none.
    for (bool found = true; found;) {
        found = false;
        for (const char *program : {kMessagingHostProgram, kHostProgram}) {
            for (pid_t pid : HostsOfDevice(deviceRoot, program)) {
                found = true;
                kill(pid, SIGKILL);
                WaitUntilEnded(pid, std::chrono::seconds(10));
            }
        }
    }
}

}  // namespace device_hosts
