// The MMS encapsulation PDUs of the MM1 transactions: one record holding
// every field the device sends or reads, the writer (version 1.3, the
// fields of the PDU's kind in the standard's order) and the reader
// (versions 1.x, fields in any order after the message type, repeated
// address fields, unknown fields stepped over, never a read past the end).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "MmsText.h"
#include "MmsTokens.h"
#include "WspCodec.h"
#include "WspContentType.h"
#include "WspMultipart.h"

namespace mms {

using wsp::Bytes;

// From: an address, or the token asking the centre to insert the sender's.
struct FromValue {
    bool insertAddress = false;
    EncodedText address;

    bool operator==(const FromValue &) const = default;
};

// X-Mms-Expiry, X-Mms-Delivery-Time: UTC seconds since 1970, or seconds
// from now.
struct TimeValue {
    bool relative = false;
    uint64_t seconds = 0;

    bool operator==(const TimeValue &) const = default;
};

// X-Mms-Message-Class: a class token, or (token 0) a Token-text.
struct ClassValue {
    uint8_t token = 0;
    std::string text;

    bool operator==(const ClassValue &) const = default;
};

struct Pdu {
    uint8_t messageType = 0;
    std::optional<std::string> transactionId;
    // As on the wire: 0x80 | major << 4 | minor. The writer puts 1.3 when
    // none is given.
    std::optional<uint8_t> version;
    std::optional<std::string> messageId;
    std::optional<uint64_t> date;
    std::optional<FromValue> from;
    std::vector<EncodedText> to;
    std::vector<EncodedText> cc;
    std::vector<EncodedText> bcc;
    std::optional<EncodedText> subject;
    std::optional<ClassValue> messageClass;
    std::optional<TimeValue> expiry;
    std::optional<TimeValue> deliveryTime;
    std::optional<uint8_t> priority;
    std::optional<uint8_t> senderVisibility;
    std::optional<uint8_t> deliveryReport;
    std::optional<uint8_t> readReport;
    std::optional<uint8_t> reportAllowed;
    std::optional<uint64_t> messageSize;
    std::optional<std::string> contentLocation;
    std::optional<uint8_t> responseStatus;
    std::optional<EncodedText> responseText;
    std::optional<uint8_t> retrieveStatus;
    std::optional<EncodedText> retrieveText;
    std::optional<uint8_t> status;
    std::optional<uint8_t> readStatus;
    std::optional<std::string> applicId;
    std::optional<std::string> replyApplicId;
    // Ends the fields; the body follows it.
    std::optional<wsp::ContentType> contentType;
    Bytes body;

    bool operator==(const Pdu &) const = default;
};

// Writes the fields the PDU's kind carries, in the standard's order, each
// when present; a token outside its field's table is left out. A PDU
// without a Content-Type ends after its fields, so a caller may append a
// prepared Content-Type and body.
void EncodePdu(const Pdu &pdu, wsp::Encoder &out);
Bytes EncodePdu(const Pdu &pdu);

// A field value as read: the kind follows from the field.
struct RawValue {
    Bytes octets;  // a length-prefixed value without its length

    bool operator==(const RawValue &) const = default;
};
using FieldValue = std::variant<std::string,       // Text-string
                                EncodedText,       // Encoded-string-value
                                FromValue,         //
                                uint8_t,           // token, version, short-integer
                                ClassValue,        //
                                uint64_t,          // date, size
                                TimeValue,         //
                                wsp::ContentType,  //
                                RawValue>;

// A header field in the order it came.
struct HeaderField {
    uint8_t code = 0;  // without the short-integer bit; 0 for a named header
    std::string name;  // an application header's name
    size_t offset = 0;
    FieldValue value;
};

using wsp::DecodeError;

struct DecodedPdu {
    // What was read, up to an error.
    Pdu pdu;
    std::vector<HeaderField> fields;
    // The entries of a multipart body, or the one entry of any other body;
    // their data point into the decoded bytes. None without a body or when
    // the body does not parse.
    std::optional<std::vector<wsp::MultipartEntry>> parts;
    std::optional<DecodeError> error;
};

// Offsets in errors and fields count from base.
DecodedPdu DecodePdu(std::span<const uint8_t> bytes, size_t base = 0);

// Whether a content type is one of the WSP multipart types.
bool IsMultipart(const wsp::ContentType &type);

}  // namespace mms
