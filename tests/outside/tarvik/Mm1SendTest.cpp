/*
 * Tests sending a package: the header fields made from MM1_SEND_INFO, the package bytes that
 * follow them, and the way the centre's answer becomes a result code, a Message-ID and a status
 * text. Each test stores a package on the device, points the profile at a CaptureServer and
 * inspects what was posted. The prepared confirmations repeat the transaction id of the request,
 * because an answer with a different one is not accepted. Result 0 means that the centre took the
 * message.
 */
#include <string>
#include <vector>

#include "CaptureServer.h"
#include "Mm1TestUtil.h"
#include "platform/systime.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

using namespace mm1_test;

namespace {

constexpr uint8_t kSendConf = 0x81;

class Mm1Send : public Mm1SessionTest {
protected:
    void SetUp() override
    {
        Mm1SessionTest::SetUp();
        // The length is given explicitly because the data starts with a NUL, at which a plain C
        // string would end.
        ASSERT_TRUE(WriteTwoPartPackage(device, u"\\out.dat", "Hello there", std::string("\x00\x01\x02\xFF", 4)));
        package = device.ReadFile("out.dat");
        // The tests skip the first 5 bytes of the package, so there has to be something after
        // them.
        ASSERT_GT(package.size(), 5u);
    }

    // The smallest record that can be sent: one recipient and everything else zero.
    MM1_SEND_INFO Info()
    {
        MM1_SEND_INFO info{};
        info.to = String(u"+15550002");
        return info;
    }

    std::string package;
};

TEST_F(Mm1Send, WritesTheInfoAndThePackageAndReturnsTheMessageId)
{
    CaptureServer server([](const CapturedRequest &r) {
        return PreparedAnswer{200, "application/vnd.wap.mms-message",
                              Confirmation(kSendConf, TransactionIdOf(r.body), 0x80, "", "<msg-1@centre>")};
    });
    UseProfile(server.Url("/mms/+15550001"));
    // The device is an hour ahead of UTC: local times go out an hour earlier.
    TIME_ZONE_INFORMATION zone{};
    // UTC is local time plus the bias, in minutes, so -60 puts the device an hour ahead.
    zone.Bias = -60;
    ASSERT_TRUE(SetTimeZoneInformation(&zone));

    MM1_SEND_INFO info{};
    // Local time: 1714561200 here must go out as 1714557600, which is 10:00 UTC. The absolute
    // expiry is moved in the same way and ends up at 1714644000, a day later.
    info.date = 1714557600 + 3600;
    // Covers a phone number, a mail address with a name, an empty entry and an IPv4 address. The
    // empty entry must be dropped, leaving three To fields.
    info.to = String(u"+15550002; Bob <bob@example.com>;;10.0.0.1");
    info.cc = String(u"\"Cy\" <+15550003>");
    info.bcc = String(u"dee@example.com");
    // The literal is split before "code" because "c" is a hex digit and would be taken into the
    // escape before it.
    info.subject = QuotedUtf8("\xC3\x9Cn\xC3\xAF" "code");
    ASSERT_NE(info.subject, nullptr);
    strings.push_back(info.subject);
    info.messageClass = 0x81;
    info.expiry = 1714557600 + 3600 + 86400;
    info.expiryAbsolute = 1;
    // No absolute flag is set for this one, so it is an interval and goes out as +3600 without any
    // shift for the time zone.
    info.deliveryTime = 3600;
    info.priority = 0x82;
    info.senderVisibility = 0x80;
    info.deliveryReport = 1;

    char *messageId = nullptr;
    ASSERT_EQ(Mm1_Send(session, u"\\out.dat", &info, &messageId), 0);
    ASSERT_NE(messageId, nullptr);
    EXPECT_STREQ(messageId, "<msg-1@centre>");

    const std::vector<CapturedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/mms/+15550001");
    const std::string &pdu = requests[0].body;
    // The package's fields and body follow the header fields byte for byte.
    ASSERT_GT(pdu.size(), package.size() - 5);
    // The size check above keeps this unsigned subtraction from wrapping around when the request
    // is too short.
    EXPECT_EQ(pdu.substr(pdu.size() - (package.size() - 5)), package.substr(5));
    // One Quote before the subject's non-ASCII start, after its charset.
    EXPECT_NE(pdu.find("\xEA\x7F\xC3\x9C"), std::string::npos);
    // 0x7F is the WSP Quote octet; two in a row would mean that the subject was quoted twice.
    EXPECT_EQ(pdu.find("\x7F\x7F"), std::string::npos);

    const std::string decoded = Decoded(pdu);
    // Every entry ends with a line break, so values are matched to their end. The three To lines
    // form one entry, which fixes their order as well.
    const char *const lines[] = {
        "X-Mms-Message-Type: m-send-req\n",
        "X-Mms-MMS-Version: 1.3\n",
        "Date: 2024-05-01T10:00:00Z (1714557600)\n",
        "From: Insert-address-token\n",
        "To: +15550002/TYPE=PLMN\nTo: bob@example.com\nTo: 10.0.0.1/TYPE=IPv4\n",
        "Cc: +15550003/TYPE=PLMN\n",
        "Bcc: dee@example.com\n",
        "Subject: Ünïcode\n",
        "X-Mms-Message-Class: Advertisement\n",
        "X-Mms-Expiry: 2024-05-02T10:00:00Z (1714644000)\n",
        "X-Mms-Delivery-Time: +3600\n",
        "X-Mms-Priority: High\n",
        "X-Mms-Sender-Visibility: Hide\n",
        "X-Mms-Delivery-Report: Yes\n",
        "X-Mms-Read-Report: No\n",
        "X-Mms-Applic-ID: com.example.app\n",
    };
    for (const char *line : lines)
        EXPECT_NE(decoded.find(line), std::string::npos) << line << "in\n" << decoded;
    EXPECT_EQ(decoded.find("To: \n"), std::string::npos) << decoded;
}

TEST_F(Mm1Send, LeavesOutZeroFieldsAndRefusesNoRecipient)
{
    CaptureServer server([](const CapturedRequest &r) {
        return PreparedAnswer{200, "application/vnd.wap.mms-message",
                              Confirmation(kSendConf, TransactionIdOf(r.body), 0x80, "", "<m>")};
    });
    UseProfile(server.Url());
    char *messageId = nullptr;
    MM1_SEND_INFO info = Info();
    ASSERT_EQ(Mm1_Send(session, u"\\out.dat", &info, &messageId), 0);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string decoded = Decoded(server.Requests()[0].body);
    // A zero member means "not set", so its field is left out entirely and not sent with a default
    // value.
    for (const char *absent : {"Date:", "Subject:", "X-Mms-Message-Class:", "X-Mms-Expiry:", "X-Mms-Priority:",
                               "X-Mms-Sender-Visibility:", "X-Mms-Delivery-Time:"})
        EXPECT_EQ(decoded.find(absent), std::string::npos) << absent << " in\n" << decoded;

    MM1_SEND_INFO nobody{};
    // Not an empty string, but nothing is left of it once the separators and blanks are taken
    // away.
    nobody.to = String(u" ; ;");
    EXPECT_EQ(Mm1_Send(session, u"\\out.dat", &nobody, &messageId), MM1_RESULT_FAILED);
    EXPECT_EQ(messageId, nullptr);
    EXPECT_EQ(Mm1_Send(session, u"\\missing.dat", &info, &messageId), MM1_RESULT_FAILED);
    // Has the first 5 bytes of a package but no valid content after them, so checking the start of
    // the file alone would not be enough to refuse it.
    device.WriteFile("junk.dat", "TSPK\x01junk");
    EXPECT_EQ(Mm1_Send(session, u"\\junk.dat", &info, &messageId), MM1_RESULT_FAILED);
    EXPECT_EQ(server.Requests().size(), 1u) << "nothing sent for a refused send";
}

TEST_F(Mm1Send, AnswersBecomeResultCodesAndStatusTexts)
{
    struct Case {
        const char *name;
        int status;
        const char *contentType;
        // Takes the request's transaction id, so that each case can either repeat it or answer
        // with something else.
        std::function<std::string(const std::string &tid)> body;
        int result;
        const char16_t *statusText;  // null: none
        const char *messageId;       // null: none
    };
    const char *mms = "application/vnd.wap.mms-message";
    // Returns a function that copies its arguments, so it remains valid when the server calls it
    // later.
    auto conf = [](uint8_t status, std::string text = "", std::string id = "") {
        return [=](const std::string &tid) { return Confirmation(kSendConf, tid, status, text, id); };
    };
    // Partial success counts as sent: result 0, with both a Message-ID and a text. Error statuses
    // map to codes of their own, such as 0xE3 to 454 and 0xC0 to 650. HTTP errors give their own
    // number, and HTTP 200 without a matching confirmation gives 200, so a reply that merely
    // arrived is not taken for success.
    const Case cases[] = {
        {"ok", 200, mms, conf(0x80, "", "<ok>"), 0, nullptr, "<ok>"},
        {"partial success", 200, mms, conf(0xC4, "Some went", "<part>"), 0, u"Some went", "<part>"},
        {"unresolved sender", 200, mms, conf(0xE3, "No such sender"), 454, u"No such sender", nullptr},
        {"transient not found", 200, mms, conf(0xC2), 652, nullptr, nullptr},
        {"transient failure", 200, mms, conf(0xC0), 650, nullptr, nullptr},
        {"legacy network problem", 200, mms, conf(0x86), 653, nullptr, nullptr},
        {"reply charging", 200, mms, conf(0xE8), 457, nullptr, nullptr},
        {"prepaid", 200, mms, conf(0xEB), 458, nullptr, nullptr},
        {"server error", 503, "text/html", [](const std::string &) { return std::string("<html/>"); }, 503, nullptr,
         nullptr},
        {"redirect", 302, "text/html", [](const std::string &) { return std::string(); }, 302, nullptr, nullptr},
        {"HTML with 200", 200, "text/html", [](const std::string &) { return std::string("<html/>"); }, 200, nullptr,
         nullptr},
        {"another transaction", 200, mms,
         [](const std::string &) { return Confirmation(kSendConf, "other", 0x80, "", "<x>"); }, 200, nullptr, nullptr},
        {"another PDU type", 200, mms, [](const std::string &tid) { return Confirmation(0x8A, tid, 0x80); }, 200,
         nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureServer server([&c](const CapturedRequest &r) {
            return PreparedAnswer{c.status, c.contentType, c.body(TransactionIdOf(r.body))};
        });
        UseProfile(server.Url());
        // Neither null nor a real string, so the checks below show that the call sets the pointer
        // on failure as well.
        char *messageId = reinterpret_cast<char *>(1);
        MM1_SEND_INFO info = Info();
        EXPECT_EQ(Mm1_Send(session, u"\\out.dat", &info, &messageId), c.result);
        if (c.messageId)
            EXPECT_STREQ(messageId, c.messageId);
        else
            EXPECT_EQ(messageId, nullptr);
        void *text = Mm1_GetStatusText(session);
        EXPECT_EQ(Wide(text), c.statusText ? std::u16string(c.statusText) : u"<null>");
        // One request in every case: a transient error is not retried within the call.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

TEST_F(Mm1Send, UnreachableCentreAndWap1Profiles)
{
    int port;
    {
        // The server lives only inside this block. Its port number is kept, and once it is gone
        // nothing listens there.
        CaptureServer closed([](const CapturedRequest &) { return PreparedAnswer{}; });
        port = closed.Port();
    }
    char *messageId = nullptr;
    MM1_SEND_INFO info = Info();
    UseProfile("http://127.0.0.1:" + std::to_string(port) + "/mms");
    EXPECT_EQ(Mm1_Send(session, u"\\out.dat", &info, &messageId), MM1_RESULT_UNREACHABLE);

    CaptureServer server([](const CapturedRequest &) { return PreparedAnswer{}; });
    // The same fourth argument is 1 in the retrieval tests; with 0 the calls must fail as
    // unreachable although this server is running, and no request may arrive.
    UseProfile(server.Url(), "", 0, 0);
    EXPECT_EQ(Mm1_Send(session, u"\\out.dat", &info, &messageId), MM1_RESULT_UNREACHABLE);
    EXPECT_EQ(Mm1_NotifyResponse(session, "http://c/1", "T1"), MM1_RESULT_UNREACHABLE);
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
