// The WSP Push PDU that carries MMS notifications and reports:
// connectionless (a transaction id, then the PDU type) as a WDP datagram
// brings it, or connection-oriented (no transaction id). Its headers are
// the content type and X-Wap-Application-Id; other headers are stepped
// over.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "WspCodec.h"
#include "WspContentType.h"

namespace wsp {

constexpr uint8_t kPduPush = 0x06;
constexpr uint8_t kPduConfirmedPush = 0x07;
// X-Wap-Application-Id's code, and the code of the MMS user agent.
constexpr uint8_t kFieldApplicationId = 0x2F;
constexpr uint32_t kApplicationMmsUa = 0x04;

struct PushPdu {
    std::optional<uint8_t> tid;  // connectionless only
    uint8_t type = kPduPush;
    ContentType contentType;
    // X-Wap-Application-Id: an assigned code, or a URI.
    std::optional<uint32_t> applicationCode;
    std::optional<std::string> applicationText;
    std::span<const uint8_t> body;
    size_t bodyOffset = 0;
};

Bytes EncodePush(const PushPdu &push);

// Whether the bytes are laid out as a push: the PDU type second
// (connectionless) or first (connection-oriented).
bool LooksLikePush(std::span<const uint8_t> bytes);

// Reads a push, connectionless first; the body points into the bytes.
// False, with the error, when neither form fits.
bool DecodePush(std::span<const uint8_t> bytes, PushPdu &push, DecodeError &error);

// The URI an application id names ("x-wap-application:mms.ua"), the text
// as sent, or the code in hexadecimal when it has no name.
std::string ApplicationIdText(const PushPdu &push);

// "Push" or "ConfirmedPush".
std::string_view PushTypeName(uint8_t type);

}  // namespace wsp
