// What the frame makes of the worker's reports: the progress bubble while a
// job runs, the sent message put away, the retrieved one filed where the
// user sees it, a client program's message handed to its plug-in, and for a
// failed job the retry count, its countdown, the error text and the bubbles
// of a job that failed for good.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/framework/ResModule.h"
#include "core/net/Network.h"
#include "core/settings/ClientList.h"
#include "core/settings/Settings.h"
#include "platform/holders.h"
#include "platform/loader.h"
#include "resources/tessaly_res.h"
#include "store/MessageKinds.h"
#include "store/MessageText.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "transport/include/corvane/MmsClient.h"
#include "transport/service/Connection.h"
#include "transport/service/ErrorTable.h"
#include "transport/service/MainFrame.h"
#include "transport/service/MsgIdQueue.h"
#include "transport/service/NotifyBubbles.h"

namespace {

constexpr DWORD kStateDone = 0x10000;
constexpr DWORD kStateDoneRead = 0x10001;
constexpr DWORD kStateSendRetry = 0x100000;
constexpr DWORD kStateRetrieveRetry = 0x1100000;
constexpr DWORD kStateSendFailed = 0x80000;
constexpr DWORD kStateRetrieveFailed = 0x1080000;
constexpr int kKindVoiceMail = 8;
constexpr int kMaxRetryLimit = 5;
constexpr DWORD kFailPromptDelayMs = 20;
// The recipient check refused the send: the warning said so already.
constexpr int kErrorRecipientsRefused = -203;
// The server's own words are shown for its refusals on a CDMA network.
constexpr int kFirstPermanentError = 451;
constexpr int kLastPermanentError = 458;
// Connection states that leave the running job without a link: every
// disconnected state, and a suspended connection.
constexpr DWORD kConnStateDisconnected = 0x20;
constexpr DWORD kConnStateSuspended = 0x11;

BOOL Setting(int id)
{
    return Config_GetDword(id) != 0;
}

CMMSMessage *JobMessageOf(LPARAM lParam)
{
    return reinterpret_cast<CMMSMessage *>(lParam);
}

// TryDefault 0-4 is the number of attempts; anything else, the built-in
// default included, gives 5.
int RetryLimit()
{
    const DWORD tries = Config_GetDword(SETTING_DWORD_TRY_DEFAULT);
    return tries < kMaxRetryLimit ? static_cast<int>(tries) : kMaxRetryLimit;
}

// The retry-thread ticks before the attempt after attempt count + 1.
int RetryInterval(int limit, int count)
{
    std::array<DWORD, kMaxRetryLimit> intervals{};
    if (!Config_GetNumberedDwords(intervals.data(), limit, SETTING_NUMBERED_RETRY_INTERVAL))
        return 0;
    return static_cast<int>(intervals[static_cast<size_t>(count)]);
}

struct LibraryTraits {
    using Type = HMODULE;
    static HMODULE Empty() { return nullptr; }
    static bool IsOpen(HMODULE module) { return module != nullptr; }
    static bool Close(HMODULE module) { return FreeLibrary(module) != FALSE; }
};
using LibraryHandle = UniqueHandle<LibraryTraits>;

// The client's library, loaded for this one call; a path that does not
// load or a library without the export is skipped.
void CallClientLibrary(const CString &dll, const CString &appId, const MMSPLUGIN_NOTIFY &record)
{
    const LibraryHandle library(LoadLibraryW(dll));
    if (!library)
        return;
    const auto notify =
        ProcAs<PFN_MMSPLUGIN_NOTIFY>(GetProcAddressW(library.Get(), MMSPLUGIN_NOTIFY_EXPORT_NAME));
    if (!notify)
        return;
    // The client gets a copy: nothing it writes reaches the frame.
    MMSPLUGIN_NOTIFY info = record;
    notify(appId, &info);
}

// The worker writes the package it sends into the content folder's Temp
// folder; it is not needed once the send has ended. Only the package goes:
// on the device's file system that folder is the content temporary folder,
// where other programs' sends and forms keep their working copies.
void DeleteTempPackage(CMMSMessage *message)
{
    CString temp;
    message->GetTempPackagePath(&temp);
    File_Delete(temp);
}

BOOL DeleteFromOwnFolder(CMainFrame *frame, CMMSMessage *message)
{
    ULONG folder = 0;
    SBinary id = {};
    if (!message->GetParentFolderTag(&folder) || !message->GetProps()->GetEntryId(&id))
        return FALSE;
    const BOOL deleted = frame->DeleteEntry(&id, folder);
    SBinary_Free(&id);
    return deleted;
}

}  // namespace

CMMSMessage *CMainFrame::RunningMessage() const
{
    return m_pRunningJob ? m_pRunningJob->message : nullptr;
}

// A report names its job's message; the pointer is looked at only while
// that job still runs, as the object goes with the job.
BOOL CMainFrame::IsRunningMessage(const CMMSMessage *message) const
{
    return message && RunningMessage() == message;
}

BOOL CMainFrame::CdmaRules(CMMSMessage *message)
{
    return Setting(SETTING_DWORD_IS_SUPPORT_CDMA) && Net_UsesCdmaRules(message ? message->GetProps() : nullptr);
}

void CMainFrame::RemoveProgressBubble(int *flag)
{
    *flag = 0;
    if (m_pBubbles)
        m_pBubbles->Remove(NOTIFY_KIND_PROGRESS);
}

// ---- start and progress -------------------------------------------------------

LRESULT CMainFrame::OnSendStart(WPARAM, LPARAM)
{
    CMMSMessage *message = RunningMessage();
    // A client program tells its user itself.
    if (message && !message->GetProps()->GetAppIdPresent())
        ShowProgressBubble(message, &m_bSending);
    return 0;
}

LRESULT CMainFrame::OnRetrieveStart(WPARAM, LPARAM)
{
    if (CMMSMessage *message = RunningMessage())
        ShowProgressBubble(message, &m_bReceiving);
    return 0;
}

void CMainFrame::ShowProgressBubble(CMMSMessage *message, int *flag)
{
    if (!m_pBubbles)
        return;
    *flag = 1;
    m_nProgress = 0;
    m_pBubbles->SetProgress(0);
    m_pBubbles->Show(NOTIFY_KIND_PROGRESS, message, flag == &m_bSending, nullptr, 0, SHNF_DISPLAYON, FALSE);
}

LRESULT CMainFrame::OnForwardStart(WPARAM wParam, LPARAM lParam)
{
    return OnSendStart(wParam, lParam);
}

LRESULT CMainFrame::OnProgress(WPARAM wParam, LPARAM)
{
    CMMSMessage *message = RunningMessage();
    if (!m_pBubbles || (message && message->GetProps()->GetAppIdPresent()))
        return 0;
    CString subject;
    CString addresses;
    m_pBubbles->GetProgressTexts(&subject, &addresses);
    if (subject.IsEmpty())
        return 0;
    m_nProgress = static_cast<int>(wParam);
    m_pBubbles->SetProgress(m_nProgress);
    CString text;
    text.Format(Res_LoadUiString(m_bSending ? IDS_BUBBLE_SENDING_TEXT : IDS_BUBBLE_RETRIEVING_TEXT),
                static_cast<LPCWSTR>(subject), static_cast<LPCWSTR>(addresses), m_nProgress);
    m_pBubbles->Update(NOTIFY_KIND_PROGRESS, text, 0, FALSE);
    return 0;
}

// ---- client programs ------------------------------------------------------------

BOOL CMainFrame::NotifyPlugin(CMMSMessage *message, int result, BOOL retrieved)
{
    if (!IsRunningMessage(message))
        return FALSE;
    CMsgProps *props = message->GetProps();
    if (!props->GetAppIdPresent())
        return FALSE;
    CString appId;
    CString dll;
    props->GetApplicationId(&appId);
    const BOOL registered = !appId.IsEmpty() && Config_GetClientDll(appId, &dll);
    // The id of a retrieved message is the sender's word: only a client
    // registered here makes it a client's message, else any sender could
    // hide a message from the user.
    if (retrieved && !registered)
        return FALSE;
    const MMSPLUGIN_NOTIFY record = {sizeof(MMSPLUGIN_NOTIFY), retrieved ? MMSPLUGIN_KIND_RETRIEVED : MMSPLUGIN_KIND_SENT,
                                     static_cast<DWORD>(props->GetKey()), result};
    if (retrieved) {
        // The client finds its message only in the subtree root, and only
        // once the store has been flushed.
        RemoveProgressBubble(&m_bReceiving);
        ULONG folder = 0;
        if (message->GetParentFolderTag(&folder) && folder != PR_IPM_SUBTREE_ENTRYID)
            MoveEntry(message, folder, PR_IPM_SUBTREE_ENTRYID);
        Db_UnmountAllVolumes();
    }
    if (registered)
        CallClientLibrary(dll, appId, record);
    if (!retrieved) {
        RemoveProgressBubble(&m_bSending);
        DeleteTempPackage(message);
    }
    // One attempt only: the client decides what follows.
    EndRunningJob();
    return TRUE;
}

// ---- completions --------------------------------------------------------------

LRESULT CMainFrame::OnSendDone(WPARAM wParam, LPARAM lParam)
{
    const int result = static_cast<int>(wParam);
    CMMSMessage *message = JobMessageOf(lParam);
    Stop();
    if (NotifyPlugin(message, result, FALSE))
        return 0;
    RemoveProgressBubble(&m_bSending);
    if (IsRunningMessage(message)) {
        DeleteTempPackage(message);
        if (result == TRANSPORT_RESULT_OK)
            CompleteSend(message);
        else if (!OnJobFailed(TRUE, result))
            return 0;
    }
    Kick();
    return 0;
}

LRESULT CMainFrame::OnForwardDone(WPARAM wParam, LPARAM lParam)
{
    return OnSendDone(wParam, lParam);
}

void CMainFrame::CompleteSend(CMMSMessage *message)
{
    if (m_pBubbles)
        m_pBubbles->Show(NOTIFY_KIND_SENT, nullptr, 0, nullptr, 0, SHNF_DISPLAYON, FALSE);
    FileSent(message);
    EndRunningJob();
}

void CMainFrame::FileSent(CMMSMessage *message)
{
    message->StampDeliveryTime();
    if (Setting(SETTING_DWORD_SAVE_SENT)) {
        CMsgProps *props = message->GetProps();
        props->SetReadReport(FALSE);
        props->ClearSenderAddress();
        props->SetFlags(kStateDoneRead, FALSE, FALSE);
        props->SetSent(TRUE);
        props->SetFromMe(TRUE);
        MoveEntry(message, PR_IPM_OUTBOX_ENTRYID, PR_IPM_SENTMAIL_ENTRYID);
    } else {
        SBinary id = {};
        if (message->GetProps()->GetEntryId(&id))
            DeleteEntry(&id, PR_IPM_OUTBOX_ENTRYID);
        SBinary_Free(&id);
    }
}

LRESULT CMainFrame::OnRetrieveDone(WPARAM wParam, LPARAM lParam)
{
    const int result = static_cast<int>(wParam);
    CMMSMessage *message = JobMessageOf(lParam);
    Stop();
    if (IsRunningMessage(message))
        Msg_StoreApplicationId(message);
    if (NotifyPlugin(message, result, TRUE))
        return 0;
    RemoveProgressBubble(&m_bReceiving);
    if (IsRunningMessage(message)) {
        if (result != TRANSPORT_RESULT_OK) {
            if (!OnJobFailed(FALSE, result))
                return 0;
        } else {
            CompleteRetrieve(message);
            EndRunningJob();
        }
    }
    Kick();
    return 0;
}

void CMainFrame::CompleteRetrieve(CMMSMessage *message)
{
    CMsgProps *props = message->GetProps();
    const BOOL voice = Setting(SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID);
    props->SetFlags(kStateDone, TRUE, FALSE);
    // Downloaded, it waits for nothing any more.
    props->SetMsgStatus(props->GetMsgStatus() & ~MSGSTATUS_REMOTE_DOWNLOAD);
    if (voice && Setting(SETTING_DWORD_IS_SIMULATE_VOICEMAIL))
        props->SetState(kKindVoiceMail);
    Msg_ApplyVoiceMailClass(message);
    Msg_ApplyVideoMessageClass(message);
    Msg_AutoFillSubject(message);
    CString subject;
    props->GetSubject(&subject);
    const BOOL voiceMail = voice && props->GetState() == kKindVoiceMail;
    if (voiceMail)
        props->SetFlags(MSGFLAG_VOICEMAIL, FALSE, FALSE);

    // Its notification waits for the user no more. Filed straight into
    // the folder it is shown in (no move at all when that is where it is)
    // and listed as new, so that nothing the store reports of the move
    // takes the announcement back.
    SBinary id = {};
    if (props->GetEntryId(&id))
        MsgIdQueue_Remove(&id, MSGID_LIST_NOTIFICATIONS);
    SBinary_Free(&id);
    FileIntoDisplayFolder(message, FALSE, TRUE);
    Db_UnmountAllVolumes();

    CString sender;
    props->GetFrom(&sender);
    if (voiceMail) {
        m_strLastVoiceMailSender = sender;
        m_strLastVoiceMailSubject = subject;
        DeletePhotoFolder(&m_strVoiceMailPhoto);
    } else {
        m_strLastSender = sender;
        m_strLastSubject.Empty();
        DeletePhotoFolder(&m_strMessagePhoto);
    }
}

LRESULT CMainFrame::OnNotifyRespDone(WPARAM wParam, LPARAM lParam)
{
    // (result << 16) | type in the low 32 bits; the result is signed.
    const DWORD packed = static_cast<DWORD>(wParam);
    const int result = static_cast<int16_t>(packed >> 16);
    const int type = static_cast<int>(packed & 0xFFFF);
    CMMSMessage *message = JobMessageOf(lParam);
    Stop();
    if (IsRunningMessage(message)) {
        // A refusal the centre took leaves nothing to keep; one it did not
        // take leaves the notification for another try.
        if (result == TRANSPORT_RESULT_OK && (type == TRANSPORT_JOB_REJECT || type == TRANSPORT_JOB_EXPIRED))
            DeleteFromOwnFolder(this, message);
        EndRunningJob();
    }
    Kick();
    return 0;
}

LRESULT CMainFrame::OnReadReportDone(WPARAM, LPARAM lParam)
{
    Stop();
    if (IsRunningMessage(JobMessageOf(lParam)))
        EndRunningJob();
    Kick();
    return 0;
}

// ---- the connection -------------------------------------------------------------

LRESULT CMainFrame::OnConnectionStatus(WPARAM wParam, LPARAM lParam)
{
    if (m_pBubbles && m_pConnection && m_pConnection->Status() == CONNMGR_STATUS_CONNECTED)
        m_pBubbles->Remove(NOTIFY_KIND_CONNECT);
    return CTransportWnd::OnConnectionStatus(wParam, lParam);
}

LRESULT CMainFrame::OnConnectionState(WPARAM wParam, LPARAM lParam)
{
    CTransportWnd::OnConnectionState(wParam, lParam);
    const DWORD state = static_cast<DWORD>(wParam);
    if ((state & kConnStateDisconnected) || state == kConnStateSuspended)
        StopRunningJob(TRUE, nullptr, 0, FALSE, TRUE);
    return 0;
}

// ---- failures -------------------------------------------------------------------

// First when the queue runs again, with its retries as they were.
void CMainFrame::RequeueAtHead(CMMSMessage *message, int type)
{
    SBinary id = {};
    if (!message->GetProps()->GetEntryId(&id))
        return;
    CMMSMessage *again = OpenJobMessage(&id);
    SBinary_Free(&id);
    BOOL alreadyQueued = FALSE;
    if (again && (!EnqueueJob(again, type, TRUE, TRUE, &alreadyQueued) || alreadyQueued))
        delete again;
}

BOOL CMainFrame::OnJobFailed(BOOL isSend, int error)
{
    TRANSPORT_JOB *job = m_pRunningJob;
    if (!job || !job->message)
        return TRUE;
    CMMSMessage *message = job->message;
    // Cancelled without a failure: the network went, or the user stopped
    // it. Nothing is counted.
    if (error == TRANSPORT_RESULT_CANCELLED && job->cancelResult == 0) {
        const BOOL filed = !job->keep;
        if (filed)
            FileIntoDisplayFolder(message, TRUE, FALSE);
        if (job->requeue)
            RequeueAtHead(message, job->type);
        EndRunningJob();
        return filed;
    }
    BOOL retryAllowed = TRUE;
    if (CountRetry(message, error, isSend, &retryAllowed) < RetryLimit()) {
        message->GetProps()->SetFlags(isSend ? kStateSendRetry : kStateRetrieveRetry, FALSE, FALSE);
        RequeueRunningJob();
        return TRUE;
    }
    message->GetProps()->SetFlags(isSend ? kStateSendFailed : kStateRetrieveFailed, FALSE, FALSE);
    if (isSend) {
        message->StampDeliveryTime();
        MoveEntry(message, PR_IPM_OUTBOX_ENTRYID, PR_STORE_DRAFTS_ENTRYID);
    }
    const BOOL prompt = !CdmaRules(message) && error != kErrorRecipientsRefused;
    EndRunningJob();
    if (prompt)
        ShowFailPrompt(isSend);
    return TRUE;
}

int CMainFrame::CountRetry(CMMSMessage *message, int error, BOOL isSend, BOOL *retryAllowed)
{
    CMsgProps *props = message->GetProps();
    const int limit = RetryLimit();
    const int count = std::max(props->GetRetryCount(), 0);
    BOOL networkStatus = FALSE;
    const CString text = GetErrorText(error, isSend, retryAllowed, &networkStatus);
    int next = limit;
    if (*retryAllowed) {
        next = count + 1;
        if (next < limit)
            props->SetRetryCountdown(RetryInterval(limit, count));
    }
    if (CdmaRules(message)) {
        CdmaFailureStep(message, isSend, text, *retryAllowed, networkStatus, next);
    } else if (next >= limit) {
        // The last attempt, also when there were none to make: the user
        // sees the message, and why.
        FileIntoDisplayFolder(message, TRUE, FALSE);
        if (!text.IsEmpty())
            ShowErrorBubble(isSend, text);
    }
    props->SetRetryCount(next);
    return next;
}

CString CMainFrame::GetErrorText(int error, BOOL isSend, BOOL *retryAllowed, BOOL *networkStatus)
{
    // Whether another attempt can help does not depend on what the user
    // wants to be told.
    const ERROR_TABLE_ROW *row = ErrorTable_Find(error, isSend ? ERRJOB_SEND : ERRJOB_RETRIEVE);
    if (row) {
        *retryAllowed = ErrorTable_Retry(*row);
        *networkStatus = row->networkStatus;
    }
    CString text;
    const DWORD level = Config_GetDword(SETTING_DWORD_ERROR_HANDLE_LEVEL);
    if (level == 0)
        return text;
    const BOOL cdma = CdmaRules(RunningMessage());
    const BOOL serverWords = error > 0 && Setting(SETTING_DWORD_NEED_DISPLAY_MMSC_STATUS_TEXT) &&
                             (!cdma || (error >= kFirstPermanentError && error <= kLastPermanentError));
    if (serverWords && GetStatusText(&text))
        return Bubble_EscapeHtml(text);
    if (row && row->minLevel <= level)
        text = Res_LoadUiString(row->textId);
    if (cdma && text.IsEmpty())
        text = Res_LoadUiString(IDS_ERROR_CDMA_RETRY);
    return text;
}

void CMainFrame::ShowErrorBubble(BOOL isSend, const CString &text)
{
    // A voice call holds the data link: the text waits for its end.
    if (CdmaRules(RunningMessage()) && Net_Is1xRttCoverage()) {
        m_strPendingErrorText = text;
        m_bErrorTextPending = 1;
        return;
    }
    if (!m_pBubbles)
        return;
    if (m_bErrorBubbleShown && m_pBubbles->Update(NOTIFY_KIND_ERROR, text, 0, FALSE))
        return;
    m_bErrorBubbleShown = m_pBubbles->Show(NOTIFY_KIND_ERROR, nullptr, isSend, text, 0, SHNF_FORCEMESSAGE, FALSE);
}

void CMainFrame::ShowFailPrompt(BOOL isSend)
{
    if (!Setting(SETTING_DWORD_NEED_FAIL_PROMPT) || m_bErrorBubbleShown || !m_pBubbles)
        return;
    int *shown = isSend ? &m_bSendFailureShown : &m_bRetrieveFailureShown;
    if (*shown)
        return;
    Sleep(kFailPromptDelayMs);
    *shown = m_pBubbles->Show(isSend ? NOTIFY_KIND_SEND_FAILED : NOTIFY_KIND_RETRIEVE_FAILED, nullptr, 0, nullptr, 0,
                              SHNF_FORCEMESSAGE, FALSE);
}

void CMainFrame::CdmaFailureStep(CMMSMessage *message, BOOL isSend, const CString &text, BOOL retryAllowed,
                                 BOOL networkStatus, int next)
{
    if (!isSend && (!Setting(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP) || !retryAllowed)) {
        // A notification the server refused for good goes; any other waits
        // where the user sees it.
        if (networkStatus)
            PostDeleteEntry(message, PR_STORE_INBOX_ENTRYID);
        else
            FileIntoDisplayFolder(message, TRUE, FALSE);
        if (!retryAllowed) {
            if (!text.IsEmpty())
                ShowErrorBubble(FALSE, text);
        } else if (next >= RetryLimit()) {
            ShowErrorBubble(FALSE, Res_LoadUiString(IDS_ERROR_CDMA_ATTEMPTS_USED));
        }
        return;
    }
    if (!retryAllowed) {
        if (!text.IsEmpty())
            ShowErrorBubble(isSend, text);
        return;
    }
    ShowRetryBubble(message, text);
}

void CMainFrame::ShowRetryBubble(CMMSMessage *message, const CString &text)
{
    CMsgProps *props = message->GetProps();
    SBinary id = {};
    if (!props->GetEntryId(&id))
        return;
    if (Net_Is1xRttCoverage()) {
        m_strPendingErrorText = text;
        m_bRetryBubblePending = 1;
        SBinary_Free(&m_pendingEntry);
        m_pendingEntry = id;
        return;
    }
    // The user retries from the bubble: the queue does not on its own.
    if (m_pBubbles && m_pBubbles->Show(NOTIFY_KIND_RETRY, message, 0, text, 0, SHNF_FORCEMESSAGE, FALSE))
        m_pBubbles->SetPendingEntry(NOTIFY_KIND_RETRY, &id);
    props->SetRetryCount(RetryLimit());
    SBinary_Free(&id);
}

void CMainFrame::ShowPendingCdmaBubbles()
{
    if (!CdmaRules(nullptr) || m_bDataBlocked)
        return;
    if (m_bErrorTextPending) {
        m_bErrorTextPending = 0;
        ShowErrorBubble(TRUE, m_strPendingErrorText);
        return;
    }
    if (!m_bRetryBubblePending)
        return;
    m_bRetryBubblePending = 0;
    // Taken out first: a call that began again pends the question anew,
    // with an entry of its own.
    SBinary entry = std::exchange(m_pendingEntry, SBinary{});
    const CString text = m_strPendingErrorText;
    const std::unique_ptr<CMMSMessage> message(OpenJobMessage(&entry));
    if (message)
        ShowRetryBubble(message.get(), text);
    SBinary_Free(&entry);
}
