/*
 * Follows what B does with a message after receiving it: reporting that it was read, and
 * forwarding it to C. Each test starts with SendAB, posts B's PDU and takes the pushes that result
 * for A, B or C. Taking empties a spool, so each count covers only what arrived since the last
 * look.
 */
#include "CentreFixture.h"

#include "MmsTokens.h"

// B's read report reaches A as an m-read-orig-ind from B.
TEST_F(CentreTest, ReadReportGoesToTheOriginator)
{
    mms::Pdu n;
    std::string id = SendAB(false, &n);
    mms::Pdu report;
    report.messageType = mms::kReadRecInd;
    report.messageId = id;
    report.to = {mms::Utf8Text(std::string(kA) + "/TYPE=PLMN")};
    // The report carries no address of its own here; the centre fills in B's from the path it was
    // posted to, as the check on the From below shows.
    report.from = mms::FromValue{true, {}};
    report.date = 1714557700;
    report.readStatus = 0x80;
    EXPECT_EQ(Post(kB, report).status, 200);

    std::vector<mms::Pdu> pushes = TakePushes(a);
    ASSERT_EQ(pushes.size(), 1u);
    const mms::Pdu &orig = pushes[0];
    EXPECT_EQ(orig.messageType, mms::kReadOrigInd);
    EXPECT_FALSE(orig.transactionId);
    EXPECT_EQ(orig.messageId, id);
    ASSERT_TRUE(orig.from);
    EXPECT_EQ(orig.from->address.bytes, "+15550002/TYPE=PLMN");
    ASSERT_EQ(orig.to.size(), 1u);
    EXPECT_EQ(orig.to[0].bytes, "+15550001/TYPE=PLMN");
    EXPECT_EQ(orig.date, report.date);
    EXPECT_EQ(orig.readStatus, 0x80);

    // Without a Read-Status the report is refused at the HTTP level with 400.
    report.readStatus.reset();
    EXPECT_EQ(Post(kB, report).status, 400);
}

// B forwards what it received to C: A hears 0x86, C is notified of a new
// message from B and retrieves A's content.
TEST_F(CentreTest, ForwardDeliversFromTheForwarder)
{
    mms::Pdu n;
    std::string id = SendAB(true, &n);
    // Fetched before the forward, to compare with what C gets later.
    mms::Pdu original = Decode(Get(*n.contentLocation).body);

    mms::Pdu forward;
    forward.messageType = mms::kForwardReq;
    forward.transactionId = "F1";
    forward.from = mms::FromValue{true, {}};
    forward.to = {mms::Utf8Text(std::string(kC) + "/TYPE=PLMN")};
    // Asks for a report to B, the forwarder; it is separate from the report A asked for with
    // SendAB(true).
    forward.deliveryReport = mms::kYes;
    forward.contentLocation = n.contentLocation;
    HttpResult answer = Post(kB, forward);
    ASSERT_EQ(answer.status, 200);
    mms::Pdu conf = Decode(answer.body);
    EXPECT_EQ(conf.messageType, mms::kForwardConf);
    EXPECT_EQ(conf.transactionId, "F1");
    EXPECT_EQ(conf.responseStatus, 0x80);
    ASSERT_TRUE(conf.messageId);
    EXPECT_NE(conf.messageId, id);

    std::vector<mms::Pdu> reports = TakePushes(a);
    ASSERT_EQ(reports.size(), 1u);
    // A's report names the message A sent, not the new one made by the forward.
    EXPECT_EQ(reports[0].messageId, id);
    EXPECT_EQ(reports[0].status, 0x86);

    std::vector<mms::Pdu> pushes = TakePushes(c);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].from->address.bytes, "+15550002/TYPE=PLMN");
    EXPECT_EQ(pushes[0].subject, original.subject);
    mms::Pdu message = Decode(Get(*pushes[0].contentLocation).body);
    EXPECT_EQ(message.messageId, conf.messageId);
    EXPECT_EQ(message.from->address.bytes, "+15550002/TYPE=PLMN");
    ASSERT_EQ(message.to.size(), 1u);
    EXPECT_EQ(message.to[0].bytes, "+15550003/TYPE=PLMN");
    EXPECT_EQ(message.subject, original.subject);
    EXPECT_EQ(message.contentType, original.contentType);
    EXPECT_EQ(message.body, original.body);

    // C's retrieval is reported to the forwarder.
    mms::Pdu done;
    done.messageType = mms::kNotifyRespInd;
    done.transactionId = pushes[0].transactionId;
    done.status = 0x81;
    EXPECT_EQ(Post(kC, done).status, 200);
    reports = TakePushes(b);
    ASSERT_EQ(reports.size(), 1u);
    // The report carries the forward's Message-ID, so B can match it to its own confirmation.
    EXPECT_EQ(reports[0].messageId, conf.messageId);

    forward.transactionId = "F2";  // another request; "F1" again would be a repeat
    // The host and port need not be the centre's; what fails is the unknown path. The refusal is a
    // Response-Status inside a confirmation, not an HTTP error.
    forward.contentLocation = "http://127.0.0.1:1/msg/unknown";
    EXPECT_EQ(Decode(Post(kB, forward).body).responseStatus, 0xE4);
}
