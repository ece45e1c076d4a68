// What other programs and the frame itself ask the transport for: the read
// form's deletes, rejects, expiries and read reports, the client API's send
// and receive-all, a changed black list, and the sweeps that queue every
// message of the Outbox and every notification waiting for its download.
#include <memory>
#include <vector>

#include "core/address/BlackList.h"
#include "core/framework/FrameworkDialogs.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/net/Network.h"
#include "core/settings/Settings.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "transport/service/MainFrame.h"
#include "transport/service/NotifyBubbles.h"

namespace {

constexpr DWORD kFormLetGoDelayMs = 500;
constexpr DWORD kStateDone = 0x10000;
constexpr DWORD kStateQueued = 0x20000;
constexpr DWORD kStateRunning = 0x40000;
constexpr DWORD kStateFailed = 0x80000;
constexpr DWORD kStateRetryWait = 0x100000;
constexpr DWORD kRetrieveRetryWait = 0x1100000;
constexpr DWORD kNewBoxFolder = 0x1;

enum { kKindMessage = 1, kKindNotification = 3, kKindForward = 6, kKindToSend = 7 };

// The answers a notification can meet in a sweep.
enum {
    kAnswerRetrieve = 0,
    kAnswerKeep = 1,
    kAnswerSkipAll = 4,
    kAnswerRoamingDeclined = 5,
    kAnswerDeleteExpired = 6,
};

BOOL Setting(int id)
{
    return Config_GetDword(id) != 0;
}

BOOL InterruptedJob(DWORD flags)
{
    return (flags & (kStateQueued | kStateRunning)) != 0;
}

// The centre confirmed the Outbox message's last send (the worker keeps
// the Message-ID its answer gave at once) and the run that sent it ended
// before it was filed.
BOOL ConfirmedUnfiled(CMMSMessage *message, DWORD flags)
{
    ULONG folder = 0;
    CString messageId;
    return (flags & (kStateRunning | kStateDone)) && message->GetParentFolderTag(&folder) &&
           folder == PR_IPM_OUTBOX_ENTRYID && !message->GetProps()->GetMessageId(&messageId)->IsEmpty();
}

// An entry id carried by a window message, freed whatever its handler does.
using PostedEntry = std::unique_ptr<SBinary, decltype(&SBinary_Delete)>;

PostedEntry TakePostedEntry(WPARAM wParam)
{
    return PostedEntry(reinterpret_cast<SBinary *>(wParam), SBinary_Delete);
}

BOOL IsNotificationJob(int type)
{
    return type == TRANSPORT_JOB_NOTIFY_RESPONSE || type == TRANSPORT_JOB_REJECT || type == TRANSPORT_JOB_EXPIRED;
}

// The folder the download sweep walks when the notifications are in sight.
ULONG ShownNotificationFolder()
{
    return Config_TestSettingBits(SETTING_BITS_CREATE_MESSAGE_FOLDER, kNewBoxFolder) ? PR_MMS_NEWBOX_ENTRYID
                                                                                    : PR_STORE_INBOX_ENTRYID;
}

int AskYesNo(UINT textId, BOOL foreground)
{
    const CString text = Res_LoadUiString(textId);
    const CString caption = Res_LoadUiString(IDS_APP_NAME);
    return Ui_ShowMessageDialog(GetForegroundWindow(), text, caption, 4, IDNO, foreground, 0);
}

}  // namespace

BOOL CMainFrame::WithFoundEntry(WPARAM key, LPARAM folderTag, const std::function<void(const SBinary *)> &op)
{
    SBinary id = {};
    if (!FindEntryId(DWORD(key), ULONG(folderTag), &id))
        return FALSE;
    op(&id);
    SBinary_Free(&id);
    return TRUE;
}

LRESULT CMainFrame::OnSendReadReport(WPARAM wParam, LPARAM lParam)
{
    WithFoundEntry(wParam, lParam, [this](const SBinary *id) { QueueReadReport(id); });
    return 0;
}

LRESULT CMainFrame::OnDeleteMessage(WPARAM wParam, LPARAM lParam)
{
    Sleep(kFormLetGoDelayMs);
    WithFoundEntry(wParam, lParam, [this](const SBinary *id) { DeleteStoredEntry(id); });
    return 0;
}

LRESULT CMainFrame::OnDeleteNotification(WPARAM wParam, LPARAM lParam)
{
    Sleep(kFormLetGoDelayMs);
    WithFoundEntry(wParam, lParam, [this, lParam](const SBinary *id) { DeleteEntry(id, ULONG(lParam)); });
    return 0;
}

LRESULT CMainFrame::OnExpireNotification(WPARAM wParam, LPARAM lParam)
{
    WithFoundEntry(wParam, lParam, [this](const SBinary *id) { QueueNotificationJob(id, TRANSPORT_JOB_EXPIRED); });
    return 0;
}

LRESULT CMainFrame::OnRejectMessage(WPARAM wParam, LPARAM lParam)
{
    return WithFoundEntry(wParam, lParam, [this](const SBinary *id) {
        if (MayReject(id))
            QueueNotificationJob(id, TRANSPORT_JOB_REJECT);
    });
}

// Only a notification can be refused, and only while its download has not
// begun: the question may have waited while the user could still ask for it.
BOOL CMainFrame::MayReject(const SBinary *entryId)
{
    std::unique_ptr<CMMSMessage> message(OpenJobMessage(entryId));
    if (!message)
        return FALSE;
    CMsgProps *props = message->GetProps();
    return props->GetState() == kKindNotification &&
           !IsJobQueued(TRANSPORT_JOB_RETRIEVE, LPARAM(DWORD(props->GetKey())));
}

LRESULT CMainFrame::OnDeleteEntryRequest(WPARAM wParam, LPARAM lParam)
{
    const PostedEntry entry = TakePostedEntry(wParam);
    DeleteEntry(entry.get(), ULONG(lParam));
    return 0;
}

// Only the jobs that answer the centre about a notification come this way:
// a send or a download has its own checks.
LRESULT CMainFrame::OnQueueJob(WPARAM wParam, LPARAM lParam)
{
    const PostedEntry entry = TakePostedEntry(wParam);
    if (IsNotificationJob(int(lParam)))
        QueueNotificationJob(entry.get(), int(lParam));
    return 0;
}

LRESULT CMainFrame::OnDeleteStored(WPARAM wParam, LPARAM)
{
    const PostedEntry entry = TakePostedEntry(wParam);
    DeleteStoredEntry(entry.get());
    return 0;
}

LRESULT CMainFrame::OnSendReceive(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 1) {
        // The client API keeps its messages out of the user's folders.
        WithFoundEntry(lParam, PR_IPM_SUBTREE_ENTRYID, [this](const SBinary *id) {
            CMMSMessage *message = OpenJobMessage(id);
            BOOL kept = FALSE;
            if (message)
                QueueSend(message, FALSE, FALSE, &kept);
            if (!kept)
                delete message;
        });
    } else if (wParam == 0) {
        QueuePendingNotifications(FALSE, nullptr, FALSE, TRUE);
    }
    Kick();
    return 0;
}

LRESULT CMainFrame::OnBlackListChanged(WPARAM, LPARAM)
{
    if (!Setting(SETTING_DWORD_SUPPORT_BLACK_LIST))
        return 0;
    if (QVR_BlackList *list = QVR_Global::GetBlackList()) {
        list->Clear();
        list->Load();
    }
    return 0;
}

// The user asked for it: sending starts now, not at the next event that
// happens to run the queue.
LRESULT CMainFrame::OnSendOutbox(WPARAM, LPARAM)
{
    QueueOutbox(TRUE, TRUE);
    Kick();
    return 0;
}

LRESULT CMainFrame::OnReprocessQueue(WPARAM, LPARAM)
{
    QueueAll(TRUE, TRUE, FALSE, Setting(SETTING_DWORD_HIDE_NOTIFICATION));
    Kick();
    return 0;
}

LRESULT CMainFrame::OnKickQueue(WPARAM, LPARAM)
{
    Kick();
    return 0;
}

LRESULT CMainFrame::OnAskReject(WPARAM, LPARAM)
{
    m_bSingleNotification = 0;
    SBinary pending = {};
    if (m_pBubbles) {
        if (const SBinary *shown = m_pBubbles->GetPendingEntry(NOTIFY_KIND_NOTIFICATION))
            SBinary_Copy(&pending, shown);
        m_pBubbles->Remove(NOTIFY_KIND_NOTIFICATION);
    }
    DeletePhotoFolder(&m_strNotificationPhoto);
    std::unique_ptr<CMMSMessage> message(OpenJobMessage(&pending));
    SBinary_Free(&pending);
    if (!message) {
        ShowMessageBox(IDS_CANNOT_REJECT);
        return 0;
    }
    CMsgProps *props = message->GetProps();
    const DWORD key = DWORD(props->GetKey());
    // Once its download has begun, the message can no longer be refused.
    if (!IsJobQueued(TRANSPORT_JOB_RETRIEVE, key) && props->GetState() == kKindNotification) {
        ULONG folder = 0;
        message->GetParentFolderTag(&folder);
        if (AskYesNo(IDS_ASK_REJECT, TRUE) == IDYES)
            PostMessage(WM_MMS_REJECT_MESSAGE, key, LPARAM(folder));
    } else {
        ShowMessageBox(IDS_CANNOT_REJECT);
    }
    props->SetFlags(0, FALSE, TRUE);
    return 0;
}

LRESULT CMainFrame::OnFinishJob(WPARAM wParam, LPARAM lParam)
{
    const DWORD key = DWORD(wParam);
    const int result = int(lParam);
    if (m_pRunningJob && m_pRunningJob->message && m_pRunningJob->key == key) {
        JobFinished(m_pRunningJob->message, result, FALSE, FALSE);
        return 0;
    }
    // Each call ends the first queued job of the key, which may free the
    // message it was given: the list is taken before any of them.
    std::vector<CMMSMessage *> queued;
    for (LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext) {
        auto *job = static_cast<TRANSPORT_JOB *>(node->data);
        if (job && job->message && job->key == key)
            queued.push_back(job->message);
    }
    for (CMMSMessage *message : queued)
        JobFinished(message, result, FALSE, FALSE);
    return 0;
}

LRESULT CMainFrame::OnResendPending(WPARAM, LPARAM)
{
    TakeUpNotifications();
    const BOOL hidden = Setting(SETTING_DWORD_HIDE_NOTIFICATION);
    if (Setting(SETTING_DWORD_AUTO_RESEND)) {
        QueueAll(TRUE, FALSE, FALSE, hidden);
    } else {
        if (hidden && !Setting(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP))
            QueuePendingNotifications(TRUE, nullptr, TRUE, FALSE);
        QueueOutbox(FALSE, TRUE);
    }
    Kick();
    return 0;
}

BOOL CMainFrame::QueueSend(CMMSMessage *message, BOOL explicitRequest, BOOL kindFilter, BOOL *kept)
{
    *kept = FALSE;
    if (message->IsForwardLocked()) {
        ShowMessageBox(IDS_SEND_FORWARD_LOCKED);
        return FALSE;
    }
    CMsgProps *props = message->GetProps();
    const int kind = props->GetState();
    if (kindFilter && kind != kKindMessage && kind != kKindForward && kind != kKindToSend)
        return FALSE;
    if (message->IsOverSendLimit()) {
        ShowMessageBox(IDS_SEND_OVER_SIZE_LIMIT);
        return FALSE;
    }
    const DWORD flags = props->GetFlags();
    // Sent again, it would reach its recipients twice.
    if (!explicitRequest && kind == kKindMessage && ConfirmedUnfiled(message, flags)) {
        FileSent(message);
        return FALSE;
    }
    // A job cut short by the end of the last run waits for its retry.
    if (!explicitRequest && InterruptedJob(flags)) {
        props->SetFlags(kStateRetryWait, FALSE, FALSE);
        props->SetRetryCountdown(1);
    }
    int type = 0;
    BOOL keepRetries = !explicitRequest;
    if (kind == kKindToSend) {
        props->SetState(kKindMessage);
        type = TRANSPORT_JOB_SEND;
        keepRetries = FALSE;
    } else if (!(flags & kStateFailed) || explicitRequest) {
        if (kind == kKindMessage)
            type = TRANSPORT_JOB_SEND;
        else if (kind == kKindForward && Setting(SETTING_DWORD_ENABLE_FORWARD_WITHOUT_DOWNLOAD))
            type = TRANSPORT_JOB_FORWARD;
    }
    if (!type)
        return FALSE;
    BOOL alreadyQueued = FALSE;
    const BOOL queued = EnqueueJob(message, type, keepRetries, FALSE, &alreadyQueued);
    *kept = queued && !alreadyQueued;
    return queued;
}

BOOL CMainFrame::QueuePendingRetrieve(CMMSMessage *message, ULONG folderTag, BOOL explicitRequest, BOOL hidden,
                                      SweepQuestions *questions, BOOL anyPending, BOOL *kept)
{
    *kept = FALSE;
    CMsgProps *props = message->GetProps();
    // Only a notification carries the download's state bits; a client
    // message beside it in the hidden folder keeps its own.
    if (props->GetState() != kKindNotification)
        return FALSE;
    DWORD flags = props->GetFlags();
    if (!explicitRequest && InterruptedJob(flags)) {
        props->SetFlags(kRetrieveRetryWait, FALSE, FALSE);
        props->SetRetryCountdown(1);
        flags = props->GetFlags();
    }
    if (!explicitRequest && (flags & kStateFailed))
        return FALSE;
    const BOOL eligible = (hidden && Setting(SETTING_DWORD_HIDE_NOTIFICATION)) ||
                          (props->GetMsgStatus() & MSGSTATUS_REMOTE_DOWNLOAD) || (flags & kStateRetryWait) || anyPending;
    if (!eligible)
        return FALSE;
    const int answer = AskSweepQuestions(message, questions);
    // While a question was open the user may have asked for this very
    // download; its job now owns the notification's state.
    if (IsJobQueued(TRANSPORT_JOB_RETRIEVE, LPARAM(DWORD(props->GetKey()))))
        return FALSE;
    if (answer != kAnswerRetrieve) {
        // An interrupted download stays marked as waiting, not as running:
        // a job that no longer exists would hide it from every later retrieve.
        KeepUndownloaded(message, folderTag, flags, answer);
        return FALSE;
    }
    BOOL alreadyQueued = FALSE;
    const BOOL queued = EnqueueJob(message, TRANSPORT_JOB_RETRIEVE, !explicitRequest, FALSE, &alreadyQueued);
    *kept = queued && !alreadyQueued;
    return queued;
}

// The expiry question is the notification's own; the size and roaming
// questions are asked once a sweep. A declined roaming download stays
// declined for the rest of it, so that it is not made behind the user's back.
int CMainFrame::AskSweepQuestions(CMMSMessage *message, SweepQuestions *questions)
{
    if (message->IsExpired()) {
        questions->lastAnswer = AskRetrievalQuestion(message);
        if (questions->lastAnswer != kAnswerRetrieve)
            return questions->lastAnswer;
    }
    if (message->IsOverReceiveLimit()) {
        // Only the notification the user was asked about may come down
        // over the limit; the others of the sweep wait for him.
        if (questions->tooLargeAsked)
            return questions->tooLargeAnswer != kAnswerRetrieve ? questions->tooLargeAnswer : kAnswerKeep;
        questions->tooLargeAsked = TRUE;
        questions->tooLargeAnswer = Ui_ShowChoiceDialog(nullptr, TRUE, TRUE);
        questions->lastAnswer = questions->tooLargeAnswer;
        if (questions->tooLargeAnswer != kAnswerRetrieve)
            return questions->tooLargeAnswer;
    }
    if (Net_IsRoaming(FALSE) && Setting(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY)) {
        if (!questions->roamingAsked) {
            questions->roamingAsked = TRUE;
            questions->retrieveWhileRoaming = AskYesNo(IDS_ROAMING_DOWNLOAD, FALSE) == IDYES;
            questions->lastAnswer = questions->retrieveWhileRoaming ? kAnswerRetrieve : kAnswerRoamingDeclined;
        }
        if (!questions->retrieveWhileRoaming)
            return kAnswerRoamingDeclined;
    }
    return kAnswerRetrieve;
}

// A notification the user deleted is not put back: filing it elsewhere
// would make the delete miss it, or make the store's sink cancel the
// expired response that deletes it once the centre has it.
void CMainFrame::KeepUndownloaded(CMMSMessage *message, ULONG folderTag, DWORD savedFlags, int answer)
{
    if (answer == kAnswerDeleteExpired) {
        if (Setting(SETTING_DWORD_SEND_EXPIRED_PDU))
            QueueNotificationJob(message, TRANSPORT_JOB_EXPIRED);
        else
            PostDeleteEntry(message, folderTag);
        return;
    }
    message->GetProps()->SetFlags(savedFlags, TRUE, FALSE);
    FileIntoDisplayFolder(message, TRUE, FALSE);
}

int CMainFrame::QueueOutbox(BOOL explicitRequest, BOOL kindFilter)
{
    int queued = 0;
    ForEachInFolder(PR_IPM_OUTBOX_ENTRYID, [&](CMMSMessage *message, BOOL *kept) {
        const BOOL result = QueueSend(message, explicitRequest, kindFilter, kept);
        queued += result ? 1 : 0;
        return int(result);
    });
    return queued;
}

int CMainFrame::QueuePendingNotifications(BOOL explicitRequest, int *answer, BOOL hidden, BOOL anyPending)
{
    const ULONG folder = hidden ? PR_IPM_SUBTREE_ENTRYID : ShownNotificationFolder();
    SweepQuestions questions;
    int queued = 0;
    ForEachInFolder(folder, [&](CMMSMessage *message, BOOL *kept) {
        const BOOL result =
            QueuePendingRetrieve(message, folder, explicitRequest, hidden, &questions, anyPending, kept);
        queued += result ? 1 : 0;
        return int(result);
    });
    if (answer)
        *answer = questions.lastAnswer;
    return queued;
}

int CMainFrame::TakeUpNotifications()
{
    const ULONG folder = ShownNotificationFolder();
    SweepQuestions questions;
    int queued = 0;
    ForEachInFolder(folder, [&](CMMSMessage *message, BOOL *kept) {
        CMsgProps *props = message->GetProps();
        const DWORD status = props->GetMsgStatus();
        const BOOL undecided = (status & MSGSTATUS_REMOTE_DOWNLOAD) != 0;
        CString location;
        if (undecided && props->GetContentLocation(&location)->IsEmpty()) {
            SBinary id = {};
            if (props->GetEntryId(&id))
                DeleteEntry(&id, folder);
            SBinary_Free(&id);
            return 0;
        }
        const BOOL result = QueuePendingRetrieve(message, folder, FALSE, FALSE, &questions, FALSE, kept);
        // Kept for the user, it is decided on. A queued one keeps its mark
        // until it is downloaded: a job queued here carries no state of its
        // own before it runs.
        if (undecided && !result)
            props->SetMsgStatus(status & ~MSGSTATUS_REMOTE_DOWNLOAD);
        queued += result ? 1 : 0;
        return int(result);
    });
    return queued;
}

BOOL CMainFrame::QueueAll(BOOL explicitRequest, BOOL warn, BOOL sendsOnly, BOOL hidden)
{
    int queued = QueueOutbox(explicitRequest, FALSE);
    if (!sendsOnly) {
        int answer = 0;
        queued += QueuePendingNotifications(explicitRequest, &answer, hidden, FALSE);
        if (answer == kAnswerSkipAll) {
            RemoveJobs(0);
            return TRUE;
        }
        if (answer == kAnswerRoamingDeclined)
            RemoveJobs(1);
    }
    if (queued && warn && Net_IsPhoneRadioOff()) {
        ShowMessageBox(IDS_RADIO_OFF_QUEUED);
        return FALSE;
    }
    return TRUE;
}
