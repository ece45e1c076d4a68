// A WSP push as `tessaly pdu decode` reads a captured one: the push's
// fields, its application id named, and the MMS PDU in its body.
#include <cstdint>

#include "MmsPdu.h"
#include "WspPush.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    if (!wsp::LooksLikePush(bytes))
        return 0;
    wsp::PushPdu push;
    wsp::DecodeError error;
    if (!wsp::DecodePush(bytes, push, error))
        return 0;
    wsp::ApplicationIdText(push);
    wsp::PushTypeName(push.type);
    mms::DecodePdu(push.body, push.bodyOffset);
    return 0;
}
