// Retrieving a notified message: the GET of its location, the package
// written from the m-retrieve-conf, the record filled, and the centre told
// the message arrived.
#include "Mm1Exchange.h"
#include "Mm1Clock.h"
#include "Mm1Settings.h"
#include "Mm1Text.h"
#include "ResultCodes.h"
#include "RetrieveStream.h"
#include "SendFields.h"
#include "TarvikCalls.h"

namespace mm1 {

namespace {

constexpr uint8_t kStatusRetrieved = 0x81;
constexpr uint8_t kPriorityNormal = 0x81;

// The profile's receive size; 0 (none) when it gives none, or when a
// WAP 2.0 profile is not held to it.
uint64_t ReceiveLimit(const MM1_CONFIG &profile)
{
    if (profile.wap2 == 1 && ReceiveLimitType() != 0)
        return 0;
    return profile.maxRecvSize;
}

BYTE Class(const std::optional<mms::ClassValue> &value)
{
    if (value && value->token >= 0x80 && value->token <= 0x83)
        return value->token;
    return 0x80;
}

void FillRecord(Session &session, const mms::Pdu &pdu, MM1_RETRIEVE_RESULT &result)
{
    result.messageId = pdu.messageId ? session.KeepText(*pdu.messageId) : nullptr;
    result.date = pdu.date ? DWORD(std::min<uint64_t>(*pdu.date, 0xFFFFFFFFu)) : NowUtc();
    result.from = pdu.from && !pdu.from->insertAddress
                      ? session.KeepString(AddressListIn({pdu.from->address}))
                      : nullptr;
    result.to = session.KeepString(AddressListIn(pdu.to));
    result.cc = session.KeepString(AddressListIn(pdu.cc));
    result.bcc = session.KeepString(AddressListIn(pdu.bcc));
    result.subject = pdu.subject ? session.KeepString(HandBack(*pdu.subject)) : nullptr;
    result.messageClass = Class(pdu.messageClass);
    result.priority = pdu.priority.value_or(kPriorityNormal);
    result.deliveryReport = pdu.deliveryReport == mms::kYes;
    result.readReport = pdu.readReport == mms::kYes;
}

// Tells the centre the message arrived: an acknowledgement names the
// transaction of a deferred retrieval, else the notification's own
// transaction is answered. Its failure leaves the retrieve a success.
void ConfirmArrival(Mm1Exchange &exchange, const mms::Pdu &pdu, const std::optional<std::string> &transactionId)
{
    if (pdu.transactionId)
        exchange.Notify(mms::EncodePdu(AcknowledgePdu(*pdu.transactionId)));
    else if (transactionId)
        exchange.Notify(mms::EncodePdu(NotifyResponsePdu(*transactionId, kStatusRetrieved)));
}

int Retrieve(Mm1Exchange &exchange, const std::string &location, const std::optional<std::string> &transactionId,
             const std::u16string &packagePath, MM1_RETRIEVE_RESULT &result)
{
    RetrieveStream stream(packagePath);
    HttpAnswer answer;
    int code = Get(exchange.Options(), location, ReceiveLimit(exchange.Profile()), result.notifiedSize,
                        [&stream](const uint8_t *bytes, size_t count) { return stream.Take(bytes, count); }, answer);
    if (code != 0)
        return code;
    std::optional<mms::Pdu> pdu = stream.Fields();
    if (!pdu || pdu->messageType != mms::kRetrieveConf)
        return int(answer.status);
    exchange.KeepStatusText(pdu->retrieveText);
    if (pdu->retrieveStatus && (code = ResultOfRetrieveStatus(*pdu->retrieveStatus)) != 0)
        return code;
    if ((code = stream.Commit()) != 0)
        return code == RetrieveStream::kBadBody ? int(answer.status) : code;
    FillRecord(exchange.Owner(), *pdu, result);
    ConfirmArrival(exchange, *pdu, transactionId);
    return 0;
}

}  // namespace

}  // namespace mm1

using namespace mm1;

extern "C" int Tarvik_Retrieve(void *session, const char *contentLocation, const char *transactionId, int reserved,
                               const WCHAR *packagePath, MM1_RETRIEVE_RESULT *result)
{
    (void)reserved;
    if (!session || !contentLocation || !packagePath || !*packagePath || !result)
        return MM1_RESULT_FAILED;
    // Copied first: they may be texts of the session's last parse, which
    // the transaction frees.
    const std::string location = contentLocation;
    std::optional<std::string> transaction;
    if (transactionId && *transactionId)
        transaction = transactionId;
    const std::u16string path = packagePath;
    Mm1Exchange exchange(*static_cast<Session *>(session));
    return Retrieve(exchange, location, transaction, path, *result);
}
