/*
 * Feeds hand-built PDUs to the push parsers and checks the records they fill. PduBytes starts a
 * PDU with its message type and appends fields, while the small helpers wrap text, addresses and
 * numbers in their WSP encodings. The parsers return non-zero on success and 0 for a PDU of
 * another type, a broken field or a missing argument. No server takes part; the parse tests need
 * just an open session, and the push kind test not even that.
 */
#include <ctime>
#include <string>
#include <vector>

#include "Mm1TestUtil.h"
#include "support/TestDevice.h"

using namespace mm1_test;

namespace {

// Field numbers without the high bit that they carry in the PDU: kFrom 0x09 appears as 0x89 and
// kLocation 0x03 as 0x83 in the raw bytes of the last test.
constexpr uint8_t kFrom = 0x09, kSubject = 0x16, kClass = 0x0A, kSize = 0x0E, kExpiry = 0x08, kLocation = 0x03,
                  kTid = 0x18, kVersion = 0x0D, kMessageId = 0x0B, kTo = 0x17, kDate = 0x05, kStatus = 0x15,
                  kReadStatus = 0x1B;

std::string FromAddress(const std::string &address)
{
    // A From value is a length, then the address-present token 0x80, then the text. The other
    // form, 0x81, holds no address and asks the centre to insert it.
    return WithLength("\x80" + Text(address));
}

std::string Utf8Subject(const std::string &text)
{
    // 0xEA is 106 (0x6A) with the high bit set, the WSP short form of a small integer, and 106
    // stands for UTF-8.
    return WithLength("\xEA" + Text(text));  // charset 106
}

class Mm1Parse : public DeviceTest {
protected:
    void SetUp() override { session = Mm1_OpenSession(); }
    void TearDown() override { Mm1_CloseSession(session); }
    void *session = nullptr;
};

TEST(Mm1PushKind, TellsTheKindByTheFirstTwoOctets)
{
    struct Case {
        std::vector<uint8_t> body;
        int kind;
    };
    // The first octet must be 0x8C for the body to count as MMS, and the second selects the kind.
    // A body too short to tell, even an empty one, is "other" and not "not MMS".
    const Case cases[] = {
        {{0x8C, 0x82, 0x98}, MM1_PUSH_NOTIFICATION},
        {{0x8C, 0x86}, MM1_PUSH_DELIVERY_REPORT},
        {{0x8C, 0x88, 0x00}, MM1_PUSH_READ_REPORT},
        {{0x8C, 0x84}, MM1_PUSH_OTHER},
        {{0x8C}, MM1_PUSH_OTHER},
        {{}, MM1_PUSH_OTHER},
        {{0x01, 0x06, 0x00}, MM1_PUSH_NOT_MMS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.body));
        EXPECT_EQ(Mm1_PushKind(c.body.data(), int(c.body.size())), c.kind);
    }
    // A null body is "other" too, whatever length is given with it.
    EXPECT_EQ(Mm1_PushKind(nullptr, 4), MM1_PUSH_OTHER);
}

TEST_F(Mm1Parse, NotificationFillsEveryField)
{
    // The subject literal is split before "e" because a hex escape takes in every hex digit that
    // follows it. The size, 0x100000000, is one more than a DWORD can hold, so the record must
    // show the largest DWORD instead of a value wrapped to 0.
    PduBytes pdu(0x82);
    pdu.Field(kTid, Text("T-1"))
        .Token(kVersion, 0x93)
        .Field(kFrom, FromAddress("Ann <ann@example.com>"))
        .Field(kSubject, Utf8Subject("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"))
        .Field(kClass, Text("Auto"))
        .Field(kSize, Long(0x100000000ULL))
        .Field(kLocation, Text("http://centre/m/1"));
    MM1_NOTIFICATION_INFO info{};
    // A value set beforehand shows that the parser writes 0 here and does not just leave the
    // member as it was.
    info.reportStatus = 0x55;
    ASSERT_NE(Mm1_ParseNotification(session, pdu.Data(), pdu.Size(), &info), 0);
    EXPECT_EQ(Wide(info.from), u"\"Ann\"<ann@example.com>;");
    EXPECT_EQ(Wide(info.subject), u"Grüße \U0001F600");
    EXPECT_EQ(info.messageClass, 0x83);  // the Token-text of a standard class
    EXPECT_EQ(info.reportStatus, 0);
    EXPECT_EQ(info.messageSize, 0xFFFFFFFFu);
    // No expiry: never, as an absolute time.
    EXPECT_EQ(info.expiry, 0x7FFFFFFFu);
    EXPECT_TRUE(info.expiryAbsolute);
    EXPECT_STREQ(info.contentLocation, "http://centre/m/1");
    EXPECT_STREQ(info.transactionId, "T-1");
}

TEST_F(Mm1Parse, NotificationDefaultsForMissingOrOddFields)
{
    struct Case {
        const char *name;
        std::string from, expiry, messageClass;
        std::u16string wantFrom;
        DWORD wantExpiry;
        BOOL wantAbsolute;
        BYTE wantClass;
    };
    // A relative expiry is kept as a number of seconds, 86400 for a day, with the absolute flag
    // off; an absolute one is kept as a time. A class text that is not a standard one becomes
    // 0x80, and the insert-address form of From gives a null pointer, which Wide shows as
    // "<null>".
    const Case cases[] = {
        {"insert-address, relative expiry, token class", WithLength("\x81"), WithLength("\x81" + Long(86400)),
         std::string(1, '\x82'), u"<null>", 86400, FALSE, 0x82},
        {"phone with type, absolute expiry, unknown class", FromAddress("+15550001/TYPE=PLMN"),
         WithLength("\x80" + Long(1714557600)), Text("Urgent"), u"+15550001;", 1714557600, TRUE, 0x80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PduBytes pdu(0x82);
        pdu.Token(kVersion, 0x90).Field(kFrom, c.from).Field(kExpiry, c.expiry).Field(kClass, c.messageClass);
        MM1_NOTIFICATION_INFO info{};
        ASSERT_NE(Mm1_ParseNotification(session, pdu.Data(), pdu.Size(), &info), 0);
        EXPECT_EQ(Wide(info.from), c.wantFrom);
        EXPECT_EQ(info.expiry, c.wantExpiry);
        EXPECT_EQ(info.expiryAbsolute, c.wantAbsolute);
        EXPECT_EQ(info.messageClass, c.wantClass);
        // Text fields that are missing from the PDU leave null pointers, not empty strings.
        EXPECT_EQ(info.subject, nullptr);
        EXPECT_EQ(info.contentLocation, nullptr);
        EXPECT_EQ(info.transactionId, nullptr);
    }
}

TEST_F(Mm1Parse, DeliveryAndReadReports)
{
    PduBytes delivery(0x86);
    delivery.Token(kVersion, 0x93)
        .Field(kMessageId, Text("<id-1>"))
        .Field(kTo, Text("+15550002/TYPE=PLMN"))
        .Field(kDate, Long(1714557600))
        .Token(kStatus, 0x81);
    MM1_DELIVERY_REPORT_INFO report{};
    ASSERT_NE(Mm1_ParseDeliveryReport(session, delivery.Data(), delivery.Size(), &report), 0);
    EXPECT_STREQ(report.messageId, "<id-1>");
    // The type suffix is removed from a phone number and a semicolon is added, as in recipient
    // lists.
    EXPECT_EQ(Wide(report.to), u"+15550002;");
    EXPECT_EQ(report.date, 1714557600u);
    EXPECT_EQ(report.status, 0x81);

    PduBytes read(0x88);
    read.Token(kVersion, 0x93)
        .Field(kMessageId, Text("<id-2>"))
        .Field(kTo, Text("+15550001/TYPE=PLMN"))
        .Field(kFrom, FromAddress("+15550002/TYPE=PLMN"))
        .Token(kReadStatus, 0x80);
    MM1_READ_REPORT_INFO readInfo{};
    // Taken before the parse, so that a date filled in from the clock cannot be earlier than this.
    const DWORD before = DWORD(std::time(nullptr));
    ASSERT_NE(Mm1_ParseReadReport(session, read.Data(), read.Size(), &readInfo), 0);
    EXPECT_STREQ(readInfo.messageId, "<id-2>");
    EXPECT_EQ(Wide(readInfo.from), u"+15550002;");
    EXPECT_EQ(Wide(readInfo.to), u"+15550001;");
    // No Date: now.
    EXPECT_GE(readInfo.date, before);
    EXPECT_LE(readInfo.date, before + 5);
    EXPECT_EQ(readInfo.status, 0x80);
}

TEST_F(Mm1Parse, RefusesOtherTypesAndBrokenFields)
{
    PduBytes delivery(0x86);
    delivery.Token(kVersion, 0x93).Field(kMessageId, Text("<id>")).Token(kStatus, 0x81);
    // Differs from the PDU above only in lacking the status, so its refusal below can be put down
    // to that field.
    PduBytes noStatus(0x86);
    noStatus.Token(kVersion, 0x93).Field(kMessageId, Text("<id>"));
    // A From whose length runs past the end.
    PduBytes truncated(0x82);
    // The length octet announces 16 bytes (0x10), but only 6 follow: the token 0x80 and the five
    // characters of "+1555".
    truncated.Token(kVersion, 0x93).Raw("\x89\x10\x80+1555");
    PduBytes missingNul(0x82);
    // The text runs to the end of the PDU without its closing NUL.
    missingNul.Token(kVersion, 0x93).Raw("\x83http://centre/m/1");

    MM1_NOTIFICATION_INFO notification{};
    MM1_DELIVERY_REPORT_INFO report{};
    MM1_READ_REPORT_INFO read{};
    EXPECT_EQ(Mm1_ParseNotification(session, delivery.Data(), delivery.Size(), &notification), 0);
    EXPECT_EQ(Mm1_ParseNotification(session, truncated.Data(), truncated.Size(), &notification), 0);
    EXPECT_EQ(Mm1_ParseNotification(session, missingNul.Data(), missingNul.Size(), &notification), 0);
    EXPECT_EQ(Mm1_ParseNotification(session, delivery.Data(), 1, &notification), 0);
    EXPECT_EQ(Mm1_ParseReadReport(session, delivery.Data(), delivery.Size(), &read), 0);
    EXPECT_EQ(Mm1_ParseDeliveryReport(session, noStatus.Data(), noStatus.Size(), &report), 0);
    EXPECT_EQ(Mm1_ParseDeliveryReport(nullptr, delivery.Data(), delivery.Size(), &report), 0);
    EXPECT_EQ(Mm1_ParseDeliveryReport(session, delivery.Data(), delivery.Size(), nullptr), 0);
    // The same PDU is accepted with a session and a record, so the two refusals above come from
    // the null arguments and not from its contents.
    EXPECT_NE(Mm1_ParseDeliveryReport(session, delivery.Data(), delivery.Size(), &report), 0);
}

}  // namespace
