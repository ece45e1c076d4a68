// The MM1 worker's operations: each reads what it needs from the job's
// message, makes one protocol call, keeps what came back in the message and
// completes the job.
#include <memory>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/net/Cdma.h"
#include "core/net/Mm1Library.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "transport/service/Mm1Worker.h"
#include "transport/service/Mm1WorkerState.h"
#include "transport/service/SendInfo.h"
#include "transport/service/TransportJob.h"

namespace {

constexpr int kStateMessage = 1;
constexpr int kStateNotification = 3;
constexpr int kStateHeaderOnly = 6;
constexpr BOOL kSendLog = FALSE;
constexpr BOOL kRecvLog = TRUE;

using AnsiText = std::unique_ptr<char[]>;

AnsiText Ansi(const CString &text)
{
    return AnsiText(Text_WideToAnsi(text));
}

// Where a failed send or retrieve has a CDMA service error behind it, that
// error is the result. Cdma_GetServiceError tells one only where the CDMA
// rules apply and CDMA is supported.
int WithServiceError(int result)
{
    if (result == TRANSPORT_RESULT_OK)
        return result;
    const int serviceError = Cdma_GetServiceError();
    return serviceError == -1 ? result : serviceError;
}

void LogNetwork(BOOL receiveLog)
{
    if (Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) != 1)
        return;
    switch (Config_GetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE)) {
    case 0:
        CMM1Worker::Log(FALSE, receiveLog, u"current network is : gsm.");
        break;
    case 1:
        CMM1Worker::Log(FALSE, receiveLog, u"current network is : cdma.");
        break;
    default:
        break;
    }
}

// A notification's content location and transaction id, both present.
struct NotificationRef {
    AnsiText contentLocation;
    AnsiText transactionId;

    bool Read(CMsgProps *props)
    {
        CString location, transaction;
        contentLocation = Ansi(*props->GetContentLocation(&location));
        transactionId = Ansi(*props->GetTransactionId(&transaction));
        return contentLocation && transactionId;
    }
};

bool IsNotification(CMsgProps *props, NotificationRef *ref)
{
    return props && props->GetState() == kStateNotification && ref->Read(props);
}

void LogSendStart(const CMm1SendInfo &info)
{
    CMM1Worker::Log(TRUE, kSendLog, u"Start Sending MMS");
    CMM1Worker::Log(FALSE, kSendLog, u"Subject is : %s", static_cast<LPCWSTR>(info.Subject()));
    if (!info.Get()->from)
        CMM1Worker::Log(FALSE, kSendLog, u"From is NULL");
    else if (Net_UsesCdmaRules(nullptr) && Config_GetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP))
        CMM1Worker::Log(FALSE, kSendLog, u"From is : %s", static_cast<LPCWSTR>(info.From()));
    CMM1Worker::Log(FALSE, kSendLog, u"To is : %s  Cc is : %s  Bcc is : %s", static_cast<LPCWSTR>(info.List(0)),
                    static_cast<LPCWSTR>(info.List(1)), static_cast<LPCWSTR>(info.List(2)));
}

// Sends a copy of the package, so that the message's own package stays as
// it is while the library reads.
int SendPackage(Mm1WorkerState &state, CMMSMessage *message, CMsgProps *props)
{
    CMm1SendInfo info;
    if (!info.Build(props))
        return TRANSPORT_RESULT_UNUSABLE;
    CString package, copy;
    message->GetPackagePath(&package);
    message->GetTempPackagePath(&copy);
    if (!File_Copy(package, copy, FALSE))
        return TRANSPORT_RESULT_UNUSABLE;
    LogSendStart(info);

    // The Message-ID says the centre confirmed this attempt: none until it has.
    props->SetMessageId(u"");
    char *returnedId = nullptr;
    int result = Mm1_Send(state.hSession, copy, info.Get(), &returnedId);
    state.nJobType = -1;
    // The session keeps the text only until its next call.
    CString messageId;
    Str_AssignAnsiOrEmpty(&messageId, returnedId);
    // Kept the moment the answer is there: a transport that ends before the
    // message is filed finds it sent, and does not send it again.
    if (result == TRANSPORT_RESULT_OK)
        props->SetMessageId(messageId);
    result = WithServiceError(result);

    CMM1Worker::Log(FALSE, kSendLog, u"Send Result : %d", result);
    CMM1Worker::Log(FALSE, kSendLog, u"Mime Package : %s", static_cast<LPCWSTR>(copy));
    if (result == TRANSPORT_RESULT_OK && returnedId)
        CMM1Worker::Log(FALSE, kSendLog, u"Msg ID : %s", static_cast<LPCWSTR>(messageId));
    LogNetwork(kSendLog);
    if (result == TRANSPORT_RESULT_OK) {
        const DWORD now = Msg_GetStampTime(props);
        props->SetDate(now);
        props->SetTimestamp(now);
    }
    return result;
}

int Send(Mm1WorkerState &state, CMMSMessage *message)
{
    CMsgProps *props = message->GetProps();
    if (!props)
        return TRANSPORT_RESULT_UNUSABLE;
    if (!File_HasFreeSpace(DWORD(props->GetSize())))
        return TRANSPORT_RESULT_NO_SPACE;
    return SendPackage(state, message, props);
}

// Leaves the critical section for its own lifetime and takes it again.
class CriticalSectionRelease {
public:
    explicit CriticalSectionRelease(LPCRITICAL_SECTION section) : m_section(section)
    {
        LeaveCriticalSection(m_section);
    }
    ~CriticalSectionRelease() { EnterCriticalSection(m_section); }
    CriticalSectionRelease(const CriticalSectionRelease &) = delete;
    CriticalSectionRelease &operator=(const CriticalSectionRelease &) = delete;

private:
    LPCRITICAL_SECTION m_section;
};

// With the transport lock held, as the caller holds it; the lock is let go
// only while the library talks to the centre.
int Retrieve(Mm1WorkerState &state, CMMSMessage *message, LPCRITICAL_SECTION transportLock)
{
    CMsgProps *props = message->GetProps();
    if (!props)
        return TRANSPORT_RESULT_UNUSABLE;
    const DWORD size = DWORD(props->GetSize());
    if (!File_HasFreeSpace(size))
        return TRANSPORT_RESULT_NO_SPACE;
    NotificationRef ref;
    if (!IsNotification(props, &ref))
        return TRANSPORT_RESULT_UNUSABLE;
    MM1_RETRIEVE_RESULT retrieved{};
    retrieved.notifiedSize = size;
    CString package;
    message->GetPackagePath(&package);
    CMM1Worker::Log(TRUE, kRecvLog, u"Start Receiving");
    CMM1Worker::Log(FALSE, kRecvLog, u"Msg Url : %S", ref.contentLocation.get());
    CMM1Worker::Log(FALSE, kRecvLog, u"Trans ID : %S", ref.transactionId.get());

    int result;
    {
        CriticalSectionRelease released(transportLock);
        result = Mm1_Retrieve(state.hSession, ref.contentLocation.get(), ref.transactionId.get(), 0, package,
                              &retrieved);
        state.nJobType = -1;
        result = WithServiceError(result);
    }
    CMM1Worker::Log(FALSE, kRecvLog, u"Mime Package : %s", static_cast<LPCWSTR>(package));
    CMM1Worker::Log(FALSE, kRecvLog, u"Recv Result : %d", result);
    LogNetwork(kRecvLog);
    if (result == TRANSPORT_RESULT_OK)
        message->StoreReceived(&retrieved);
    return result;
}

int NotifyResponse(Mm1WorkerState &state, CMMSMessage *message, int type)
{
    NotificationRef ref;
    if (!IsNotification(message->GetProps(), &ref))
        return TRANSPORT_RESULT_UNUSABLE;
    const char *location = ref.contentLocation.get();
    const char *transaction = ref.transactionId.get();
    switch (type) {
    case TRANSPORT_JOB_REJECT:
        return Mm1_NotifyReject(state.hSession, location, transaction);
    case TRANSPORT_JOB_EXPIRED:
        return Mm1_NotifyExpired(state.hSession, location, transaction);
    default:
        return Mm1_NotifyResponse(state.hSession, location, transaction);
    }
}

int ReadReport(Mm1WorkerState &state, CMMSMessage *message)
{
    CMsgProps *props = message->GetProps();
    if (!props || props->GetState() != kStateMessage)
        return TRANSPORT_RESULT_UNUSABLE;
    CString id, from;
    const AnsiText messageId = Ansi(*props->GetMessageId(&id));
    props->GetFrom(&from);
    std::unique_ptr<void, void (*)(void *)> sender(Text_ToMm1String(from, MM1_ADDRESS_KIND), Mm1_FreeString);
    if (!messageId || !sender)
        return TRANSPORT_RESULT_UNUSABLE;
    return Mm1_SendReadReport(state.hSession, messageId.get(), nullptr, sender.get(),
                              BYTE(props->GetReportStatus()));
}

int Forward(Mm1WorkerState &state, CMMSMessage *message)
{
    CMsgProps *props = message->GetProps();
    NotificationRef ref;
    CMm1SendInfo info;
    if (!props || props->GetState() != kStateHeaderOnly || !ref.Read(props) || !info.Build(props))
        return TRANSPORT_RESULT_UNUSABLE;
    char *messageId = nullptr;
    return Mm1_Forward(state.hSession, ref.contentLocation.get(), ref.transactionId.get(), info.Get(), &messageId);
}

}  // namespace

void Mm1Job_Send(Mm1WorkerState &state, CMMSMessage *message)
{
    const int result = Send(state, message);
    state.Complete(WM_MMS_SEND_DONE, WPARAM(state.Ended(result)));
}

// The transport lock keeps the notification and the stored message from
// interleaving with a notification the window files meanwhile.
void Mm1Job_Retrieve(Mm1WorkerState &state, CMMSMessage *message)
{
    CriticalSection &transportLock = QVR_Global::GetGlobal()->m_csTransport;
    CriticalSectionLock hold(&transportLock);
    const int result = Retrieve(state, message, &transportLock);
    state.Complete(WM_MMS_RETRIEVE_DONE, WPARAM(state.Ended(result)));
}

void Mm1Job_NotifyResponse(Mm1WorkerState &state, CMMSMessage *message, int type)
{
    const int result = state.Ended(NotifyResponse(state, message, type));
    // The result in the high half, the job's type in the low one.
    const int packed = int((unsigned(result) << 16) | unsigned(type));
    state.Complete(WM_MMS_NOTIFYRESP_DONE, WPARAM(packed));
}

void Mm1Job_ReadReport(Mm1WorkerState &state, CMMSMessage *message)
{
    state.Complete(WM_MMS_READREPORT_DONE, WPARAM(state.Ended(ReadReport(state, message))));
}

void Mm1Job_Forward(Mm1WorkerState &state, CMMSMessage *message)
{
    state.Complete(WM_MMS_FORWARD_DONE, WPARAM(state.Ended(Forward(state, message))));
}
