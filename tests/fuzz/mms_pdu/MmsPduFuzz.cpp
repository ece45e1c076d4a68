// A pushed MMS PDU as the transport reads it: its kind, then the record of a
// notification, delivery report or read report through the protocol
// library's calls, with the encoded texts of the record turned into the
// device's text; and the whole PDU with its body through the decoder a
// retrieved message goes through.
#include <cstdint>

#include "FuzzDevice.h"
#include "MmsPdu.h"
#include "core/net/Mm1Library.h"
#include "core/text/CString.h"
#include "core/text/Charset.h"

namespace {

void ReadText(void *encoded)
{
    CString text;
    if (encoded)
        Text_FromMm1String(encoded, &text);
}

void ReadPushed(void *session, const uint8_t *data, int length)
{
    MM1_NOTIFICATION_INFO notification{};
    if (Mm1_ParseNotification(session, data, length, &notification)) {
        ReadText(notification.from);
        ReadText(notification.subject);
    }
    MM1_DELIVERY_REPORT_INFO delivery{};
    if (Mm1_ParseDeliveryReport(session, data, length, &delivery))
        ReadText(delivery.to);
    MM1_READ_REPORT_INFO read{};
    if (Mm1_ParseReadReport(session, data, length, &read)) {
        ReadText(read.from);
        ReadText(read.to);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One session for the process, as the transport keeps one.
    static void *session = Mm1_OpenSession();
    const int length = size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size);
    if (Mm1_PushKind(data, length) != MM1_PUSH_NOT_MMS)
        ReadPushed(session, data, length);
    mms::DecodePdu({data, size});
    return 0;
}
