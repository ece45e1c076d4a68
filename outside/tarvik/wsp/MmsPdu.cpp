/*
 * Converts whole MMS PDUs between octets and the Pdu record. Writing puts the message type first,
 * then walks a table of field codes chosen by that type, and FieldWriter emits each field the
 * record can fill. Reading starts from the message type too, then takes one field at a time, keeps
 * it in the list of fields and moves its value into the record, until the content type hands the
 * rest of the input to the body. The first failure stops the reading and is reported with its
 * offset, next to what was read before it.
 */
#include "MmsPdu.h"

#include <cstdio>
#include <span>

#include "MmsFields.h"

namespace mms {

namespace {

// The fields after X-Mms-Message-Type of each kind, in the standard's order.
constexpr uint8_t kSendReqFields[] = {
    kFieldTransactionId, kFieldMmsVersion,  kFieldDate,         kFieldFrom,           kFieldTo,
    kFieldCc,            kFieldBcc,         kFieldSubject,      kFieldMessageClass,   kFieldExpiry,
    kFieldDeliveryTime,  kFieldPriority,    kFieldSenderVisibility, kFieldDeliveryReport, kFieldReadReport,
    kFieldApplicId,      kFieldReplyApplicId, kFieldContentType,
};
// Shared by the answers to a send and to a forward. The order of a table is the order on the wire.
constexpr uint8_t kConfFields[] = {
    kFieldTransactionId, kFieldMmsVersion, kFieldResponseStatus, kFieldResponseText, kFieldMessageId,
};
constexpr uint8_t kNotificationIndFields[] = {
    kFieldTransactionId, kFieldMmsVersion, kFieldFrom,   kFieldSubject,         kFieldDeliveryReport,
    kFieldMessageClass,  kFieldMessageSize, kFieldExpiry, kFieldContentLocation, kFieldApplicId,
    kFieldReplyApplicId,
};
constexpr uint8_t kNotifyRespIndFields[] = {
    kFieldTransactionId, kFieldMmsVersion, kFieldStatus, kFieldReportAllowed,
};
// The content type has to stay last in a table that has it, because writing it also writes the
// body, and a reader takes whatever follows as body.
constexpr uint8_t kRetrieveConfFields[] = {
    kFieldTransactionId, kFieldMmsVersion,   kFieldMessageId,      kFieldDate,           kFieldFrom,
    kFieldTo,            kFieldCc,           kFieldSubject,        kFieldMessageClass,   kFieldPriority,
    kFieldDeliveryReport, kFieldReadReport,  kFieldRetrieveStatus, kFieldRetrieveText,   kFieldApplicId,
    kFieldReplyApplicId, kFieldContentType,
};
constexpr uint8_t kAcknowledgeIndFields[] = {kFieldTransactionId, kFieldMmsVersion, kFieldReportAllowed};
// Has no transaction id, so one set in the record is not written; the read reports below are the
// same in this.
constexpr uint8_t kDeliveryIndFields[] = {kFieldMmsVersion, kFieldMessageId, kFieldTo, kFieldDate, kFieldStatus};
constexpr uint8_t kReadReportFields[] = {
    kFieldMmsVersion, kFieldMessageId, kFieldTo, kFieldFrom, kFieldDate, kFieldReadStatus,
};
// Names the message by its content location and lists no content type, so a body in the record is
// not written.
constexpr uint8_t kForwardReqFields[] = {
    kFieldTransactionId, kFieldMmsVersion,   kFieldDate,           kFieldFrom,           kFieldTo,
    kFieldCc,            kFieldBcc,          kFieldExpiry,         kFieldDeliveryTime,   kFieldReportAllowed,
    kFieldDeliveryReport, kFieldReadReport,  kFieldContentLocation,
};
// A kind outside the MM1 transactions gets every field it holds.
constexpr uint8_t kAnyFields[] = {
    kFieldTransactionId,  kFieldMmsVersion,   kFieldMessageId,      kFieldDate,          kFieldFrom,
    kFieldTo,             kFieldCc,           kFieldBcc,            kFieldSubject,       kFieldMessageClass,
    kFieldMessageSize,    kFieldExpiry,       kFieldDeliveryTime,   kFieldPriority,      kFieldSenderVisibility,
    kFieldDeliveryReport, kFieldReadReport,   kFieldReportAllowed,  kFieldStatus,        kFieldReadStatus,
    kFieldResponseStatus, kFieldResponseText, kFieldRetrieveStatus, kFieldRetrieveText,  kFieldContentLocation,
    kFieldApplicId,       kFieldReplyApplicId, kFieldContentType,
};

// The spans point at constants of static storage, so they stay valid after the return.
std::span<const uint8_t> FieldsOf(uint8_t messageType)
{
    switch (messageType) {
    case kSendReq:
        return kSendReqFields;
    case kSendConf:
    case kForwardConf:
        return kConfFields;
    case kNotificationInd:
        return kNotificationIndFields;
    case kNotifyRespInd:
        return kNotifyRespIndFields;
    case kRetrieveConf:
        return kRetrieveConfFields;
    case kAcknowledgeInd:
        return kAcknowledgeIndFields;
    case kDeliveryInd:
        return kDeliveryIndFields;
    case kReadRecInd:
    case kReadOrigInd:
        return kReadReportFields;
    case kForwardReq:
        return kForwardReqFields;
    default:
        return kAnyFields;
    }
}

// Writes single fields of one record into one encoder. Each method decides whether the field can
// be written before it puts the head, since a head without a value would make a reader take the
// next field's code for the value.
class FieldWriter {
public:
    FieldWriter(const Pdu &pdu, wsp::Encoder &out) : m_pdu(pdu), m_out(out) {}

    void Write(uint8_t code);

private:
    // Sets the top bit that marks a well-known field: code 0x18 goes out as 0x98.
    void Head(uint8_t code) { m_out.ShortInteger(code); }
    void Text(uint8_t code, const std::optional<std::string> &text);
    void Encoded(uint8_t code, const std::optional<EncodedText> &text);
    void Addresses(uint8_t code, const std::vector<EncodedText> &list);
    void Token(uint8_t code, std::optional<uint8_t> token);
    void Long(uint8_t code, std::optional<uint64_t> value);
    void Time(uint8_t code, const std::optional<TimeValue> &time);
    void From();
    void Class();
    void Body();

    const Pdu &m_pdu;
    wsp::Encoder &m_out;
};

// Only a missing value is skipped; a present but empty string is written as a field with an empty
// text.
void FieldWriter::Text(uint8_t code, const std::optional<std::string> &text)
{
    if (!text)
        return;
    Head(code);
    m_out.TextString(*text);
}

void FieldWriter::Encoded(uint8_t code, const std::optional<EncodedText> &text)
{
    if (!text)
        return;
    Head(code);
    EncodeEncodedText(m_out, *text);
}

// Writes one field per address, in list order, which is how the reader collects them again; an
// empty list writes nothing.
void FieldWriter::Addresses(uint8_t code, const std::vector<EncodedText> &list)
{
    for (const EncodedText &address : list)
        Encoded(code, address);
}

// The field code is needed for the check as well, as the name of a token is looked up per field.
void FieldWriter::Token(uint8_t code, std::optional<uint8_t> token)
{
    if (!token || !TokenName(code, *token))
        return;
    Head(code);
    m_out.Octet(*token);
}

void FieldWriter::Long(uint8_t code, std::optional<uint64_t> value)
{
    if (!value)
        return;
    Head(code);
    m_out.LongInteger64(*value);
}

void FieldWriter::Time(uint8_t code, const std::optional<TimeValue> &time)
{
    if (!time)
        return;
    Head(code);
    EncodeTime(m_out, *time);
}

void FieldWriter::From()
{
    if (!m_pdu.from)
        return;
    Head(kFieldFrom);
    EncodeFrom(m_out, *m_pdu.from);
}

void FieldWriter::Class()
{
    const std::optional<ClassValue> &value = m_pdu.messageClass;
    if (!value)
        return;
    // A token must have a name in the class table. With token 0 the text must not be empty,
    // because the reader refuses a class that starts with a zero octet.
    if (value->token ? !TokenName(kFieldMessageClass, value->token) : value->text.empty())
        return;
    Head(kFieldMessageClass);
    EncodeClass(m_out, *value);
}

// The body is written straight after the content type, without a length, and runs to the end of
// the PDU. A body without a content type is not written.
void FieldWriter::Body()
{
    if (!m_pdu.contentType)
        return;
    Head(kFieldContentType);
    wsp::EncodeContentType(m_out, *m_pdu.contentType);
    m_out.Append(m_pdu.body);
}

// The code alone selects the member, so a field added to a table also needs a case here, or it is
// silently left out.
void FieldWriter::Write(uint8_t code)
{
    const Pdu &p = m_pdu;
    switch (code) {
    case kFieldTransactionId:
        return Text(code, p.transactionId);
    case kFieldMmsVersion:
        Head(code);
        // Unlike the other fields, the version is written even when the record has none. A given
        // one goes out as it is, with no check of its major number.
        return m_out.Octet(p.version.value_or(kVersion13));
    case kFieldMessageId:
        return Text(code, p.messageId);
    case kFieldDate:
        return Long(code, p.date);
    case kFieldFrom:
        return From();
    case kFieldTo:
        return Addresses(code, p.to);
    case kFieldCc:
        return Addresses(code, p.cc);
    case kFieldBcc:
        return Addresses(code, p.bcc);
    case kFieldSubject:
        return Encoded(code, p.subject);
    case kFieldMessageClass:
        return Class();
    case kFieldMessageSize:
        return Long(code, p.messageSize);
    case kFieldExpiry:
        return Time(code, p.expiry);
    case kFieldDeliveryTime:
        return Time(code, p.deliveryTime);
    case kFieldPriority:
        return Token(code, p.priority);
    case kFieldSenderVisibility:
        return Token(code, p.senderVisibility);
    case kFieldDeliveryReport:
        return Token(code, p.deliveryReport);
    case kFieldReadReport:
        return Token(code, p.readReport);
    case kFieldReportAllowed:
        return Token(code, p.reportAllowed);
    case kFieldStatus:
        return Token(code, p.status);
    case kFieldReadStatus:
        return Token(code, p.readStatus);
    case kFieldResponseStatus:
        return Token(code, p.responseStatus);
    case kFieldResponseText:
        return Encoded(code, p.responseText);
    case kFieldRetrieveStatus:
        return Token(code, p.retrieveStatus);
    case kFieldRetrieveText:
        return Encoded(code, p.retrieveText);
    case kFieldContentLocation:
        return Text(code, p.contentLocation);
    case kFieldApplicId:
        return Text(code, p.applicId);
    case kFieldReplyApplicId:
        return Text(code, p.replyApplicId);
    case kFieldContentType:
        return Body();
    default:
        return;
    }
}

// Stores the value only if the variant holds exactly T; otherwise the target keeps what it had.
// The value is moved from, so a caller that still needs it must copy it first.
template <typename T> void Take(std::optional<T> &target, FieldValue &value)
{
    if (T *v = std::get_if<T>(&value))
        target = std::move(*v);
}

template <typename T> void Append(std::vector<T> &list, FieldValue &value)
{
    if (T *v = std::get_if<T>(&value))
        list.push_back(std::move(*v));
}

// Puts a field read into the record; a later field of one kind replaces an
// earlier one, address fields add up.
void Apply(HeaderField field, Pdu &pdu)
{
    FieldValue &v = field.value;
    switch (field.code) {
    case kFieldMessageType:
        // std::get throws on another type, but the message type is read by the token grammar,
        // which yields a uint8_t or fails before this point.
        pdu.messageType = std::get<uint8_t>(v);
        return;
    case kFieldMmsVersion:
        return Take(pdu.version, v);
    case kFieldTransactionId:
        return Take(pdu.transactionId, v);
    case kFieldMessageId:
        return Take(pdu.messageId, v);
    case kFieldDate:
        return Take(pdu.date, v);
    case kFieldFrom:
        return Take(pdu.from, v);
    case kFieldTo:
        return Append(pdu.to, v);
    case kFieldCc:
        return Append(pdu.cc, v);
    case kFieldBcc:
        return Append(pdu.bcc, v);
    case kFieldSubject:
        return Take(pdu.subject, v);
    case kFieldMessageClass:
        return Take(pdu.messageClass, v);
    case kFieldMessageSize:
        return Take(pdu.messageSize, v);
    case kFieldExpiry:
        return Take(pdu.expiry, v);
    case kFieldDeliveryTime:
        return Take(pdu.deliveryTime, v);
    case kFieldPriority:
        return Take(pdu.priority, v);
    case kFieldSenderVisibility:
        return Take(pdu.senderVisibility, v);
    case kFieldDeliveryReport:
        return Take(pdu.deliveryReport, v);
    case kFieldReadReport:
        return Take(pdu.readReport, v);
    case kFieldReportAllowed:
        return Take(pdu.reportAllowed, v);
    case kFieldStatus:
        return Take(pdu.status, v);
    case kFieldReadStatus:
        return Take(pdu.readStatus, v);
    case kFieldResponseStatus:
        return Take(pdu.responseStatus, v);
    case kFieldResponseText:
        return Take(pdu.responseText, v);
    case kFieldRetrieveStatus:
        return Take(pdu.retrieveStatus, v);
    case kFieldRetrieveText:
        return Take(pdu.retrieveText, v);
    case kFieldContentLocation:
        return Take(pdu.contentLocation, v);
    case kFieldApplicId:
        return Take(pdu.applicId, v);
    case kFieldReplyApplicId:
        return Take(pdu.replyApplicId, v);
    case kFieldContentType:
        return Take(pdu.contentType, v);
    // Named headers and fields without a member, such as kFieldAuxApplicInfo, do not enter the
    // record; they are found only in the list of fields.
    default:
        return;
    }
}

// The label of a field in an error text. It is empty when reading failed before a code or a name
// was known.
std::string NameOf(const HeaderField &field)
{
    if (field.code == 0)
        return field.name;
    if (std::optional<std::string_view> name = FieldName(field.code))
        return std::string(*name);
    char code[8];
    // An unknown code is shown as it stood on the wire, with its top bit: 0x3F becomes "0xbf",
    // which fits the buffer with its terminator.
    std::snprintf(code, sizeof code, "0x%02x", unsigned(field.code | 0x80));
    return code;
}

// An application header: a Token-text name and a Text-string value.
std::optional<FieldValue> ReadNamedHeader(wsp::Decoder &in, HeaderField &field, std::string &reason)
{
    std::optional<std::string> name = in.TextString();
    if (!name) {
        reason = "header name runs past the end";
        return std::nullopt;
    }
    // Stored before the value is read, so that an error in the value can still name the header.
    field.name = std::move(*name);
    if (in.AtEnd()) {
        reason = "value missing";
        return std::nullopt;
    }
    std::optional<std::string> text = in.TextString();
    if (!text) {
        reason = "text runs past the end";
        return std::nullopt;
    }
    return FieldValue(std::move(*text));
}

// One field at the decoder's position: a well-known one by its code, or an
// application header.
bool ReadField(wsp::Decoder &in, HeaderField &field, std::string &reason)
{
    // Needs at least one octet left; the loop in Read makes sure of that.
    const uint8_t lead = *in.Peek();
    std::optional<FieldValue> value;
    if (lead >= 0x80) {
        in.Octet();
        // Set before the value is decoded, so a failure can be reported under the field's name.
        // The mask turns 0x98 back into 0x18.
        field.code = lead & 0x7F;
        value = DecodeFieldValue(field.code, in, reason);
    } else if (lead >= 32) {
        value = ReadNamedHeader(in, field, reason);
    } else {
        // An octet below 32 starts neither a code nor a name. The length of such an item is
        // unknown, so it cannot be skipped and reading ends.
        reason = "not a header field";
    }
    if (!value)
        return false;
    field.value = std::move(*value);
    return true;
}

// Good for a single Read, which moves the result out of the reader. Positions in the decoder start
// at 0, and the base is added to them for errors and field offsets.
class PduReader {
public:
    PduReader(std::span<const uint8_t> bytes, size_t base) : m_in(bytes), m_base(base) {}

    DecodedPdu Read();

private:
    void Fail(size_t at, std::string reason) { m_out.error = DecodeError{m_base + at, std::move(reason)}; }
    void ReadBody(const wsp::ContentType &type);

    wsp::Decoder m_in;
    size_t m_base;
    DecodedPdu m_out;
};

// Called once the content type has been stored. The record gets its own copy of the body, while
// the parts refer to the caller's input and so are valid only as long as that is.
void PduReader::ReadBody(const wsp::ContentType &type)
{
    const size_t at = m_in.Position();
    std::span<const uint8_t> body = *m_in.Take(m_in.Remaining());
    m_out.pdu.body.assign(body.begin(), body.end());
    if (!IsMultipart(type)) {
        // A body of another type becomes one entry with the PDU's content type, so callers can go
        // through the parts in the same way for both kinds.
        m_out.parts = std::vector<wsp::MultipartEntry>{wsp::MultipartEntry{type, {}, {}, body}};
        return;
    }
    wsp::Decoder entries(body);
    m_out.parts = wsp::DecodeMultipart(entries);
    // The error points at the start of the body, not at the bad entry. The fields and the raw body
    // stay in the result.
    if (!m_out.parts)
        Fail(at, "bad multipart body");
}

DecodedPdu PduReader::Read()
{
    // Empty input has no first octet, compares unequal and ends with this same error.
    if (m_in.Peek() != uint8_t(0x80 | kFieldMessageType)) {
        Fail(0, "not an MMS PDU: X-Mms-Message-Type does not come first");
        return std::move(m_out);
    }
    while (!m_in.AtEnd()) {
        const size_t at = m_in.Position();
        HeaderField field;
        // Taken before the field is read, so it marks the octet of the code or the first letter of
        // the name.
        field.offset = m_base + at;
        std::string reason;
        if (!ReadField(m_in, field, reason)) {
            const std::string name = NameOf(field);
            Fail(at, name.empty() ? reason : name + ": " + reason);
            break;
        }
        // The copy must come first, because Apply moves the value out of the field.
        m_out.fields.push_back(field);
        Apply(std::move(field), m_out.pdu);
        if (m_out.fields.back().code == kFieldContentType) {
            // The content type is set here: its grammar yields either that type or a failure, and
            // a failure has already left the loop.
            ReadBody(*m_out.pdu.contentType);
            break;
        }
    }
    // A PDU that ends without a content type is no error; its parts just stay unset. The move is
    // spelled out because a member is not moved on return by itself.
    return std::move(m_out);
}

}  // namespace

// Appends to whatever the encoder already holds. The message type goes first, as Read demands, and
// is written unchecked; a type without a table of its own gets kAnyFields.
void EncodePdu(const Pdu &pdu, wsp::Encoder &out)
{
    out.ShortInteger(kFieldMessageType);
    out.Octet(pdu.messageType);
    FieldWriter writer(pdu, out);
    for (uint8_t code : FieldsOf(pdu.messageType))
        writer.Write(code);
}

Bytes EncodePdu(const Pdu &pdu)
{
    wsp::Encoder out;
    EncodePdu(pdu, out);
    return out.Data();
}

DecodedPdu DecodePdu(std::span<const uint8_t> bytes, size_t base)
{
    return PduReader(bytes, base).Read();
}

// Ignores case and compares only the start of the media type: "Multipart/Mixed" and
// "application/vnd.wap.multipart.related" both pass. rfind with position 0 looks only at the
// beginning of the string.
bool IsMultipart(const wsp::ContentType &type)
{
    const std::string media = wsp::LowerAscii(type.media);
    return media.rfind("application/vnd.wap.multipart.", 0) == 0 || media.rfind("multipart/", 0) == 0;
}

}  // namespace mms
