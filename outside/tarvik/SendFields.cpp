/*
 * Builds the header fields of outgoing PDUs from the caller's record, identifiers and status
 * bytes. Each public builder starts with Begin, which sets type, transaction id and version, then
 * adds what its own PDU needs. Send and forward share AddressFields and give nothing when it finds
 * no recipient. Unset or out-of-range optional values become absent fields, not errors.
 */
#include "SendFields.h"

#include "EncodedString.h"
#include "Mm1Clock.h"
#include "Mm1Settings.h"
#include "Mm1Text.h"

namespace mm1 {

namespace {

constexpr uint8_t kClassFirst = 0x80;   // Personal
constexpr uint8_t kClassLast = 0x83;    // Auto
constexpr uint8_t kPriorityLast = 0x82;  // High
constexpr uint8_t kVisibilityLast = 0x81;  // Show

// The 0 a caller leaves for none lies below every range and so drops out: priority 0 gives no
// field, 130 (0x82) passes as the last allowed value, 131 is dropped.
std::optional<uint8_t> Token(uint8_t value, uint8_t first, uint8_t last)
{
    if (value < first || value > last)
        return std::nullopt;
    return value;
}

// The cast is unchecked, so the handle must come from an EncodedString; null stays null.
const EncodedString *Text(void *handle)
{
    return static_cast<const EncodedString *>(handle);
}

// Zero seconds means no field, even with absolute set. Only an absolute time is a local clock
// reading and needs LocalToUtc; a relative one is a duration, so 3600 with absolute 0 gives {true,
// 3600}.
std::optional<mms::TimeValue> Time(DWORD seconds, DWORD absolute)
{
    if (seconds == 0)
        return std::nullopt;
    if (absolute)
        return mms::TimeValue{false, LocalToUtc(seconds)};
    return mms::TimeValue{true, seconds};
}

// Only the first address is used. Without one, insertAddress leaves the sender to the centre.
mms::FromValue From(const MM1_SEND_INFO &info)
{
    mms::FromValue from;
    std::vector<mms::EncodedText> own = AddressesOut(Text(info.from));
    if (own.empty())
        from.insertAddress = true;
    else
        from.address = own.front();
    return from;
}

uint8_t YesNo(DWORD value)
{
    return value ? mms::kYes : mms::kNo;
}

// The fields a send and a forward share.
bool AddressFields(const MM1_SEND_INFO &info, mms::Pdu &pdu)
{
    if (info.date)
        pdu.date = LocalToUtc(info.date);
    pdu.from = From(info);
    pdu.to = AddressesOut(Text(info.to));
    pdu.cc = AddressesOut(Text(info.cc));
    pdu.bcc = AddressesOut(Text(info.bcc));
    pdu.expiry = Time(info.expiry, info.expiryAbsolute);
    pdu.deliveryTime = Time(info.deliveryTime, info.deliveryTimeAbsolute);
    pdu.deliveryReport = YesNo(info.deliveryReport);
    pdu.readReport = YesNo(info.readReport);
    // One address in any of the three lists is enough. On false the PDU is already partly filled,
    // so callers must drop it.
    return !pdu.to.empty() || !pdu.cc.empty() || !pdu.bcc.empty();
}

mms::Pdu Begin(uint8_t type, std::optional<std::string> transactionId)
{
    mms::Pdu pdu;
    pdu.messageType = type;
    pdu.transactionId = std::move(transactionId);
    pdu.version = mms::kVersion13;
    return pdu;
}

uint8_t ReportAllowedToken()
{
    return ReportAllowed() ? mms::kYes : mms::kNo;
}

}  // namespace

std::optional<mms::Pdu> SendRequestPdu(const MM1_SEND_INFO &info, const std::string &transactionId)
{
    mms::Pdu pdu = Begin(mms::kSendReq, transactionId);
    if (!AddressFields(info, pdu))
        return std::nullopt;
    // A null handle and an empty string both leave the Subject out.
    if (const EncodedString *subject = Text(info.subject); subject && subject->Length() > 0)
        pdu.subject = SubjectOut(*subject);
    if (auto token = Token(info.messageClass, kClassFirst, kClassLast))
        pdu.messageClass = mms::ClassValue{*token, {}};
    pdu.priority = Token(info.priority, 0x80, kPriorityLast);
    pdu.senderVisibility = Token(info.senderVisibility, 0x80, kVisibilityLast);
    return pdu;
}

std::optional<mms::Pdu> ForwardRequestPdu(const MM1_SEND_INFO &info, const std::string &contentLocation,
                                       const std::string &transactionId)
{
    mms::Pdu pdu = Begin(mms::kForwardReq, transactionId);
    if (!AddressFields(info, pdu))
        return std::nullopt;
    pdu.reportAllowed = ReportAllowedToken();
    pdu.contentLocation = contentLocation;
    return pdu;
}

std::optional<mms::Pdu> ReadReportPdu(const std::string &messageId, const EncodedString &recipient, uint8_t status)
{
    if (status != 0x80 && status != 0x81)
        return std::nullopt;
    // This PDU carries no transaction id; the message id ties the report to its message.
    mms::Pdu pdu = Begin(mms::kReadRecInd, std::nullopt);
    pdu.messageId = messageId;
    pdu.to = AddressesOut(&recipient);
    if (pdu.to.empty())
        return std::nullopt;
    pdu.from = mms::FromValue{true, {}};
    pdu.date = NowUtc();
    pdu.readStatus = status;
    return pdu;
}

mms::Pdu NotifyResponsePdu(const std::string &transactionId, uint8_t status)
{
    mms::Pdu pdu = Begin(mms::kNotifyRespInd, transactionId);
    pdu.status = status;
    pdu.reportAllowed = ReportAllowedToken();
    return pdu;
}

mms::Pdu AcknowledgePdu(const std::string &transactionId)
{
    mms::Pdu pdu = Begin(mms::kAcknowledgeInd, transactionId);
    pdu.reportAllowed = ReportAllowedToken();
    return pdu;
}

}  // namespace mm1
