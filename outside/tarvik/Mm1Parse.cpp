// The pushed PDUs the device reads: what kind a push is, and the records of
// a notification, a delivery report and a read report. Texts and addresses
// go into the records as the session's copies.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "Mm1Clock.h"
#include "Mm1Text.h"
#include "Session.h"
#include "TarvikCalls.h"
#include "wsp/MmsPdu.h"

namespace mm1 {

namespace {

constexpr uint8_t kClassPersonal = 0x80;
constexpr DWORD kNeverExpires = 0x7FFFFFFF;
constexpr uint64_t kLargestDword = 0xFFFFFFFFu;

// The PDU when it is the type asked for and its fields read cleanly.
std::optional<mms::Pdu> ReadPdu(const uint8_t *body, int length, uint8_t type)
{
    // This also stops a negative length, which the cast to size_t below would turn into a huge
    // span.
    if (!body || length < 2)
        return std::nullopt;
    mms::DecodedPdu decoded = mms::DecodePdu(std::span<const uint8_t>(body, size_t(length)));
    if (decoded.error || decoded.pdu.messageType != type)
        return std::nullopt;
    return std::move(decoded.pdu);
}

DWORD Clamp(uint64_t value)
{
    // Values too large for the record stick at the top: 4294967296 becomes 4294967295, where a
    // bare cast would give 0.
    return DWORD(std::min(value, kLargestDword));
}

// A class token, or the token of a Token-text naming a standard class;
// anything else counts as Personal.
BYTE ClassToken(const std::optional<mms::ClassValue> &value)
{
    static constexpr std::array<std::string_view, 4> kNames = {"Personal", "Advertisement", "Informational", "Auto"};
    if (!value)
        return kClassPersonal;
    // Four names make the accepted range 0x80 to 0x83.
    if (value->token >= 0x80 && value->token < 0x80 + kNames.size())
        return value->token;
    for (size_t i = 0; i < kNames.size(); ++i) {
        // Token 0 is taken to mean the class came as text. The order of kNames matters, since the
        // index gives the token: "Auto" at index 3 becomes 0x83.
        if (value->token == 0 && wsp::SameAscii(value->text, kNames[i]))
            return BYTE(0x80 + i);
    }
    return kClassPersonal;
}

const char *KeepOptional(Session &session, const std::optional<std::string> &text)
{
    // An absent field stays null in the record, which keeps it distinct from one that is present
    // but empty.
    return text ? session.KeepText(*text) : nullptr;
}

void *KeepAddresses(Session &session, const std::vector<mms::EncodedText> &addresses)
{
    return session.KeepString(AddressListIn(addresses));
}

// The sender, or null for the insert-address token.
void *KeepFrom(Session &session, const std::optional<mms::FromValue> &from)
{
    if (!from || from->insertAddress)
        return nullptr;
    // A lone sender is passed as a list of one, so it is formatted the same way as the recipients.
    return KeepAddresses(session, {from->address});
}

DWORD DateOrNow(const std::optional<uint64_t> &date)
{
    // Only a missing date is replaced by the device's current time; a date of 0 that was sent
    // stays 0.
    return date ? Clamp(*date) : NowUtc();
}

Session *ParseSession(void *session)
{
    auto *owner = static_cast<Session *>(session);
    // The new parse begins before the body is examined, so even a call that ends up returning 0
    // has started one. A null session passes through for the caller to refuse.
    if (owner)
        owner->BeginParse();
    return owner;
}

}  // namespace

}  // namespace mm1

using namespace mm1;

extern "C" {

int Tarvik_PushKind(const uint8_t *body, int length)
{
    if (!body || length < 2)
        return MM1_PUSH_OTHER;
    // The message type must be the very first field. Only two bytes are examined and nothing is
    // decoded, so a kind returned here does not promise that the matching parse call will succeed.
    if (body[0] != 0x80 + mms::kFieldMessageType)
        return MM1_PUSH_NOT_MMS;
    switch (body[1]) {
    case mms::kNotificationInd:
        return MM1_PUSH_NOTIFICATION;
    case mms::kDeliveryInd:
        return MM1_PUSH_DELIVERY_REPORT;
    case mms::kReadOrigInd:
        return MM1_PUSH_READ_REPORT;
    default:
        return MM1_PUSH_OTHER;
    }
}

int Tarvik_ParseNotification(void *session, const uint8_t *body, int length, MM1_NOTIFICATION_INFO *out)
{
    Session *owner = ParseSession(session);
    std::optional<mms::Pdu> pdu = ReadPdu(body, length, mms::kNotificationInd);
    // Every check comes before the first write to the record, so on a return of 0 the caller's
    // record is unchanged.
    if (!owner || !out || !pdu)
        return 0;
    *out = MM1_NOTIFICATION_INFO{};
    out->from = KeepFrom(*owner, pdu->from);
    if (pdu->subject)
        out->subject = owner->KeepString(HandBack(*pdu->subject));
    out->messageClass = ClassToken(pdu->messageClass);
    out->messageSize = Clamp(pdu->messageSize.value_or(0));
    // Without an expiry the record gets 0x7FFFFFFF marked absolute. A relative expiry of 3600
    // seconds is stored as 3600 with expiryAbsolute false, so the two fields have to be read
    // together.
    out->expiry = pdu->expiry ? Clamp(pdu->expiry->seconds) : kNeverExpires;
    out->expiryAbsolute = !pdu->expiry || !pdu->expiry->relative;
    out->contentLocation = KeepOptional(*owner, pdu->contentLocation);
    out->transactionId = KeepOptional(*owner, pdu->transactionId);
    return 1;
}

int Tarvik_ParseDeliveryReport(void *session, const uint8_t *body, int length, MM1_DELIVERY_REPORT_INFO *out)
{
    Session *owner = ParseSession(session);
    std::optional<mms::Pdu> pdu = ReadPdu(body, length, mms::kDeliveryInd);
    // The message id and status are required because the report says nothing useful without them;
    // the date has a fallback and the recipients may be empty.
    if (!owner || !out || !pdu || !pdu->messageId || !pdu->status)
        return 0;
    *out = MM1_DELIVERY_REPORT_INFO{};
    out->messageId = owner->KeepText(*pdu->messageId);
    out->to = KeepAddresses(*owner, pdu->to);
    out->date = DateOrNow(pdu->date);
    // The status byte is passed on as received, without a range check.
    out->status = *pdu->status;
    return 1;
}

int Tarvik_get_read_report(void *session, const uint8_t *body, int length, MM1_READ_REPORT_INFO *out)
{
    Session *owner = ParseSession(session);
    std::optional<mms::Pdu> pdu = ReadPdu(body, length, mms::kReadOrigInd);
    // Same rule as for a delivery report, with the read status as the required value.
    if (!owner || !out || !pdu || !pdu->messageId || !pdu->readStatus)
        return 0;
    *out = MM1_READ_REPORT_INFO{};
    out->messageId = owner->KeepText(*pdu->messageId);
    out->from = KeepFrom(*owner, pdu->from);
    out->to = KeepAddresses(*owner, pdu->to);
    out->date = DateOrNow(pdu->date);
    out->status = *pdu->readStatus;
    return 1;
}

}  // extern "C"
