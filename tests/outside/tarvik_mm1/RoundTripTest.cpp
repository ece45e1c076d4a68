/*
 * Takes one message from A to B and C and brings the delivery reports back to A. At each stage it
 * compares what arrived with what A put in: the PDU at the centre, the notifications, the
 * retrieved packages, the recipients' answers and the reports. B retrieves at once while C defers
 * first, so both ways of closing a delivery are run. The Message-ID returned by the send is the
 * thread through the later stages.
 */
#include <string>
#include <vector>

#include "CentreFixture.h"
#include "platform/systime.h"
#include "platform/testing.h"

namespace mm1_centre {
namespace {

constexpr uint8_t kSendReq = 0x80, kNotifyResp = 0x83, kAcknowledge = 0x85;

// The parts of a package as the reader gives them: type and bytes.
std::vector<std::string> PackageParts(const Phone &phone, const std::u16string &path)
{
    std::vector<std::string> parts;
    Test_SetDevice(phone.device.Root().c_str());
    CMm1MimeHandle reader(Mm1_MimeOpenReader(path.c_str()));
    EXPECT_TRUE(reader);
    if (!reader)
        return parts;
    // Writing a file there makes the folder that the parts are extracted into.
    phone.device.WriteFile("x/.keep", "");
    parts.push_back("root");
    EXPECT_TRUE(Mm1_MimeExtractRoot(reader.Get(), u"\\x", u"root.smil", 0));
    parts.push_back(phone.device.ReadFile("x/root.smil"));
    for (int i = 0; i < Mm1_MimePartCount(reader.Get()); ++i) {
        // The file name goes in as null and is filled in by the extraction, which is how the part
        // is found afterwards.
        MIME_PART_INFO info{nullptr, u"\\x", nullptr, nullptr, nullptr, 0};
        EXPECT_TRUE(Mm1_MimeExtractPart(reader.Get(), i, &info));
        std::string name;
        for (const WCHAR *p = info.fileName; p && *p; ++p)
            name += char(*p);
        // Two entries per part, type with name and then the bytes, so a failed comparison shows
        // which of them differs.
        parts.push_back(std::string(info.contentType) + " " + name);
        parts.push_back(phone.device.ReadFile("x/" + name));
    }
    return parts;
}

TEST_F(CentreTest, AMessageTravelsFromAToBAndC)
{
    const std::string package = MakePackage(a);
    // A is an hour ahead of UTC.
    TIME_ZONE_INFORMATION zone{};
    // Bias is in minutes and is added to local time to get UTC, so -60 means one hour ahead.
    zone.Bias = -60;
    ASSERT_TRUE(SetTimeZoneInformation(&zone));

    // The literal is split because b and e are hex digits and would be read as part of the \x9C
    // escape.
    void *subject = mm1_test::QuotedUtf8("\xC3\x9C" "ber");
    ASSERT_NE(subject, nullptr);
    // Handed to the fixture's list so that it is freed with the other strings.
    strings.push_back(subject);
    MM1_SEND_INFO info{};
    // Local time, an hour ahead: 1714561200 here has to reach the centre as 1714557600.
    info.date = 1714557600 + 3600;
    info.to = String(u"Bee <+15550002>; +15550003");
    info.subject = subject;
    info.messageClass = 0x80;
    info.expiry = 86400;
    info.priority = 0x82;
    info.deliveryReport = 1;
    std::string messageId;
    ASSERT_EQ(Send(a, info, &messageId), 0);
    ASSERT_FALSE(messageId.empty());

    // What the centre received.
    const std::vector<mmsc::JournalRecord> journal = Journal();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0].target, "/mms/+15550001");
    const std::string &wire = journal[0].body;
    // Compares all but the first 5 bytes of the package with the end of the request: for a package
    // of 1000 bytes, the last 995.
    EXPECT_EQ(wire.substr(wire.size() - (package.size() - 5)), package.substr(5)) << "the package byte for byte";
    EXPECT_NE(wire.find("\xEA\x7F\xC3\x9C" "ber"), std::string::npos) << "one Quote before the subject";
    const mms::Pdu request = Decode(wire);
    EXPECT_EQ(request.messageType, kSendReq);
    ASSERT_EQ(request.to.size(), 2u);
    EXPECT_EQ(request.to[0].bytes, "+15550002/TYPE=PLMN");
    EXPECT_EQ(request.to[1].bytes, "+15550003/TYPE=PLMN");
    ASSERT_TRUE(request.from);
    // The phone leaves its own number out and asks the centre to insert it; B sees it filled in
    // below.
    EXPECT_TRUE(request.from->insertAddress);
    EXPECT_EQ(request.date, 1714557600u);
    EXPECT_EQ(request.expiry, (mms::TimeValue{true, 86400}));
    EXPECT_EQ(request.messageClass, (mms::ClassValue{0x80, {}}));
    EXPECT_EQ(request.priority, 0x82);
    // The flag 1 in the info becomes 0x80, Yes, in the PDU.
    EXPECT_EQ(request.deliveryReport, 0x80);
    EXPECT_EQ(request.contentType->media, "application/vnd.wap.multipart.related");
    const mmsc::JournalRecord *answer = nullptr;
    for (const mmsc::JournalRecord &record : journal) {
        if (record.kind == mmsc::JournalRecord::Kind::Answer && record.number == journal[0].number)
            answer = &record;
    }
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(Decode(answer->body).messageId, messageId) << "the centre's Message-ID";

    // B retrieves at once.
    MM1_NOTIFICATION_INFO notification = TakeNotification(b);
    ASSERT_NE(notification.contentLocation, nullptr);
    EXPECT_EQ(Wide(notification.from), u"+15550001;");
    EXPECT_EQ(Wide(notification.subject), u"Über");
    EXPECT_EQ(notification.messageClass, 0x80);
    EXPECT_GT(notification.messageSize, 0u);
    MM1_RETRIEVE_RESULT result{};
    ASSERT_EQ(Retrieve(b, notification, &result), 0);
    EXPECT_EQ(PackageParts(b, u"\\in.dat"), PackageParts(a, u"\\out.dat"));
    // PackageParts changed the current device, and the order of the two calls above is not fixed,
    // so B is chosen again.
    Use(b);
    EXPECT_STREQ(result.messageId, messageId.c_str());
    EXPECT_EQ(Wide(result.from), u"+15550001;");
    EXPECT_EQ(Wide(result.to), u"+15550002;+15550003;");
    EXPECT_EQ(Wide(result.subject), u"Über");
    // The retrieve gives the date in UTC, not the local value that went into info.date.
    EXPECT_EQ(result.date, 1714557600u);
    EXPECT_EQ(result.priority, 0x82);
    EXPECT_TRUE(result.deliveryReport);

    // C defers first, then retrieves.
    notification = TakeNotification(c);
    ASSERT_NE(notification.transactionId, nullptr);
    // Copied before the next call on the session, then put back into the struct for the retrieve.
    const std::string location = notification.contentLocation, transaction = notification.transactionId;
    Use(c);
    ASSERT_EQ(Mm1_NotifyResponse(session, location.c_str(), transaction.c_str()), 0);
    notification.contentLocation = location.c_str();
    notification.transactionId = transaction.c_str();
    ASSERT_EQ(Retrieve(c, notification, &result), 0);
    EXPECT_EQ(PackageParts(c, u"\\in.dat"), PackageParts(a, u"\\out.dat"));

    const std::vector<mms::Pdu> responses = Requests(kNotifyResp);
    // C's retrieve adds no second response: a deferred message is closed by an Acknowledge, one
    // fetched at once by the response itself.
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].status, 0x81) << "B: Retrieved";
    EXPECT_EQ(responses[1].status, 0x83) << "C: Deferred";
    ASSERT_EQ(Requests(kAcknowledge).size(), 1u);
    EXPECT_EQ(Requests(kAcknowledge)[0].reportAllowed, 0x80);

    // A hears of both deliveries.
    const std::vector<Push> reports = TakePushes(a);
    // Two reports and not three: C's deferral alone sends A nothing. They come in the order of the
    // retrieves, B first.
    ASSERT_EQ(reports.size(), 2u);
    for (size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Mm1_PushKind(reports[i].Data(), reports[i].Size()), MM1_PUSH_DELIVERY_REPORT);
        MM1_DELIVERY_REPORT_INFO report{};
        ASSERT_NE(Mm1_ParseDeliveryReport(session, reports[i].Data(), reports[i].Size(), &report), 0);
        EXPECT_STREQ(report.messageId, messageId.c_str());
        EXPECT_EQ(Wide(report.to), i == 0 ? u"+15550002;" : u"+15550003;");
        EXPECT_EQ(report.status, 0x81);
    }
}

}  // namespace
}  // namespace mm1_centre
