// Assigned numbers of the MMS encapsulation: header field codes and names,
// message types and the token values of each field, with the names the
// standard gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mms {

// Header field codes, without the short-integer bit.
enum FieldCode : uint8_t {
    kFieldBcc = 0x01,
    kFieldCc = 0x02,
    kFieldContentLocation = 0x03,
    kFieldContentType = 0x04,
    kFieldDate = 0x05,
    kFieldDeliveryReport = 0x06,
    kFieldDeliveryTime = 0x07,
    kFieldExpiry = 0x08,
    kFieldFrom = 0x09,
    kFieldMessageClass = 0x0A,
    kFieldMessageId = 0x0B,
    kFieldMessageType = 0x0C,
    kFieldMmsVersion = 0x0D,
    kFieldMessageSize = 0x0E,
    kFieldPriority = 0x0F,
    kFieldReadReport = 0x10,
    kFieldReportAllowed = 0x11,
    kFieldResponseStatus = 0x12,
    kFieldResponseText = 0x13,
    kFieldSenderVisibility = 0x14,
    kFieldStatus = 0x15,
    kFieldSubject = 0x16,
    kFieldTo = 0x17,
    kFieldTransactionId = 0x18,
    kFieldRetrieveStatus = 0x19,
    kFieldRetrieveText = 0x1A,
    kFieldReadStatus = 0x1B,
    kFieldApplicId = 0x37,
    kFieldReplyApplicId = 0x38,
    kFieldAuxApplicInfo = 0x39,
};

enum MessageType : uint8_t {
    kSendReq = 0x80,
    kSendConf = 0x81,
    kNotificationInd = 0x82,
    kNotifyRespInd = 0x83,
    kRetrieveConf = 0x84,
    kAcknowledgeInd = 0x85,
    kDeliveryInd = 0x86,
    kReadRecInd = 0x87,
    kReadOrigInd = 0x88,
    kForwardReq = 0x89,
    kForwardConf = 0x8A,
};

// Token values shared by several fields.
constexpr uint8_t kYes = 0x80;
constexpr uint8_t kNo = 0x81;
constexpr uint8_t kAbsoluteToken = 0x80;
constexpr uint8_t kRelativeToken = 0x81;
constexpr uint8_t kAddressPresentToken = 0x80;
constexpr uint8_t kInsertAddressToken = 0x81;
constexpr uint8_t kAnyCharsetToken = 0x80;

// X-Mms-MMS-Version as written: major 1, minor 3.
constexpr uint8_t kVersion13 = 0x80 | (1 << 4) | 3;

// The field's name as the assigned-numbers table spells it; none for a
// code the table does not hold.
std::optional<std::string_view> FieldName(uint8_t code);

// The standard's name of a token value of a field (message type, class,
// priority, Yes/No, statuses, visibility); none when the field has no
// token table or the value is not in it.
std::optional<std::string_view> TokenName(uint8_t field, uint8_t value);

}  // namespace mms
