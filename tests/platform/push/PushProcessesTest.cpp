// Two processes of one device, each with a router open, drain a burst of
// pushes together: every push is taken exactly once.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "PushTestSupport.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

extern char **environ;

namespace {

constexpr const char *kChildVariable = "TESSALY_PUSH_ROUTER_CHILD";
constexpr const char *kDoneFile = "pushes-done";

// The second process: opens an MMS router on TESSALY_DEVICE, says "ready",
// prints the body of every push it takes on a line of its own, and ends when
// the test has submitted everything and nothing is left to take.
int RouterChild()
{
    HPUSHROUTER router = nullptr;
    HANDLE event = nullptr;
    if (PushRouter_Open(PUSH_MMS_CONTENT_TYPE, nullptr, &router, &event) != S_OK)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    const std::string done = std::string(std::getenv("TESSALY_DEVICE")) + "/" + kDoneFile;
    for (;;) {
        bool finished = std::filesystem::exists(done);
        WaitForSingleObject(event, 50);
        bool tookAny = false;
        while (std::optional<TakenPush> push = TakePush(router)) {
            std::printf("%s\n", push->body.c_str());
            tookAny = true;
        }
        std::fflush(stdout);
        if (finished && !tookAny)
            break;
    }
    PushRouter_Close(router);
    return 0;
}

// Runs before the tests when this program was started as the child.
const bool kChild = [] {
    if (std::getenv(kChildVariable))
        _exit(RouterChild());
    return false;
}();

class Child {
public:
    explicit Child(const std::string &device)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::vector<std::string> env{"TESSALY_DEVICE=" + device, std::string(kChildVariable) + "=1"};
        for (char **e = environ; *e; ++e)
            env.emplace_back(*e);
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        char *argv[] = {self.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawn(&m_pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
    }
    ~Child()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_out);
    }

    // The next line, or empty after timeoutMs.
    std::string ReadLine(int timeoutMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               deadline - std::chrono::steady_clock::now())
                               .count());
            pollfd fd{m_out, POLLIN, 0};
            if (left <= 0 || poll(&fd, 1, left) <= 0)
                return {};
            char chunk[4096];
            ssize_t n = read(m_out, chunk, sizeof(chunk));
            if (n <= 0)
                return {};
            m_buffer.append(chunk, size_t(n));
        }
    }

    // Every line up to the end of its output, once it exited with 0.
    bool Finish(std::vector<std::string> *lines)
    {
        for (std::string line = ReadLine(20000); !line.empty(); line = ReadLine(20000))
            lines->push_back(line);
        int status = 0;
        bool ok = waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m_pid = -1;
        return ok;
    }

    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

class PushProcessesTest : public DeviceTest {};

TEST_F(PushProcessesTest, TwoRoutersNeverTakeTheSamePush)
{
    Child first(device.Root());
    Child second(device.Root());
    ASSERT_TRUE(first.Started() && second.Started());
    ASSERT_EQ(first.ReadLine(20000), "ready");
    ASSERT_EQ(second.ReadLine(20000), "ready");

    const int count = 200;
    for (int i = 0; i < count; ++i)
        Submit(Test_WrapMmsPush("push " + std::to_string(1000 + i), BYTE(i)));
    std::ofstream(device.Root() + "/" + kDoneFile) << "";

    std::vector<std::string> lines[2];
    ASSERT_TRUE(first.Finish(&lines[0]));
    ASSERT_TRUE(second.Finish(&lines[1]));
    std::multiset<std::string> taken;
    for (const std::vector<std::string> &own : lines) {
        // Each router takes the oldest push first.
        EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
        taken.insert(own.begin(), own.end());
    }
    std::multiset<std::string> submitted;
    for (int i = 0; i < count; ++i)
        submitted.insert("push " + std::to_string(1000 + i));
    EXPECT_EQ(taken, submitted);
    EXPECT_EQ(SpoolFiles(), std::vector<std::string>{});
}

}  // namespace
