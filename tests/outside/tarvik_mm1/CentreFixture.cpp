/*
 * Lets several test phones exchange messages through a message centre running inside the test. All
 * phones share one library session, so the helpers that act for a phone first select its device. A
 * message starts as a package in the sender's \out.dat, goes to the centre by a send, reaches the
 * receiver as a push, and is fetched into that phone's \in.dat with the location and transaction
 * id from the notification. What the centre saw is read afterwards from its journal.
 */
#include "CentreFixture.h"

#include "platform/testing.h"

namespace mm1_centre {

void CentreTest::SetUp()
{
    centre = std::make_unique<mmsc::Centre>(data.Path());
    for (const Phone *phone : {&a, &b, &c})
        centre->AddDevice(phone->address, phone->device.Root());
    ASSERT_TRUE(centre->Start(0));
    // The profiles are made after the start because each one holds the centre's URL for that
    // phone. Selecting the phone first puts the profile on its own device.
    for (const Phone *phone : {&a, &b, &c}) {
        Use(*phone);
        ASSERT_EQ(UseProfile(centre->DeviceUrl(phone->address)), 1);
    }
    session = Mm1_OpenSession();
    ASSERT_NE(session, nullptr);
}

void CentreTest::TearDown()
{
    Mm1_CloseSession(session);
    // Strings handed out by String stay valid for the whole test and are freed here, after the
    // session that used them is closed.
    for (void *s : strings)
        Mm1_FreeString(s);
    centre->Stop();
}

void CentreTest::Use(const Phone &phone) const
{
    Test_SetDevice(phone.device.Root().c_str());
}

std::string CentreTest::MakePackage(const Phone &phone) const
{
    Use(phone);
    EXPECT_TRUE(mm1_test::WriteTwoPartPackage(phone.device, u"\\out.dat", "Hello from A",
                                              std::string("\x00\x01\x02\xFF", 4),
                                              "<smil><body><par><text src=\"a.txt\"/></par></body></smil>"));
    // Send takes \out.dat from the sending phone, so this has to run for that phone first; the
    // bytes are returned for comparing with what arrives.
    return phone.device.ReadFile("out.dat");
}

void *CentreTest::String(const std::u16string &text)
{
    strings.push_back(mm1_test::CallerString(text));
    return strings.back();
}

int CentreTest::Send(const Phone &from, const std::u16string &to, bool deliveryReport, std::string *messageId)
{
    MM1_SEND_INFO info{};
    info.to = String(to);
    info.deliveryReport = deliveryReport;
    return Send(from, info, messageId);
}

int CentreTest::Send(const Phone &from, const MM1_SEND_INFO &info, std::string *messageId)
{
    Use(from);
    char *id = nullptr;
    const int result = Mm1_Send(session, u"\\out.dat", &info, &id);
    // A send that yields no id gives an empty string, so a value left from an earlier send does
    // not linger.
    if (messageId)
        *messageId = id ? id : "";
    return result;
}

std::vector<Push> CentreTest::TakePushes(const Phone &phone) const
{
    std::vector<Push> pushes;
    for (std::string &body : mmsc_test::TakePushBodies(phone.device))
        pushes.push_back(Push{std::move(body)});
    return pushes;
}

MM1_NOTIFICATION_INFO CentreTest::TakeNotification(const Phone &phone)
{
    MM1_NOTIFICATION_INFO info{};
    std::vector<Push> pushes = TakePushes(phone);
    EXPECT_EQ(pushes.size(), 1u) << phone.address;
    // With no push the caller gets a zeroed record, and the failure is already noted above. If
    // there are several, the first is parsed.
    if (pushes.empty())
        return info;
    EXPECT_EQ(Mm1_PushKind(pushes[0].Data(), pushes[0].Size()), MM1_PUSH_NOTIFICATION);
    EXPECT_NE(Mm1_ParseNotification(session, pushes[0].Data(), pushes[0].Size(), &info), 0);
    return info;
}

int CentreTest::Retrieve(const Phone &phone, const MM1_NOTIFICATION_INFO &notification, MM1_RETRIEVE_RESULT *result)
{
    Use(phone);
    // The size announced in the notification goes in through the result record, so it must be set
    // before the call.
    result->notifiedSize = notification.messageSize;
    return Mm1_Retrieve(session, notification.contentLocation, notification.transactionId, 0, u"\\in.dat", result);
}

std::vector<mmsc::JournalRecord> CentreTest::Journal() const
{
    return mmsc_test::JournalOf(*centre);
}

std::vector<mms::Pdu> CentreTest::Requests(uint8_t type) const
{
    std::vector<mms::Pdu> pdus;
    for (const mmsc::JournalRecord &record : Journal()) {
        // The first two bytes of a PDU are the message type header and its value, such as 8C 80
        // for m-send-req, so shorter bodies are passed over. The cast matters where char is
        // signed: 0x80 would be negative and match no type.
        if (record.kind == mmsc::JournalRecord::Kind::Request && record.body.size() >= 2 &&
            uint8_t(record.body[1]) == type)
            pdus.push_back(Decode(record.body));
    }
    return pdus;
}

// Keeps the journal's order, so a test can check the sequence of requests as well as their kinds.
std::vector<uint8_t> CentreTest::RequestTypes() const
{
    std::vector<uint8_t> types;
    for (const mmsc::JournalRecord &record : Journal()) {
        if (record.kind == mmsc::JournalRecord::Kind::Request && record.body.size() >= 2)
            types.push_back(uint8_t(record.body[1]));
    }
    return types;
}

}  // namespace mm1_centre
