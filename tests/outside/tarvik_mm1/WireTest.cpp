// What the library sends, read by an independent decoder: every request of
// a send, a deferred retrieval, a forward and a read report, as the centre
// received them; the recipients of a send as tshark reads them.
#include <fstream>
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

// The recipients tshark reads in a capture of the PDU: To, Cc and Bcc, each
// a '|'-joined list.
std::string TsharkRecipients(const std::string &pdu, const std::string &pcapPath)
{
    std::ofstream(pcapPath, std::ios::binary) << MmsPcap(std::vector<std::string>{pdu});
    return HostOutput("tshark -r '" + pcapPath +
                      "' -T fields -E separator=/t -E aggregator='|' -e mmse.to -e mmse.cc -e mmse.bcc 2>/dev/null");
}

std::string Joined(const std::vector<mms::EncodedText> &addresses)
{
    std::string out;
    for (const mms::EncodedText &address : addresses)
        out += (out.empty() ? "" : "|") + address.bytes;
    return out;
}

TEST_F(WireRequests, NumbersWithSeparatorsGoOutAsDialledPhoneNumbers)
{
    MakePackage(a);
    MM1_SEND_INFO info{};
    info.to = String(u"Bee <+1555-0002>; +1 (555) 000-3; 10.0.0.1");
    info.cc = String(u"1.555.000.4; 555.0005; 192.168.1.20");
    info.bcc = String(u"bee@example.com; *123#; 555-");
    ASSERT_EQ(Send(a, info, nullptr), 0);

    const std::vector<mms::Pdu> sent = Requests(0x80);
    ASSERT_EQ(sent.size(), 1u);
    const std::string to = "+15550002/TYPE=PLMN|+15550003/TYPE=PLMN|10.0.0.1/TYPE=IPv4";
    const std::string cc = "15550004/TYPE=PLMN|5550005/TYPE=PLMN|192.168.1.20/TYPE=IPv4";
    const std::string bcc = "bee@example.com|*123#/TYPE=PLMN|555-";
    EXPECT_EQ(Joined(sent[0].to), to);
    EXPECT_EQ(Joined(sent[0].cc), cc);
    EXPECT_EQ(Joined(sent[0].bcc), bcc);
    // The centre routed both numbers written with separators.
    EXPECT_NE(TakeNotification(b).contentLocation, nullptr);
    EXPECT_NE(TakeNotification(c).contentLocation, nullptr);

    if (!HaveTshark())
        GTEST_SKIP() << "tshark is not installed";
    std::string request;
    for (const mmsc::JournalRecord &record : Journal())
        if (record.kind == mmsc::JournalRecord::Kind::Request && record.method == "POST")
            request = record.body;
    EXPECT_EQ(TsharkRecipients(request, data.Path() + "/send.pcap"), to + "\t" + cc + "\t" + bcc + "\n");
}

}  // namespace
}  // namespace mm1_centre
