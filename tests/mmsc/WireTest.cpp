// What the centre writes, read by an independent decoder: tshark, for the
// answers (bare PDUs in a pcap of link type 252 tagged "mmse_wsp") and the
// pushes (WDP datagrams to port 2948).
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "CentreFixture.h"
#include "support/MmsTshark.h"
#include "MmsTokens.h"
#include "WspPush.h"

namespace {

// Writes packets as the hex text that text2pcap reads: an offset, then up to 16 bytes a line. The
// offset restarts at 000000 for each packet, which is what makes text2pcap begin a new one, so it
// must not run on from packet to packet.
std::string HexDump(const std::vector<std::string> &packets)
{
    std::string dump;
    char text[32];
    for (const std::string &packet : packets) {
        for (size_t i = 0; i < packet.size(); ++i) {
            if (i % 16 == 0) {
                snprintf(text, sizeof text, "%s%06zx", i ? "\n" : "", i);
                dump += text;
            }
            // The cast to uint8_t keeps a byte such as 0x8C at two digits; a signed char would
            // widen and print as ffffff8c.
            snprintf(text, sizeof text, " %02x", unsigned(uint8_t(packet[i])));
            dump += text;
        }
        dump += "\n";
    }
    return dump;
}

}  // namespace

TEST_F(CentreTest, TsharkReadsAnswersAndPushes)
{
    if (!HaveTshark())
        GTEST_SKIP() << "tshark is not installed";
    mms::Pdu n;
    std::string id = SendAB(true, &n);
    mms::Pdu deferred;
    deferred.messageType = mms::kNotifyRespInd;
    deferred.transactionId = n.transactionId;
    deferred.status = 0x83;
    Post(kB, deferred);
    Get(*n.contentLocation);
    mms::Pdu forward;
    forward.messageType = mms::kForwardReq;
    forward.transactionId = "F1";
    forward.to = {mms::Utf8Text(kC)};
    forward.contentLocation = n.contentLocation;
    Post(kB, forward);
    mms::Pdu read;
    read.messageType = mms::kReadRecInd;
    read.messageId = id;
    read.to = {mms::Utf8Text(kA)};
    read.readStatus = 0x80;
    Post(kB, read);
    Get("/msg/none");

    std::vector<std::string> answers, pushes, pushed;
    for (const mmsc::JournalRecord &record : Journal()) {
        // Answers without a PDU are left out, so the posts of the deferral and the read report add
        // nothing to the four counted below.
        if (record.kind == mmsc::JournalRecord::Kind::Answer && !record.body.empty())
            answers.push_back(record.body);
        if (record.kind == mmsc::JournalRecord::Kind::Push) {
            // The whole datagram is kept for tshark, and only the MMS PDU inside it for our own
            // decoder. Both lists fill in journal order, so equal indexes mean the same message.
            pushes.push_back(record.body);
            wsp::PushPdu push;
            wsp::DecodeError error;
            ASSERT_TRUE(wsp::DecodePush({reinterpret_cast<const uint8_t *>(record.body.data()), record.body.size()},
                                        push, error));
            pushed.emplace_back(push.body.begin(), push.body.end());
        }
    }
    // send-conf, retrieve-conf with its TID, forward-conf, retrieve-conf not found.
    ASSERT_EQ(answers.size(), 4u);
    // B's notification, C's, A's forwarded report, A's read report.
    ASSERT_EQ(pushes.size(), 4u);

    EXPECT_EQ(TsharkMmsFields(answers, data.Path() + "/answers.pcap"), DecodedMmsFields(answers));

    std::string dump = data.Path() + "/pushes.txt", pcap = data.Path() + "/pushes.pcap";
    // The temporary stream is closed at the end of this statement, so the dump is on disk before
    // text2pcap opens it.
    std::ofstream(dump) << HexDump(pushes);
    // text2pcap puts made-up UDP headers around each packet; the destination port 2948 is what
    // leads tshark to read it as a WAP push.
    ASSERT_EQ(std::system(("text2pcap -q -u 9200,2948 '" + dump + "' '" + pcap + "' >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(TsharkMmsFieldsOf(pcap), DecodedMmsFields(pushed));
    EXPECT_EQ(HostOutput("tshark -r '" + pcap + "' -T fields -e wsp.header.x_wap_application_id 2>/dev/null"),
              "x-wap-application:mms.ua\nx-wap-application:mms.ua\nx-wap-application:mms.ua\n"
              "x-wap-application:mms.ua\n");
}
