// Reading and writing WSP Push PDUs, as the push spool holds them. Every
// length is checked against the octets there are: a length or text that runs
// past the end makes the PDU malformed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat::push {

struct PushPdu {
    bool connectionless = false;
    BYTE transactionId = 0;
    BYTE type = 0;  // kPushType or kConfirmedPushType
    // Offsets into the parsed octets.
    size_t headersOffset = 0;  // Content-Type first
    size_t headersLength = 0;
    size_t bodyOffset = 0;
    // The Content-Type's media type: the text, or the name of a well-known
    // code; empty for a code without a name here.
    std::string contentType;
    // X-Wap-Application-Id: present when the push carries one; the URN text,
    // or the name of a well-known code (empty for a code without a name).
    std::optional<std::string> applicationId;
};

constexpr BYTE kPushType = 0x06;
constexpr BYTE kConfirmedPushType = 0x07;

// Parses octets as a connectionless push, else as a connection-oriented one;
// nothing when they are neither.
std::optional<PushPdu> ParsePushPdu(std::string_view bytes);

// A connectionless push of an MMS PDU: the MMS content type and application
// id as well-known codes.
std::string WrapMmsPush(std::string_view mmsPdu, BYTE transactionId);

}  // namespace plat::push
