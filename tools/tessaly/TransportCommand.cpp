// tessaly transport start|stop|status: the device's transport host, started
// as any client starts it and stopped as the system stops a program, by a
// signal that lets it shut the transport down.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/net/TransportStart.h"
#include "platform/testing.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

namespace {

constexpr char kClockRate[] = "TESSALY_CLOCK_RATE";
constexpr long kMaxClockRate = 1000;
// How long a stopping transport may take to shut down, in real time.
constexpr auto kStopWait = std::chrono::seconds(20);
constexpr auto kStopPoll = std::chrono::milliseconds(50);

// The host program that runs the transport, as the device's host map names
// it for the transport's program.
constexpr char kTransportHost[] = "tessaly-transport";

namespace fs = std::filesystem;

// The file name of the program a process runs. One replaced by a new build
// while it runs reads "<path> (deleted)".
std::string ProgramOf(DWORD pid)
{
    std::error_code error;
    std::string program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    constexpr std::string_view kDeleted = " (deleted)";
    if (program.ends_with(kDeleted))
        program.resize(program.size() - kDeleted.size());
    return fs::path(program).filename().string();
}

// The device folder a process was started on: TESSALY_DEVICE, else
// ./device, from its own working folder.
std::optional<fs::path> DeviceOf(DWORD pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    const fs::path folder = fs::read_symlink(proc + "/cwd", error);
    if (error)
        return std::nullopt;
    constexpr std::string_view kDevice = "TESSALY_DEVICE=";
    std::string device = "device";
    std::ifstream environment(proc + "/environ", std::ios::binary);
    for (std::string entry; std::getline(environment, entry, '\0');)
        if (entry.starts_with(kDevice) && entry.size() > kDevice.size())
            device = entry.substr(kDevice.size());
    return folder / device;
}

// Whether the process is this device's transport host: the transport window
// names its owner, and a signal to any other program would end it instead.
bool IsOurTransportHost(DWORD pid)
{
    if (pid == 0 || ProgramOf(pid) != kTransportHost)
        return false;
    const std::optional<fs::path> device = DeviceOf(pid);
    std::error_code error;
    return device && fs::equivalent(*device, Test_GetDevice(), error);
}

// The transport window of the device and the process that runs it.
struct RunningTransport {
    HWND window = nullptr;
    DWORD pid = 0;
};

std::optional<RunningTransport> FindTransport()
{
    RunningTransport found;
    found.window = Wnd_FindMainFrame();
    if (!found.window)
        return std::nullopt;
    GetWindowThreadProcessId(found.window, &found.pid);
    return found;
}

// A variable of this process's environment for the lifetime of the holder,
// so that programs started meanwhile inherit it; the earlier value comes
// back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const std::string &value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

bool EnsureRunning(const std::optional<std::string> &clockRate, HWND *window)
{
    if (!clockRate)
        return Transport_EnsureRunning(window);
    // The clock reads its rate once, when it starts: started now, this
    // process's waits stay on real time while the host it starts inherits
    // the rate.
    GetTickCount();
    ScopedEnvironment rate(kClockRate, std::to_string(std::stol(*clockRate)));
    return Transport_EnsureRunning(window);
}

int Start(const std::optional<std::string> &clockRate)
{
    if (auto running = FindTransport()) {
        std::printf("transport already running (pid %lu)\n", (unsigned long)running->pid);
        return 0;
    }
    HWND window = nullptr;
    if (!EnsureRunning(clockRate, &window)) {
        std::printf("transport did not start\n");
        return 1;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::printf("transport running (pid %lu)\n", (unsigned long)pid);
    return 0;
}

bool WaitUntilGone(HWND window)
{
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    while (IsWindow(window)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kStopPoll);
    }
    return true;
}

int Stop()
{
    auto running = FindTransport();
    if (!running) {
        std::printf("transport not running\n");
        return 0;
    }
    if (!IsOurTransportHost(running->pid)) {
        std::fprintf(stderr, "transport: the transport window belongs to pid %lu, which is not this device's %s; "
                             "it is not stopped\n",
                     (unsigned long)running->pid, kTransportHost);
        return 1;
    }
    // The host shuts the transport down on its own thread, window and all.
    kill(pid_t(running->pid), SIGTERM);
    if (!WaitUntilGone(running->window)) {
        std::fprintf(stderr, "transport: pid %lu did not stop\n", (unsigned long)running->pid);
        return 1;
    }
    std::printf("transport stopped\n");
    return 0;
}

int Status()
{
    auto running = FindTransport();
    if (!running) {
        std::printf("not running\n");
        return 1;
    }
    std::printf("running (pid %lu)\n", (unsigned long)running->pid);
    return 0;
}

}  // namespace

void AddTransportCommand(Command &root)
{
    Command &transport = root.Add("transport", "the device's transport host", {});
    auto clockRate = std::make_shared<std::optional<std::string>>();
    transport
        .Add("start", "starts the transport host as any client starts it, unless it runs", {"[--clock-rate N]"},
             [clockRate](const Command &) { return Start(*clockRate); })
        .Option("--clock-rate", "N", "how many times faster than real time the host's clock runs, 1 to 1000",
                clockRate.get(), Cli_WholeNumber(1, kMaxClockRate));
    transport.Add("stop", "stops the transport host as the system stops a program, by a signal", {""},
                  [](const Command &) { return Stop(); });
    transport.Add("status", "tells whether the transport host runs, and its pid", {""},
                  [](const Command &) { return Status(); });
}
