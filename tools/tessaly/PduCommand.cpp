// tessaly pdu decode [--json] FILE: what an MMS PDU, bare or carried by a
// WSP push, holds, field by field as the protocol library reads it.
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "MmsPdu.h"
#include "WspPush.h"
#include "WspTables.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The octet a bare MMS PDU starts with: the message type field's code with the high bit set.
constexpr uint8_t kMessageTypeLead = 0x80 | mms::kFieldMessageType;

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", unsigned(value));
    return text;
}

std::string Number(uint64_t value)
{
    return std::to_string(value);
}

// A text's octets in UTF-8; in the text form, control characters are
// shown like bad octets so that every field keeps to its line.
std::string Utf8(const mms::EncodedText &text, bool escapeControls)
{
    const std::string utf8 = mms::ToUtf8(text, mms::BadOctet::Escape);
    if (!escapeControls)
        return utf8;
    std::string shown;
    for (char c : utf8) {
        // The cast matters where char is signed: a UTF-8 octet from 0x80 up would otherwise
        // compare as negative and be escaped, breaking non-ASCII letters.
        if (uint8_t(c) >= 0x20 && c != 0x7F) {
            shown += c;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(uint8_t(c)));
        shown += escaped;
    }
    return shown;
}

// Wraps octets that carry no charset of their own so that Utf8 can take them. The JSON callers
// leave escapeControls off, since JsonQuote does its own escaping and would double the backslashes
// of a first pass.
std::string Plain(const std::string &octets, bool escapeControls = false)
{
    return Utf8(mms::EncodedText{octets, std::nullopt}, escapeControls);
}

// Gives the UTC time with the raw count behind it, so 0 reads "1970-01-01T00:00:00Z (0)"; a count
// that cannot be shown as a date falls back to the number alone.
std::string Date(uint64_t seconds)
{
    const time_t t = time_t(seconds);
    tm utc{};
    char text[64];
    // The range test comes first so that a count above INT64_MAX, which a signed time cannot hold,
    // never reaches gmtime_r; strftime returns 0 when the text does not fit.
    if (seconds > uint64_t(INT64_MAX) || !gmtime_r(&t, &utc) ||
        !std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc))
        return Number(seconds);
    return std::string(text) + " (" + Number(seconds) + ")";
}

// A token without a known name is kept as its hex value rather than dropped, in both the text and
// the JSON output.
std::string TokenText(uint8_t field, uint8_t value)
{
    std::optional<std::string_view> name = mms::TokenName(field, value);
    return name ? std::string(*name) : Hex(value);
}

std::string VersionText(uint8_t version)
{
    // The major number sits in bits 4 to 6 and the minor in the low four; bit 7 is masked off, so
    // 0x12 and 0x92 both give "1.2".
    return std::to_string((version >> 4) & 0x07) + "." + std::to_string(version & 0x0F);
}

std::string ClassText(const mms::ClassValue &value)
{
    // A zero token means the class is held as text.
    return value.token ? TokenText(mms::kFieldMessageClass, value.token) : Plain(value.text, true);
}

// A charset number without a known name gives an empty string, which the callers take as no
// charset, so the number leaves no trace in the output.
std::string CharsetText(const wsp::ContentType &type)
{
    if (!type.charset)
        return wsp::LowerAscii(type.charsetText);
    std::optional<std::string_view> name = wsp::CharsetName(*type.charset);
    return name ? std::string(*name) : std::string();
}

// The media type and its parameters: "type; name=value; ...".
std::string ContentTypeText(const wsp::ContentType &type)
{
    std::string text = Plain(type.media, true);
    const std::string charset = CharsetText(type);
    if (!charset.empty())
        text += "; charset=" + Plain(charset, true);
    if (type.type)
        text += "; type=" + Plain(*type.type, true);
    if (type.start)
        text += "; start=" + Plain(*type.start, true);
    if (type.name)
        text += "; name=" + Plain(*type.name, true);
    for (const wsp::UntypedParameter &p : type.untyped)
        text += "; " + Plain(p.name, true) + "=" + Plain(p.value, true);
    return text;
}

std::string FieldName(const mms::HeaderField &field)
{
    if (field.code == 0)
        return Plain(field.name, true);
    std::optional<std::string_view> name = mms::FieldName(field.code);
    // Codes are held without the high bit; it is put back here, so a nameless code 0x3a shows as
    // 0xba.
    return name ? std::string(*name) : Hex(field.code | 0x80);
}

std::string TimeText(const mms::TimeValue &time)
{
    return time.relative ? "+" + Number(time.seconds) : Date(time.seconds);
}

std::string RawText(const mms::RawValue &raw)
{
    std::string text = "0x";
    for (uint8_t b : raw.octets) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", unsigned(b));
        text += digits;
    }
    return text;
}

std::string SmallValueText(uint8_t code, uint8_t value)
{
    if (code == mms::kFieldMmsVersion)
        return VersionText(value);
    return TokenText(code, value);
}

// Picks the text by the alternative the variant holds; where one alternative serves several
// fields, as uint8_t and uint64_t do, the field code decides further. Text taken from the PDU is
// escaped so that a field stays on one line.
std::string ValueText(const mms::HeaderField &field)
{
    const mms::FieldValue &v = field.value;
    if (const auto *text = std::get_if<std::string>(&v))
        return Plain(*text, true);
    if (const auto *encoded = std::get_if<mms::EncodedText>(&v))
        return Utf8(*encoded, true);
    if (const auto *from = std::get_if<mms::FromValue>(&v))
        return from->insertAddress ? "Insert-address-token" : Utf8(from->address, true);
    if (const auto *token = std::get_if<uint8_t>(&v))
        return SmallValueText(field.code, *token);
    if (const auto *value = std::get_if<mms::ClassValue>(&v))
        return ClassText(*value);
    if (const auto *number = std::get_if<uint64_t>(&v))
        return field.code == mms::kFieldDate ? Date(*number) : Number(*number);
    if (const auto *time = std::get_if<mms::TimeValue>(&v))
        return TimeText(*time);
    if (const auto *type = std::get_if<wsp::ContentType>(&v))
        return ContentTypeText(*type);
    // The last alternative is taken without a test: std::get throws std::bad_variant_access if
    // FieldValue gains an alternative that has no branch above.
    return RawText(std::get<mms::RawValue>(v));
}

void PrintPart(size_t index, const wsp::MultipartEntry &part)
{
    std::string line = "Part " + std::to_string(index) + ": " + ContentTypeText(part.type);
    if (part.contentId)
        line += "; Content-ID " + Plain(*part.contentId, true);
    if (part.contentLocation)
        line += "; Content-Location " + Plain(*part.contentLocation, true);
    line += "; " + Number(part.data.size()) + " bytes";
    std::printf("%s\n", line.c_str());
}

// Also runs on a PDU that failed partway: Decode prints before it looks at the error, so the
// fields held up to there still show.
void PrintText(const mms::DecodedPdu &decoded)
{
    for (const mms::HeaderField &field : decoded.fields)
        std::printf("%s: %s\n", FieldName(field).c_str(), ValueText(field).c_str());
    if (!decoded.parts)
        return;
    for (size_t i = 0; i < decoded.parts->size(); ++i)
        PrintPart(i, (*decoded.parts)[i]);
}

void PrintPushText(const wsp::PushPdu &push)
{
    std::string head = "WSP-PDU: " + std::string(wsp::PushTypeName(push.type));
    if (push.tid)
        head += " (TID " + std::to_string(*push.tid) + ")";
    std::printf("%s\nContent-Type: %s\n", head.c_str(), ContentTypeText(push.contentType).c_str());
    if (push.applicationCode || push.applicationText)
        std::printf("X-Wap-Application-Id: %s\n", Plain(wsp::ApplicationIdText(push), true).c_str());
    std::printf("\n");
}

std::string JsonQuote(const std::string &utf8)
{
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (uint8_t(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(uint8_t(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonString(const std::optional<std::string> &text)
{
    return text ? JsonQuote(*text) : "null";
}

std::string JsonNumber(std::optional<uint64_t> value)
{
    return value ? Number(*value) : "null";
}

// A JSON object with its keys in the order they are added, one to a line
// or all on one line.
class JsonObject {
public:
    explicit JsonObject(bool oneLine) : m_oneLine(oneLine) {}

    // The value must already be JSON, since it goes in as it stands; only the key is quoted here.
    // Keys are not checked for duplicates.
    void Add(const char *key, const std::string &json)
    {
        if (!m_body.empty())
            m_body += m_oneLine ? ", " : ",\n";
        m_body += (m_oneLine ? "" : "  ") + JsonQuote(key) + ": " + json;
    }
    std::string Text() const { return m_oneLine ? "{" + m_body + "}" : "{\n" + m_body + "\n}"; }

private:
    bool m_oneLine;
    std::string m_body;
};

std::optional<std::string> OptionalPlain(const std::optional<std::string> &octets)
{
    return octets ? std::optional(Plain(*octets)) : std::nullopt;
}

// An empty list gives null rather than an empty array, unlike JsonParts.
std::string JsonAddresses(const std::vector<mms::EncodedText> &list)
{
    if (list.empty())
        return "null";
    std::string out;
    for (const mms::EncodedText &address : list)
        out += (out.empty() ? "" : ", ") + JsonQuote(Utf8(address, false));
    return "[" + out + "]";
}

std::string JsonToken(uint8_t field, std::optional<uint8_t> token)
{
    return token ? JsonQuote(TokenText(field, *token)) : "null";
}

// An absent token matches neither comparison and ends as null in JsonToken. A token other than yes
// and no is looked up as a delivery report value, for the read report too.
std::string JsonYesNo(std::optional<uint8_t> token)
{
    if (token == mms::kYes)
        return "true";
    if (token == mms::kNo)
        return "false";
    return JsonToken(mms::kFieldDeliveryReport, token);
}

// null means there is no From value, and "" means the insert-address token stood in place of an
// address.
std::string JsonFrom(const std::optional<mms::FromValue> &from)
{
    if (!from)
        return "null";
    return JsonQuote(from->insertAddress ? std::string() : Utf8(from->address, false));
}

// The JSON type carries the distinction: a relative expiry is a string such as "+86400", an
// absolute one a plain number of seconds.
std::string JsonExpiry(const std::optional<mms::TimeValue> &expiry)
{
    if (!expiry)
        return "null";
    return expiry->relative ? JsonQuote("+" + Number(expiry->seconds)) : Number(expiry->seconds);
}

std::string JsonClass(const std::optional<mms::ClassValue> &value)
{
    if (!value)
        return "null";
    return JsonQuote(value->token ? TokenText(mms::kFieldMessageClass, value->token) : Plain(value->text));
}

std::string JsonPart(const wsp::MultipartEntry &part)
{
    const std::string charset = CharsetText(part.type);
    JsonObject object(true);
    object.Add("content_type", JsonQuote(Plain(part.type.media)));
    object.Add("content_id", JsonString(OptionalPlain(part.contentId)));
    object.Add("content_location", JsonString(OptionalPlain(part.contentLocation)));
    object.Add("name", JsonString(OptionalPlain(part.type.name)));
    object.Add("charset", charset.empty() ? "null" : JsonQuote(Plain(charset)));
    object.Add("size", Number(part.data.size()));
    return object.Text();
}

// An absent list gives null and a present but empty one gives "[]". The indents are set for the
// nesting inside the object that Json builds.
std::string JsonParts(const std::optional<std::vector<wsp::MultipartEntry>> &parts)
{
    if (!parts)
        return "null";
    std::string out;
    for (const wsp::MultipartEntry &part : *parts)
        out += (out.empty() ? "\n    " : ",\n    ") + JsonPart(part);
    return "[" + out + (out.empty() ? "]" : "\n  ]");
}

// The status fields share a key each: the response or retrieve status, the
// report status or read status.
std::string Json(const mms::DecodedPdu &decoded)
{
    const mms::Pdu &p = decoded.pdu;
    // messageType is not optional, so an empty field list is what tells that nothing was decoded;
    // without the test, the blank PDU that Decode passes for a malformed push would show a message
    // type.
    const std::optional<uint8_t> type = decoded.fields.empty() ? std::nullopt : std::optional(p.messageType);
    JsonObject o(false);
    o.Add("message_type", JsonToken(mms::kFieldMessageType, type));
    o.Add("transaction_id", JsonString(OptionalPlain(p.transactionId)));
    o.Add("mms_version", JsonString(p.version ? std::optional(VersionText(*p.version)) : std::nullopt));
    o.Add("from", JsonFrom(p.from));
    o.Add("to", JsonAddresses(p.to));
    o.Add("cc", JsonAddresses(p.cc));
    o.Add("bcc", JsonAddresses(p.bcc));
    o.Add("subject", JsonString(p.subject ? std::optional(Utf8(*p.subject, false)) : std::nullopt));
    o.Add("message_id", JsonString(OptionalPlain(p.messageId)));
    o.Add("content_location", JsonString(OptionalPlain(p.contentLocation)));
    o.Add("content_type", JsonString(p.contentType ? std::optional(Plain(p.contentType->media)) : std::nullopt));
    o.Add("date", JsonNumber(p.date));
    o.Add("message_size", JsonNumber(p.messageSize));
    o.Add("expiry", JsonExpiry(p.expiry));
    o.Add("message_class", JsonClass(p.messageClass));
    o.Add("priority", JsonToken(mms::kFieldPriority, p.priority));
    o.Add("delivery_report", JsonYesNo(p.deliveryReport));
    o.Add("read_report", JsonYesNo(p.readReport));
    // The response status wins if both are set.
    o.Add("response_status", p.responseStatus ? JsonToken(mms::kFieldResponseStatus, p.responseStatus)
                                              : JsonToken(mms::kFieldRetrieveStatus, p.retrieveStatus));
    o.Add("status", p.status ? JsonToken(mms::kFieldStatus, p.status)
                             : JsonToken(mms::kFieldReadStatus, p.readStatus));
    o.Add("parts", JsonParts(decoded.parts));
    return o.Text();
}

// An empty result means the file could not be opened or read; an empty file gives an empty vector
// instead and goes on to the decoder.
std::optional<Bytes> ReadAll(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

bool IsBareMmsPdu(const Bytes &bytes)
{
    // A connectionless push puts its PDU type second, where an MMS PDU has
    // its message type token.
    const bool pushShaped = bytes.size() >= 2 && (bytes[1] == wsp::kPduPush || bytes[1] == wsp::kPduConfirmedPush);
    return !bytes.empty() && bytes[0] == kMessageTypeLead && !pushShaped;
}

// Returns 0 when the whole PDU was decoded, 1 when it is malformed and 2 when the file cannot be
// read. Complaints go to stderr, so that stdout holds nothing but the decoded output.
int Decode(const std::string &path, bool json)
{
    std::optional<Bytes> bytes = ReadAll(path);
    if (!bytes) {
        std::fprintf(stderr, "pdu: cannot read %s\n", path.c_str());
        return 2;
    }
    // The span owns nothing, so bytes has to stay in scope while the PDU is decoded and printed.
    std::span<const uint8_t> pdu = *bytes;
    size_t base = 0;
    wsp::PushPdu push;
    if (!IsBareMmsPdu(*bytes) && wsp::LooksLikePush(*bytes)) {
        wsp::DecodeError error;
        if (!wsp::DecodePush(*bytes, push, error)) {
            // With --json a malformed push still prints an object with the full set of keys, so
            // that a reader of stdout has something to parse.
            if (json)
                std::printf("%s\n", Json(mms::DecodedPdu{}).c_str());
            std::fprintf(stderr, "malformed at byte %zu: %s\n", error.offset, error.reason.c_str());
            return 1;
        }
        if (!json)
            PrintPushText(push);
        pdu = push.body;
        // Lets positions in the body count from the start of the file: with a body at byte 20, its
        // sixth octet is byte 25.
        base = push.bodyOffset;
    }
    const mms::DecodedPdu decoded = mms::DecodePdu(pdu, base);
    if (json)
        std::printf("%s\n", Json(decoded).c_str());
    else
        PrintText(decoded);
    if (!decoded.error)
        return 0;
    std::fprintf(stderr, "malformed at byte %zu: %s\n", decoded.error->offset, decoded.error->reason.c_str());
    return 1;
}

}  // namespace

void AddPduCommand(Command &root)
{
    struct Request {
        bool json = false;
        std::string file;
    };
    // Flag and Argument are given plain pointers into this struct, which the handler reads once it
    // runs, after this function has returned. The handler's captured copy of the shared_ptr keeps
    // the struct alive; a local Request would leave the pointers dangling.
    auto request = std::make_shared<Request>();
    Command &pdu = root.Add("pdu", "reads MMS PDUs", {});
    pdu.Add("decode", "decodes an MMS PDU, or a WAP push holding one, field by field", {"[--json] FILE"},
            [request](const Command &) { return Decode(request->file, request->json); })
        .Flag("--json", "prints the fields as JSON", &request->json)
        .Argument("FILE", "the PDU, a path of the host", &request->file);
}
