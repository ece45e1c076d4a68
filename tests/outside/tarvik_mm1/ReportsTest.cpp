/*
 * Follows what the sender hears after a recipient has dealt with a message. B rejects it, declares
 * it expired, retrieves it, forwards it or reports it read, and the test then parses the push
 * waiting on A or checks that there is none. The tests choose the acting phone with Use before
 * they call the library directly, because one session serves all the phones. The Message-ID from
 * the send ties a report to its message.
 */
#include <functional>
#include <string>
#include <vector>

#include "CentreFixture.h"

namespace mm1_centre {
namespace {

// The one delivery report waiting on A.
MM1_DELIVERY_REPORT_INFO TakeDeliveryReport(const std::vector<Push> &pushes, void *session)
{
    MM1_DELIVERY_REPORT_INFO report{};
    EXPECT_EQ(pushes.size(), 1u);
    // On a wrong count the zeroed report is returned, so the caller's comparisons fail without
    // reading past the end of the vector.
    if (pushes.size() != 1)
        return report;
    EXPECT_EQ(Mm1_PushKind(pushes[0].Data(), pushes[0].Size()), MM1_PUSH_DELIVERY_REPORT);
    EXPECT_NE(Mm1_ParseDeliveryReport(session, pushes[0].Data(), pushes[0].Size(), &report), 0);
    return report;
}

class Reports : public CentreTest {};

TEST_F(Reports, AnswersToANotificationReachTheSenderAsStatuses)
{
    struct Case {
        const char *name;
        // Takes the session, the content location and the transaction id, so both answers can be
        // called alike.
        std::function<int(void *, const char *, const char *)> answer;
        BYTE status;
    };
    // In MMS status values 0x82 is Rejected and 0x80 is Expired.
    const Case cases[] = {
        {"reject", Mm1_NotifyReject, 0x82},
        {"expired", Mm1_NotifyExpired, 0x80},
    };
    MakePackage(a);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string messageId;
        ASSERT_EQ(Send(a, u"+15550002", true, &messageId), 0);
        MM1_NOTIFICATION_INFO notification = TakeNotification(b);
        ASSERT_NE(notification.transactionId, nullptr);
        Use(b);
        ASSERT_EQ(c.answer(session, notification.contentLocation, notification.transactionId), 0);
        MM1_DELIVERY_REPORT_INFO report = TakeDeliveryReport(TakePushes(a), session);
        EXPECT_STREQ(report.messageId, messageId.c_str());
        EXPECT_EQ(report.status, c.status);
    }
}

TEST_F(Reports, NoReportWhenTheRecipientDisallowsThem)
{
    MakePackage(a);
    ASSERT_EQ(Send(a, u"+15550002", true, nullptr), 0);
    MM1_NOTIFICATION_INFO notification = TakeNotification(b);
    Use(b);
    // A asked for a report, but B's device now forbids it. The refusal travels in B's answer to
    // the notification, as Report-Allowed 0x81 (No) where 0x80 would be Yes.
    SetMm1Setting(u"ReportAllowed", 0);
    MM1_RETRIEVE_RESULT result{};
    ASSERT_EQ(Retrieve(b, notification, &result), 0);
    EXPECT_TRUE(TakePushes(a).empty());
    const std::vector<mms::Pdu> responses = Requests(0x83);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].reportAllowed, 0x81);
}

TEST_F(Reports, AForwardByBReachesCAndTellsA)
{
    MakePackage(a);
    std::string original;
    ASSERT_EQ(Send(a, u"+15550002", true, &original), 0);
    MM1_NOTIFICATION_INFO notification = TakeNotification(b);
    ASSERT_NE(notification.contentLocation, nullptr);
    const std::string location = notification.contentLocation, transaction = notification.transactionId;

    Use(b);
    MM1_SEND_INFO info{};
    info.to = String(u"+15550003");
    char *forwardId = nullptr;
    ASSERT_EQ(Mm1_Forward(session, location.c_str(), transaction.c_str(), &info, &forwardId), 0);
    ASSERT_NE(forwardId, nullptr);
    // The forward is a message of its own, with its own Message-ID.
    EXPECT_STRNE(forwardId, original.c_str());

    MM1_NOTIFICATION_INFO forwarded = TakeNotification(c);
    // C sees B, who forwarded the message, and not A, who wrote it.
    EXPECT_EQ(Wide(forwarded.from), u"+15550002;");
    MM1_RETRIEVE_RESULT result{};
    ASSERT_EQ(Retrieve(c, forwarded, &result), 0);
    EXPECT_EQ(Wide(result.from), u"+15550002;");

    // Exactly one report is expected: C's retrieve tells A nothing more. It names A's original
    // message and has the status 0x86, Forwarded.
    MM1_DELIVERY_REPORT_INFO report = TakeDeliveryReport(TakePushes(a), session);
    EXPECT_STREQ(report.messageId, original.c_str());
    EXPECT_EQ(report.status, 0x86);
}

TEST_F(Reports, AReadReportByBReachesA)
{
    MakePackage(a);
    std::string messageId;
    // No delivery report is asked for, so the read report is the only push A should get.
    ASSERT_EQ(Send(a, u"+15550002", false, &messageId), 0);
    MM1_NOTIFICATION_INFO notification = TakeNotification(b);
    MM1_RETRIEVE_RESULT result{};
    ASSERT_EQ(Retrieve(b, notification, &result), 0);
    // The retrieved message's own Message-ID and sender, as the store
    // keeps them.
    ASSERT_NE(result.messageId, nullptr);
    const std::string readId = result.messageId;
    // The sender is decoded to UTF-16 and encoded again as a caller's string, which the fixture
    // frees at the end.
    void *sender = String(Wide(result.from));
    ASSERT_EQ(Mm1_SendReadReport(session, readId.c_str(), nullptr, sender, 0x80), 0);

    std::vector<Push> pushes = TakePushes(a);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(Mm1_PushKind(pushes[0].Data(), pushes[0].Size()), MM1_PUSH_READ_REPORT);
    MM1_READ_REPORT_INFO report{};
    ASSERT_NE(Mm1_ParseReadReport(session, pushes[0].Data(), pushes[0].Size(), &report), 0);
    EXPECT_STREQ(report.messageId, messageId.c_str());
    EXPECT_EQ(Wide(report.from), u"+15550002;");
    EXPECT_EQ(Wide(report.to), u"+15550001;");
    EXPECT_EQ(report.status, 0x80);
}

}  // namespace
}  // namespace mm1_centre
