// The calls that send: a message (its package after the header fields),
// a forward of a message left at the centre, and a read report. Each builds
// its PDU before the session's transaction begins, since the arguments may
// be texts the session handed out before and frees then.
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DeviceFile.h"
#include "EncodedString.h"
#include "Mm1Exchange.h"
#include "PendingSend.h"
#include "ResultCodes.h"
#include "SendFields.h"
#include "TarvikCalls.h"
#include "wsp/PackageFile.h"

namespace mm1 {

namespace {

// The package's bytes after its lead (application ids, Content-Type, body);
// none when the file is not a package.
std::optional<wsp::Bytes> PackageTail(const std::vector<uint8_t> &file)
{
    if (!package::DecodePackage(file))
        return std::nullopt;
    return wsp::Bytes(file.begin() + package::kPreambleBytes, file.end());
}

std::span<const uint8_t> Octets(const void *data, size_t size)
{
    return {static_cast<const uint8_t *>(data), size};
}

std::span<const uint8_t> Octets(const char *text)
{
    return text ? Octets(text, std::strlen(text)) : std::span<const uint8_t>();
}

// The header fields that make two attempts one message: all but the Date,
// which each attempt sets anew, and the Transaction-ID, which follows from
// them.
wsp::Bytes LastingFields(mms::Pdu fields)
{
    fields.date.reset();
    fields.transactionId.reset();
    return mms::EncodePdu(fields);
}

// The confirmation's status as the call's result; its Message-ID goes to
// *messageId on success.
int ConfirmationResult(Mm1Exchange &exchange, const mms::DecodedPdu &answer, char **messageId)
{
    exchange.KeepStatusText(answer.pdu.responseText);
    if (!answer.pdu.responseStatus)
        return exchange.AnswerStatus();
    int result = ResultOfResponseStatus(*answer.pdu.responseStatus);
    if (result == 0 && messageId && answer.pdu.messageId)
        *messageId = const_cast<char *>(exchange.Owner().KeepText(*answer.pdu.messageId));
    return result;
}

// Exchanges a send or forward request for its confirmation under the
// Transaction-ID of its attempt: the parts that name the message and the
// request's lasting fields pick it. The attempt stays pending until a
// confirmation has been read, whatever its status, and the session's next
// send or forward begins (Session::KeepConfirmed). The tail follows the
// fields on the wire.
int Attempt(Session &session, mms::Pdu fields, std::vector<std::span<const uint8_t>> identity,
            const wsp::Bytes &tail, uint8_t confirmType, char **messageId)
{
    const wsp::Bytes lasting = LastingFields(fields);
    identity.push_back(lasting);
    std::optional<std::string> digest = AttemptDigest(identity);
    if (!digest)
        return MM1_RESULT_FAILED;
    // An earlier confirmed attempt ends first: the same message sent again
    // now is a new transaction.
    if (const std::string confirmed = session.TakeConfirmed(); !confirmed.empty())
        ForgetPendingSend(confirmed);
    const std::string transactionId = PendingTransactionId(*digest);
    fields.transactionId = transactionId;
    wsp::Bytes pdu = mms::EncodePdu(fields);
    pdu.insert(pdu.end(), tail.begin(), tail.end());
    Mm1Exchange exchange(session);
    mms::DecodedPdu answer;
    int result = exchange.Request(pdu, confirmType, transactionId, answer);
    if (result != 0)
        return result;
    session.KeepConfirmed(*digest);
    return ConfirmationResult(exchange, answer, messageId);
}

void ClearOut(char **messageId)
{
    if (messageId)
        *messageId = nullptr;
}

}  // namespace

}  // namespace mm1

using namespace mm1;

extern "C" {

int Tarvik_Send(void *session, const WCHAR *packagePath, const MM1_SEND_INFO *info, char **messageId)
{
    ClearOut(messageId);
    if (!session || !packagePath || !info)
        return MM1_RESULT_FAILED;
    std::optional<std::vector<uint8_t>> file = device_file::Read(packagePath);
    std::optional<wsp::Bytes> tail = file ? PackageTail(*file) : std::nullopt;
    std::optional<mms::Pdu> fields = SendRequestPdu(*info, {});
    if (!tail || !fields)
        return MM1_RESULT_FAILED;
    // The worker sends a temporary copy named after its message, so the
    // path keeps two messages with the same content apart.
    const std::u16string path(packagePath);
    return Attempt(*static_cast<Session *>(session), *fields,
                   {Octets(path.data(), path.size() * sizeof(WCHAR)), Octets(file->data(), file->size())}, *tail,
                   mms::kSendConf, messageId);
}

int Tarvik_forward(void *session, const char *contentLocation, const char *transactionId, const MM1_SEND_INFO *info,
                   char **messageId)
{
    ClearOut(messageId);
    if (!session || !contentLocation || !*contentLocation || !info)
        return MM1_RESULT_FAILED;
    // The notification's transaction id names the forwarded message only; the
    // forward is a transaction of its own.
    std::optional<mms::Pdu> fields = ForwardRequestPdu(*info, contentLocation, {});
    if (!fields)
        return MM1_RESULT_FAILED;
    return Attempt(*static_cast<Session *>(session), *fields, {Octets(contentLocation), Octets(transactionId)}, {},
                   mms::kForwardConf, messageId);
}

int Tarvik_send_read_report(void *session, const char *messageId, void *reserved, void *recipient,
                            unsigned char status)
{
    (void)reserved;
    if (!session || !messageId || !*messageId || !recipient)
        return MM1_RESULT_FAILED;
    std::optional<mms::Pdu> report =
        ReadReportPdu(messageId, *static_cast<const EncodedString *>(recipient), status);
    if (!report)
        return MM1_RESULT_FAILED;
    const wsp::Bytes pdu = mms::EncodePdu(*report);
    Mm1Exchange exchange(*static_cast<Session *>(session));
    return exchange.Notify(pdu);
}

}  // extern "C"
