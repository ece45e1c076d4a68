/*
 * Maps MMS header field codes, and the one-octet values those fields carry, to their names.
 * FieldName indexes an array directly by code, while TokenName asks TokensOf for the table of the
 * field and searches it for the value. The two numbers follow different conventions: field codes
 * come without the high bit, token values with it. The tables are constant and the names are views
 * of string literals, so results stay valid for the whole run.
 */
#include "MmsTokens.h"

#include <array>
#include <span>

namespace mms {

namespace {

// Indexed by code; entry 0 is unassigned.
constexpr std::array<std::string_view, 0x40> kFieldNames = {
    "",
    "Bcc",
    "Cc",
    "X-Mms-Content-Location",
    "Content-Type",
    "Date",
    "X-Mms-Delivery-Report",
    "X-Mms-Delivery-Time",
    "X-Mms-Expiry",
    "From",
    "X-Mms-Message-Class",
    "Message-ID",
    "X-Mms-Message-Type",
    "X-Mms-MMS-Version",
    "X-Mms-Message-Size",
    "X-Mms-Priority",
    "X-Mms-Read-Report",
    "X-Mms-Report-Allowed",
    "X-Mms-Response-Status",
    "X-Mms-Response-Text",
    "X-Mms-Sender-Visibility",
    "X-Mms-Status",
    "Subject",
    "To",
    "X-Mms-Transaction-ID",
    "X-Mms-Retrieve-Status",
    "X-Mms-Retrieve-Text",
    "X-Mms-Read-Status",
    "X-Mms-Reply-Charging",
    "X-Mms-Reply-Charging-Deadline",
    "X-Mms-Reply-Charging-ID",
    "X-Mms-Reply-Charging-Size",
    "X-Mms-Previously-Sent-By",
    "X-Mms-Previously-Sent-Date",
    "X-Mms-Store",
    "X-Mms-MM-State",
    "X-Mms-MM-Flags",
    "X-Mms-Store-Status",
    "X-Mms-Store-Status-Text",
    "X-Mms-Stored",
    "X-Mms-Attributes",
    "X-Mms-Totals",
    "X-Mms-Mbox-Totals",
    "X-Mms-Quotas",
    "X-Mms-Mbox-Quotas",
    "X-Mms-Message-Count",
    "Content",
    "X-Mms-Start",
    "Additional-headers",
    "X-Mms-Distribution-Indicator",
    "X-Mms-Element-Descriptor",
    "X-Mms-Limit",
    "X-Mms-Recommended-Retrieval-Mode",
    "X-Mms-Recommended-Retrieval-Mode-Text",
    "X-Mms-Status-Text",
    "X-Mms-Applic-ID",
    "X-Mms-Reply-Applic-ID",
    "X-Mms-Aux-Applic-Info",
    "X-Mms-Content-Class",
    "X-Mms-DRM-Content",
    "X-Mms-Adaptation-Allowed",
    "X-Mms-Replace-ID",
    "X-Mms-Cancel-ID",
    "X-Mms-Cancel-Status",
};

// One table row. The value is the full octet, high bit included, so it must not be masked before a
// lookup.
struct Token {
    uint8_t value;
    std::string_view name;
};

constexpr Token kMessageTypes[] = {
    {0x80, "m-send-req"},       {0x81, "m-send-conf"},     {0x82, "m-notification-ind"},
    {0x83, "m-notifyresp-ind"}, {0x84, "m-retrieve-conf"}, {0x85, "m-acknowledge-ind"},
    {0x86, "m-delivery-ind"},   {0x87, "m-read-rec-ind"},  {0x88, "m-read-orig-ind"},
    {0x89, "m-forward-req"},    {0x8A, "m-forward-conf"},
};

// Shared by the delivery report, read report and report allowed fields, so a change here shows in
// all three.
constexpr Token kYesNo[] = {{0x80, "Yes"}, {0x81, "No"}};

constexpr Token kClasses[] = {
    {0x80, "Personal"}, {0x81, "Advertisement"}, {0x82, "Informational"}, {0x83, "Auto"}};

constexpr Token kPriorities[] = {{0x80, "Low"}, {0x81, "Normal"}, {0x82, "High"}};

// 0x80 is Hide here but Yes in kYesNo and Low in kPriorities: an octet has a name only together
// with its field.
constexpr Token kVisibilities[] = {{0x80, "Hide"}, {0x81, "Show"}};

// The values jump from 0x88 to 0xC0 and from 0xC4 to 0xE0, so rows are found by comparing the
// value, not by position.
constexpr Token kResponseStatuses[] = {
    {0x80, "Ok"},
    {0x81, "Error-unspecified"},
    {0x82, "Error-service-denied"},
    {0x83, "Error-message-format-corrupt"},
    {0x84, "Error-sending-address-unresolved"},
    {0x85, "Error-message-not-found"},
    {0x86, "Error-network-problem"},
    {0x87, "Error-content-not-accepted"},
    {0x88, "Error-unsupported-message"},
    {0xC0, "Error-transient-failure"},
    {0xC1, "Error-transient-sending-address-unresolved"},
    {0xC2, "Error-transient-message-not-found"},
    {0xC3, "Error-transient-network-problem"},
    {0xC4, "Error-transient-partial-success"},
    {0xE0, "Error-permanent-failure"},
    {0xE1, "Error-permanent-service-denied"},
    {0xE2, "Error-permanent-message-format-corrupt"},
    {0xE3, "Error-permanent-sending-address-unresolved"},
    {0xE4, "Error-permanent-message-not-found"},
    {0xE5, "Error-permanent-content-not-accepted"},
    {0xE6, "Error-permanent-reply-charging-limitations-not-met"},
    {0xE7, "Error-permanent-reply-charging-request-not-accepted"},
    {0xE8, "Error-permanent-reply-charging-forwarding-denied"},
    {0xE9, "Error-permanent-reply-charging-not-supported"},
    {0xEA, "Error-permanent-address-hiding-not-supported"},
    {0xEB, "Error-permanent-lack-of-prepaid"},
};

// Cannot be merged with kResponseStatuses, because the same octet differs: 0xC1 is
// Error-transient-message-not-found here and Error-transient-sending-address-unresolved there.
constexpr Token kRetrieveStatuses[] = {
    {0x80, "Ok"},
    {0xC0, "Error-transient-failure"},
    {0xC1, "Error-transient-message-not-found"},
    {0xC2, "Error-transient-network-problem"},
    {0xE0, "Error-permanent-failure"},
    {0xE1, "Error-permanent-service-denied"},
    {0xE2, "Error-permanent-message-not-found"},
    {0xE3, "Error-permanent-content-unsupported"},
};

constexpr Token kStatuses[] = {
    {0x80, "Expired"},      {0x81, "Retrieved"},     {0x82, "Rejected"},  {0x83, "Deferred"},
    {0x84, "Unrecognised"}, {0x85, "Indeterminate"}, {0x86, "Forwarded"}, {0x87, "Unreachable"},
};

constexpr Token kReadStatuses[] = {{0x80, "Read"}, {0x81, "Deleted without being read"}};

// Each array converts to a span with its own length, so a row added to a table is picked up
// without a count to update. A new table needs its own case here to be reached.
std::span<const Token> TokensOf(uint8_t field)
{
    switch (field) {
    case kFieldMessageType:
        return kMessageTypes;
    case kFieldDeliveryReport:
    case kFieldReadReport:
    case kFieldReportAllowed:
        return kYesNo;
    case kFieldMessageClass:
        return kClasses;
    case kFieldPriority:
        return kPriorities;
    case kFieldSenderVisibility:
        return kVisibilities;
    case kFieldResponseStatus:
        return kResponseStatuses;
    case kFieldRetrieveStatus:
        return kRetrieveStatuses;
    case kFieldStatus:
        return kStatuses;
    case kFieldReadStatus:
        return kReadStatuses;
    // The empty span makes the loop in TokenName run zero times, so a field without a table ends
    // in none just as an unknown value does.
    default:
        return {};
    }
}

}  // namespace

std::optional<std::string_view> FieldName(uint8_t code)
{
    // Code 0 has an empty placeholder as its entry, and codes from 0x40 up would index past the
    // array. A code that still carries the high bit falls in that range: 0x97 gives none, 0x17
    // gives To.
    if (code == 0 || code >= kFieldNames.size())
        return std::nullopt;
    return kFieldNames[code];
}

std::optional<std::string_view> TokenName(uint8_t field, uint8_t value)
{
    // Field 0x0C with value 0x84 searches kMessageTypes and gives m-retrieve-conf; the same value
    // under field 0x06 searches kYesNo and gives none.
    for (const Token &token : TokensOf(field))
        if (token.value == value)
            return token.name;
    return std::nullopt;
}

}  // namespace mms
