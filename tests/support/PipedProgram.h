// A program of the build's bin/ folder run in the background with its
// standard output on a pipe, read line by line; ended with SIGTERM when the
// object goes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

class PipedProgram {
public:
    PipedProgram(const std::string &name, std::vector<std::string> args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::string path = std::string(TESSALY_BIN_DIR) + "/" + name;
            std::vector<char *> argv{path.data()};
            for (std::string &arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_out = fds[0];
    }

    ~PipedProgram()
    {
        Stop();
        if (m_out >= 0)
            close(m_out);
    }

    PipedProgram(const PipedProgram &) = delete;
    PipedProgram &operator=(const PipedProgram &) = delete;

    // The next line of its output; empty when none comes within five seconds.
    std::string Line()
    {
        size_t end;
        while ((end = m_pending.find('\n')) == std::string::npos) {
            pollfd ready{m_out, POLLIN, 0};
            char buffer[1024];
            ssize_t n = poll(&ready, 1, 5000) == 1 ? read(m_out, buffer, sizeof buffer) : 0;
            if (n <= 0)
                return {};
            m_pending.append(buffer, size_t(n));
        }
        std::string line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        return line;
    }

    // Sends SIGTERM and waits; the wait status, -1 when it was not running.
    int Stop()
    {
        int status = -1;
        if (m_pid <= 0)
            return status;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_pending;
};
