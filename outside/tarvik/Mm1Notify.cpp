// The answers to a notification without retrieving: deferred, rejected,
// expired.
#include "Mm1Exchange.h"
#include "SendFields.h"
#include "TarvikCalls.h"

namespace mm1 {

namespace {

constexpr uint8_t kStatusExpired = 0x80;
constexpr uint8_t kStatusRejected = 0x82;
constexpr uint8_t kStatusDeferred = 0x83;

int Respond(void *session, const char *transactionId, uint8_t status)
{
    if (!session || !transactionId || !*transactionId)
        return MM1_RESULT_FAILED;
    // Built first: the id may be a text of the session's last parse.
    const wsp::Bytes pdu = mms::EncodePdu(NotifyResponsePdu(transactionId, status));
    Mm1Exchange exchange(*static_cast<Session *>(session));
    return exchange.Notify(pdu);
}

}  // namespace

}  // namespace mm1

using namespace mm1;

extern "C" {

// The content location names the message; the response itself goes to the
// profile's MMS centre and carries only the transaction id.
int Tarvik_NotifyResponse(void *session, const char *contentLocation, const char *transactionId)
{
    (void)contentLocation;
    return Respond(session, transactionId, kStatusDeferred);
}

int Tarvik_send_notification_reject(void *session, const char *contentLocation, const char *transactionId)
{
    (void)contentLocation;
    return Respond(session, transactionId, kStatusRejected);
}

int Tarvik_send_notification_expired(void *session, const char *contentLocation, const char *transactionId)
{
    (void)contentLocation;
    return Respond(session, transactionId, kStatusExpired);
}

}  // extern "C"
