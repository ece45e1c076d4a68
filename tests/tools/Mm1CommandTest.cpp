// tessaly mm1 send and receive carry a message between two devices through
// the local MMS centre, run as its own program.
#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/net/Mm1Library.h"
#include "platform/testing.h"
#include "support/PipedProgram.h"
#include "support/TempFolder.h"
#include "support/TestDevice.h"

namespace {

// tessaly-mmsc on a free port with the two devices; its log read line by line.
class CentreProgram {
public:
    // Starts the centre with one --device option per phone number, each naming that device's root
    // folder, then waits for the first log line to learn the URL.
    CentreProgram(const std::string &a, const std::string &b)
        : m_program("tessaly-mmsc", {"--data", m_data.Path(), "--device", "+15550001=" + a, "--device", "+15550002=" + b})
    {
        std::string first = Line();
        if (first.rfind("tessaly-mmsc: http://127.0.0.1:", 0) == 0)
            m_url = first.substr(14);
    }

    const std::string &Url() const { return m_url; }

    // The next log line; empty when none comes within five seconds.
    std::string Line() { return m_program.Line(); }

private:
    // Must stay above m_program: members are built in declaration order, so the folder exists when
    // its path goes on the command line, and it is destroyed after the program object.
    TempFolder m_data{"tessaly-mm1cmd"};
    PipedProgram m_program;
    std::string m_url;
};

// The device's current profile: WAP 2.0, direct, to the given MMSC URI.
void UseCentre(const TestDevice &device, const std::string &uri)
{
    // Mm1_SaveProfile takes no device, so the device has to be selected before the profile is
    // saved.
    Test_SetDevice(device.Root().c_str());
    MM1_CONFIG config{};
    std::memcpy(config.profileName, u"Local", sizeof u"Local");
    std::snprintf(config.mmscUri, sizeof config.mmscUri, "%s", uri.c_str());
    config.wap2 = 1;
    config.network = MM1_NETWORK_GSM;
    ASSERT_TRUE(Mm1_SaveProfile(&config, 1));
}

std::vector<std::string> PartLines(const std::string &listing)
{
    std::vector<std::string> parts;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("part ", 0) == 0)
            parts.push_back(line);
    return parts;
}

class Mm1CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(centre.Url().empty());
        UseCentre(a, centre.Url() + "/+15550001");
        UseCentre(b, centre.Url() + "/+15550002");
        a.WriteFile("Out/hello.txt", "Hello from A");
        a.WriteFile("Out/note.txt", "second part");
        ASSERT_EQ(RunTool(a.Root(), "tessaly package pack /Out /out.dat"), 0);
    }

    // Returns standard output only. A wrong exit code is reported with both outputs but does not
    // stop the test, since gtest's fatal assertions need a function that returns void.
    std::string Run(const TestDevice &device, const std::string &command, int expected = 0)
    {
        std::string out, err;
        EXPECT_EQ(RunTool(device.Root(), "tessaly " + command, &out, &err), expected) << out << err;
        return out;
    }

    // The centre's initialiser reads both roots, so the devices must be declared before it. gtest
    // builds a new fixture for each test, so each has its own centre and devices.
    TestDevice a, b;
    CentreProgram centre{a.Root(), b.Root()};
};

}  // namespace

TEST_F(Mm1CommandTest, SendReceiveAndDeliveryReport)
{
    std::string sent = Run(a, "mm1 send /out.dat +1555-0002 --subject 'Grüße aus A' --delivery-report");
    ASSERT_EQ(sent.rfind("sent Message-ID ", 0), 0u) << sent;
    // "sent Message-ID " is 16 characters and the output ends in a newline, so size - 17 is the
    // length of the ID alone.
    std::string id = sent.substr(16, sent.size() - 17);

    std::string received = Run(b, "mm1 receive /In");
    // Dropping the last four characters takes "/mms" off the URL, so that "/msg/" can follow the
    // port.
    std::string location = centre.Url().substr(0, centre.Url().size() - 4) + "/msg/";
    EXPECT_EQ(received.rfind("push 1: notification\n"
                             "  From: +15550001;\n"
                             "  Subject: Grüße aus A\n"
                             "  X-Mms-Message-Class: ",
                             0),
              0u)
        << received;
    EXPECT_NE(received.find("\n  X-Mms-Expiry: +604800\n  X-Mms-Content-Location: " + location), std::string::npos)
        << received;
    EXPECT_NE(received.find("\nretrieved /In/1.dat\n"), std::string::npos) << received;
    std::vector<std::string> parts = PartLines(received);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts, PartLines(Run(a, "package list /out.dat")));
    EXPECT_EQ(b.ReadFile("In/1.dat").empty(), false);

    // The number went out as dialled, and the report names it so.
    std::string report = Run(a, "mm1 receive /In");
    EXPECT_EQ(report.rfind("push 1: delivery-report\n  Message-ID: " + id + "\n  To: +15550002;\n  Date: ", 0), 0u)
        << report;
    EXPECT_NE(report.find("\n  X-Mms-Status: Retrieved\n"), std::string::npos) << report;
    EXPECT_EQ(Run(a, "mm1 receive /In"), "no pending push\n");

    // Each Line() call consumes a log line, and the constructor took the first. These checks must
    // therefore follow the order of the exchange: send, fetch, then the receiver's response.
    EXPECT_NE(centre.Line().find("POST /mms/+15550001 m-send-req -> 200 m-send-conf"), std::string::npos);
    EXPECT_NE(centre.Line().find(" GET /msg/"), std::string::npos);
    EXPECT_NE(centre.Line().find("POST /mms/+15550002 m-notifyresp-ind -> 200"), std::string::npos);
}

TEST_F(Mm1CommandTest, DeferredReceiveAcknowledges)
{
    ASSERT_EQ(Run(a, "mm1 send /out.dat +15550002").rfind("sent ", 0), 0u);
    std::string received = Run(b, "mm1 receive /In --defer");
    size_t deferred = received.find("\ndeferred\nretrieved /In/1.dat\n");
    EXPECT_NE(deferred, std::string::npos) << received;
    // Skips the line logged for the send. With --defer the response comes before the fetch, and an
    // acknowledgement closes the exchange.
    centre.Line();
    EXPECT_NE(centre.Line().find("m-notifyresp-ind -> 200"), std::string::npos);
    EXPECT_NE(centre.Line().find(" GET /msg/"), std::string::npos);
    EXPECT_NE(centre.Line().find("m-acknowledge-ind -> 200"), std::string::npos);
    // No delivery report was asked for.
    EXPECT_EQ(Run(a, "mm1 receive /In"), "no pending push\n");
}

TEST_F(Mm1CommandTest, FailuresAndUsage)
{
    EXPECT_EQ(Run(a, "mm1 send /missing.dat +15550002", 1).rfind("failed -1: ", 0), 0u);
    // Replaces A's profile with a URI on port 1, where no centre runs, so this send fails with
    // another code than the missing file did.
    UseCentre(a, "http://127.0.0.1:1/mms");
    EXPECT_EQ(Run(a, "mm1 send /out.dat +15550002", 1), "failed -6: \n");
    // Usage errors exit with 2, not 1: no subcommand, no recipient, --cc without its value, no
    // folder, an unknown option and an unknown subcommand.
    for (const char *line : {"mm1", "mm1 send /out.dat", "mm1 send /out.dat +1 --cc", "mm1 receive",
                             "mm1 receive /In --now", "mm1 fetch"})
        Run(a, line, 2);
}
