#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "CentreFixture.h"
#include "MmsTokens.h"

namespace {

// The program with its stdout on a pipe.
class Program {
public:
    explicit Program(std::vector<std::string> args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::vector<char *> argv;
            std::string path = std::string(TESSALY_BIN_DIR) + "/tessaly-mmsc";
            argv.push_back(path.data());
            for (std::string &arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_out = fds[0];
    }

    ~Program()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }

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

    int Stop()
    {
        int status = -1;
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

}  // namespace

// The program prints its URL, writes its port, serves and logs a line per
// request, and ends cleanly on SIGTERM.
TEST(ProgramTest, PrintsUrlServesAndLogs)
{
    TestDevice b;
    TempFolder data;
    Program program({"--data", data.Path(), "--port", "0", "--device", "+15550002=" + b.Root()});
    std::string first = program.Line();
    ASSERT_EQ(first.rfind("tessaly-mmsc: http://127.0.0.1:", 0), 0u) << first;
    ASSERT_EQ(first.substr(first.size() - 4), "/mms");
    std::string port = first.substr(31, first.size() - 35);
    std::string written;
    std::getline(std::ifstream(data.Path() + "/port"), written);
    EXPECT_EQ(written, port);

    mms::Pdu request;
    request.messageType = mms::kSendReq;
    request.transactionId = "P1";
    request.from = mms::FromValue{true, {}};
    request.to = {mms::Utf8Text("+15550002/TYPE=PLMN")};
    request.contentType = wsp::ParseContentType("text/plain");
    request.body = {'h', 'i'};
    HttpResult answer =
        HttpCall(uint16_t(std::stoi(port)), "POST", "/mms/+15550001", "application/vnd.wap.mms-message",
                 Bytes(request));
    EXPECT_EQ(Decode(answer.body).responseStatus, 0x80);
    std::string log = program.Line();
    EXPECT_NE(log.find(" POST /mms/+15550001 m-send-req -> 200 m-send-conf"), std::string::npos) << log;
    ASSERT_GT(log.size(), 20u);
    EXPECT_EQ(log.substr(4, 1) + log.substr(10, 1) + log.substr(19, 2), "-TZ ") << log;
    int status = program.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ProgramTest, Usage)
{
    std::string out;
    for (const char *line : {"", "--port 80", "--data /tmp --device x", "--data /tmp --port 70000"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(RunTool("", std::string("tessaly-mmsc ") + line, &out), 2);
    }
}
