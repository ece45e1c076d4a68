/*
 * Turns the value part of one MMS header field into a typed FieldValue and back. When reading, the
 * field code picks a grammar, the grammar picks a method of ValueReader, and that method works on
 * the caller's decoder and leaves a reason when it fails. A value with a length in front is cut
 * into a decoder of its own, so that what is read inside it cannot reach the next field. When
 * writing, such a value is built in a separate encoder first, because its length has to go out
 * before it. The field code itself is the caller's business in both directions.
 */
#include "MmsFields.h"

namespace mms {

namespace {

constexpr uint8_t kMajorVersion = 1;
// The longest length one octet can state by itself; a long integer starts with such an octet, from
// 1 to 30.
constexpr uint8_t kShortLengthMax = 30;

enum class Grammar { Other, Text, Encoded, From, Token, Version, Class, Long, Time, ContentType };

// Takes the code without its top bit. A field left out of the switch still decodes through Other,
// but then as a bare octet, a text or raw octets, whichever its first octet suggests.
Grammar GrammarOf(uint8_t code)
{
    switch (code) {
    case kFieldTransactionId:
    case kFieldMessageId:
    case kFieldContentLocation:
    case kFieldApplicId:
    case kFieldReplyApplicId:
    case kFieldAuxApplicInfo:
        return Grammar::Text;
    case kFieldTo:
    case kFieldCc:
    case kFieldBcc:
    case kFieldSubject:
    case kFieldResponseText:
    case kFieldRetrieveText:
        return Grammar::Encoded;
    case kFieldFrom:
        return Grammar::From;
    case kFieldMessageType:
    case kFieldDeliveryReport:
    case kFieldReadReport:
    case kFieldReportAllowed:
    case kFieldPriority:
    case kFieldSenderVisibility:
    case kFieldResponseStatus:
    case kFieldRetrieveStatus:
    case kFieldStatus:
    case kFieldReadStatus:
        return Grammar::Token;
    case kFieldMmsVersion:
        return Grammar::Version;
    case kFieldMessageClass:
        return Grammar::Class;
    case kFieldDate:
    case kFieldMessageSize:
        return Grammar::Long;
    case kFieldExpiry:
    case kFieldDeliveryTime:
        return Grammar::Time;
    case kFieldContentType:
        return Grammar::ContentType;
    default:
        return Grammar::Other;
    }
}

// Keeps the reason of the first failure of one field's value.
class ValueReader {
public:
    // Both references must outlive the reader. The reason is written only on failure, so after a
    // success it holds whatever the caller had in it.
    ValueReader(wsp::Decoder &in, std::string &reason) : m_in(in), m_reason(reason) {}

    std::optional<FieldValue> Read(uint8_t code);

private:
    template <typename T> std::optional<T> Fail(const char *why)
    {
        m_reason = why;
        return std::nullopt;
    }

    // Looks at the first octet without consuming it, so the method that asked can still hand the
    // whole value to another one. It also keeps "value missing" apart from a value that is there
    // but malformed.
    std::optional<uint8_t> Lead(wsp::Decoder &in) { return in.Peek() ? in.Peek() : Fail<uint8_t>("value missing"); }
    std::optional<wsp::Decoder> LengthValue(wsp::Decoder &in);
    std::optional<std::string> Text(wsp::Decoder &in);
    std::optional<EncodedText> Encoded(wsp::Decoder &in);
    std::optional<std::string> WideText(wsp::Decoder &in);
    std::optional<FromValue> From();
    std::optional<uint8_t> Token();
    std::optional<uint8_t> Version();
    std::optional<ClassValue> Class();
    std::optional<uint64_t> Long(wsp::Decoder &in);
    std::optional<TimeValue> Time();
    std::optional<wsp::ContentType> ContentType();
    std::optional<FieldValue> Other();

    wsp::Decoder &m_in;
    std::string &m_reason;
};

// Yields a decoder over just the octets the length covers. Callers may stop before its end, as
// From does after the insert token, and the next field is still looked for behind the whole value.
std::optional<wsp::Decoder> ValueReader::LengthValue(wsp::Decoder &in)
{
    if (!Lead(in))
        return std::nullopt;
    std::optional<uint32_t> length = in.ValueLength();
    if (!length)
        return Fail<wsp::Decoder>("bad value length");
    std::optional<wsp::Decoder> value = in.Sub(*length);
    return value ? value : Fail<wsp::Decoder>("length runs past the end");
}

std::optional<std::string> ValueReader::Text(wsp::Decoder &in)
{
    if (!Lead(in))
        return std::nullopt;
    std::optional<std::string> text = in.TextString();
    return text ? text : Fail<std::string>("text runs past the end");
}

// A text of 16-bit units may hold NUL octets: it takes the rest of its
// value, less the terminator. Its Quote is there only before an octet of
// 0x80 or more, as the writer puts it.
std::optional<std::string> ValueReader::WideText(wsp::Decoder &in)
{
    // Asks for exactly what remains, which cannot be too much, so the result is dereferenced
    // unchecked.
    std::span<const uint8_t> rest = *in.Take(in.Remaining());
    // A quote octet before a smaller one is half of a character and stays: 7F 4E is one 16-bit
    // unit, while 7F 8A 9E is a quote and the unit 8A9E.
    if (rest.size() >= 2 && rest[0] == wsp::kTextQuote && rest[1] >= 0x80)
        rest = rest.subspan(1);
    if (rest.empty() || rest.back() != 0)
        return Fail<std::string>("text without its end");
    rest = rest.first(rest.size() - 1);
    // Some texts end in a 16-bit NUL. 00 41 00 00 is 00 41 00 after the first cut, an odd size
    // ending in zero, so one more octet goes; 00 41 00 is already even after the first cut and
    // keeps both octets of its unit.
    if (rest.size() % 2 == 1 && rest.back() == 0)
        rest = rest.first(rest.size() - 1);
    return std::string(rest.begin(), rest.end());
}

std::optional<EncodedText> ValueReader::Encoded(wsp::Decoder &in)
{
    std::optional<uint8_t> lead = Lead(in);
    if (!lead)
        return std::nullopt;
    // Zero is the terminator of an empty text, and an octet above the length quote cannot start a
    // length, so both mean a bare text without a charset. What lies between opens the form with a
    // length and a charset.
    if (*lead == 0 || *lead > wsp::kLengthQuote) {
        std::optional<std::string> text = Text(in);
        if (!text)
            return std::nullopt;
        return EncodedText{std::move(*text), std::nullopt};
    }
    std::optional<wsp::Decoder> value = LengthValue(in);
    if (!value)
        return std::nullopt;
    std::optional<uint32_t> charset = value->IntegerValue();
    if (!charset)
        return Fail<EncodedText>("bad charset");
    // A narrow text ends at its first NUL, which would cut a 16-bit one short: 00 41 begins with a
    // NUL. The charset therefore has to be read before the text.
    std::optional<std::string> text = IsWideCharset(*charset) ? WideText(*value) : Text(*value);
    if (!text)
        return std::nullopt;
    return EncodedText{std::move(*text), *charset};
}

// The address, when present, is an encoded string inside the outer length and may carry a length
// and charset of its own.
std::optional<FromValue> ValueReader::From()
{
    std::optional<wsp::Decoder> value = LengthValue(m_in);
    if (!value)
        return std::nullopt;
    std::optional<uint8_t> token = value->Octet();
    // An empty value gives no token, which equals neither constant, so a length of 0 ends as "bad
    // address token".
    if (token == kInsertAddressToken)
        return FromValue{true, {}};
    if (token != kAddressPresentToken)
        return Fail<FromValue>("bad address token");
    std::optional<EncodedText> address = Encoded(*value);
    if (!address)
        return std::nullopt;
    return FromValue{false, std::move(*address)};
}

// Checks only that the top bit is set and returns the octet with that bit. A token without a name
// in its field's table is still accepted here, though the PDU writer would leave it out.
std::optional<uint8_t> ValueReader::Token()
{
    std::optional<uint8_t> lead = Lead(m_in);
    if (!lead)
        return std::nullopt;
    if (*lead < 0x80)
        return Fail<uint8_t>("bad token");
    return m_in.Octet();
}

// Every 1.x version is read; the writer's own is 1.3.
std::optional<uint8_t> ValueReader::Version()
{
    std::optional<uint8_t> version = Token();
    if (!version)
        return std::nullopt;
    // The major version sits in bits 4 to 6 under the top bit: 0x93 >> 4 is 9, and 9 & 7 is 1, so
    // it passes; 0xA0 gives 2 and is refused.
    if (((*version >> 4) & 0x07) != kMajorVersion)
        return Fail<uint8_t>("unsupported MMS version");
    return version;
}

std::optional<ClassValue> ValueReader::Class()
{
    std::optional<uint8_t> lead = Lead(m_in);
    if (!lead)
        return std::nullopt;
    if (*lead >= 0x80)
        return ClassValue{*m_in.Octet(), {}};
    // A leading zero also ends here, so an empty class text is refused; in ClassValue, token 0
    // means that the text counts.
    if (*lead < 32)
        return Fail<ClassValue>("bad class");
    std::optional<std::string> text = Text(m_in);
    if (!text)
        return std::nullopt;
    return ClassValue{0, std::move(*text)};
}

std::optional<uint64_t> ValueReader::Long(wsp::Decoder &in)
{
    std::optional<uint8_t> lead = Lead(in);
    if (!lead)
        return std::nullopt;
    // Remaining still counts the length octet, hence >=: a lead of 4 needs 5 octets in all, and
    // with 4 left one octet of the number is missing. The test only gives this case its own
    // reason; other leads are left to LongInteger64.
    if (*lead >= 1 && *lead <= kShortLengthMax && *lead >= in.Remaining())
        return Fail<uint64_t>("length runs past the end");
    std::optional<uint64_t> value = in.LongInteger64();
    return value ? value : Fail<uint64_t>("bad long integer");
}

std::optional<TimeValue> ValueReader::Time()
{
    std::optional<wsp::Decoder> value = LengthValue(m_in);
    if (!value)
        return std::nullopt;
    std::optional<uint8_t> token = value->Octet();
    if (token == kAbsoluteToken) {
        std::optional<uint64_t> date = Long(*value);
        if (!date)
            return std::nullopt;
        return TimeValue{false, *date};
    }
    if (token != kRelativeToken)
        return Fail<TimeValue>("bad time token");
    // Delta-seconds: a long integer, though a short one is taken too.
    std::optional<uint8_t> lead = Lead(*value);
    if (!lead)
        return std::nullopt;
    // The first octet tells the two forms apart: 85 is the short integer 5, while 02 0E 10 is a
    // long integer of two octets, 3600.
    std::optional<uint64_t> seconds = *lead >= 0x80 ? value->IntegerValue64() : Long(*value);
    if (!seconds)
        return std::nullopt;
    return TimeValue{true, *seconds};
}

std::optional<wsp::ContentType> ValueReader::ContentType()
{
    if (!Lead(m_in))
        return std::nullopt;
    std::optional<wsp::ContentType> type = wsp::DecodeContentType(m_in);
    return type ? type : Fail<wsp::ContentType>("bad content type");
}

// A value of a field without a grammar here, read by its first octet: a
// short integer, a text, or a length and that many octets.
std::optional<FieldValue> ValueReader::Other()
{
    std::optional<uint8_t> lead = Lead(m_in);
    if (!lead)
        return std::nullopt;
    // The octet keeps its top bit, as tokens do, so a short integer 1 is stored as 0x81.
    if (*lead >= 0x80)
        return FieldValue(*m_in.Octet());
    if (*lead >= 32)
        return Text(m_in);
    std::optional<wsp::Decoder> value = LengthValue(m_in);
    if (!value)
        return std::nullopt;
    std::span<const uint8_t> octets = *value->Take(value->Remaining());
    return FieldValue(RawValue{Bytes(octets.begin(), octets.end())});
}

// Lifts a typed result into the variant. The alternative is the exact type T, uint8_t for a token
// and uint64_t for a date, and the PDU reader later picks the value out by that same type.
template <typename T> std::optional<FieldValue> Wrap(std::optional<T> value)
{
    if (!value)
        return std::nullopt;
    return FieldValue(std::move(*value));
}

// The type each grammar yields must match the member of Pdu that the field is stored in; on a
// mismatch the value is dropped from the record without an error.
std::optional<FieldValue> ValueReader::Read(uint8_t code)
{
    switch (GrammarOf(code)) {
    case Grammar::Text:
        return Wrap(Text(m_in));
    case Grammar::Encoded:
        return Wrap(Encoded(m_in));
    case Grammar::From:
        return Wrap(From());
    case Grammar::Token:
        return Wrap(Token());
    case Grammar::Version:
        return Wrap(Version());
    case Grammar::Class:
        return Wrap(Class());
    case Grammar::Long:
        return Wrap(Long(m_in));
    case Grammar::Time:
        return Wrap(Time());
    case Grammar::ContentType:
        return Wrap(ContentType());
    case Grammar::Other:
        break;
    }
    return Other();
}

// The counterpart of Text and WideText: a 16-bit text may hold NULs, so it is appended by its size
// and closed with one zero octet instead of going through TextString.
void PutText(wsp::Encoder &out, const EncodedText &text)
{
    if (!text.charset || !IsWideCharset(*text.charset)) {
        out.TextString(text.bytes);
        return;
    }
    // The cast matters where char is signed, since 0x8A would then be negative and never reach
    // 0x80. The quote added here is the one WideText strips.
    if (!text.bytes.empty() && uint8_t(text.bytes.front()) >= 0x80)
        out.Octet(wsp::kTextQuote);
    out.Append({reinterpret_cast<const uint8_t *>(text.bytes.data()), text.bytes.size()});
    out.Octet(0);
}

// Value-length, then what body holds.
void PutWithLength(wsp::Encoder &out, const wsp::Encoder &body)
{
    out.ValueLength(uint32_t(body.Size()));
    out.Append(body.Data());
}

}  // namespace

// Without a charset the text goes out bare, with no length, which Encoded recognizes by its first
// octet.
void EncodeEncodedText(wsp::Encoder &out, const EncodedText &text)
{
    if (!text.charset) {
        out.TextString(text.bytes);
        return;
    }
    wsp::Encoder body;
    body.IntegerValue(*text.charset);
    PutText(body, text);
    PutWithLength(out, body);
}

void EncodeFrom(wsp::Encoder &out, const FromValue &from)
{
    wsp::Encoder body;
    if (from.insertAddress) {
        body.Octet(kInsertAddressToken);
    } else {
        body.Octet(kAddressPresentToken);
        EncodeEncodedText(body, from.address);
    }
    PutWithLength(out, body);
}

// Seconds are written as a long integer even when small; the short form is only accepted when
// reading.
void EncodeTime(wsp::Encoder &out, const TimeValue &time)
{
    wsp::Encoder body;
    body.Octet(time.relative ? kRelativeToken : kAbsoluteToken);
    body.LongInteger64(time.seconds);
    PutWithLength(out, body);
}

// Does not check the token or the text; an empty text written here would be refused by the reader,
// so the caller has to filter it out first.
void EncodeClass(wsp::Encoder &out, const ClassValue &value)
{
    if (value.token)
        out.Octet(value.token);
    else
        out.TokenText(value.text);
}

// The reader lives for this one call. After a failure the decoder may stand in the middle of the
// value, so the caller cannot go on with the next field.
std::optional<FieldValue> DecodeFieldValue(uint8_t code, wsp::Decoder &in, std::string &reason)
{
    return ValueReader(in, reason).Read(code);
}

}  // namespace mms
