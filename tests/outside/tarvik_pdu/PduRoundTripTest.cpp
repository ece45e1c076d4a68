// Every PDU kind written and read back, and the octets the writer puts on
// the wire for the values whose encoding is easy to get wrong.
#include <gtest/gtest.h>

#include "PduFixtures.h"

namespace {

// Checks the PDU writer in two ways: by reading its output back with DecodePdu, and by comparing
// it with octets laid out by hand. The round trips start from the cases in EveryKind(), some of
// them altered first. Since a mistake shared by writer and reader would cancel out in a round
// trip, the hand-made layout, put together with Hex and Append, pins the wire format itself. The
// last two tests cover what the writer drops: tokens it does not know and fields foreign to the
// kind.
wsp::Bytes Hex(std::initializer_list<int> octets)
{
    wsp::Bytes bytes;
    for (int b : octets)
        bytes.push_back(uint8_t(b));
    return bytes;
}

// Copies by the string's length, so NULs inside it are kept and none is added. The caller supplies
// the terminator, as in std::string("T1\0", 3), which appends 54 31 00.
void Append(wsp::Bytes &bytes, const std::string &text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

TEST(PduRoundTrip, EveryKindReadsBackAsWritten)
{
    for (const PduCase &c : EveryKind()) {
        SCOPED_TRACE(c.name);
        const wsp::Bytes bytes = mms::EncodePdu(c.pdu);
        const mms::DecodedPdu decoded = mms::DecodePdu(bytes);
        ASSERT_FALSE(decoded.error) << decoded.error->offset << ": " << decoded.error->reason;
        mms::Pdu expected = c.pdu;
        // A PDU without a version is written as kVersion13 and so reads back with one. The
        // expected copy has to be filled in the same way, or the comparison would fail for most
        // kinds.
        expected.version = c.pdu.version.value_or(mms::kVersion13);
        EXPECT_EQ(decoded.pdu, expected);
        // The first three fields are type, transaction id (where the kind
        // has one) and version.
        ASSERT_GE(decoded.fields.size(), 3u);
        EXPECT_EQ(decoded.fields[0].code, mms::kFieldMessageType);
        // The delivery and read report cases have no transaction id, so their version moves up to
        // the second place.
        const bool hasTid = c.pdu.transactionId.has_value();
        EXPECT_EQ(decoded.fields[1].code, hasTid ? mms::kFieldTransactionId : mms::kFieldMmsVersion);
        if (hasTid) {
            EXPECT_EQ(decoded.fields[2].code, mms::kFieldMmsVersion);
        }
        EXPECT_EQ(decoded.parts.has_value(), c.pdu.contentType.has_value());
    }
}

TEST(PduRoundTrip, BodyPartsComeBackInOrderWithTheirHeaders)
{
    // Copied out, because the vector EveryKind() returns is gone at the end of this statement.
    const PduCase send = EveryKind()[0];
    // Kept in a variable because the decoded parts point into these octets and are read further
    // down.
    const wsp::Bytes bytes = mms::EncodePdu(send.pdu);
    const mms::DecodedPdu decoded = mms::DecodePdu(bytes);
    ASSERT_FALSE(decoded.error);
    ASSERT_TRUE(decoded.parts);
    ASSERT_EQ(decoded.parts->size(), 2u);
    const wsp::MultipartEntry &root = (*decoded.parts)[0];
    EXPECT_EQ(root.type.media, "application/smil");
    EXPECT_EQ(root.contentId, "<mms.smil>");
    EXPECT_EQ(root.contentLocation, "mms.smil");
    const wsp::MultipartEntry &picture = (*decoded.parts)[1];
    EXPECT_EQ(picture.type.media, "image/jpeg");
    EXPECT_EQ(picture.type.name, "a.jpg");
    EXPECT_EQ(picture.data.size(), 14u);
    EXPECT_EQ(picture.data[0], 0xFF);
}

// A notification-sized m-send-req whose every field is laid out by hand.
TEST(PduRoundTrip, WriterPutsTheStandardOctets)
{
    mms::Pdu pdu;
    pdu.messageType = mms::kSendReq;
    pdu.transactionId = "T1";
    pdu.date = 0x66321B20;
    pdu.from = mms::FromValue{true, {}};
    pdu.to = {Plain("+1/TYPE=PLMN"), Plain("+2/TYPE=PLMN")};
    // A Quote already in front of the text stays the only one.
    pdu.subject = InCharset("\x7F\xC3\xA9", mms::kMibUtf8);
    pdu.messageClass = mms::ClassValue{0, "Private"};
    pdu.expiry = mms::TimeValue{true, 604800};
    // Needs more than 32 bits, so a writer that cut the time to four octets would lose the leading
    // 0x12.
    pdu.deliveryTime = mms::TimeValue{false, 0x123456789AULL};
    pdu.priority = 0x81;
    pdu.deliveryReport = mms::kYes;
    // Without parameters the type fits in the single octet 0x83 at the end of the fields.
    pdu.contentType = wsp::ContentType{"text/plain", {}, {}, {}, {}, {}, {}};
    pdu.body = Octets("hi");

    wsp::Bytes expected = Hex({0x8C, 0x80, 0x98});
    Append(expected, std::string("T1\0", 3));
    // Version, then the date as a long integer of four octets, then From with only the
    // insert-address token, then the code of the first To. Each recipient gets a To field of its
    // own.
    wsp::Bytes rest = Hex({0x8D, 0x93, 0x85, 0x04, 0x66, 0x32, 0x1B, 0x20, 0x89, 0x01, 0x81, 0x97});
    expected.insert(expected.end(), rest.begin(), rest.end());
    Append(expected, std::string("+1/TYPE=PLMN\0", 13));
    expected.push_back(0x97);
    Append(expected, std::string("+2/TYPE=PLMN\0", 13));
    // The length 05 counts the charset, the Quote, two text octets and the NUL. The charset 0xEA
    // is UTF-8's number 106 (0x6A) with the high bit set.
    rest = Hex({0x96, 0x05, 0xEA, 0x7F, 0xC3, 0xA9, 0x00, 0x8A});
    expected.insert(expected.end(), rest.begin(), rest.end());
    Append(expected, std::string("Private\0", 8));
    // The expiry's outer length 05 covers the token 81, the inner length 03 and three octets:
    // 0x093A80 is 604800. Content-Type comes last, since whatever follows it is body.
    rest = Hex({0x88, 0x05, 0x81, 0x03, 0x09, 0x3A, 0x80,                   // relative 604800
                0x87, 0x07, 0x80, 0x05, 0x12, 0x34, 0x56, 0x78, 0x9A,        // absolute, five octets
                0x8F, 0x81, 0x86, 0x80, 0x84, 0x83, 'h', 'i'});
    expected.insert(expected.end(), rest.begin(), rest.end());

    EXPECT_EQ(mms::EncodePdu(pdu), expected);
}

// The writer drops such tokens without reporting an error. Validity depends on the field: 0x82 is
// refused as a delivery report here but is a priority that EveryKind() sends.
TEST(PduRoundTrip, WriterLeavesOutTokensOutsideTheirTables)
{
    mms::Pdu pdu;
    pdu.messageType = mms::kSendReq;
    pdu.transactionId = "T1";
    pdu.priority = 0;
    pdu.senderVisibility = 0x85;
    pdu.deliveryReport = 0x82;
    pdu.messageClass = mms::ClassValue{0x84, {}};
    const mms::DecodedPdu decoded = mms::DecodePdu(mms::EncodePdu(pdu));
    ASSERT_FALSE(decoded.error);
    // What remains is the message type, the transaction id and the version.
    EXPECT_EQ(decoded.fields.size(), 3u);
    EXPECT_FALSE(decoded.pdu.priority || decoded.pdu.senderVisibility || decoded.pdu.deliveryReport ||
                 decoded.pdu.messageClass);
}

TEST(PduRoundTrip, WriterKeepsToTheFieldsOfTheKind)
{
    // m-forward-req has no Subject, class, priority or visibility; the
    // reports without a transaction id have none.
    mms::Pdu forward = EveryKind()[9].pdu;
    // These values are all ones the send request carries, so if they go missing the kind is the
    // reason and not the value.
    forward.subject = Plain("not sent");
    forward.priority = 0x82;
    forward.messageClass = mms::ClassValue{0x80, {}};
    forward.senderVisibility = 0x80;
    mms::Pdu delivery = EveryKind()[6].pdu;
    delivery.transactionId = "not sent";
    for (const mms::Pdu &pdu : {forward, delivery}) {
        const mms::DecodedPdu decoded = mms::DecodePdu(mms::EncodePdu(pdu));
        ASSERT_FALSE(decoded.error);
        EXPECT_FALSE(decoded.pdu.subject || decoded.pdu.priority || decoded.pdu.messageClass ||
                     decoded.pdu.senderVisibility);
        // The forward request keeps its id T-fwd-9, while the one forced onto the delivery report
        // must be gone.
        EXPECT_EQ(decoded.pdu.transactionId.has_value(), pdu.messageType == mms::kForwardReq);
    }
}

}  // namespace
