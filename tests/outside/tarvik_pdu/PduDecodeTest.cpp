// The reader's rules on PDUs it did not write, and its bounds: every prefix
// and corrupted copies of valid PDUs read to an error or to a part of the
// fields, never past the end (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <memory>

#include "PduFixtures.h"

namespace {

wsp::Bytes Build(std::initializer_list<std::string> pieces)
{
    wsp::Bytes bytes;
    for (const std::string &piece : pieces)
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

std::string S(const char *bytes, size_t size)
{
    return std::string(bytes, size);
}

// Decodes from a heap block of exactly the bytes, so that a read past the
// end is caught.
mms::DecodedPdu DecodeExact(const wsp::Bytes &bytes, size_t size)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
    std::copy(bytes.begin(), bytes.begin() + ptrdiff_t(size), copy.get());
    mms::DecodedPdu decoded = mms::DecodePdu({copy.get(), size});
    // Parts point into the copy; they are not looked at past here.
    decoded.parts.reset();
    return decoded;
}

TEST(PduDecode, EveryPrefixGivesAnErrorOrTheFieldsBeforeTheCut)
{
    for (const PduCase &c : EveryKind()) {
        SCOPED_TRACE(c.name);
        const wsp::Bytes bytes = mms::EncodePdu(c.pdu);
        const mms::DecodedPdu full = mms::DecodePdu(bytes);
        ASSERT_FALSE(full.error);
        for (size_t size = 0; size < bytes.size(); ++size) {
            const mms::DecodedPdu cut = DecodeExact(bytes, size);
            ASSERT_LE(cut.fields.size(), full.fields.size()) << size;
            for (size_t i = 0; i < cut.fields.size(); ++i) {
                EXPECT_EQ(cut.fields[i].code, full.fields[i].code) << size;
                EXPECT_EQ(cut.fields[i].value, full.fields[i].value) << size;
            }
            // A cut between two fields reads cleanly up to it, and so does a
            // cut inside a body that is no multipart; any other cut is an
            // error at or before it.
            const size_t read = cut.fields.size();
            if (cut.error) {
                EXPECT_LE(cut.error->offset, size);
            } else if (read < full.fields.size()) {
                EXPECT_EQ(full.fields[read].offset, size);
            } else {
                EXPECT_TRUE(c.pdu.contentType && !mms::IsMultipart(*c.pdu.contentType)) << size;
            }
        }
    }
}

TEST(PduDecode, EveryOneOctetCorruptionStaysInBounds)
{
    for (const PduCase &c : EveryKind()) {
        SCOPED_TRACE(c.name);
        const wsp::Bytes bytes = mms::EncodePdu(c.pdu);
        for (size_t at = 0; at < bytes.size(); ++at) {
            for (int value : {0x00, 0x01, 0x1E, 0x1F, 0x7F, 0x80, 0xFF, bytes[at] + 1}) {
                wsp::Bytes corrupt = bytes;
                corrupt[at] = uint8_t(value);
                const mms::DecodedPdu decoded = DecodeExact(corrupt, corrupt.size());
                if (decoded.error) {
                    EXPECT_LT(decoded.error->offset, corrupt.size()) << at;
                }
            }
        }
    }
}

struct Corruption {
    const char *name;
    wsp::Bytes bytes;
    size_t offset;
    const char *reason;
};

TEST(PduDecode, CorruptLengthsAndTextsFailWhereTheyStart)
{
    const std::string head = S("\x8C\x82\x98T1\x00\x8D\x93", 8);
    const Corruption cases[] = {
        {"length past the end", Build({head, S("\x88\x06\x81\x03\x09\x3A\x80", 7)}), 8,
         "X-Mms-Expiry: length runs past the end"},
        {"long integer past the end", Build({head, S("\x8E\x04\x01\x02", 4)}), 8,
         "X-Mms-Message-Size: length runs past the end"},
        {"text without NUL", Build({head, "\x96Holiday"}), 8, "Subject: text runs past the end"},
        {"charset text without NUL", Build({head, S("\x96\x04\xEA" "abc", 6)}), 8, "Subject: text runs past the end"},
        {"six-octet uintvar", Build({head, S("\x89\x1F\x81\x81\x81\x81\x81\x01\x81", 9)}), 8,
         "From: bad value length"},
        {"nine-octet long integer", Build({head, S("\x8E\x09\x01\x00\x00\x00\x00\x00\x00\x00\x00", 11)}), 8,
         "X-Mms-Message-Size: bad long integer"},
        {"version 2.0", Build({S("\x8C\x82\x8D\xA0", 4)}), 2,
         "X-Mms-MMS-Version: unsupported MMS version"},
        {"type not first", Build({S("\x98T1\x00\x8C\x82", 6)}), 0,
         "not an MMS PDU: X-Mms-Message-Type does not come first"},
        {"bad From token", Build({head, S("\x89\x02\x82\x00", 4)}), 8, "From: bad address token"},
        {"field with a length lead", Build({head, S("\x05", 1)}), 8, "not a header field"},
        {"multipart count past the end",
         Build({S("\x8C\x84\x8D\x93\x84\xB3", 6), S("\x05\x01\x01\x83x", 5)}), 6, "bad multipart body"},
    };
    for (const Corruption &c : cases) {
        SCOPED_TRACE(c.name);
        const mms::DecodedPdu decoded = DecodeExact(c.bytes, c.bytes.size());
        ASSERT_TRUE(decoded.error);
        EXPECT_EQ(decoded.error->offset, c.offset);
        EXPECT_EQ(decoded.error->reason, c.reason);
    }
}

TEST(PduDecode, FieldsComeInAnyOrderAndAddressesAddUp)
{
    const wsp::Bytes bytes =
        Build({S("\x8C\x84\x97", 3), S("+1/TYPE=PLMN\x00", 13), S("\x8D\x90\x97", 3), S("+2/TYPE=PLMN\x00", 13),
               S("\x81", 1), S("bcc@example.com\x00", 16), S("\x8B", 1), S("id-1\x00", 5), S("\x97", 1),
               S("+3/TYPE=PLMN\x00", 13)});
    const mms::DecodedPdu decoded = mms::DecodePdu(bytes);
    ASSERT_FALSE(decoded.error) << decoded.error->reason;
    EXPECT_EQ(decoded.pdu.messageType, mms::kRetrieveConf);
    EXPECT_EQ(decoded.pdu.version, 0x90);
    EXPECT_FALSE(decoded.pdu.transactionId);
    EXPECT_EQ(decoded.pdu.to, (std::vector<mms::EncodedText>{Plain("+1/TYPE=PLMN"), Plain("+2/TYPE=PLMN"),
                                                            Plain("+3/TYPE=PLMN")}));
    EXPECT_EQ(decoded.pdu.bcc, std::vector<mms::EncodedText>{Plain("bcc@example.com")});
    EXPECT_EQ(decoded.pdu.messageId, "id-1");
    EXPECT_FALSE(decoded.parts);
}

TEST(PduDecode, UnknownFieldsAreSteppedOverByTheirFirstOctet)
{
    // A short-integer value, a text, a length-prefixed value, a named text
    // header, then a known field that must still be read.
    const wsp::Bytes bytes = Build({S("\x8C\x82\x98T\x00\x8D\x93", 7), S("\xC5\x84", 2), S("\xBCtext\x00", 6),
                                    S("\xDC\x03\x01\x02\x03", 5), S("X-Extra\x00value\x00", 14),
                                    S("\x9C\x02\x80\x81", 4), S("\x96Hi\x00", 4)});
    const mms::DecodedPdu decoded = mms::DecodePdu(bytes);
    ASSERT_FALSE(decoded.error) << decoded.error->reason;
    ASSERT_EQ(decoded.fields.size(), 9u);
    EXPECT_EQ(decoded.fields[3].code, 0x45);
    EXPECT_EQ(std::get<uint8_t>(decoded.fields[3].value), 0x84);
    EXPECT_EQ(std::get<std::string>(decoded.fields[4].value), "text");
    EXPECT_EQ(std::get<mms::RawValue>(decoded.fields[5].value).octets, (wsp::Bytes{1, 2, 3}));
    EXPECT_EQ(decoded.fields[6].code, 0);
    EXPECT_EQ(decoded.fields[6].name, "X-Extra");
    EXPECT_EQ(std::get<std::string>(decoded.fields[6].value), "value");
    EXPECT_EQ(decoded.fields[7].offset, 34u);
    EXPECT_EQ(decoded.pdu.subject, Plain("Hi"));
}

TEST(PduDecode, ValueFormsTheWriterDoesNotUse)
{
    const std::string head = S("\x8C\x82\x98T\x00\x8D\x93", 7);
    // From with a charset; a class as Token-text; a relative expiry as a
    // short integer; a content type as text; Any-charset; UTF-16 with a
    // byte-order mark and a two-octet terminator.
    const mms::DecodedPdu decoded = mms::DecodePdu(Build(
        {head, S("\x89\x09\x80\x07\xEA\x7F\xC3\xA9+1\x00", 11), S("\x8A", 1), "Custom", S("\x00", 1),
         S("\x88\x02\x81\x85", 4), S("\x93\x04\x80Ok\x00", 6), S("\x9A\x09\x02\x03\xF7\xFF\xFE\x41\x00\x00\x00", 11)}));
    ASSERT_FALSE(decoded.error) << decoded.error->reason;
    EXPECT_EQ(decoded.pdu.from, (mms::FromValue{false, InCharset("\xC3\xA9+1", mms::kMibUtf8)}));
    EXPECT_EQ(decoded.pdu.messageClass, (mms::ClassValue{0, "Custom"}));
    EXPECT_EQ(decoded.pdu.expiry, (mms::TimeValue{true, 5}));
    EXPECT_EQ(decoded.pdu.responseText, InCharset("Ok", 0));
    EXPECT_EQ(decoded.pdu.retrieveText, InCharset(S("\xFF\xFE\x41\x00", 4), mms::kMibUtf16));
    EXPECT_EQ(mms::ToUtf8(*decoded.pdu.retrieveText, mms::BadOctet::Escape), "A");

    const mms::DecodedPdu typed =
        mms::DecodePdu(Build({S("\x8C\x84\x8D\x93\x84", 5), S("image/x-custom\x00", 15), "raw"}));
    ASSERT_FALSE(typed.error);
    ASSERT_TRUE(typed.pdu.contentType);
    EXPECT_EQ(typed.pdu.contentType->media, "image/x-custom");
    ASSERT_TRUE(typed.parts);
    ASSERT_EQ(typed.parts->size(), 1u);
    EXPECT_EQ((*typed.parts)[0].data.size(), 3u);
}

TEST(PduDecode, ContentTypeEndsTheFields)
{
    // What follows the Content-Type is body even when it looks like fields.
    const wsp::Bytes bytes = Build({S("\x8C\x80\x98T\x00\x8D\x93\x84\x83\x96Hi\x00", 13)});
    const mms::DecodedPdu decoded = mms::DecodePdu(bytes);
    ASSERT_FALSE(decoded.error);
    EXPECT_FALSE(decoded.pdu.subject);
    EXPECT_EQ(decoded.pdu.body, Octets(S("\x96Hi\x00", 4)));
}

TEST(PduDecode, LongIntegersTakeUpToEightOctets)
{
    const std::string head = S("\x8C\x82\x98T\x00\x8D\x93", 7);
    const mms::DecodedPdu eight =
        mms::DecodePdu(Build({head, S("\x8E\x08\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", 10)}));
    ASSERT_FALSE(eight.error);
    EXPECT_EQ(eight.pdu.messageSize, 0xFFFFFFFFFFFFFFFEULL);
    // Leading zero octets do not count.
    const mms::DecodedPdu padded =
        mms::DecodePdu(Build({head, S("\x85\x0A\x00\x00\x00\x00\x00\x00\x00\x00\x66\x32", 12)}));
    ASSERT_FALSE(padded.error);
    EXPECT_EQ(padded.pdu.date, 0x6632u);
}

}  // namespace
