// The calls that send: a message (its package after the header fields),
// a forward of a message left at the centre, and a read report. Each builds
// its PDU before the session's transaction begins, since the arguments may
// be texts the session handed out before and frees then.
#include <optional>
#include <string>

#include "DeviceFile.h"
#include "EncodedString.h"
#include "Mm1Exchange.h"
#include "ResultCodes.h"
#include "SendFields.h"
#include "TarvikCalls.h"
#include "wsp/PackageFile.h"

namespace mm1 {

namespace {

// The package's bytes after its lead: application ids, Content-Type, body.
std::optional<wsp::Bytes> PackageTail(const WCHAR *path)
{
    std::optional<std::vector<uint8_t>> file = device_file::Read(path);
    if (!file || !package::DecodePackage(*file))
        return std::nullopt;
    return wsp::Bytes(file->begin() + package::kPreambleBytes, file->end());
}

// Exchanges a send or forward request for its confirmation; the
// confirmation's Message-ID goes to *messageId on success.
int Confirm(Mm1Exchange &exchange, const wsp::Bytes &pdu, uint8_t confirmType, const std::string &transactionId,
            char **messageId)
{
    mms::DecodedPdu answer;
    int result = exchange.Request(pdu, confirmType, transactionId, answer);
    if (result != 0)
        return result;
    exchange.KeepStatusText(answer.pdu.responseText);
    if (!answer.pdu.responseStatus)
        return exchange.AnswerStatus();
    result = ResultOfResponseStatus(*answer.pdu.responseStatus);
    if (result == 0 && messageId && answer.pdu.messageId)
        *messageId = const_cast<char *>(exchange.Owner().KeepText(*answer.pdu.messageId));
    return result;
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
    std::optional<wsp::Bytes> tail = PackageTail(packagePath);
    const std::string transactionId = NewTransactionId();
    std::optional<mms::Pdu> fields = SendRequestPdu(*info, transactionId);
    if (!tail || !fields)
        return MM1_RESULT_FAILED;
    wsp::Bytes pdu = mms::EncodePdu(*fields);
    pdu.insert(pdu.end(), tail->begin(), tail->end());
    Mm1Exchange exchange(*static_cast<Session *>(session));
    return Confirm(exchange, pdu, mms::kSendConf, transactionId, messageId);
}

int Tarvik_forward(void *session, const char *contentLocation, const char *transactionId, const MM1_SEND_INFO *info,
                   char **messageId)
{
    (void)transactionId;  // the notification's; a forward is a transaction of its own
    ClearOut(messageId);
    if (!session || !contentLocation || !*contentLocation || !info)
        return MM1_RESULT_FAILED;
    const std::string forwardId = NewTransactionId();
    std::optional<mms::Pdu> fields = ForwardRequestPdu(*info, contentLocation, forwardId);
    if (!fields)
        return MM1_RESULT_FAILED;
    const wsp::Bytes pdu = mms::EncodePdu(*fields);
    Mm1Exchange exchange(*static_cast<Session *>(session));
    return Confirm(exchange, pdu, mms::kForwardConf, forwardId, messageId);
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
