/*
 * Runs the centre as a separate program and checks it from outside: its first output line, port
 * file, HTTP answer, log line and exit status. Port 0 lets the system choose, so the test learns
 * the port from the printed URL before it sends.
 */
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "CentreFixture.h"
#include "MmsTokens.h"
#include "support/PipedProgram.h"

// The program prints its URL, writes its port, serves and logs a line per
// request, and ends cleanly on SIGTERM.
TEST(ProgramTest, PrintsUrlServesAndLogs)
{
    TestDevice b;
    TempFolder data("tessaly-mmsc");
    PipedProgram program("tessaly-mmsc", {"--data", data.Path(), "--port", "0", "--device", "+15550002=" + b.Root()});
    std::string first = program.Line();
    ASSERT_EQ(first.rfind("tessaly-mmsc: http://127.0.0.1:", 0), 0u) << first;
    ASSERT_EQ(first.substr(first.size() - 4), "/mms");
    // The prefix checked above has 31 characters and "/mms" has 4, so 35 are not port digits: a
    // line of 40 characters leaves 5 digits from index 31.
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
    // Checks the shape of a timestamp such as 2024-05-01T12:34:56Z and the space after it: indexes
    // 4, 10, 19 and 20, hence the length check above.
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
