/*
 * Checks the MM1 requests that go out without a message package: notification responses, forwards
 * and read reports. Each test starts a CaptureServer with a prepared answer, points the session's
 * profile at its URL, makes the call, then decodes the captured body and looks for expected lines
 * in it. The number of captured requests matters too, since a call refused for its arguments must
 * not reach the server.
 */
#include <functional>
#include <string>
#include <vector>

#include "CaptureServer.h"
#include "Mm1TestUtil.h"
#include "support/TestDevice.h"

using namespace mm1_test;

namespace {

class Mm1Requests : public Mm1SessionTest {
protected:
    // The line break added here makes a match run to the end of the value, so "Yes" followed by
    // more text would not count. The start of the line is not anchored and the order of the lines
    // is not checked.
    void ExpectLines(const std::string &decoded, const std::vector<std::string> &lines)
    {
        for (const std::string &line : lines)
            EXPECT_NE(decoded.find(line + "\n"), std::string::npos) << line << " in\n" << decoded;
    }
};

TEST_F(Mm1Requests, NotificationResponsesCarryTheirStatus)
{
    struct Case {
        const char *name;
        std::function<int(void *, const char *, const char *)> call;
        const char *status;
        int httpStatus;
    };
    // The answers differ on purpose: 204, 200 and 202 must all come back as result 0.
    const Case cases[] = {
        {"deferred", Mm1_NotifyResponse, "Deferred", 204},
        {"rejected", Mm1_NotifyReject, "Rejected", 200},
        {"expired", Mm1_NotifyExpired, "Expired", 202},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureServer server([&c](const CapturedRequest &) { return PreparedAnswer{c.httpStatus, "text/plain", ""}; });
        UseProfile(server.Url("/mms/B"));
        EXPECT_EQ(c.call(session, "http://centre/m/1", "T-5"), 0);
        // Without a transaction id the call is refused before anything is sent, which is why one
        // request is expected below after two calls.
        EXPECT_EQ(c.call(session, "http://centre/m/1", nullptr), MM1_RESULT_FAILED);
        const std::vector<CapturedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, "/mms/B");
        ExpectLines(Decoded(requests[0].body), {"X-Mms-Message-Type: m-notifyresp-ind", "X-Mms-Transaction-ID: T-5",
                                                std::string("X-Mms-Status: ") + c.status,
                                                "X-Mms-Report-Allowed: Yes"});
    }
    // An HTTP error status is passed through as the result code itself.
    CaptureServer refusing([](const CapturedRequest &) { return PreparedAnswer{404, "text/plain", ""}; });
    UseProfile(refusing.Url());
    EXPECT_EQ(Mm1_NotifyResponse(session, "http://centre/m/1", "T-5"), 404);
}

TEST_F(Mm1Requests, ForwardSendsTheLocationToTheNewRecipients)
{
    // The confirmation repeats the transaction id found in the request, so that it counts as the
    // answer to this forward.
    CaptureServer server([](const CapturedRequest &r) {
        return PreparedAnswer{200, kMms, Confirmation(0x8A, TransactionIdOf(r.body), 0x80, "", "<fwd-1>")};
    });
    UseProfile(server.Url());
    MM1_SEND_INFO info{};
    info.to = String(u"+15550003");
    // Subject and priority are filled in only to show that a forward leaves them out; see the
    // absent fields below.
    info.subject = String(u"ignored");
    info.priority = 0x82;
    info.deliveryReport = 1;
    char *messageId = nullptr;
    ASSERT_EQ(Mm1_Forward(session, "http://centre/m/1", "T-5", &info, &messageId), 0);
    EXPECT_STREQ(messageId, "<fwd-1>");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string decoded = Decoded(server.Requests()[0].body);
    ExpectLines(decoded, {"X-Mms-Message-Type: m-forward-req", "From: Insert-address-token", "To: +15550003/TYPE=PLMN",
                          "X-Mms-Report-Allowed: Yes", "X-Mms-Delivery-Report: Yes",
                          "X-Mms-Content-Location: http://centre/m/1"});
    for (const char *absent : {"Subject:", "X-Mms-Priority:", "X-Mms-Message-Class:", "Content-Type:"})
        EXPECT_EQ(decoded.find(absent), std::string::npos) << absent;

    // With no recipient the forward fails, and messageId, still set from the call before, must be
    // reset to null.
    MM1_SEND_INFO nobody{};
    EXPECT_EQ(Mm1_Forward(session, "http://centre/m/1", "T-5", &nobody, &messageId), MM1_RESULT_FAILED);
    EXPECT_EQ(messageId, nullptr);
}

TEST_F(Mm1Requests, ReadReportNamesTheMessageAndItsSender)
{
    CaptureServer server([](const CapturedRequest &) { return PreparedAnswer{204, kMms, ""}; });
    UseProfile(server.Url());
    void *sender = String(u"Ann <+15550001>");
    ASSERT_EQ(Mm1_SendReadReport(session, "<m1@centre>", nullptr, sender, 0x81), 0);
    // 0x81 is accepted above, but 0x82 is refused, and so is a report without an address to send
    // it to. Neither adds a request.
    EXPECT_EQ(Mm1_SendReadReport(session, "<m1@centre>", nullptr, sender, 0x82), MM1_RESULT_FAILED);
    EXPECT_EQ(Mm1_SendReadReport(session, "<m1@centre>", nullptr, nullptr, 0x80), MM1_RESULT_FAILED);
    ASSERT_EQ(server.Requests().size(), 1u);
    ExpectLines(Decoded(server.Requests()[0].body),
                {"X-Mms-Message-Type: m-read-rec-ind", "Message-ID: <m1@centre>", "To: +15550001/TYPE=PLMN",
                 "From: Insert-address-token", "X-Mms-Read-Status: Deleted without being read"});
    EXPECT_NE(Decoded(server.Requests()[0].body).find("Date: "), std::string::npos);
}

}  // namespace
