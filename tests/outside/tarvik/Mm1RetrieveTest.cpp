/*
 * Tests fetching a message and storing it as a package file. A CaptureServer answers the GET with
 * an m-retrieve-conf built around a real package and also receives the POST that reports the
 * retrieval to the centre, so one server sees both steps in order. After a success the stored file
 * must equal the original package; after a failure the old file must be unchanged, the record's
 * Message-ID null and no POST sent. Directory listings are compared as well, so that leftover
 * files are noticed.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CaptureServer.h"
#include "Mm1TestUtil.h"
#include "platform/files.h"
#include "support/TestDevice.h"

using namespace mm1_test;

namespace {

class Mm1Retrieve : public Mm1SessionTest {
protected:
    void SetUp() override
    {
        Mm1SessionTest::SetUp();
        // The second part of 3000 bytes makes the package larger than the receive limit of 1000
        // used further down.
        ASSERT_TRUE(WriteTwoPartPackage(device, u"\\sent.dat", "Hello there", std::string(3000, 'b')));
        package = device.ReadFile("sent.dat");
    }

    // An m-retrieve-conf carrying the package, with a transaction id when
    // the retrieval was deferred.
    std::string RetrieveConf(const std::string &transactionId = "") const
    {
        // The type is followed by the transaction id, if there is one, and then the other fields.
        // The package has to come last, because it brings the content type and the body that end
        // the PDU.
        PduBytes pdu(0x84);
        if (!transactionId.empty())
            pdu.Field(0x18, Text(transactionId));
        pdu.Token(0x0D, 0x93)
            .Field(0x0B, Text("<m1@centre>"))
            .Field(0x05, Long(1714557600))
            .Field(0x09, WithLength("\x80" + Text("+15550001/TYPE=PLMN")))
            .Field(0x17, Text("+15550002/TYPE=PLMN"))
            .Field(0x17, Text("Eve <eve@example.com>"))
            .Field(0x02, Text("+15550003/TYPE=PLMN"))
            .Field(0x16, Text("Hi"))
            .Token(0x0A, 0x82)
            .Token(0x0F, 0x80)
            .Token(0x06, 0x80)
            .Token(0x10, 0x81)
            .Token(0x19, 0x80);
        // The first 5 bytes belong to the package file alone and are not part of a PDU; what
        // follows them can be sent as it is.
        return pdu.Bytes() + package.substr(5);
    }

    // Files left beside the package (a temporary file would show here).
    std::vector<std::string> RootFiles() const
    {
        // Directories are listed too, which is how "parts" gets into the expected lists. The names
        // are sorted because the order of a directory iterator is unspecified.
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(device.Host("")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string package;
};

TEST_F(Mm1Retrieve, WritesThePackageFillsTheRecordAndAnswersTheNotification)
{
    // The GET fetches the message and the other request is the answer to the notification, so the
    // method is enough to tell them apart.
    CaptureServer server([this](const CapturedRequest &r) {
        if (r.method == "GET")
            return PreparedAnswer{200, kMms, RetrieveConf()};
        return PreparedAnswer{204, kMms, ""};
    });
    UseProfile(server.Url("/mms/+15550002"));
    MM1_RETRIEVE_RESULT result{};
    // Set by the caller before the call; the retrieval fills the other members but must keep this
    // one.
    result.notifiedSize = 4321;
    ASSERT_EQ(Mm1_Retrieve(session, server.Url("/m/1").c_str(), "T-9", 0, u"\\in.dat", &result), 0);
    EXPECT_EQ(device.ReadFile("in.dat"), package);
    EXPECT_STREQ(result.messageId, "<m1@centre>");
    EXPECT_EQ(result.date, 1714557600u);
    EXPECT_EQ(Wide(result.from), u"+15550001;");
    // The two To fields of the PDU are joined into one list with a semicolon after each address,
    // and a name is put in quotes.
    EXPECT_EQ(Wide(result.to), u"+15550002;\"Eve\"<eve@example.com>;");
    EXPECT_EQ(Wide(result.cc), u"+15550003;");
    // The PDU has no Bcc, so the pointer is null.
    EXPECT_EQ(result.bcc, nullptr);
    EXPECT_EQ(Wide(result.subject), u"Hi");
    EXPECT_EQ(result.messageClass, 0x82);
    EXPECT_EQ(result.priority, 0x80);
    EXPECT_TRUE(result.deliveryReport);
    EXPECT_FALSE(result.readReport);
    EXPECT_EQ(result.notifiedSize, 4321u);

    const std::vector<CapturedRequest> requests = server.Requests();
    // Order matters: first the GET to the message's location, then the POST to the profile's own
    // URL, which differs from it.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/m/1");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/mms/+15550002");
    const std::string response = Decoded(requests[1].body);
    for (const char *line : {"X-Mms-Message-Type: m-notifyresp-ind\n", "X-Mms-Transaction-ID: T-9\n",
                             "X-Mms-Status: Retrieved\n", "X-Mms-Report-Allowed: Yes\n"})
        EXPECT_NE(response.find(line), std::string::npos) << line << "in\n" << response;
    EXPECT_EQ(RootFiles(), (std::vector<std::string>{"in.dat", "parts", "sent.dat"}));
}

TEST_F(Mm1Retrieve, DeferredRetrievalIsAcknowledgedAndAFailedAcknowledgementIsNoFailure)
{
    // With this setting at 0 the acknowledgement below must say "Report-Allowed: No", where the
    // test above gets "Yes".
    SetMm1Setting(u"ReportAllowed", 0);
    CaptureServer server([this](const CapturedRequest &r) {
        // A transaction id in the answer makes the client send an acknowledgement with that id,
        // D-7, in place of a notification response with the T-9 passed by the caller.
        if (r.method == "GET")
            return PreparedAnswer{200, kMms, RetrieveConf("D-7")};
        // The message is already stored when this answer arrives, so the 500 must not turn the
        // result into a failure.
        return PreparedAnswer{500, "text/plain", "down"};
    });
    UseProfile(server.Url());
    MM1_RETRIEVE_RESULT result{};
    ASSERT_EQ(Mm1_Retrieve(session, server.Url("/m/1").c_str(), "T-9", 0, u"\\in.dat", &result), 0);
    EXPECT_EQ(device.ReadFile("in.dat"), package);
    const std::vector<CapturedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string acknowledgement = Decoded(requests[1].body);
    for (const char *line : {"X-Mms-Message-Type: m-acknowledge-ind\n", "X-Mms-Transaction-ID: D-7\n",
                             "X-Mms-Report-Allowed: No\n"})
        EXPECT_NE(acknowledgement.find(line), std::string::npos) << line << "in\n" << acknowledgement;
}

TEST_F(Mm1Retrieve, ABodyThatIsNotMultipartBecomesAOnePartPackage)
{
    PduBytes pdu(0x84);
    // The content type 0x04 is the last field, and all that follows is the body: plain text with
    // no part structure.
    pdu.Token(0x0D, 0x92).Field(0x0B, Text("<m2>")).Field(0x04, Text("text/plain")).Raw("just text");
    CaptureServer server([&pdu](const CapturedRequest &r) {
        return r.method == "GET" ? PreparedAnswer{200, kMms, pdu.Bytes()} : PreparedAnswer{204, kMms, ""};
    });
    UseProfile(server.Url());
    MM1_RETRIEVE_RESULT result{};
    ASSERT_EQ(Mm1_Retrieve(session, server.Url("/m/2").c_str(), "T-1", 0, u"\\in.dat", &result), 0);
    // The stored file cannot be compared with a sent package here, so it is opened with the MIME
    // reader and its single part is extracted and checked.
    CMm1MimeHandle reader(Mm1_MimeOpenReader(u"\\in.dat"));
    ASSERT_TRUE(reader);
    ASSERT_EQ(Mm1_MimePartCount(reader.Get()), 1);
    MIME_PART_INFO part{nullptr, u"\\out", nullptr, nullptr, nullptr, 0};
    CreateDirectoryW(u"\\out", nullptr);
    ASSERT_TRUE(Mm1_MimeExtractPart(reader.Get(), 0, &part));
    EXPECT_STREQ(part.contentType, "text/plain");
    // The file name is in 16-bit units and is narrowed one unit at a time, which works for ASCII
    // names.
    EXPECT_EQ(device.ReadFile("out/" + std::string(part.fileName, part.fileName + std::char_traits<char16_t>::length(part.fileName))),
              "just text");
    // No Date: the time of retrieval; no priority: normal.
    EXPECT_GT(result.date, 1714557600u);
    EXPECT_EQ(result.priority, 0x81);
}

TEST_F(Mm1Retrieve, FailuresLeaveAnExistingPackageAlone)
{
    struct Case {
        const char *name;
        std::function<PreparedAnswer()> answer;
        DWORD maxRecvSize;
        int result;
        const char16_t *statusText;
    };
    // Builds an answer whose HTTP status is 200 but whose retrieve status, field 0x19, reports an
    // error. The status text 0x1A is added only if given. The readable body must not be mistaken
    // for a message and stored.
    auto status = [](uint8_t value, std::string text) {
        return [=]() {
            PduBytes pdu(0x84);
            pdu.Token(0x0D, 0x93).Token(0x19, value);
            if (!text.empty())
                pdu.Field(0x1A, Text(text));
            pdu.Field(0x04, Text("text/plain")).Raw("The message is gone");
            return PreparedAnswer{200, kMms, pdu.Bytes()};
        };
    };
    // A retrieve status maps to a result code of its own: 0xE2 to 455, 0xC1 to 652, 0xE3 to 456.
    // An HTTP error gives its own number. HTTP 200 with a body that is no usable message gives
    // 200, which is not 0 and so still a failure.
    const Case cases[] = {
        {"message not found", status(0xE2, "Gone"), 0, 455, u"Gone"},
        {"transient not found", status(0xC1, ""), 0, 652, nullptr},
        {"content unsupported", status(0xE3, ""), 0, 456, nullptr},
        {"not found over HTTP", [] { return PreparedAnswer{404, "text/html", "<html/>"}; }, 0, 404, nullptr},
        {"HTML with 200", [] { return PreparedAnswer{200, "text/html", "<html/>"}; }, 0, 200, nullptr},
        {"long HTML with 200", [] { return PreparedAnswer{200, "text/html", std::string(70000, 'h')}; }, 0, 200,
         nullptr},
        {"broken multipart body", [this] { return PreparedAnswer{200, kMms, RetrieveConf().substr(0, 200)}; }, 0,
         200, nullptr},
        {"over the receive limit", [this] { return PreparedAnswer{200, kMms, RetrieveConf()}; }, 1000,
         MM1_RESULT_TOO_LARGE, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so that damage done by one case cannot affect the next.
        device.WriteFile("in.dat", "old package");
        CaptureServer server([&c](const CapturedRequest &r) {
            return r.method == "GET" ? c.answer() : PreparedAnswer{204, kMms, ""};
        });
        UseProfile(server.Url(), "", 0, 1, c.maxRecvSize);
        MM1_RETRIEVE_RESULT result{};
        EXPECT_EQ(Mm1_Retrieve(session, server.Url("/m/1").c_str(), "T-1", 0, u"\\in.dat", &result), c.result);
        EXPECT_EQ(device.ReadFile("in.dat"), "old package");
        // Wide shows a null pointer as "<null>", so this also checks that a text from an earlier
        // case is not left behind.
        EXPECT_EQ(Wide(Mm1_GetStatusText(session)), c.statusText ? std::u16string(c.statusText) : u"<null>");
        EXPECT_EQ(result.messageId, nullptr);
        EXPECT_EQ(server.Requests().size(), 1u) << "no notification response after a failure";
        EXPECT_EQ(RootFiles(), (std::vector<std::string>{"in.dat", "parts", "sent.dat"}));
    }
}

TEST_F(Mm1Retrieve, ReceiveLimitIsLiftedForWap2WhenTheSettingSaysSo)
{
    // The limit of 1000 and the message are those that gave MM1_RESULT_TOO_LARGE above; only this
    // setting differs.
    SetMm1Setting(u"RecvSizeLimitType", 1);
    CaptureServer server([this](const CapturedRequest &r) {
        return r.method == "GET" ? PreparedAnswer{200, kMms, RetrieveConf()} : PreparedAnswer{204, kMms, ""};
    });
    UseProfile(server.Url(), "", 0, 1, 1000);
    MM1_RETRIEVE_RESULT result{};
    EXPECT_EQ(Mm1_Retrieve(session, server.Url("/m/1").c_str(), "T-1", 0, u"\\in.dat", &result), 0);
    EXPECT_EQ(device.ReadFile("in.dat"), package);
}

TEST_F(Mm1Retrieve, OnlyHttpLocationsAreFetched)
{
    CaptureServer server([](const CapturedRequest &) { return PreparedAnswer{}; });
    UseProfile(server.Url());
    // The file really exists, so a refusal of its "file:" location is not merely a failure to find
    // it.
    device.WriteFile("secret.txt", "secret");
    MM1_RETRIEVE_RESULT result{};
    // The last two locations do point at the running server, but contain a space or a line break
    // and must be refused before a request is made.
    for (const std::string &location : std::vector<std::string>{"file:///etc/passwd", "file:" + device.Host("secret.txt"), server.Url("/m 1"), server.Url("/m\r\n1")}) {
        SCOPED_TRACE(location);
        EXPECT_EQ(Mm1_Retrieve(session, location.c_str(), "T-1", 0, u"\\in.dat", &result), MM1_RESULT_FAILED);
    }
    EXPECT_EQ(Mm1_Retrieve(session, nullptr, "T-1", 0, u"\\in.dat", &result), MM1_RESULT_FAILED);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(RootFiles(), (std::vector<std::string>{"parts", "secret.txt", "sent.dat"}));
}

TEST_F(Mm1Retrieve, CancelFromAnotherThreadEndsAStalledRetrieveWithinASecond)
{
    CaptureServer server([](const CapturedRequest &) {
        // Two bytes of an announced 100000 arrive and then the server pauses for 10 seconds, so
        // the client is left waiting in the middle of a body.
        PreparedAnswer stalled{200, kMms, "\x8C\x84"};
        stalled.announcedLength = 100000;
        stalled.pauseMs = 10000;
        return stalled;
    });
    UseProfile(server.Url());
    std::atomic<std::chrono::steady_clock::time_point> cancelledAt{};
    std::thread canceller([&] {
        // Gives the retrieval on the main thread time to start before it is cancelled.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Noted before the cancel, so the time measured below includes Mm1_Cancel itself.
        cancelledAt = std::chrono::steady_clock::now();
        EXPECT_EQ(Mm1_Cancel(session), 1);
    });
    MM1_RETRIEVE_RESULT result{};
    const int code = Mm1_Retrieve(session, server.Url("/m/1").c_str(), "T-1", 0, u"\\in.dat", &result);
    const auto ended = std::chrono::steady_clock::now();
    // The thread must be joined before the fixture and the locals it uses go away, and before
    // cancelledAt is read.
    canceller.join();
    EXPECT_EQ(code, MM1_RESULT_CANCELLED);
    // One second is far below the 10-second pause, so passing means that the cancel ended the wait
    // and not the server.
    EXPECT_LT(ended - cancelledAt.load(), std::chrono::milliseconds(1000));
    EXPECT_EQ(RootFiles(), (std::vector<std::string>{"parts", "sent.dat"}));
}

}  // namespace
