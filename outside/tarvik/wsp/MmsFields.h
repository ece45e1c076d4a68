// The value encodings of the MMS header fields: Encoded-string-value,
// From, Expiry and Delivery-Time, the message class, tokens, dates and
// sizes, each written and read by the grammar of its field.
#pragma once

#include <optional>
#include <string>

#include "MmsPdu.h"

namespace mms {

void EncodeEncodedText(wsp::Encoder &out, const EncodedText &text);
void EncodeFrom(wsp::Encoder &out, const FromValue &from);
void EncodeTime(wsp::Encoder &out, const TimeValue &time);
void EncodeClass(wsp::Encoder &out, const ClassValue &value);

// Reads the value of a well-known field by its grammar; a field without one
// is read by the length rule of its first octet. None, with the reason,
// when the value does not parse or runs past the end.
std::optional<FieldValue> DecodeFieldValue(uint8_t code, wsp::Decoder &in, std::string &reason);

}  // namespace mms
