// What the library sends, read by an independent decoder: every request of
// a send, a deferred retrieval, a forward and a read report, as the centre
// received them.
#include <string>
#include <vector>

#include "CentreFixture.h"
#include "support/MmsTshark.h"

namespace mm1_centre {
namespace {

using WireRequests = CentreTest;

TEST_F(WireRequests, TsharkReadsEveryRequestTheLibrarySends)
{
    if (!HaveTshark())
        GTEST_SKIP() << "tshark is not installed";
    MakePackage(a);
    std::string messageId;
    ASSERT_EQ(Send(a, u"+15550002", true, &messageId), 0);
    const MM1_NOTIFICATION_INFO notification = TakeNotification(b);
    ASSERT_NE(notification.contentLocation, nullptr);
    ASSERT_NE(notification.transactionId, nullptr);
    // Starting an operation frees what the session handed out.
    const std::string location = notification.contentLocation;
    const std::string transaction = notification.transactionId;
    MM1_NOTIFICATION_INFO kept = notification;
    kept.contentLocation = location.c_str();
    kept.transactionId = transaction.c_str();

    Use(b);
    ASSERT_EQ(Mm1_NotifyResponse(session, location.c_str(), transaction.c_str()), 0);
    MM1_RETRIEVE_RESULT retrieved{};
    ASSERT_EQ(Retrieve(b, kept, &retrieved), 0);
    Use(b);
    MM1_SEND_INFO forward{};
    forward.to = String(u"+15550003");
    char *forwardId = nullptr;
    ASSERT_EQ(Mm1_Forward(session, location.c_str(), transaction.c_str(), &forward, &forwardId), 0);
    ASSERT_EQ(Mm1_SendReadReport(session, messageId.c_str(), nullptr, String(u"+15550001"), 0x80), 0);

    std::vector<std::string> requests;
    for (const mmsc::JournalRecord &record : Journal())
        if (record.kind == mmsc::JournalRecord::Kind::Request && record.method == "POST")
            requests.push_back(record.body);
    // send-req, notifyresp-ind (deferred), acknowledge-ind, forward-req, read-rec-ind.
    ASSERT_EQ(requests.size(), 5u);
    std::vector<uint8_t> types;
    for (const std::string &request : requests)
        types.push_back(uint8_t(request.size() > 1 ? request[1] : 0));
    EXPECT_EQ(types, (std::vector<uint8_t>{0x80, 0x83, 0x85, 0x89, 0x87}));
    EXPECT_EQ(TsharkMmsFields(requests, data.Path() + "/requests.pcap"), DecodedMmsFields(requests));
}

}  // namespace
}  // namespace mm1_centre
