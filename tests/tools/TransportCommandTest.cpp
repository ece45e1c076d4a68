// tessaly transport start|stop|status as a user types them, with the real
// transport host behind them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "TransportHostFixture.h"
#include "platform/crossproc/HelperProcess.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/testing.h"
#include "support/LaunchJournal.h"

namespace transport_command {
namespace {

using transport_host::EnvironmentOf;
using transport_host::HostsOfDevice;
using transport_host::SettlesToOneHost;
using transport_host::TransportHostTest;

class TransportCommand : public TransportHostTest {
protected:
    // The pid of a "... (pid N)" line, or 0.
    static pid_t PidOf(const std::string &line)
    {
        std::smatch match;
        return std::regex_search(line, match, std::regex("\\(pid ([0-9]+)\\)\n$")) ? pid_t(std::stol(match[1]))
                                                                                     : 0;
    }
};

TEST_F(TransportCommand, StartStatusAndStopTellWhatRuns)
{
    EXPECT_EQ(Tessaly("transport status"), 1);
    EXPECT_EQ(out, "not running\n");
    EXPECT_EQ(Tessaly("transport stop"), 0);
    EXPECT_EQ(out, "transport not running\n");

    ASSERT_EQ(Tessaly("transport start"), 0) << err;
    const pid_t host = PidOf(out);
    EXPECT_EQ(out, "transport running (pid " + std::to_string(host) + ")\n");
    EXPECT_TRUE(SettlesToOneHost(device.Root(), host));
    EXPECT_EQ(Tessaly("transport status"), 0);
    EXPECT_EQ(out, "running (pid " + std::to_string(host) + ")\n");
    EXPECT_EQ(Tessaly("transport start"), 0);
    EXPECT_EQ(out, "transport already running (pid " + std::to_string(host) + ")\n");
    EXPECT_TRUE(SettlesToOneHost(device.Root(), host));

    EXPECT_EQ(Tessaly("transport stop"), 0);
    EXPECT_EQ(out, "transport stopped\n");
    EXPECT_TRUE(transport_host::WaitUntilEnded(host, transport_host::kHostWait));
    EXPECT_EQ(Tessaly("transport status"), 1);
    EXPECT_EQ(out, "not running\n");
}

TEST_F(TransportCommand, AClockRateReachesOnlyTheHost)
{
    ASSERT_EQ(Tessaly("transport start --clock-rate 60"), 0) << err;
    const pid_t host = PidOf(out);
    ASSERT_NE(host, 0) << out;
    EXPECT_EQ(EnvironmentOf(host, "TESSALY_CLOCK_RATE"), "60");
}

TEST_F(TransportCommand, TheHostItStartsHoldsNoneOfItsStartersStreams)
{
    // A reader of tessaly's output (a shell's $(...), a pipe) waits for the
    // end of the stream, which a host holding it would put off until it stops.
    ASSERT_EQ(Tessaly("transport start"), 0) << err;
    const pid_t host = PidOf(out);
    ASSERT_NE(host, 0) << out;
    for (int fd : {0, 1}) {
        const std::string link = "/proc/" + std::to_string(host) + "/fd/" + std::to_string(fd);
        char target[4096] = {};
        ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << link;
        EXPECT_STREQ(target, "/dev/null") << link;
    }
}

// What a shell command printed on its standard output, once the output has
// ended; nothing when it has not ended within the limit (the shell is then
// killed).
std::optional<std::string> OutputWhenEnded(const std::string &command, std::chrono::milliseconds limit)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    // Made before the fork: the child of a threaded process only execs.
    const char *argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    const pid_t shell = fork();
    if (shell == 0) {
        dup2(fds[1], STDOUT_FILENO);
        execv(argv[0], const_cast<char **>(argv));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ended && std::chrono::steady_clock::now() < until) {
        pollfd ready{fds[0], POLLIN, 0};
        if (poll(&ready, 1, 50) != 1)
            continue;
        char buffer[1024];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        ended = n <= 0;
        text.append(buffer, size_t(std::max<ssize_t>(n, 0)));
    }
    close(fds[0]);
    if (!ended)
        kill(shell, SIGKILL);
    waitpid(shell, nullptr, 0);
    return ended ? std::optional<std::string>(text) : std::nullopt;
}

TEST_F(TransportCommand, ACapturedStartReturnsWhileTheHostItStartedRuns)
{
    // A shell's $(...) waits for the end of the command's output, errors
    // included: the host the command started must not hold it.
    const std::string tessaly = std::string(TESSALY_BIN_DIR) + "/tessaly --device '" + device.Root() + "'";
    const std::optional<std::string> shown =
        OutputWhenEnded("out=$(" + tessaly + " transport start 2>&1); echo \"$out\"", transport_host::kHostWait);
    ASSERT_TRUE(shown) << "the captured output did not end while the host ran";
    const pid_t host = PidOf(*shown);
    ASSERT_NE(host, 0) << *shown;
    EXPECT_FALSE(transport_host::ProcessEnded(host));
}

TEST_F(TransportCommand, StopSignalsOnlyTheDevicesTransportHost)
{
    // Another program of the device holding a window of the transport's class.
    HelperProcess other(device.Root(), "Ppc_WndCls_MainFrme", "Other", 0, 0);
    ASSERT_NE(WaitForWindow(u"Ppc_WndCls_MainFrme", u"Other", kStartMs), nullptr);
    EXPECT_EQ(Tessaly("transport stop"), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "transport: the transport window belongs to pid " + std::to_string(other.Pid()) +
                       ", which is not this device's tessaly-transport; it is not stopped\n");
    EXPECT_FALSE(transport_host::ProcessEnded(other.Pid()));
    EXPECT_NE(FindWindowW(u"Ppc_WndCls_MainFrme", u"Other"), nullptr);
}

TEST_F(TransportCommand, ItsOwnWaitForTheWindowStaysOnRealTime)
{
    // A host that never opens a window: a start a second until the time out,
    // which at the host's rate would come in a sixtieth of that.
    JournalHostMap journalOnly(device.Root());
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_TRANSPORT_READY_TIMEOUT, 2000, TRUE));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Tessaly("transport start --clock-rate 60"), 1);
    EXPECT_EQ(out, "transport did not start\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    const auto launches = LaunchesOf("\\Windows\\TessalyTransport.exe");
    EXPECT_GE(launches.size(), 2u);
    for (const TEST_LAUNCH &launch : launches)
        EXPECT_EQ(launch.outcome, "journal");
}

TEST_F(TransportCommand, WrongArgumentsPrintTheUsage)
{
    for (const char *args : {"", "restart", "stop now", "status -v", "start --clock-rate", "start --clock-rate 0",
                             "start --clock-rate 1001", "start --clock-rate 6x", "start --speed 60"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Tessaly(std::string("transport ") + args), 2);
        EXPECT_NE(err.find("usage: tessaly transport"), std::string::npos) << err;
        EXPECT_EQ(out, "");
    }
    EXPECT_TRUE(HostsOfDevice(device.Root()).empty());
}

}  // namespace
}  // namespace transport_command
