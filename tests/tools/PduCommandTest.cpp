// tessaly pdu decode on PDUs laid out by hand here: the text form, the
// JSON form for every MM1 kind (read back with Python's json module), the
// exit codes, and agreement with tshark on what each field holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/MmsPcap.h"
#include "support/TestDevice.h"

namespace {

// Octets of MMS header fields, written the way the standard lays them out.
std::string Field(int code)
{
    // A well-known header name is one octet with the high bit set: code 0x0C goes out as 0x8C.
    // Callers pass the code without that bit.
    return std::string(1, char(0x80 | code));
}

// A field whose value is a single octet. Unlike the code, the value is written as passed, so
// callers include its high bit: Tok(0x0C, 0x80) gives 8C 80.
std::string Tok(int code, int value)
{
    return Field(code) + char(value);
}

// A text value ends in a NUL, which is appended as a one-character string because adding the
// literal "\0" would append nothing. No quote octet is put in front, so a text that needs one must
// bring it along.
std::string Txt(int code, const std::string &text)
{
    return Field(code) + text + std::string(1, '\0');
}

// A long integer: one length octet, then the value in as few octets as it takes, highest first.
// 604800 is 0x093A80 and becomes 03 09 3A 80.
std::string LongValue(uint64_t value)
{
    std::string octets;
    // The loop runs at least once, so zero still gets an octet and becomes 01 00. Each lower octet
    // is put in front of nothing yet or pushed back by the next higher one, which gives the
    // big-endian order.
    do {
        octets.insert(octets.begin(), char(value & 0xFF));
        value >>= 8;
    } while (value);
    return char(octets.size()) + octets;
}

std::string Long(int code, uint64_t value)
{
    return Field(code) + LongValue(value);
}

// Encoded-string-value with a charset given as a short integer.
std::string Charset(int code, int mibenum, const std::string &text)
{
    // The short integer leaves seven bits for the charset number, so it must be below 128: 106
    // (UTF-8) becomes EA and 3 (US-ASCII) becomes 83.
    const std::string value = std::string(1, char(0x80 | mibenum)) + text + std::string(1, '\0');
    // The length is written as one plain octet, which WSP reads as a length only up to 30. Longer
    // values need the quoted form that RelatedContent uses.
    return Field(code) + char(value.size()) + value;
}

// The length counts the address-present token 0x80 and the closing NUL besides the address, hence
// the 2. A 19-character address such as +15550001/TYPE=PLMN gives 21.
std::string FromAddress(const std::string &address)
{
    return Field(0x09) + char(address.size() + 2) + "\x80" + address + std::string(1, '\0');
}

// A From field of length 1 that holds only the insert-address token 0x81: the sender leaves its
// address to the centre. The text form names the token; the JSON form gives an empty string.
const std::string kInsertAddress("\x89\x01\x81", 3);

// Two lengths are nested here: the outer one covers the token (0x81 relative, 0x80 absolute) and
// the long integer together with its own length octet. Time(0x08, true, 604800) gives 88 05 81 03
// 09 3A 80.
std::string Time(int code, bool relative, uint64_t seconds)
{
    const std::string value = (relative ? "\x81" : "\x80") + LongValue(seconds);
    return Field(code) + char(value.size()) + value;
}

// multipart/related with type=application/smil, start=<mms.smil>: a SMIL
// root and a UTF-8 text named a.txt.
std::string RelatedContent()
{
    // The lengths given to these strings count the closing NUL, which belongs to the encoded
    // value: 16 characters and a NUL make 17.
    const std::string smil("application/smil\0", 17);
    const std::string start("<mms.smil>\0", 11);
    // B3 is multipart/related, 89 introduces the type parameter and 8A the start parameter.
    // Together they take 2 + 17 + 1 + 11 = 31 octets.
    const std::string type = "\xB3\x89" + smil + "\x8A" + start;
    const std::string smilHeaders = smil + "\xC0\x22" + start + "\x8E" + std::string("mms.smil\0", 9);
    // text/plain (83) with a charset parameter (81) of UTF-8 (EA) and a name parameter (85), 10
    // octets in all. The part's headers put a length before it and a Content-Location after it.
    const std::string textType = std::string("\x83\x81\xEA\x85", 4) + std::string("a.txt\0", 6);
    const std::string textHeaders = char(textType.size()) + textType + "\x8E" + std::string("a.txt\0", 6);
    // At 31 octets the content type is one too long for a short length, so 1F announces a separate
    // length octet. Then come the part count and, for each part, the header length, data length,
    // headers and data. The data lengths 07 and 05 are typed by hand and must match "<smil/>" and
    // "Hello".
    return "\x84\x1F" + std::string(1, char(type.size())) + type + "\x02" + char(smilHeaders.size()) + "\x07" +
           smilHeaders + "<smil/>" + char(textHeaders.size()) + "\x05" + textHeaders + "Hello";
}

// The message type has to come first and the content type last, as the body follows it directly.
// Constants in a file are initialised from top to bottom, so kInsertAddress must stay above this
// one. Two To fields check that a repeated header keeps both values.
const std::string kSendReq = Tok(0x0C, 0x80) + Txt(0x18, "T1") + Tok(0x0D, 0x93) + Long(0x05, 1714557600) +
                             kInsertAddress + Txt(0x17, "+15550002/TYPE=PLMN") + Txt(0x17, "+15550003/TYPE=PLMN") +
                             Txt(0x02, "+15550004/TYPE=PLMN") + Txt(0x01, "bcc@example.com") + Txt(0x16, "Hi") +
                             Tok(0x0A, 0x80) + Time(0x08, true, 604800) + Tok(0x0F, 0x81) + Tok(0x06, 0x80) +
                             Tok(0x10, 0x81) + RelatedContent();

// 7F is the quote octet WSP wants before a text starting with an octet above 127; it is not part
// of the subject. The size 3000000000 does not fit a signed 32-bit number. The field lengths
// matter too: the truncation test relies on X-Mms-Expiry starting at byte 51.
const std::string kNotificationInd = Tok(0x0C, 0x82) + Txt(0x18, "T2") + Tok(0x0D, 0x92) +
                                     FromAddress("+15550001/TYPE=PLMN") +
                                     Charset(0x16, 106, "\x7F\xC3\xA9t\xC3\xA9") + Tok(0x06, 0x80) + Tok(0x0A, 0x82) +
                                     Long(0x0E, 3000000000ULL) + Time(0x08, false, 1715162400) +
                                     Txt(0x03, "http://mmsc/m/1");

struct KindCase {
    const char *name;
    std::string pdu;
    const char *json;  // the keys the PDU sets; every other one is null
};

// Built once, on the first call. Other tests depend on the order: Kinds()[6] has to remain
// m-delivery-ind, and the tshark comparison matches packets to entries by index.
const std::vector<KindCase> &Kinds()
{
    // Some JSON keys serve more than one header: response_status also holds the retrieve status
    // (0x19) of m-retrieve-conf, and status the read status (0x1B) of the two read reports. Fields
    // without a key, such as the response text 0x13, do not appear in the expected objects.
    static const std::vector<KindCase> kinds = {
        {"m-send-req", kSendReq,
         R"({"message_type": "m-send-req", "transaction_id": "T1", "mms_version": "1.3", "from": "",
             "to": ["+15550002/TYPE=PLMN", "+15550003/TYPE=PLMN"], "cc": ["+15550004/TYPE=PLMN"],
             "bcc": ["bcc@example.com"], "subject": "Hi", "content_type": "application/vnd.wap.multipart.related",
             "date": 1714557600, "expiry": "+604800", "message_class": "Personal", "priority": "Normal",
             "delivery_report": true, "read_report": false,
             "parts": [{"content_type": "application/smil", "content_id": "<mms.smil>", "content_location": "mms.smil",
                        "name": null, "charset": null, "size": 7},
                       {"content_type": "text/plain", "content_id": null, "content_location": "a.txt",
                        "name": "a.txt", "charset": "utf-8", "size": 5}]})"},
        {"m-send-conf",
         Tok(0x0C, 0x81) + Txt(0x18, "T1") + Tok(0x0D, 0x93) + Tok(0x12, 0xE4) + Txt(0x13, "Not found") +
             Txt(0x0B, "msg-1"),
         R"({"message_type": "m-send-conf", "transaction_id": "T1", "mms_version": "1.3", "message_id": "msg-1",
             "response_status": "Error-permanent-message-not-found"})"},
        {"m-notification-ind", kNotificationInd,
         R"({"message_type": "m-notification-ind", "transaction_id": "T2", "mms_version": "1.2",
             "from": "+15550001/TYPE=PLMN", "subject": "\u00e9t\u00e9", "content_location": "http://mmsc/m/1",
             "message_size": 3000000000, "expiry": 1715162400, "message_class": "Informational",
             "delivery_report": true})"},
        {"m-notifyresp-ind", Tok(0x0C, 0x83) + Txt(0x18, "T2") + Tok(0x0D, 0x90) + Tok(0x15, 0x83) + Tok(0x11, 0x80),
         R"({"message_type": "m-notifyresp-ind", "transaction_id": "T2", "mms_version": "1.0", "status": "Deferred"})"},
        {"m-retrieve-conf",
         Tok(0x0C, 0x84) + Tok(0x0D, 0x91) + Txt(0x0B, "msg-1") + Long(0x05, 1714557600) +
             FromAddress("+15550001/TYPE=PLMN") + Txt(0x17, "+15550002/TYPE=PLMN") + Txt(0x16, "Hi") +
             Txt(0x0A, "Private") + Tok(0x0F, 0x82) + Tok(0x19, 0xE2) + std::string("\x84\x83Gone", 6),
         R"({"message_type": "m-retrieve-conf", "mms_version": "1.1", "message_id": "msg-1", "date": 1714557600,
             "from": "+15550001/TYPE=PLMN", "to": ["+15550002/TYPE=PLMN"], "subject": "Hi",
             "message_class": "Private", "priority": "High", "response_status": "Error-permanent-message-not-found",
             "content_type": "text/plain",
             "parts": [{"content_type": "text/plain", "content_id": null, "content_location": null, "name": null,
                        "charset": null, "size": 4}]})"},
        {"m-acknowledge-ind", Tok(0x0C, 0x85) + Txt(0x18, "T3") + Tok(0x0D, 0x93) + Tok(0x11, 0x81),
         R"({"message_type": "m-acknowledge-ind", "transaction_id": "T3", "mms_version": "1.3"})"},
        {"m-delivery-ind",
         Tok(0x0C, 0x86) + Tok(0x0D, 0x93) + Txt(0x0B, "msg-1") + Txt(0x17, "+15550002/TYPE=PLMN") +
             Long(0x05, 1714558200) + Tok(0x15, 0x81),
         R"({"message_type": "m-delivery-ind", "mms_version": "1.3", "message_id": "msg-1",
             "to": ["+15550002/TYPE=PLMN"], "date": 1714558200, "status": "Retrieved"})"},
        {"m-read-rec-ind",
         Tok(0x0C, 0x87) + Tok(0x0D, 0x93) + Txt(0x0B, "msg-1") + Txt(0x17, "+15550001/TYPE=PLMN") + kInsertAddress +
             Long(0x05, 1714558200) + Tok(0x1B, 0x80),
         R"({"message_type": "m-read-rec-ind", "mms_version": "1.3", "message_id": "msg-1",
             "to": ["+15550001/TYPE=PLMN"], "from": "", "date": 1714558200, "status": "Read"})"},
        {"m-read-orig-ind",
         Tok(0x0C, 0x88) + Tok(0x0D, 0x93) + Txt(0x0B, "msg-1") + Txt(0x17, "+15550001/TYPE=PLMN") +
             FromAddress("+15550002/TYPE=PLMN") + Long(0x05, 1714558200) + Tok(0x1B, 0x81),
         R"({"message_type": "m-read-orig-ind", "mms_version": "1.3", "message_id": "msg-1",
             "to": ["+15550001/TYPE=PLMN"], "from": "+15550002/TYPE=PLMN", "date": 1714558200,
             "status": "Deleted without being read"})"},
        {"m-forward-req",
         Tok(0x0C, 0x89) + Txt(0x18, "T4") + Tok(0x0D, 0x93) + Long(0x05, 1714557600) + kInsertAddress +
             Txt(0x17, "+15550005/TYPE=PLMN") + Txt(0x02, "cc@example.com") + Txt(0x01, "bcc@example.com") +
             Time(0x08, true, 86400) + Tok(0x11, 0x80) + Tok(0x06, 0x81) + Tok(0x10, 0x80) +
             Txt(0x03, "http://mmsc/m/1"),
         R"({"message_type": "m-forward-req", "transaction_id": "T4", "mms_version": "1.3", "date": 1714557600,
             "from": "", "to": ["+15550005/TYPE=PLMN"], "cc": ["cc@example.com"], "bcc": ["bcc@example.com"],
             "expiry": "+86400", "delivery_report": false, "read_report": true,
             "content_location": "http://mmsc/m/1"})"},
        {"m-forward-conf", Tok(0x0C, 0x8A) + Txt(0x18, "T4") + Tok(0x0D, 0x93) + Tok(0x12, 0x80) + Txt(0x0B, "msg-2"),
         R"({"message_type": "m-forward-conf", "transaction_id": "T4", "mms_version": "1.3", "message_id": "msg-2",
             "response_status": "Ok"})"},
    };
    return kinds;
}

// Checks the object's keys and their order, and compares it with the
// expected one, a missing key standing for null; prints what differs.
const char *const kJsonCheck =
    "import json, sys\n"
    "keys = ['message_type', 'transaction_id', 'mms_version', 'from', 'to', 'cc', 'bcc', 'subject', 'message_id',\n"
    "        'content_location', 'content_type', 'date', 'message_size', 'expiry', 'message_class', 'priority',\n"
    "        'delivery_report', 'read_report', 'response_status', 'status', 'parts']\n"
    "got = json.load(open(sys.argv[1]))\n"
    "want = json.load(open(sys.argv[2]))\n"
    "if list(got) != keys: print('keys:', list(got))\n"
    "for k in keys:\n"
    "    if got.get(k) != want.get(k): print(k, repr(got.get(k)), '!=', repr(want.get(k)))\n";

class PduCommand : public DeviceTest {
protected:
    // A path on the host, below the device's root. The pdu command is given these full paths,
    // where the package tests pass paths as the device sees them.
    std::string Path(const std::string &name) const { return device.Root() + "/" + name; }

    void Write(const std::string &name, const std::string &bytes) const
    {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before a command reads the file. Binary mode keeps them unchanged.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    // Returns the exit code and leaves both outputs in out and err, cleared first so that nothing
    // from an earlier command can satisfy a check.
    int Run(const std::string &args)
    {
        out.clear();
        err.clear();
        return RunTool(device.Root(), "tessaly pdu " + args, &out, &err);
    }

    // What the Python check printed: empty when the object is as expected.
    std::string JsonDifferences(const std::string &expected)
    {
        // Compares the output of the latest Run, so a decode --json must come directly before it.
        Write("got.json", out);
        Write("want.json", expected);
        Write("check.py", kJsonCheck);
        // Standard error is joined in, so output that is not valid JSON comes back as a Python
        // traceback and counts as a difference.
        return HostOutput("/usr/bin/python3 '" + Path("check.py") + "' '" + Path("got.json") + "' '" + Path("want.json") +
                      "' 2>&1");
    }

    std::string out, err;
};

TEST_F(PduCommand, TextShowsAPushAndItsNotificationFieldByField)
{
    // The push header is transaction 7, PDU type 6 and three octets of headers: the content type
    // BE and the application id AF 84. After the notification come a header with a textual name
    // and C5, a code shown in hex.
    const std::string push = std::string("\x07\x06\x03\xBE\xAF\x84", 6) + kNotificationInd +
                             std::string("X-Extra\0v\0", 10) + std::string("\xC5\x84", 2);
    Write("push.bin", push);
    ASSERT_EQ(Run("decode " + Path("push.bin")), 0) << err;
    // Fields appear in the order of the PDU, and an unknown one is printed raw without making the
    // command fail.
    EXPECT_EQ(out, "WSP-PDU: Push (TID 7)\n"
                   "Content-Type: application/vnd.wap.mms-message\n"
                   "X-Wap-Application-Id: x-wap-application:mms.ua\n"
                   "\n"
                   "X-Mms-Message-Type: m-notification-ind\n"
                   "X-Mms-Transaction-ID: T2\n"
                   "X-Mms-MMS-Version: 1.2\n"
                   "From: +15550001/TYPE=PLMN\n"
                   "Subject: \xC3\xA9t\xC3\xA9\n"
                   "X-Mms-Delivery-Report: Yes\n"
                   "X-Mms-Message-Class: Informational\n"
                   "X-Mms-Message-Size: 3000000000\n"
                   "X-Mms-Expiry: 2024-05-08T10:00:00Z (1715162400)\n"
                   "X-Mms-Content-Location: http://mmsc/m/1\n"
                   "X-Extra: v\n"
                   "0xc5: 0x84\n");
    EXPECT_EQ(err, "");
}

TEST_F(PduCommand, TextShowsTheBodyPartsAndBadOctets)
{
    Write("send.bin", kSendReq);
    ASSERT_EQ(Run("decode " + Path("send.bin")), 0) << err;
    EXPECT_NE(out.find("From: Insert-address-token\n"
                       "To: +15550002/TYPE=PLMN\n"
                       "To: +15550003/TYPE=PLMN\n"
                       "Cc: +15550004/TYPE=PLMN\n"
                       "Bcc: bcc@example.com\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("X-Mms-Expiry: +604800\n"), std::string::npos) << out;
    const std::string tail =
        "Content-Type: application/vnd.wap.multipart.related; type=application/smil; start=<mms.smil>\n"
        "Part 0: application/smil; Content-ID <mms.smil>; Content-Location mms.smil; 7 bytes\n"
        "Part 1: text/plain; charset=utf-8; name=a.txt; Content-Location a.txt; 5 bytes\n";
    // Without this check a shorter output would make the subtraction below wrap around, and substr
    // would throw instead of giving a readable failure.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);

    // An octet US-ASCII does not have, and a UTF-8 sequence cut short.
    Write("conf.bin", Tok(0x0C, 0x81) + Txt(0x18, "T1") + Tok(0x0D, 0x93) + Tok(0x12, 0x80) +
                          Charset(0x13, 3, "caf\xE9") + Charset(0x16, 106, "\x7F\xC3"));
    ASSERT_EQ(Run("decode " + Path("conf.bin")), 0) << err;
    // Octets that cannot be decoded are shown as a backslash, an x and two hex digits, and the
    // exit code stays 0. The quote octet 7F before the cut sequence is dropped.
    EXPECT_NE(out.find("X-Mms-Response-Text: caf\\xe9\nSubject: \\xc3\n"), std::string::npos) << out;
    ASSERT_EQ(Run("decode --json " + Path("conf.bin")), 0) << err;
    // In a raw string the two backslashes reach the JSON parser, which reads them as one. The
    // subject is thus the four characters \xc3, the same escape the text form shows.
    EXPECT_EQ(JsonDifferences(R"({"message_type": "m-send-conf", "transaction_id": "T1", "mms_version": "1.3",
                                  "subject": "\\xc3", "response_status": "Ok"})"),
              "");
}

TEST_F(PduCommand, JsonHoldsEveryKindsFieldsAndNullForTheRest)
{
    for (const KindCase &kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        Write("pdu.bin", kind.pdu);
        ASSERT_EQ(Run("decode --json " + Path("pdu.bin")), 0) << err;
        EXPECT_EQ(JsonDifferences(kind.json), "") << out;
    }
    // The PDU a push carries, without the push's own headers.
    Write("push.bin", std::string("\x01\x06\x03\xBE\xAF\x84", 6) + Kinds()[6].pdu);
    // Entry 6 is m-delivery-ind. The same expected object serves with and without the push header,
    // which proves that the header adds nothing to the JSON.
    ASSERT_EQ(Run("decode --json " + Path("push.bin")), 0) << err;
    EXPECT_EQ(JsonDifferences(Kinds()[6].json), "") << out;
}

TEST_F(PduCommand, TruncatedFileShowsWhatWasReadAndWhere)
{
    // Cut inside X-Mms-Expiry, which starts at byte 51.
    const std::string cut = kNotificationInd.substr(0, 57);
    Write("cut.bin", cut);
    EXPECT_EQ(Run("decode " + Path("cut.bin")), 1);
    EXPECT_EQ(err, "malformed at byte 51: X-Mms-Expiry: length runs past the end\n");
    EXPECT_NE(out.find("X-Mms-Message-Size: 3000000000\n"), std::string::npos) << out;
    // The broken field is left out entirely, while the fields read before it are still printed
    // although the exit code is 1.
    EXPECT_EQ(out.find("X-Mms-Expiry"), std::string::npos) << out;

    EXPECT_EQ(Run("decode --json " + Path("cut.bin")), 1);
    EXPECT_EQ(err, "malformed at byte 51: X-Mms-Expiry: length runs past the end\n");
    // The expiry and the content location behind it are not listed, so the check expects null for
    // both.
    EXPECT_EQ(JsonDifferences(R"({"message_type": "m-notification-ind", "transaction_id": "T2", "mms_version": "1.2",
                                  "from": "+15550001/TYPE=PLMN", "subject": "\u00e9t\u00e9",
                                  "message_size": 3000000000, "message_class": "Informational",
                                  "delivery_report": true})"),
              "");

    // A push whose body is cut counts from the start of the file.
    Write("push.bin", std::string("\x01\x06\x03\xBE\xAF\x84", 6) + cut);
    // The position is the six push octets plus 51. That it equals the length of the cut PDU is a
    // coincidence.
    EXPECT_EQ(Run("decode " + Path("push.bin")), 1);
    EXPECT_EQ(err, "malformed at byte 57: X-Mms-Expiry: length runs past the end\n");
}

TEST_F(PduCommand, UsageAndUnreadableFilesExitTwo)
{
    Write("junk.bin", "hello");
    EXPECT_EQ(Run("decode"), 2);
    EXPECT_EQ(Run("encode " + Path("junk.bin")), 2);
    EXPECT_EQ(Run("decode --yaml " + Path("junk.bin")), 2);
    EXPECT_EQ(Run("decode " + Path("missing.bin")), 2);
    EXPECT_EQ(err, "pdu: cannot read " + Path("missing.bin") + "\n");
    // A file that can be read but is no PDU exits with 1, as malformed input does; 2 covers wrong
    // usage and files that cannot be read. The first octet here is "h", not 8C.
    EXPECT_EQ(Run("decode " + Path("junk.bin")), 1);
    EXPECT_EQ(err, "malformed at byte 0: not an MMS PDU: X-Mms-Message-Type does not come first\n");
}
// Turns seconds since 1970 into tshark's notation, in UTC whatever the host's time zone. %e pads
// the day with a space: 1714557600 gives "May  1, 2024 10:00:00.000000000 UTC".
std::string TsharkDate(const std::string &seconds)
{
    const time_t t = time_t(std::stoll(seconds));
    tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%b %e, %Y %H:%M:%S.000000000 UTC", &utc);
    return text;
}

// The number in "2024-05-01T10:00:00Z (1714557600)".
std::string Seconds(const std::string &date)
{
    // The length leaves out both parentheses: in the example the opening one is at 21 of 33
    // characters, so 33 - 21 - 2 = 10 digits remain. A date without parentheses is returned whole.
    const size_t open = date.find('(');
    return open == std::string::npos ? date : date.substr(open + 1, date.size() - open - 2);
}

using Values = std::map<std::string, std::string>;

// Repeated fields are joined with "|", the aggregator that Tshark passes on its command line; the
// two must stay the same. The To fields of m-send-req become
// "+15550002/TYPE=PLMN|+15550003/TYPE=PLMN".
void Add(Values &values, const std::string &key, const std::string &value)
{
    std::string &slot = values[key];
    slot += (slot.empty() ? "" : "|") + value;
}

// The text form's lines as tshark names and shows the fields that hold
// texts, addresses, numbers, times and content types.
Values AsTshark(const std::string &text)
{
    // Headers found neither here nor in the branches below, such as the priority or the message
    // class, are skipped and so take no part in the comparison.
    static const std::map<std::string, std::string> kNames = {
        {"X-Mms-Transaction-ID", "mmse.transaction_id"}, {"X-Mms-MMS-Version", "mmse.mms_version"},
        {"To", "mmse.to"}, {"Cc", "mmse.cc"}, {"Bcc", "mmse.bcc"}, {"Subject", "mmse.subject"},
        {"Message-ID", "mmse.message_id"}, {"X-Mms-Content-Location", "mmse.content_location"},
        {"X-Mms-Message-Size", "mmse.message_size"}, {"X-Mms-Response-Text", "mmse.response_text"},
    };
    Values values;
    std::istringstream in(text);
    std::string line;
    // Set once a multipart Content-Type line has gone by. Part lines after it add their types,
    // giving "application/vnd.wap.multipart.related|application/smil|text/plain", while the single
    // part of a plain text body is not counted again.
    bool multipart = false;
    while (std::getline(in, line)) {
        const size_t colon = line.find(": ");
        const std::string name = line.substr(0, colon);
        const std::string value = line.substr(colon + 2);
        if (kNames.count(name))
            Add(values, kNames.at(name), value);
        else if (name == "From")
            Add(values, "mmse.from", value == "Insert-address-token" ? "<insert address>" : value);
        else if (name == "Date")
            Add(values, "mmse.date", TsharkDate(Seconds(value)));
        else if (name == "X-Mms-Expiry" && value[0] == '+')
            Add(values, "mmse.expiry.rel", value.substr(1) + ".000000000");
        else if (name == "X-Mms-Expiry")
            Add(values, "mmse.expiry.abs", TsharkDate(Seconds(value)));
        else if (name == "Content-Type" || (multipart && name.rfind("Part ", 0) == 0))
            Add(values, "wsp.header.content_type", value.substr(0, value.find(';')));
        // tshark shows the parts of a multipart body only.
        multipart = multipart || (name == "Content-Type" && value.find("multipart") != std::string::npos);
    }
    return values;
}

// Each packet's fields, by name.
std::vector<Values> Tshark(const std::string &pcap)
{
    // The order here is the order of the columns read back below. AsTshark never produces
    // _ws.malformed, so a packet that tshark finds malformed fails the comparison.
    static const char *const kFields[] = {
        "mmse.transaction_id", "mmse.mms_version",    "mmse.to",         "mmse.cc",
        "mmse.bcc",            "mmse.subject",        "mmse.message_id", "mmse.content_location",
        "mmse.message_size",   "mmse.response_text",  "mmse.from",       "mmse.date",
        "mmse.expiry.rel",     "mmse.expiry.abs",     "wsp.header.content_type", "_ws.malformed",
    };
    // occurrence=a asks for every occurrence of a field, not just one, and /t is tshark's way of
    // writing a tab.
    std::string command = "tshark -r '" + pcap + "' -T fields -E occurrence=a -E aggregator='|' -E separator=/t";
    for (const char *field : kFields)
        command += std::string(" -e ") + field;
    std::vector<Values> packets;
    std::istringstream lines(HostOutput(command + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        Values values;
        std::istringstream in(line);
        std::string value;
        for (const char *field : kFields) {
            // When the last column is empty the line ends right after a tab, and getline finds
            // nothing more to read.
            if (!std::getline(in, value, '\t'))
                break;
            // An absent field comes as an empty column. Leaving it out of the map matches
            // AsTshark, which adds a key only when the header is there.
            if (!value.empty())
                values[field] = value;
        }
        packets.push_back(values);
    }
    return packets;
}

TEST_F(PduCommand, AgreesWithTsharkOnEveryKind)
{
    if (!HaveTshark())
        GTEST_SKIP() << "tshark is not installed";
    std::vector<std::string> pdus;
    for (const KindCase &kind : Kinds())
        pdus.push_back(kind.pdu);
    Write("every.pcap", MmsPcap(pdus));
    const std::vector<Values> packets = Tshark(Path("every.pcap"));
    // Fatal, because the loop indexes packets by the position of the kind.
    ASSERT_EQ(packets.size(), Kinds().size());
    for (size_t i = 0; i < Kinds().size(); ++i) {
        const KindCase &kind = Kinds()[i];
        SCOPED_TRACE(kind.name);
        Write("pdu.bin", kind.pdu);
        ASSERT_EQ(Run("decode " + Path("pdu.bin")), 0) << err;
        Values ours = AsTshark(out);
        Values theirs = packets[i];
        // tshark 4.0 shows a text with a charset with replacement characters.
        if (kind.pdu == kNotificationInd) {
            // Erased on both sides, or the missing key alone would make the maps differ. This is
            // the one entry in Kinds() whose text carries a charset; its subject is checked in the
            // text and JSON tests.
            ours.erase("mmse.subject");
            theirs.erase("mmse.subject");
        }
        // Comparing whole maps also catches a field that only one of the two decoders reports.
        EXPECT_EQ(ours, theirs);
    }
}

}  // namespace
