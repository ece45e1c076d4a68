/*
 * Spawns a helper program with its stdout on a pipe and lets a test read its lines, wait for its
 * end or kill it. The constructor leaves a process id and the pipe's read end; ReadLine drains the
 * pipe through a buffer, while Wait and Kill both reap the child and reset the id, so after one
 * has reaped it the other finds nothing to do. Beside the class stand a poll for a window and a
 * raw exchange over a Unix socket. The timed waits hold one steady-clock deadline across all their
 * rounds.
 */
#include "HelperProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

int Remaining(Clock::time_point deadline)
{
    // The cast truncates, so with less than a millisecond left this is already 0: Wait gives up,
    // and poll returns without blocking.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// True when `entry` sets a variable that one of `chosen` sets already.
bool Replaced(const char *entry, const std::vector<std::string> &chosen)
{
    const char *equals = std::strchr(entry, '=');
    // The compared length includes the '=', so "PATH=/bin" is matched by "PATH=/opt" but not by
    // "PATHEXT=x".
    size_t length = equals ? size_t(equals - entry) + 1 : std::strlen(entry);
    for (const std::string &c : chosen)
        if (c.compare(0, length, entry, length) == 0)
            return true;
    return false;
}

}  // namespace

HelperProcess::HelperProcess(const std::string &device, const std::string &className, const std::string &title,
                             UINT allow, UINT answer)
    : HelperProcess(device, {"tessaly-winhelper", className, title, std::to_string(allow), std::to_string(answer)})
{
}

HelperProcess::HelperProcess(const std::string &device, const std::vector<std::string> &arguments,
                             const std::vector<std::string> &environment)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::vector<std::string> env{"TESSALY_DEVICE=" + device};
    env.insert(env.end(), environment.begin(), environment.end());
    for (char **e = environ; *e; ++e)
        if (!Replaced(*e, env))
            env.emplace_back(*e);
    // These pointers lead into the strings of env, so env must not change from here until the
    // spawn.
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    // "tessaly-regwatch" becomes TESSALY_BIN_DIR/tessaly-regwatch, which the child also sees as
    // its argv[0].
    std::string program = args.at(0).starts_with('/') ? args[0] : std::string(TESSALY_BIN_DIR) + "/" + args[0];
    args[0] = program;
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or reading would never reach end of file after the
    // helper exits.
    close(fds[1]);
    m_out = fds[0];
}

HelperProcess::~HelperProcess()
{
    Kill();
    if (m_out >= 0)
        close(m_out);
}

void HelperProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

int HelperProcess::Wait(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pid > 0) {
        int status = 0;
        // A helper ended by a signal gives -1, as a timeout does; after a timeout the id stays, so
        // Wait or Kill can still follow.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Remaining(deadline) == 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string HelperProcess::ReadLine(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer comes before the pipe, since one read may bring several lines: "2\n3\n" gives
        // "2" now and "3" on the next call.
        size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, Remaining(deadline)) <= 0)
            return {};
        char chunk[256];
        ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0)
            return {};
        m_buffer.append(chunk, size_t(n));
    }
}

HWND WaitForWindow(LPCWSTR className, LPCWSTR title, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (HWND hwnd = FindWindowW(className, title))
            return hwnd;
        if (Remaining(deadline) == 0)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string RawExchange(const std::string &socketPath, const std::string &frame)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size())) {
        // Ending only the sending side tells the peer that no more bytes come, while the reply can
        // still be received.
        shutdown(fd, SHUT_WR);
        std::vector<char> chunk(65536);
        ssize_t n;
        while ((n = recv(fd, chunk.data(), chunk.size(), 0)) > 0)
            reply.append(chunk.data(), size_t(n));
    }
    close(fd);
    return reply;
}
