// What the centre writes, read by an independent decoder: tshark, for the
// answers (bare PDUs in a pcap of link type 252 tagged "mmse_wsp") and the
// pushes (WDP datagrams to port 2948).
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "CentreFixture.h"
#include "MmsTokens.h"
#include "WspPush.h"

namespace {

void Put32(std::string &out, uint32_t value)
{
    out.append(reinterpret_cast<const char *>(&value), 4);
}

std::string RawPcap(const std::vector<std::string> &pdus)
{
    std::string out;
    for (uint32_t value : {0xa1b2c3d4u, 0x00040002u, 0u, 0u, 262144u, 252u})
        Put32(out, value);
    for (const std::string &pdu : pdus) {
        std::string record = std::string("\x00\x0d\x00\x08mmse_wsp\x00\x00\x00\x00", 16) + pdu;
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, uint32_t(record.size()));
        Put32(out, uint32_t(record.size()));
        out += record;
    }
    return out;
}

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
            snprintf(text, sizeof text, " %02x", unsigned(uint8_t(packet[i])));
            dump += text;
        }
        dump += "\n";
    }
    return dump;
}

std::string Hex(uint8_t value)
{
    char text[8];
    snprintf(text, sizeof text, "0x%02x", unsigned(value));
    return text;
}

// One line per packet: type, transaction id, Message-ID, status fields,
// content location, malformed mark.
std::string Fields(const std::string &pcap)
{
    return HostOutput("tshark -r '" + pcap +
                      "' -T fields -E separator=/t -e mmse.message_type -e mmse.transaction_id -e mmse.message_id "
                      "-e mmse.response_status -e mmse.retrieve_status -e mmse.status -e mmse.read_status "
                      "-e mmse.content_location -e _ws.malformed 2>/dev/null");
}

std::string Expected(const std::vector<std::string> &pdus)
{
    std::string out;
    for (const std::string &bytes : pdus) {
        mms::Pdu pdu = Decode(bytes);
        auto token = [](const std::optional<uint8_t> &value) { return value ? Hex(*value) : std::string(); };
        out += Hex(pdu.messageType) + "\t" + pdu.transactionId.value_or("") + "\t" + pdu.messageId.value_or("") +
               "\t" + token(pdu.responseStatus) + "\t" + token(pdu.retrieveStatus) + "\t" + token(pdu.status) +
               "\t" + token(pdu.readStatus) + "\t" + pdu.contentLocation.value_or("") + "\t\n";
    }
    return out;
}

}  // namespace

TEST_F(CentreTest, TsharkReadsAnswersAndPushes)
{
    if (HostOutput("command -v tshark text2pcap").empty())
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
        if (record.kind == mmsc::JournalRecord::Kind::Answer && !record.body.empty())
            answers.push_back(record.body);
        if (record.kind == mmsc::JournalRecord::Kind::Push) {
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

    std::string raw = data.Path() + "/answers.pcap";
    std::ofstream(raw, std::ios::binary) << RawPcap(answers);
    EXPECT_EQ(Fields(raw), Expected(answers));

    std::string dump = data.Path() + "/pushes.txt", pcap = data.Path() + "/pushes.pcap";
    std::ofstream(dump) << HexDump(pushes);
    ASSERT_EQ(std::system(("text2pcap -q -u 9200,2948 '" + dump + "' '" + pcap + "' >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(Fields(pcap), Expected(pushed));
    EXPECT_EQ(HostOutput("tshark -r '" + pcap + "' -T fields -e wsp.header.x_wap_application_id 2>/dev/null"),
              "x-wap-application:mms.ua\nx-wap-application:mms.ua\nx-wap-application:mms.ua\n"
              "x-wap-application:mms.ua\n");
}
