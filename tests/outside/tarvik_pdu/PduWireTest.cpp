// What the writer puts on the wire, read by an independent decoder: tshark
// dissects every PDU kind, bare and inside WSP pushes, and must find no
// malformed field and the values that were encoded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "PduFixtures.h"
#include "WspPush.h"
#include "support/MmsPcap.h"
#include "support/TestDevice.h"

namespace {

// Standard error is dropped so that tool warnings cannot mix with the text parsed here. The
// redirection is appended, so in a pipeline it would cover the last command only.
std::string Output(const std::string &command)
{
    return HostOutput(command + " 2>/dev/null");
}

// A hex dump text2pcap reads, one packet per datagram.
std::string HexDump(const std::vector<wsp::Bytes> &packets)
{
    std::string dump;
    char text[32];
    for (const wsp::Bytes &packet : packets) {
        // The offset restarts at zero for each packet, which is how text2pcap knows that a new one
        // begins. A packet of 18 octets becomes a line at 000000 with sixteen of them and a line
        // at 000010 with two.
        for (size_t i = 0; i < packet.size(); ++i) {
            if (i % 16 == 0) {
                std::snprintf(text, sizeof text, "%s%06zx", i ? "\n" : "", i);
                dump += text;
            }
            std::snprintf(text, sizeof text, " %02x", unsigned(packet[i]));
            dump += text;
        }
        dump += "\n";
    }
    return dump;
}

std::string Hex(uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", unsigned(value));
    return text;
}

// Dates are compared as text, so this must match tshark's layout exactly: UTC, a day padded with a
// space by %e, and nine zero decimals, since the PDU counts whole seconds.
std::string TsharkDate(uint64_t seconds)
{
    const time_t t = time_t(seconds);
    tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%b %e, %Y %H:%M:%S.000000000 UTC", &utc);
    return text;
}

// The order matters: FieldArguments asks for the columns in this order and Dissect names column i
// after entry i. Nothing in Expectation sets _ws.malformed, so a malformed packet shows up as an
// extra key and fails the comparison.
const char *const kFields[] = {
    "mmse.message_type",       "mmse.transaction_id", "mmse.mms_version",      "mmse.date",
    "mmse.from",               "mmse.to",             "mmse.cc",               "mmse.bcc",
    "mmse.subject",            "mmse.message_class.id", "mmse.message_class.str", "mmse.expiry.abs",
    "mmse.expiry.rel",         "mmse.delivery_time.abs", "mmse.delivery_time.rel", "mmse.priority",
    "mmse.sender_visibility",  "mmse.delivery_report", "mmse.read_report",     "mmse.report_allowed",
    "mmse.message_size",       "mmse.content_location", "mmse.message_id",     "mmse.response_status",
    "mmse.response_text",      "mmse.retrieve_status", "mmse.retrieve_text",   "mmse.status",
    "mmse.read_status",        "mmse.header.string",  "wsp.header.content_type", "wsp.parameter.upart.type",
    "wsp.parameter.start",     "wsp.header.content_id", "wsp.header.content_location", "wsp.parameter.name",
    "_ws.malformed",
};

using Values = std::map<std::string, std::string>;

// Builds from a PDU the map that Dissect should return for it. Both sides leave out absent and
// empty fields, so the maps can be compared whole, and a field tshark reports unexpectedly fails
// as surely as a missing one.
class Expectation {
public:
    explicit Expectation(const mms::Pdu &pdu)
    {
        Set("mmse.message_type", Hex(pdu.messageType));
        Set("mmse.transaction_id", pdu.transactionId);
        // The major version is in bits 4 to 6 and the minor in the low four: 0x93 gives (0x93 >>
        // 4) & 7 = 1 and 3, so "1.3". A PDU without a version is expected to go out as kVersion13.
        const uint8_t version = pdu.version.value_or(mms::kVersion13);
        Set("mmse.mms_version", std::to_string((version >> 4) & 7) + "." + std::to_string(version & 0x0F));
        if (pdu.date)
            Set("mmse.date", TsharkDate(*pdu.date));
        if (pdu.from)
            Set("mmse.from", pdu.from->insertAddress ? "<insert address>" : pdu.from->address.bytes);
        Set("mmse.to", pdu.to);
        Set("mmse.cc", pdu.cc);
        Set("mmse.bcc", pdu.bcc);
        Text("mmse.subject", pdu.subject);
        // A token of zero means that the class is given as text, so at most one of the two class
        // fields is expected.
        if (pdu.messageClass && pdu.messageClass->token)
            Set("mmse.message_class.id", Hex(pdu.messageClass->token));
        if (pdu.messageClass && !pdu.messageClass->token)
            Set("mmse.message_class.str", pdu.messageClass->text);
        Time("mmse.expiry", pdu.expiry);
        Time("mmse.delivery_time", pdu.deliveryTime);
        Token("mmse.priority", pdu.priority);
        Token("mmse.sender_visibility", pdu.senderVisibility);
        Token("mmse.delivery_report", pdu.deliveryReport);
        Token("mmse.read_report", pdu.readReport);
        Token("mmse.report_allowed", pdu.reportAllowed);
        if (pdu.messageSize)
            Set("mmse.message_size", std::to_string(*pdu.messageSize));
        Set("mmse.content_location", pdu.contentLocation);
        Set("mmse.message_id", pdu.messageId);
        Token("mmse.response_status", pdu.responseStatus);
        Text("mmse.response_text", pdu.responseText);
        Token("mmse.retrieve_status", pdu.retrieveStatus);
        Text("mmse.retrieve_text", pdu.retrieveText);
        Token("mmse.status", pdu.status);
        Token("mmse.read_status", pdu.readStatus);
        // Both ids appear under the same tshark field, so they are expected as one value, the
        // application id first.
        Set("mmse.header.string", Join({pdu.applicId.value_or(""), pdu.replyApplicId.value_or("")}));
        // These values describe the parts of the fixture body, not anything read from the PDU's
        // parts. A change of the fixture's parts, their names or their order has to be repeated
        // here.
        if (pdu.contentType) {
            // The fixtures' related body: the SMIL root and the picture.
            Set("wsp.header.content_type", pdu.contentType->media + "|application/smil|image/jpeg");
            Set("wsp.parameter.upart.type", pdu.contentType->type);
            Set("wsp.parameter.start", pdu.contentType->start);
            Set("wsp.header.content_id", "\"<mms.smil>\"");
            Set("wsp.header.content_location", "mms.smil|a.jpg");
            Set("wsp.parameter.name", "a.jpg");
        }
    }

    const Values &Fields() const { return m_values; }
    // Texts with a charset: tshark 4.0 shows them with replacement
    // characters, so their octets are compared instead.
    const std::map<std::string, mms::EncodedText> &Charsets() const { return m_charsets; }

private:
    // The bar is the aggregator passed to tshark in FieldArguments, so a joined list equals a
    // field that occurs several times. Empty items are skipped and leave no stray bar.
    static std::string Join(const std::vector<std::string> &items)
    {
        std::string joined;
        for (const std::string &item : items)
            if (!item.empty())
                joined += (joined.empty() ? "" : "|") + item;
        return joined;
    }
    void Set(const std::string &key, const std::optional<std::string> &value)
    {
        if (value && !value->empty())
            m_values[key] = *value;
    }
    // Only the octets of each address are compared, not its charset. An empty list joins to an
    // empty string, which the other Set drops.
    void Set(const std::string &key, const std::vector<mms::EncodedText> &list)
    {
        std::vector<std::string> items;
        for (const mms::EncodedText &text : list)
            items.push_back(text.bytes);
        Set(key, Join(items));
    }
    // A text with a charset goes to m_charsets and stays out of Fields(), so the caller has to
    // check it separately and remove it from what tshark showed.
    void Text(const std::string &key, const std::optional<mms::EncodedText> &text)
    {
        if (text && text->charset)
            m_charsets[key] = *text;
        else if (text)
            Set(key, text->bytes);
    }
    void Token(const std::string &key, std::optional<uint8_t> token)
    {
        if (token)
            Set(key, Hex(*token));
    }
    // The form of the time picks the field as well as the layout: 3600 relative seconds are
    // expected as "3600.000000000" under .rel, while an absolute time is a date under .abs.
    void Time(const std::string &key, const std::optional<mms::TimeValue> &time)
    {
        if (time && time->relative)
            Set(key + ".rel", std::to_string(time->seconds) + ".000000000");
        else if (time)
            Set(key + ".abs", TsharkDate(time->seconds));
    }

    Values m_values;
    std::map<std::string, mms::EncodedText> m_charsets;
};

std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator))
        pieces.push_back(piece);
    // getline gives no piece for the emptiness after a last separator, so it is added here.
    // "a\t\t" reads as "a" and "", and this makes the third, keeping the count of columns right.
    if (!text.empty() && text.back() == separator)
        pieces.emplace_back();
    return pieces;
}

std::string FieldArguments()
{
    // occurrence=a prints every occurrence of a field, not just one. The quotes keep the shell
    // from taking the bar for a pipe, and /t is tshark's spelling of a tab.
    std::string arguments = " -T fields -E occurrence=a -E aggregator='|' -E separator=/t";
    for (const char *field : kFields)
        arguments += std::string(" -e ") + field;
    return arguments;
}

// Each packet's fields, by name; an absent field is left out.
std::vector<Values> Dissect(const std::string &pcap, const std::string &options = "")
{
    std::vector<Values> packets;
    // tshark prints one line per packet, with tabs even where fields are empty. The blank piece
    // Split adds after the last newline is therefore not a packet and is skipped.
    for (const std::string &line : Split(Output("tshark -r '" + pcap + "'" + options + FieldArguments()), '\n')) {
        if (line.empty())
            continue;
        const std::vector<std::string> values = Split(line, '\t');
        Values packet;
        for (size_t i = 0; i < values.size() && i < std::size(kFields); ++i)
            if (!values[i].empty())
                packet[kFields[i]] = values[i];
        packets.push_back(packet);
    }
    return packets;
}

std::vector<std::string> PdmlPackets(const std::string &pdml)
{
    std::vector<std::string> packets;
    // The closing tag is left out of each piece. If it is missing, the length passed to substr is
    // too large and is clamped to the end of the text.
    for (size_t at = pdml.find("<packet>"); at != std::string::npos; at = pdml.find("<packet>", at + 1))
        packets.push_back(pdml.substr(at, pdml.find("</packet>", at) - at));
    return packets;
}

// The octets tshark took for a field, from its PDML.
std::string PdmlValue(const std::string &packet, const std::string &field)
{
    // Finds the first element with this name, then the value attribute after it; 7 is the length
    // of value=" including the quote. An absent field gives an empty string, which the caller's
    // size check turns into a failure.
    const size_t at = packet.find("name=\"" + field + "\"");
    if (at == std::string::npos)
        return {};
    const size_t value = packet.find("value=\"", at);
    const size_t end = packet.find('"', value + 7);
    return value == std::string::npos ? std::string() : packet.substr(value + 7, end - value - 7);
}

// The hex of an Encoded-string-value's text with its charset and NUL, as
// the field's octets end.
std::string TextTail(const mms::EncodedText &text)
{
    std::string hex;
    char digits[3];
    // The NUL that ends the text on the wire is included. The cast to uint8_t matters where char
    // is signed: E9 would otherwise widen to ffffffe9 and be cut to "ff" by the small buffer.
    for (char c : text.bytes + std::string(1, '\0')) {
        std::snprintf(digits, sizeof digits, "%02x", unsigned(uint8_t(c)));
        hex += digits;
    }
    return hex;
}

class PduWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without tshark reports
        // skipped tests instead of failures.
        if (!HaveTshark())
            GTEST_SKIP() << "tshark is not installed";
    }

    void Write(const std::string &name, const std::string &bytes)
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before any tool is started on it. Binary mode keeps the octets unchanged.
        std::ofstream(device.Root() + "/" + name, std::ios::binary) << bytes;
    }

    TestDevice device;
};

TEST_F(PduWire, EveryKindDissectsToTheEncodedValues)
{
    const std::vector<PduCase> cases = EveryKind();
    std::vector<wsp::Bytes> pdus;
    for (const PduCase &c : cases)
        pdus.push_back(mms::EncodePdu(c.pdu));
    Write("every.pcap", MmsPcap(pdus));
    const std::string pcap = device.Root() + "/every.pcap";
    const std::vector<Values> packets = Dissect(pcap);
    const std::vector<std::string> pdml = PdmlPackets(Output("tshark -r '" + pcap + "' -T pdml"));
    // Both counts must match before the loop, which indexes the two lists by the position of the
    // case.
    ASSERT_EQ(packets.size(), cases.size());
    ASSERT_EQ(pdml.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Expectation expected(cases[i].pdu);
        Values seen = packets[i];
        for (const auto &[field, text] : expected.Charsets()) {
            const std::string octets = PdmlValue(pdml[i], field);
            // The octets must be longer than the tail, because the length and charset stand before
            // the text. For C3 A9 the tail is "c3a900". Testing the size first also keeps the
            // subtraction in the next operand from wrapping.
            EXPECT_TRUE(octets.size() > TextTail(text).size() &&
                        octets.compare(octets.size() - TextTail(text).size(), std::string::npos, TextTail(text)) == 0)
                << field << ": " << octets;
            // Fields() has no entry for a text with a charset, so leaving it in would fail the
            // comparison below.
            seen.erase(field);
        }
        EXPECT_EQ(seen, expected.Fields());
    }
}

TEST_F(PduWire, PushesCarryTheirPdusToTheMmsDissector)
{
    const std::vector<PduCase> cases = EveryKind();
    std::vector<wsp::Bytes> pdus;
    std::vector<wsp::Bytes> datagrams;
    // These are positions in EveryKind, and the output expected below depends on them: message
    // types 0x82, 0x86 and 0x88. The position also serves as the TID, so each line can be traced
    // to its case.
    for (size_t index : {2u, 6u, 8u}) {
        pdus.push_back(mms::EncodePdu(cases[index].pdu));
        wsp::PushPdu push;
        push.tid = uint8_t(index);
        push.contentType.media = "application/vnd.wap.mms-message";
        // The last push names the application by text and the others by code. tshark is expected
        // to print the same id for both.
        if (index == 8)
            push.applicationText = "x-wap-application:mms.ua";
        else
            push.applicationCode = wsp::kApplicationMmsUa;
        push.body = pdus.back();
        datagrams.push_back(wsp::EncodePush(push));
    }
    Write("push.txt", HexDump(datagrams));
    const std::string pcap = device.Root() + "/push.pcap";
    // text2pcap wraps each dump in a made-up UDP header with source port 9200 and destination port
    // 2948, the WAP ports by which tshark chooses its WSP dissector.
    ASSERT_EQ(std::system(("text2pcap -q -u 9200,2948 '" + device.Root() + "/push.txt' '" + pcap + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string out = Output("tshark -r '" + pcap +
                                   "' -T fields -E separator=/t -e wsp.TID -e wsp.pdu_type -e wsp.header.content_type "
                                   "-e wsp.header.x_wap_application_id -e mmse.message_type -e mmse.message_id "
                                   "-e _ws.malformed");
    // The last column is _ws.malformed, so a well-formed packet ends in a tab right before the
    // newline. The first PDU has no message id, which leaves one more empty column.
    EXPECT_EQ(out, "0x02\t0x06\tapplication/vnd.wap.mms-message\tx-wap-application:mms.ua\t0x82\t\t\n"
                   "0x06\t0x06\tapplication/vnd.wap.mms-message\tx-wap-application:mms.ua\t0x86\tmsg-0001@mmsc\t\n"
                   "0x08\t0x06\tapplication/vnd.wap.mms-message\tx-wap-application:mms.ua\t0x88\tmsg-0001@mmsc\t\n");
    // The PDUs inside read as they do bare.
    const std::vector<Values> packets = Dissect(pcap);
    ASSERT_EQ(packets.size(), 3u);
    for (size_t i = 0; i < packets.size(); ++i) {
        Values mmse;
        // rfind with position 0 tests for a prefix. The fields of the push itself are dropped on
        // this side and the body's WSP fields on the other, leaving the MMS headers to compare.
        for (const auto &[field, value] : packets[i])
            if (field.rfind("mmse.", 0) == 0)
                mmse[field] = value;
        // The expectation comes from decoding the encoded octets again, so this compares our own
        // decoder with tshark. Charsets() is not consulted here, so these cases should carry no
        // text with a charset.
        Values expected = Expectation(mms::DecodePdu(pdus[i]).pdu).Fields();
        std::erase_if(expected, [](const auto &entry) { return entry.first.rfind("mmse.", 0) != 0; });
        EXPECT_EQ(mmse, expected) << i;
    }
}

}  // namespace
