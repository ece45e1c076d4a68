/*
 * Walks messages through the centre from send to delivery report and checks what it refuses. A
 * send from A puts a notification in B's spool; its Content-Location leads to the message and its
 * Transaction-ID ties B's answer to it, and that answer decides the report A gets. Later steps
 * therefore need values from earlier pushes, and reading a spool empties it. Failures come back in
 * two ways, as an HTTP status or as a status byte inside a PDU sent with HTTP 200, and the tests
 * tell them apart.
 */
#include "CentreFixture.h"

#include "MmsTokens.h"

namespace {

// Builds B's answer to a notification. With reportAllowed left empty the field is absent, which
// the centre treats as permission: the tests below expect a report in that case.
mms::Pdu NotifyResp(const std::string &transactionId, uint8_t status, std::optional<uint8_t> reportAllowed = {})
{
    mms::Pdu pdu;
    pdu.messageType = mms::kNotifyRespInd;
    pdu.transactionId = transactionId;
    pdu.status = status;
    pdu.reportAllowed = reportAllowed;
    return pdu;
}

// Reduces the list to its bytes so that a whole address list, with its order and length, can be
// compared in one check.
std::vector<std::string> Addresses(const std::vector<mms::EncodedText> &list)
{
    std::vector<std::string> out;
    for (const auto &text : list)
        out.push_back(text.bytes);
    return out;
}

}  // namespace

// The whole road: A sends, B is notified, retrieves the message as A sent
// it, answers Retrieved, and A gets its delivery report.
TEST_F(CentreTest, SendNotifyRetrieveAndReport)
{
    mms::Pdu request = SendRequest({std::string(kB) + "/TYPE=PLMN"});
    request.cc = {mms::Utf8Text("someone@example.com")};
    request.bcc = {mms::Utf8Text(std::string(kC) + "/TYPE=PLMN")};
    request.deliveryReport = mms::kYes;
    HttpResult answer = Post(kA, request);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "application/vnd.wap.mms-message");
    mms::Pdu conf = Decode(answer.body);
    EXPECT_EQ(conf.messageType, mms::kSendConf);
    EXPECT_EQ(conf.transactionId, "S1");
    EXPECT_EQ(conf.responseStatus, 0x80);
    ASSERT_TRUE(conf.messageId);

    // The address with no device is unreachable at once.
    std::vector<mms::Pdu> reports = TakePushes(a);
    // B and C have not answered yet, so the only report is the one for the mail address.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].messageType, mms::kDeliveryInd);
    EXPECT_EQ(reports[0].status, 0x87);
    EXPECT_EQ(Addresses(reports[0].to), std::vector<std::string>{"someone@example.com"});

    std::vector<mms::Pdu> pushes = TakePushes(b);
    ASSERT_EQ(pushes.size(), 1u);
    const mms::Pdu &n = pushes[0];
    EXPECT_EQ(n.messageType, mms::kNotificationInd);
    // Everything dereferenced below is checked here first, so that a missing field ends the test
    // instead of reading an empty optional.
    ASSERT_TRUE(n.transactionId && n.from && n.contentLocation && n.messageSize && n.expiry);
    EXPECT_EQ(n.from->address.bytes, "+15550001/TYPE=PLMN");
    EXPECT_EQ(n.subject, request.subject);
    EXPECT_EQ(n.deliveryReport, mms::kYes);
    EXPECT_EQ(n.messageClass, request.messageClass);
    // True marks a relative time: 604800 seconds are 7 * 24 * 3600, one week.
    EXPECT_EQ(n.expiry, (mms::TimeValue{true, 604800}));
    EXPECT_EQ(n.applicId, "app.one");
    // The size covers more than the body, so it must be larger than the body alone.
    EXPECT_GT(*n.messageSize, request.body.size());
    std::string prefix = "http://127.0.0.1:" + std::to_string(centre->Port()) + "/msg/";
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(n.contentLocation->rfind(prefix, 0), 0u) << *n.contentLocation;
    // C, a Bcc recipient, is notified too; its transaction is its own.
    std::vector<mms::Pdu> forC = TakePushes(c);
    ASSERT_EQ(forC.size(), 1u);
    EXPECT_NE(forC[0].transactionId, n.transactionId);
    EXPECT_NE(forC[0].contentLocation, n.contentLocation);

    HttpResult got = Get(*n.contentLocation);
    ASSERT_EQ(got.status, 200);
    mms::Pdu message = Decode(got.body);
    EXPECT_EQ(message.messageType, mms::kRetrieveConf);
    EXPECT_FALSE(message.transactionId);  // immediate retrieval
    EXPECT_EQ(message.messageId, conf.messageId);
    EXPECT_EQ(message.date, request.date);
    EXPECT_EQ(message.from->address.bytes, "+15550001/TYPE=PLMN");
    EXPECT_EQ(Addresses(message.to), std::vector<std::string>{"+15550002/TYPE=PLMN"});
    EXPECT_EQ(Addresses(message.cc), std::vector<std::string>{"someone@example.com"});
    // B must not learn that C was a Bcc recipient.
    EXPECT_TRUE(message.bcc.empty());
    EXPECT_EQ(message.subject, request.subject);
    EXPECT_EQ(message.priority, request.priority);
    EXPECT_EQ(message.readReport, mms::kYes);
    EXPECT_EQ(message.retrieveStatus, 0x80);
    EXPECT_EQ(message.applicId, "app.one");
    EXPECT_EQ(message.contentType, request.contentType);
    EXPECT_EQ(message.body, request.body);

    EXPECT_EQ(Post(kB, NotifyResp(*n.transactionId, 0x81)).status, 200);
    reports = TakePushes(a);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].messageType, mms::kDeliveryInd);
    EXPECT_EQ(reports[0].messageId, conf.messageId);
    EXPECT_EQ(Addresses(reports[0].to), std::vector<std::string>{"+15550002/TYPE=PLMN"});
    EXPECT_EQ(reports[0].status, 0x81);
    // A second answer for the same notification changes nothing.
    EXPECT_EQ(Post(kB, NotifyResp(*n.transactionId, 0x82)).status, 200);
    // 0x81 was already reported, so the later 0x82 neither replaces it nor brings a second report.
    EXPECT_TRUE(TakePushes(a).empty());
}

// A deferred retrieval carries the transaction id back and is delivered by
// the acknowledgement.
TEST_F(CentreTest, DeferredRetrieveIsDeliveredByAcknowledgement)
{
    mms::Pdu n;
    std::string id = SendAB(true, &n);
    ASSERT_TRUE(n.transactionId && n.contentLocation);
    // 0x83 puts the retrieval off; the message is not delivered yet, so A hears nothing although
    // it asked for a report.
    EXPECT_EQ(Post(kB, NotifyResp(*n.transactionId, 0x83)).status, 200);
    EXPECT_TRUE(TakePushes(a).empty());

    mms::Pdu message = Decode(Get(*n.contentLocation).body);
    // B needs the id for its acknowledgement below. An immediate retrieval leaves it out, because
    // there the notification answer closes the transaction.
    EXPECT_EQ(message.transactionId, n.transactionId);

    mms::Pdu ack;
    ack.messageType = mms::kAcknowledgeInd;
    ack.transactionId = message.transactionId;
    ack.reportAllowed = mms::kYes;
    EXPECT_EQ(Post(kB, ack).status, 200);
    std::vector<mms::Pdu> reports = TakePushes(a);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].messageId, id);
    // The acknowledgement has no status set; the centre itself turns it into 0x81.
    EXPECT_EQ(reports[0].status, 0x81);
}

// Each answer to a notification and the report it gives; Report-Allowed No
// and a sender that asked for none give none.
TEST_F(CentreTest, NotificationAnswersAndTheirReports)
{
    struct Case {
        uint8_t status;
        std::optional<uint8_t> reportAllowed;
        // Whether A asks for a delivery report when it sends.
        bool asked;
        // The status A is told, or empty when no report may arrive.
        std::optional<uint8_t> report;
    } cases[] = {
        {0x81, {}, true, 0x81},        {0x82, {}, true, 0x82},   {0x80, mms::kYes, true, 0x80},
        {0x84, {}, true, 0x84},        {0x81, mms::kNo, true, {}}, {0x82, {}, false, {}},
    };
    for (const Case &test : cases) {
        // Cast to int, since a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << "status " << int(test.status));
        mms::Pdu n;
        // Each round needs a new message, because a second answer to the same notification changes
        // nothing.
        SendAB(test.asked, &n);
        EXPECT_EQ(Post(kB, NotifyResp(*n.transactionId, test.status, test.reportAllowed)).status, 200);
        std::vector<mms::Pdu> reports = TakePushes(a);
        ASSERT_EQ(reports.size(), test.report ? 1u : 0u);
        if (test.report) {
            EXPECT_EQ(reports[0].status, test.report);
        }
    }
    // An answer without a status the centre knows is refused.
    mms::Pdu n;
    SendAB(false, &n);
    EXPECT_EQ(Post(kB, NotifyResp(*n.transactionId, 0x85)).status, 400);
}

// Unknown locations, expired messages and rejected ones are not found:
// Retrieve-Status 0xE2 with a text/plain body.
TEST_F(CentreTest, RetrieveOfWhatIsNotThere)
{
    mms::Pdu rejected;
    SendAB(false, &rejected);
    // 0x82 rejects the message, which takes it out of reach at the location B was given.
    Post(kB, NotifyResp(*rejected.transactionId, 0x82));

    mms::Pdu request = SendRequest({kB});
    // False marks an absolute time, here 1000 seconds after the epoch. The centre still accepts
    // the send and notifies B; the expiry only shows when the message is fetched.
    request.expiry = mms::TimeValue{false, 1000};  // long past
    ASSERT_EQ(Post(kA, request).status, 200);
    std::vector<mms::Pdu> pushes = TakePushes(b);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].expiry, request.expiry);

    std::string base = "http://127.0.0.1:" + std::to_string(centre->Port());
    for (const std::string &location :
         {*rejected.contentLocation, *pushes[0].contentLocation, base + "/msg/0123456789abcdef", base + "/other"}) {
        SCOPED_TRACE(location);
        HttpResult got = Get(location);
        // A failed retrieval is still HTTP 200; the failure is in the Retrieve-Status of the PDU.
        ASSERT_EQ(got.status, 200);
        mms::Pdu answer = Decode(got.body);
        EXPECT_EQ(answer.messageType, mms::kRetrieveConf);
        EXPECT_EQ(answer.retrieveStatus, 0xE2);
        ASSERT_TRUE(answer.contentType);
        EXPECT_EQ(answer.contentType->media, "text/plain");
        EXPECT_FALSE(answer.body.empty());
    }
}

// What the centre refuses, and how.
TEST_F(CentreTest, BadRequests)
{
    mms::Pdu request = SendRequest({kB});
    std::string send = Bytes(request);
    mms::Pdu noRecipient = SendRequest({});
    // A send confirmation goes from the centre to a device, so it is well formed but wrong in this
    // direction.
    mms::Pdu conf;
    conf.messageType = mms::kSendConf;
    conf.transactionId = "X";
    conf.responseStatus = 0x80;
    mms::Pdu notifyResp = NotifyResp("T1", 0x81);

    // The responseStatus is set where the refusal comes inside a PDU. A broken send gets HTTP 200
    // with 0xE2, while a broken notification answer gets a plain 400.
    struct Case {
        const char *name;
        std::string target;
        std::string contentType;
        std::string body;
        int status;
        std::optional<uint8_t> responseStatus;
    } cases[] = {
        {"wrong content type", "/mms/+15550001", "text/plain", send, 415, {}},
        {"not a PDU", "/mms/+15550001", "application/vnd.wap.mms-message", "hello", 400, {}},
        {"a PDU a device does not send", "/mms/+15550001", "application/vnd.wap.mms-message", Bytes(conf), 400, {}},
        {"cut notification answer", "/mms/+15550001", "application/vnd.wap.mms-message",
         Bytes(notifyResp).substr(0, 6), 400, {}},
        {"cut send request", "/mms/+15550001", "application/vnd.wap.mms-message", send.substr(0, 8), 200, 0xE2},
        {"no recipient", "/mms/+15550001", "application/vnd.wap.mms-message", Bytes(noRecipient), 200, 0xE2},
        {"not a device path", "/other/+15550001", "application/vnd.wap.mms-message", send, 404, {}},
        {"path below an address", "/mms/+1555/x", "application/vnd.wap.mms-message", send, 404, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Calls the port directly, because the cases need targets and content types that the
        // fixture's Post would fill in by itself.
        HttpResult answer = HttpCall(centre->Port(), "POST", test.target, test.contentType, test.body);
        EXPECT_EQ(answer.status, test.status);
        if (test.responseStatus) {
            EXPECT_EQ(Decode(answer.body).responseStatus, test.responseStatus);
        }
    }
    // Some cases carry a complete send to B and fail only by path or content type, so an empty
    // spool shows that these are not delivered either.
    EXPECT_TRUE(TakePushes(b).empty());
}

// Absolute-form requests, as a profile using the centre as its proxy
// sends them, are served like origin-form ones; a hidden sender is left
// out of the notification and the message.
TEST_F(CentreTest, AbsoluteFormAndHiddenSender)
{
    mms::Pdu request = SendRequest({kB});
    // 0x80 asks the centre to hide the sender; the missing From in both the notification and the
    // message shows the effect.
    request.senderVisibility = 0x80;
    // The connection still goes to the centre's own port; this host stands only on the request
    // line, so the centre has to go by the path alone.
    std::string base = "http://mmsc.invalid:8080";
    HttpResult answer =
        HttpCall(centre->Port(), "POST", base + "/mms/" + kA, "application/vnd.wap.mms-message", Bytes(request));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(Decode(answer.body).responseStatus, 0x80);
    std::vector<mms::Pdu> pushes = TakePushes(b);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_FALSE(pushes[0].from);
    // The whole URL is sent as the request target, so the GET is in absolute form too.
    HttpResult got = HttpCall(centre->Port(), "GET", *pushes[0].contentLocation);
    mms::Pdu message = Decode(got.body);
    EXPECT_EQ(message.retrieveStatus, 0x80);
    EXPECT_FALSE(message.from);
    EXPECT_EQ(message.body, request.body);
}
