// The header fields of the PDUs the device sends, built from the caller's
// records. A send's PDU ends after its fields: the package's Content-Type
// and body follow as the package file holds them.
#pragma once

#include <optional>
#include <string>

#include "EncodedString.h"
#include "tarvik/Tarvik.h"
#include "wsp/MmsPdu.h"

namespace mm1 {

// m-send-req without Content-Type; no To, Cc or Bcc address gives none.
std::optional<mms::Pdu> SendRequestPdu(const MM1_SEND_INFO &info, const std::string &transactionId);
// m-forward-req of the message at contentLocation to the info's recipients.
std::optional<mms::Pdu> ForwardRequestPdu(const MM1_SEND_INFO &info, const std::string &contentLocation,
                                       const std::string &transactionId);
// m-read-rec-ind: the recipient read (0x80) or deleted unread (0x81) the
// message; the centre inserts the sender.
std::optional<mms::Pdu> ReadReportPdu(const std::string &messageId, const EncodedString &recipient, uint8_t status);
// m-notifyresp-ind with the given X-Mms-Status.
mms::Pdu NotifyResponsePdu(const std::string &transactionId, uint8_t status);
// m-acknowledge-ind after a deferred retrieval.
mms::Pdu AcknowledgePdu(const std::string &transactionId);

}  // namespace mm1
