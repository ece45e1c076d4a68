/*
 * Queues MMS jobs and runs them one at a time on a worker thread, over a connection requested when
 * a job is due. EnqueueJob only puts a job into m_jobs; Kick sees to the connection, and
 * DispatchJob moves the first due job into m_pRunningJob and hands it to the worker. A job whose
 * message has a retry countdown is passed over until the minute ticks of the retry thread have
 * brought it to zero. The queue belongs to the window's thread; the retry thread sees only a job
 * count, the window handle and a stop event. Shutdown stops the threads before it frees the jobs.
 */
#include "transport/service/TransportWnd.h"

#include <atomic>
#include <new>
#include <vector>

#include "core/address/Address.h"
#include "core/address/Fdn.h"
#include "core/framework/Global.h"
#include "core/framework/MessageWait.h"
#include "core/framework/TransportMessages.h"
#include "core/net/EventHub.h"
#include "core/net/Mm1Library.h"
#include "core/net/Network.h"
#include "core/settings/ConfigMarkers.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "platform/com.h"
#include "store/Mm1Config.h"
#include "store/MmsMessage.h"
#include "transport/service/Connection.h"
#include "transport/service/Mm1Worker.h"
#include "transport/service/PushDump.h"
#include "transport/service/RemoteMessages.h"
#include "transport/service/RetryTimer.h"
#include "transport/service/WorkerThread.h"

// Held through a shared_ptr by the window and by the running retry thread, so the block outlives
// whichever of the two lets go first. The stop event is closed with the last reference, not while
// a thread may still wait on it.
struct TransportRetryShared {
    TransportRetryShared() = default;
    TransportRetryShared(const TransportRetryShared &) = delete;
    TransportRetryShared &operator=(const TransportRetryShared &) = delete;
    ~TransportRetryShared()
    {
        if (stopEvent)
            CloseHandle(stopEvent);
    }

    // Queued and running jobs; written by the window, read by the thread.
    std::atomic<LONG> jobs{0};
    // Set by the thread as its last act; the window then closes its handle.
    std::atomic<bool> finished{true};
    // Created on first need by EnsureWorker or StartRetryThread. The window's m_hRetryStopEvent is
    // the same handle, not a second one, so it must be cleared whenever the window gives this
    // block up.
    HANDLE stopEvent = nullptr;
    HWND window = nullptr;
};

namespace {

// One tick per minute, and each tick takes one off a countdown, so a countdown of 5 means about
// five minutes.
constexpr DWORD kRetrySeconds = 60;
// Lets the notification settle before the thread waits on it.
constexpr DWORD kRetryArmPauseMs = 50;
// wParam of the tick a retry thread posts when it ended because no job was left.
constexpr WPARAM kRetryThreadEnded = 1;
// Longest wait for the retry thread at a stop. A thread that needs more is left to end by itself,
// with its own reference to the shared block.
constexpr DWORD kStopWaitMs = 5000;

// Flags of a message's transport state (high half of its flags word).
constexpr DWORD kFlagsDone = 0x10000;
constexpr DWORD kFlagsSendFailed = 0x80000;
constexpr DWORD kFlagsNotificationHandled = 0x1000000;
constexpr DWORD kFlagsAcceptedHandled = 0x8000000;

// A message's states that JobFinished resets the flags of.
constexpr int kStateMessage = 1;
constexpr int kStateNotification = 3;
constexpr int kStateAccepted = 6;

constexpr int kRemoveRetrievesOnly = 1;

// A type the worker does not run: queued like a read report, never started.
constexpr TRANSPORT_JOB_TYPE_INFO kUnknownType = {0, FALSE, kFlagsDone, FALSE, 0, 0, FALSE, 0};

// One row per type the worker runs: type, whether it needs a connection, flags and clear-read
// switch on queueing, start message, flags and clear-read switch on starting, done message.
// DispatchJob drops a job whose type has no row here. Reject and expired share their start and
// done messages with the notify response, so the done message must carry the job type as well.
constexpr TRANSPORT_JOB_TYPE_INFO kJobTypes[] = {
    {TRANSPORT_JOB_SEND, TRUE, 0x20000, TRUE, WM_MMS_SEND_START, 0x40000, TRUE, WM_MMS_SEND_DONE},
    {TRANSPORT_JOB_RETRIEVE, TRUE, 0x1020000, FALSE, WM_MMS_RETRIEVE_START, 0x1040000, FALSE, WM_MMS_RETRIEVE_DONE},
    {TRANSPORT_JOB_NOTIFY_RESPONSE, FALSE, 0x1000000, FALSE, WM_MMS_NOTIFYRESP_START, 0x1000000, FALSE,
     WM_MMS_NOTIFYRESP_DONE},
    {TRANSPORT_JOB_READ_REPORT, FALSE, 0x10000, FALSE, WM_MMS_READREPORT_START, 0x10000, FALSE,
     WM_MMS_READREPORT_DONE},
    {TRANSPORT_JOB_FORWARD, TRUE, 0x8020000, FALSE, WM_MMS_FORWARD_START, 0x8040000, FALSE, WM_MMS_FORWARD_DONE},
    {TRANSPORT_JOB_REJECT, FALSE, 0x1040000, FALSE, WM_MMS_NOTIFYRESP_START, 0x1040000, FALSE,
     WM_MMS_NOTIFYRESP_DONE},
    {TRANSPORT_JOB_EXPIRED, FALSE, 0x1040000, FALSE, WM_MMS_NOTIFYRESP_START, 0x1040000, FALSE,
     WM_MMS_NOTIFYRESP_DONE},
};

// The messages the window's threads post to it; Shutdown drops those still
// waiting, so that nothing of a finished transport reaches the window.
constexpr UINT kThreadMessages[] = {
    WM_MMS_SEND_DONE,       WM_MMS_RETRIEVE_DONE,     WM_MMS_NOTIFYRESP_DONE, WM_MMS_READREPORT_DONE,
    WM_MMS_FORWARD_DONE,    WM_MMS_CONNECTION_STATUS, WM_MMS_CONNECTION_STATE, WM_TRANSPORT_RETRY_TICK,
};

// Never fails: a type without a row gets the fallback, so queueing code need not test for null.
const TRANSPORT_JOB_TYPE_INFO &QueueingOf(int type)
{
    const TRANSPORT_JOB_TYPE_INFO *info = Transport_JobTypeInfo(type);
    return info ? *info : kUnknownType;
}

// Responses to notifications run first, whatever else is queued.
bool IsNotificationResponse(int type)
{
    return type == TRANSPORT_JOB_NOTIFY_RESPONSE || type == TRANSPORT_JOB_REJECT || type == TRANSPORT_JOB_EXPIRED;
}

// Null for a node without data, which is why the queue walks test the job before they look at its
// message.
TRANSPORT_JOB *JobAt(const LIST_NODE *node)
{
    return static_cast<TRANSPORT_JOB *>(node->data);
}

// A message without properties counts as due. DispatchJob then takes it up and drops it as no
// longer in the store, instead of leaving it waiting for good.
int CountdownOf(CMMSMessage *message)
{
    CMsgProps *props = message->GetProps();
    return props ? props->GetRetryCountdown() : 0;
}

// A message whose store entry has gone has nothing a job could work on.
bool IsInStore(CMMSMessage *message)
{
    if (!message || !message->GetProps())
        return false;
    // Opened only to see whether the entry still exists; the reference goes back at once.
    IMessage *stored = message->OpenMapiMessage();
    if (!stored)
        return false;
    stored->Release();
    return true;
}

// Marks sends only. Must run before the job's message is released, since the flags are set through
// it.
void MarkSendFailed(const TRANSPORT_JOB *job)
{
    if (job->type != TRANSPORT_JOB_SEND || !job->message)
        return;
    if (CMsgProps *props = job->message->GetProps())
        props->SetFlags(kFlagsSendFailed, FALSE, FALSE);
}

// The own number goes in the MDN header only on the GSM side of a phone that
// serves both networks, when the edition stamps CDMA time.
BOOL CdmaStampOnGsm()
{
    return Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) && Config_GetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP) &&
           Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) == 1 && !Net_UsesCdmaRules(nullptr);
}

using RetryRef = std::shared_ptr<TransportRetryShared>;

// Does nothing with the queue: each minute it posts a tick to the window,
// whose thread owns the queue. It runs while jobs are queued or running and
// no stop came.
DWORD RetryThread(LPVOID param)
{
    // The thread takes over the heap copy of the shared_ptr that StartRetryThread made, and frees
    // it on whichever way it leaves.
    const std::unique_ptr<RetryRef> held(static_cast<RetryRef *>(param));
    TransportRetryShared &shared = **held;
    bool stopped = false;
    while (shared.jobs > 0) {
        HANDLE notification = nullptr;
        HANDLE timer = nullptr;
        if (!Transport_ArmRetryTimer(kRetrySeconds, &notification, &timer))
            break;
        Sleep(kRetryArmPauseMs);
        const HANDLE handles[] = {timer, shared.stopEvent};
        // The timer comes first in the array, so when both are signalled the tick wins and the
        // stop is found on the next round. Any result but the timer's, a failed wait included,
        // ends the thread as a stop does.
        const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 && IsWindow(shared.window))
            PostMessageW(shared.window, WM_TRANSPORT_RETRY_TICK, 0, 0);
        // Each round arms a new notification, so the old one has to be cleared on the stop path as
        // well as after a tick.
        CeClearUserNotification(notification);
        CloseHandle(timer);
        if (woken != WAIT_OBJECT_0) {
            stopped = true;
            break;
        }
    }
    // Must come before the post below: the window takes up the ended tick through RetryThreadRuns,
    // which would still count this thread as running while the flag is false, and would start no
    // other.
    shared.finished = true;
    // A job queued between the last look at the count and the line above
    // would find a thread about to end and start none: the window looks again.
    if (!stopped && IsWindow(shared.window))
        PostMessageW(shared.window, WM_TRANSPORT_RETRY_TICK, kRetryThreadEnded, 0);
    return 0;
}

const MSGMAP_ENTRY kTransportWndEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CTransportWnd::OnPushPdu>(WM_MMS_PUSH_RECEIVED),
    MsgMap_Message<&CTransportWnd::OnNotificationParsed>(WM_MMS_NOTIFICATION_PARSED),
    MsgMap_Message<&CTransportWnd::OnDeliveryReportParsed>(WM_MMS_DELIVERY_REPORT_PARSED),
    MsgMap_Message<&CTransportWnd::OnReadReportParsed>(WM_MMS_READ_REPORT_PARSED),
    MsgMap_Message<&CTransportWnd::OnSendStart>(WM_MMS_SEND_START),
    MsgMap_Message<&CTransportWnd::OnRetrieveStart>(WM_MMS_RETRIEVE_START),
    MsgMap_Message<&CTransportWnd::OnNotifyRespStart>(WM_MMS_NOTIFYRESP_START),
    MsgMap_Message<&CTransportWnd::OnReadReportStart>(WM_MMS_READREPORT_START),
    MsgMap_Message<&CTransportWnd::OnForwardStart>(WM_MMS_FORWARD_START),
    MsgMap_Message<&CTransportWnd::OnSendDone>(WM_MMS_SEND_DONE),
    MsgMap_Message<&CTransportWnd::OnRetrieveDone>(WM_MMS_RETRIEVE_DONE),
    MsgMap_Message<&CTransportWnd::OnNotifyRespDone>(WM_MMS_NOTIFYRESP_DONE),
    MsgMap_Message<&CTransportWnd::OnReadReportDone>(WM_MMS_READREPORT_DONE),
    MsgMap_Message<&CTransportWnd::OnForwardDone>(WM_MMS_FORWARD_DONE),
    MsgMap_Message<&CTransportWnd::OnConnectionState>(WM_MMS_CONNECTION_STATE),
    MsgMap_Message<&CTransportWnd::OnTimer>(WM_TIMER),
    MsgMap_Message<&CTransportWnd::OnConnectionStatus>(WM_MMS_CONNECTION_STATUS),
    MsgMap_Message<&CTransportWnd::OnResendPending>(WM_MMS_RESEND_PENDING),
    MsgMap_Message<&CTransportWnd::IsJobQueued>(WM_MMS_IS_JOB_QUEUED),
    MsgMap_Message<&CTransportWnd::OnWorkerBusy>(WM_MMS_WORKER_BUSY),
    MsgMap_Message<&CTransportWnd::OnProgress>(WM_MMS_PROGRESS),
    MsgMap_Message<&CTransportWnd::IsAlive>(WM_MMS_IS_ALIVE),
    MsgMap_Message<&CTransportWnd::OnRetryTick>(WM_TRANSPORT_RETRY_TICK),
    MsgMap_End(),
};

}  // namespace

// Null for a type the worker does not run. DispatchJob and FailDueJobForConnection drop such jobs;
// queueing code goes through QueueingOf instead.
const TRANSPORT_JOB_TYPE_INFO *Transport_JobTypeInfo(int type)
{
    for (const TRANSPORT_JOB_TYPE_INFO &info : kJobTypes) {
        if (info.type == type)
            return &info;
    }
    return nullptr;
}

constinit const MSGMAP CTransportWnd::s_messageMap = {&CBaseWnd::s_messageMap, kTransportWndEntries};

const MSGMAP *CTransportWnd::GetMessageMap() const
{
    return &s_messageMap;
}

// The shared block exists from here on, so JobsChanged can write the count before any retry thread
// has run.
CTransportWnd::CTransportWnd() : m_retry(std::make_shared<TransportRetryShared>()) {}

CTransportWnd::~CTransportWnd()
{
    Shutdown();
}

// ---- slots ------------------------------------------------------------------

BOOL CTransportWnd::Init()
{
    // Lifts the bar that Shutdown set, so the same window can be started again after it.
    m_bClosing = FALSE;
    Transport_AllowRemoteMessages(m_hWnd);
    if (!m_hSession)
        m_hSession = Mm1_OpenSession();
    if (!m_hParseSession)
        m_hParseSession = Mm1_OpenSession();
    // Shutdown gives back the session that did open and also sets m_bClosing, so after a failed
    // start the window dispatches nothing until a later Init succeeds.
    if (!m_hSession || !m_hParseSession) {
        Shutdown();
        return FALSE;
    }
    Mm1_SetNetwork(m_hSession, Net_GetCurrentNetwork());
    // A push listener that cannot start does not fail the start-up: the transport runs without it,
    // and a later Init tries again because the pointer is still null.
    if (!m_pPushListener) {
        auto listener = std::make_unique<CPushListener>();
        if (listener->Init(this) && listener->Start())
            m_pPushListener = listener.release();
        else
            listener->Stop();
    }
    return TRUE;
}

// Goes from the sources of work to the work itself: first the timer, the retry thread, the
// connection, the worker and the push listener, then the queued jobs, and last the messages those
// threads had already posted. Each pointer is nulled once freed, so the destructor can run this
// again after an explicit call.
BOOL CTransportWnd::Shutdown()
{
    // Waits below answer what the threads send and post meanwhile; nothing
    // that runs then may start the transport again.
    m_bClosing = TRUE;
    KillBusyTimer();
    StopRetryThread();
    delete m_pConnection;
    m_pConnection = nullptr;
    BOOL workerEnded = TRUE;
    if (m_pWorker) {
        workerEnded = m_pWorker->Stop();
        delete m_pWorker;
        m_pWorker = nullptr;
    }
    // A worker thread that outlived its stop may still be inside the library
    // with the job session: the session is left to it, not freed under it.
    if (workerEnded)
        Mm1_CloseSession(m_hSession);
    m_hSession = nullptr;
    Mm1_CloseSession(m_hParseSession);
    m_hParseSession = nullptr;
    if (m_pPushListener) {
        m_pPushListener->Stop();
        delete m_pPushListener;
        m_pPushListener = nullptr;
    }
    ReleaseAllJobs();
    // Has to follow the release of the jobs: a done message still waiting may carry the pointer of
    // a message object that was just deleted.
    DiscardPendingMessages();
    return TRUE;
}

// A job owns its message object once it is queued. This frees the message of a job that ran, for
// EndRunningJob; the job itself stays for the caller to delete.
void CTransportWnd::ReleaseRunningMessage(TRANSPORT_JOB *job)
{
    delete job->message;
    job->message = nullptr;
}

// The same for jobs that leave without having been run. The null matters if the job is still
// looked at: queue walks skip a job without a message.
void CTransportWnd::ReleaseJobMessage(TRANSPORT_JOB *job)
{
    delete job->message;
    job->message = nullptr;
}

// Asked after the job has become the running one. FALSE makes DispatchJob put it back at the head,
// so it keeps its turn.
BOOL CTransportWnd::CanDispatchJob(TRANSPORT_JOB *)
{
    return TRUE;
}

// Called only once the worker has accepted the job, when its start flags are already set.
void CTransportWnd::OnJobDispatched(TRANSPORT_JOB *) {}

LRESULT CTransportWnd::OnNotificationParsed(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTransportWnd::OnDeliveryReportParsed(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTransportWnd::OnReadReportParsed(WPARAM, LPARAM)
{
    return 0;
}

// DispatchJob sends the start messages synchronously, before it sets the start flags and before
// the worker gets the job. It does not look at the answer.
LRESULT CTransportWnd::OnSendStart(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTransportWnd::OnRetrieveStart(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTransportWnd::OnNotifyRespStart(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTransportWnd::OnForwardStart(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTransportWnd::OnReadReportStart(WPARAM, LPARAM)
{
    return 0;
}

// The done handlers here only let go of the connection, the header and the busy timer.
// m_pRunningJob stays set, and while it is, NextJob gives out nothing: EndRunningJob or
// RequeueRunningJob has to follow before another job can run.
LRESULT CTransportWnd::OnSendDone(WPARAM, LPARAM)
{
    Stop();
    return 0;
}

LRESULT CTransportWnd::OnRetrieveDone(WPARAM, LPARAM)
{
    Stop();
    return 0;
}

LRESULT CTransportWnd::OnNotifyRespDone(WPARAM, LPARAM)
{
    Stop();
    return 0;
}

LRESULT CTransportWnd::OnForwardDone(WPARAM, LPARAM)
{
    Stop();
    return 0;
}

LRESULT CTransportWnd::OnReadReportDone(WPARAM, LPARAM)
{
    Stop();
    return 0;
}

LRESULT CTransportWnd::OnConnectionStatus(WPARAM, LPARAM status)
{
    // Asks the connection object itself, not the message, which may have been overtaken by a newer
    // state while it waited.
    if (m_pConnection && m_pConnection->Status() == CONNMGR_STATUS_CONNECTED)
        DispatchJob();
    // When the dispatch above has just started a job, this finds nothing to fail, because NextJob
    // answers null while a job is running.
    if (status == 2 && !m_bRadioOff && !m_bDataBlocked)
        FailDueJobForConnection();
    return 0;
}

LRESULT CTransportWnd::OnTimer(WPARAM id, LPARAM)
{
    // Each tick of the busy timer resets the system's idle timer, so the device does not suspend
    // for idleness in the middle of a transfer. The test for a non-zero id keeps a stray timer 0
    // from matching when no busy timer runs.
    if (m_nBusyTimer && id == m_nBusyTimer)
        SystemIdleTimerReset();
    return 0;
}

LRESULT CTransportWnd::OnResendPending(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTransportWnd::OnPushPdu(WPARAM wParam, LPARAM lParam)
{
    // Takes ownership of the buffer before any return, so every path frees it. The sender must
    // have allocated it with new BYTE[] and must not touch it again once the message is handled.
    const std::unique_ptr<BYTE[]> body(reinterpret_cast<BYTE *>(wParam));
    const DWORD length = DWORD(lParam);
    // A closing transport leaves the push to the router for its next start.
    if (m_bClosing)
        return 0;
    // An empty push is answered as taken, and so is one of an unknown kind further down; only a
    // closing transport declines.
    if (!body || length == 0)
        return PUSH_TAKEN;
    const int kind = Mm1_PushKind(body.get(), int(length));
    Transport_DumpPushPdu(kind, body.get(), length);
    switch (kind) {
    case MM1_PUSH_NOTIFICATION:
        OnNotificationPdu(body.get(), length);
        break;
    case MM1_PUSH_DELIVERY_REPORT:
        OnDeliveryReportPdu(body.get(), length);
        break;
    case MM1_PUSH_READ_REPORT:
        OnReadReportPdu(body.get(), length);
        break;
    default:
        break;
    }
    return PUSH_TAKEN;
}

// Answers for the running job first, then for the queue. The type has to match exactly here: a
// queued reject does not count as a retrieve, unlike in FindEqualJob.
LRESULT CTransportWnd::IsJobQueued(WPARAM type, LPARAM key)
{
    if (IsRunningJob(int(type), DWORD(key)))
        return 1;
    for (const LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext) {
        const TRANSPORT_JOB *job = JobAt(node);
        if (job && job->message && job->type == int(type) && job->key == DWORD(key))
            return 1;
    }
    return 0;
}

// TRUE says only that a request was handed to the connection; how it went arrives later through
// the connection's messages. The reuse argument is turned round on the way: Connect(TRUE) asks for
// a connection that is not exclusive.
BOOL CTransportWnd::Connect(BOOL reuse)
{
    if (!EnsureConnection())
        return FALSE;
    CMm1Config config;
    if (!config.LoadDefaults(Net_GetCurrentNetwork()))
        return FALSE;
    CString name;
    config.GetConnectionName(&name);
    const BOOL exclusive = reuse ? FALSE : TRUE;
    if (!Config_GetDword(SETTING_DWORD_CONNECT_VIA_MATCH_BY_ID)) {
        m_pConnection->ConnectByName(name, exclusive);
        return TRUE;
    }
    GUID destination{};
    // In this mode the configured name must be the text of a GUID. Any other text fails here and
    // no request is made.
    if (FAILED(CLSIDFromString(name, &destination)))
        return FALSE;
    m_pConnection->ConnectByGuid(destination, exclusive);
    return TRUE;
}

LRESULT CTransportWnd::DeclineConnect(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTransportWnd::OnRequestConnection(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTransportWnd::OnConnectionState(WPARAM status, LPARAM)
{
    m_dwConnState = DWORD(status);
    return 0;
}

LRESULT CTransportWnd::OnWorkerBusy(WPARAM, LPARAM)
{
    // Ends a timer still running first, so m_nBusyTimer always names the only one and a new busy
    // message starts a full period.
    KillBusyTimer();
    m_nBusyTimer = SetTimer(TRANSPORT_BUSY_TIMER_ID, TRANSPORT_BUSY_TIMER_MS, nullptr);
    return 0;
}

LRESULT CTransportWnd::OnProgress(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CTransportWnd::IsAlive(WPARAM, LPARAM)
{
    return 1;
}

// ---- the queue --------------------------------------------------------------

BOOL CTransportWnd::EnqueueJob(CMMSMessage *message, int type, BOOL keepRetries, BOOL atHead, BOOL *alreadyQueued)
{
    // The queue takes the message over only when this answers TRUE and leaves alreadyQueued alone.
    // On FALSE, or when the flag is set, the object stays with the caller. The flag is never
    // cleared here, so callers have to set it to FALSE beforehand.
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props)
        return FALSE;
    if (type == TRANSPORT_JOB_SEND || type == TRANSPORT_JOB_FORWARD) {
        CString to, cc, bcc;
        props->GetRecipients(&to, &cc, &bcc);
        // Only sends and forwards have recipients to check against the fixed dialling list. A
        // refused message is marked as failed and a warning is posted; nothing is queued.
        if (!Addr_CheckFdnRecipients(to, cc, bcc)) {
            props->SetFlags(kFlagsSendFailed, FALSE, FALSE);
            PostMessage(WM_MMS_WARNING, 3, 0);
            return FALSE;
        }
    }
    const DWORD key = DWORD(props->GetKey());
    // The same work already running is refused, and so is a retrieve while a reject of that
    // message runs. Once JobFinished has set cancelResult to 0 the running job no longer counts,
    // so the message can be queued afresh while the cancel is still under way.
    if (m_pRunningJob && m_pRunningJob->message && m_pRunningJob->cancelResult && m_pRunningJob->key == key &&
        (m_pRunningJob->type == type ||
         (type == TRANSPORT_JOB_RETRIEVE && m_pRunningJob->type == TRANSPORT_JOB_REJECT)))
        return FALSE;
    // An equal job in the queue is made due at once rather than doubled: its countdown goes to 0
    // and the queue flags are set again on its own message object. A retrieve that meets a queued
    // reject is refused instead.
    if (const LIST_NODE *node = FindEqualJob(key, type)) {
        const TRANSPORT_JOB *queued = JobAt(node);
        if (queued->type != type)
            return FALSE;
        const TRANSPORT_JOB_TYPE_INFO &queueing = QueueingOf(type);
        if (CMsgProps *queuedProps = queued->message->GetProps()) {
            queuedProps->SetRetryCountdown(0);
            queuedProps->SetFlags(queueing.queueFlags, queueing.queueClearRead, FALSE);
        }
        if (alreadyQueued)
            *alreadyQueued = TRUE;
        return TRUE;
    }
    auto *job = new (std::nothrow) TRANSPORT_JOB{type, message, 2, 0, 0, key};
    if (!job)
        return FALSE;
    const TRANSPORT_JOB_TYPE_INFO &queueing = QueueingOf(type);
    // A forward always starts its retries over; a send or retrieve does so unless the caller keeps
    // them. A retrieve with keepRetries FALSE gets count 0, countdown 0 and flags 0x1020000. With
    // keepRetries TRUE it keeps count, countdown and flags, and so waits out the rest of its
    // delay.
    const bool restartsRetries =
        type == TRANSPORT_JOB_FORWARD || ((type == TRANSPORT_JOB_SEND || type == TRANSPORT_JOB_RETRIEVE) && !keepRetries);
    if (restartsRetries) {
        props->SetRetryCount(0);
        props->SetRetryCountdown(0);
    }
    if (restartsRetries || (type != TRANSPORT_JOB_SEND && type != TRANSPORT_JOB_RETRIEVE))
        props->SetFlags(queueing.queueFlags, queueing.queueClearRead, FALSE);
    // A null position means the head for InsertBefore and the tail for InsertAfter. Of two
    // notification responses the later one therefore runs first.
    if (atHead || IsNotificationResponse(type))
        m_jobs.InsertBefore(nullptr, job);
    else if (type == TRANSPORT_JOB_SEND)
        m_jobs.InsertAfter(nullptr, job);
    else
        InsertJob(job);
    JobsChanged();
    return TRUE;
}

// Puts the job behind the leading notification responses but ahead of everything else. With a
// response and a send queued, a retrieve goes between them; a second retrieve then goes in front
// of the first.
void CTransportWnd::InsertJob(TRANSPORT_JOB *job)
{
    for (LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext) {
        const TRANSPORT_JOB *queued = JobAt(node);
        if (!queued || !queued->message || IsNotificationResponse(queued->type))
            continue;
        m_jobs.InsertBefore(node, job);
        JobsChanged();
        return;
    }
    m_jobs.InsertAfter(nullptr, job);
    JobsChanged();
}

// Gives the first job whose countdown has run out, or null while another job is running. A peek
// looks only at jobs that need a connection and changes nothing in the queue. Otherwise the job
// moves from the queue into m_pRunningJob, and the caller must see that it is dropped, returned or
// run to its end.
TRANSPORT_JOB *CTransportWnd::NextJob(BOOL peekNetworkJob)
{
    if (m_pRunningJob || m_jobs.m_nCount == 0)
        return nullptr;
    for (LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext) {
        TRANSPORT_JOB *job = JobAt(node);
        if (!job || !job->message)
            continue;
        if (peekNetworkJob && !QueueingOf(job->type).needsConnection)
            continue;
        if (CountdownOf(job->message) < 1) {
            if (!peekNetworkJob) {
                m_pRunningJob = job;
                m_jobs.RemoveAt(node);
            }
            return job;
        }
        // A job still counting down is passed over, not waited for, so later jobs can overtake it.
        // Its countdown moves only while the retry thread ticks, hence the start here; it does
        // nothing if the thread runs already.
        StartRetryThread();
    }
    return nullptr;
}

// Starts at most one job. On every failure after a job was picked, the job goes back to the head
// with its message intact, so a later call tries the same one first.
BOOL CTransportWnd::DispatchJob()
{
    if (m_bClosing)
        return FALSE;
    TRANSPORT_JOB *job = nullptr;
    // A job that can never run would stand in front of every other one.
    while ((job = NextJob(FALSE)) != nullptr) {
        if (Transport_JobTypeInfo(job->type) && IsInStore(job->message))
            break;
        DropRunningJob();
    }
    if (!job)
        return FALSE;
    if (!CanDispatchJob(job) || !EnsureWorker()) {
        ReturnRunningJobToHead();
        return FALSE;
    }
    // The header must be in place before the worker builds its request. Stop takes it out again
    // when the job is done.
    if (MdnHeaderApplies()) {
        CString ownNumber;
        Addr_GetOwnNumberSetMdn(&ownNumber, TRUE);
    }
    // Cannot be null: the loop above lets only types with a row through.
    const TRANSPORT_JOB_TYPE_INFO &info = *Transport_JobTypeInfo(job->type);
    SendMessage(info.startMessage, 0, 0);
    if (CMsgProps *props = job->message->GetProps())
        props->SetFlags(info.startFlags, info.startClearRead, FALSE);
    // A worker that would not take the job leaves it for a later try, as one
    // that could not be made does, instead of a running job nobody runs.
    if (!StartOnWorker(job, info)) {
        ReturnRunningJobToHead();
        return FALSE;
    }
    OnJobDispatched(job);
    return TRUE;
}

// Works by key alone, whatever the job's type. For the running job it notes how the completion is
// to treat it and asks the worker to cancel; the job stays in m_pRunningJob until that completion.
// For a waiting job it takes the first one with the key out of the queue. FALSE comes from a
// message without properties or from a cancel that did not take.
BOOL CTransportWnd::JobFinished(CMMSMessage *message, int cancelResult, BOOL keep, BOOL requeue)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props)
        return FALSE;
    const DWORD key = DWORD(props->GetKey());
    BOOL result = TRUE;
    TRANSPORT_JOB *dropped = nullptr;
    if (m_pRunningJob && m_pRunningJob->message && m_pRunningJob->key == key) {
        m_pRunningJob->cancelResult = cancelResult ? 1 : 0;
        m_pRunningJob->keep = keep;
        m_pRunningJob->requeue = requeue;
        result = m_pWorker ? m_pWorker->Cancel() : FALSE;
        if (keep)
            return result;
    } else {
        // A non-zero cancelResult concerns the running job only; a waiting job with that key stays
        // queued and the answer is still TRUE.
        if (cancelResult)
            return TRUE;
        LIST_NODE *node = m_jobs.m_pHead;
        while (node && !(JobAt(node) && JobAt(node)->key == key))
            node = node->pNext;
        if (!node)
            return TRUE;
        dropped = JobAt(node);
        m_jobs.RemoveAt(node);
        JobsChanged();
    }
    // The flags first: the message may be the dropped job's own object.
    switch (props->GetState()) {
    case kStateMessage:
        props->SetFlags(kFlagsDone, FALSE, FALSE);
        break;
    case kStateNotification:
        props->SetFlags(kFlagsNotificationHandled, FALSE, TRUE);
        break;
    case kStateAccepted:
        props->SetFlags(kFlagsAcceptedHandled, FALSE, TRUE);
        break;
    default:
        break;
    }
    if (dropped) {
        ReleaseJobMessage(dropped);
        delete dropped;
        // Reached only when a waiting job was dropped. The connection is let go once neither a
        // queued nor a running job could need it.
        if (Config_GetDword(SETTING_DWORD_AUTO_DISCONNECT) && !m_pRunningJob && m_jobs.m_nCount == 0 && m_pConnection)
            m_pConnection->Stop();
    }
    return result;
}

void CTransportWnd::RemoveJobs(int which)
{
    // Every job goes out of the queue before the first is filed: filing may
    // run a nested message loop, which can change the queue under a walk.
    std::vector<TRANSPORT_JOB *> removed;
    LIST_NODE *node = m_jobs.m_pHead;
    while (node) {
        // Read before the removal below, which takes the node out of the list.
        LIST_NODE *next = node->pNext;
        TRANSPORT_JOB *job = JobAt(node);
        if (job && job->message && (which != kRemoveRetrievesOnly || job->type == TRANSPORT_JOB_RETRIEVE)) {
            m_jobs.RemoveAt(node);
            removed.push_back(job);
        }
        node = next;
    }
    JobsChanged();
    for (TRANSPORT_JOB *job : removed) {
        // The message has to be filed before its object is released. By now the job is out of the
        // queue and out of the count, so code run from a nested loop no longer finds it.
        FileIntoDisplayFolder(job->message, TRUE, FALSE);
        ReleaseJobMessage(job);
        delete job;
    }
}

// Brings the queue forward by one step: dispatches if a connection is up, otherwise requests one.
// TRUE does not mean that a job started; it is also the answer while the radio is off, data is
// blocked or a job is running. FALSE means closing, nothing queued, or no connection object or
// request.
BOOL CTransportWnd::Kick()
{
    if (m_bRadioOff || m_bDataBlocked)
        return TRUE;
    if (m_bClosing)
        return FALSE;
    if (m_jobs.m_nCount && Conn_HasFreeDataContext())
        StartRetryThread();
    if (m_pRunningJob)
        return TRUE;
    if (m_jobs.m_nCount == 0)
        return FALSE;
    if (!EnsureConnection())
        return FALSE;
    if (m_pConnection->Status() == CONNMGR_STATUS_CONNECTED || Conn_IsMmsDestinationUp()) {
        // With other data connections up, the request makes the connection
        // report itself connected, and that dispatches.
        if (Config_GetDword(SETTING_DWORD_CELLULAR_CONNECTION_COUNT) <= 1)
            DispatchJob();
        else
            Connect(TRUE);
        return TRUE;
    }
    if (Conn_HasFreeDataContext())
        return Connect(FALSE);
    // No data context is free, so the connection is asked for through the window only if a due job
    // really needs one. The peek leaves that job in the queue.
    if (NextJob(TRUE))
        SendMessage(WM_MMS_REQUEST_CONNECTION, 0, 0);
    return TRUE;
}

// A running job that was cancelled with cancelResult 0 does not count, though it still occupies
// the worker.
BOOL CTransportWnd::IsRunningJob(int type, DWORD key) const
{
    return m_pRunningJob && m_pRunningJob->cancelResult && m_pRunningJob->type == type && m_pRunningJob->key == key;
}

// 0 for an empty queue, 1 for sends, 2 for retrieves, 3 for both, 4 when there is neither. A queue
// of one read report gives 4; adding a retrieve makes it 2. The running job is not counted.
int CTransportWnd::GetQueuedKinds() const
{
    if (m_jobs.m_nCount == 0)
        return 0;
    bool retrieves = false;
    bool sends = false;
    for (const LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext) {
        const TRANSPORT_JOB *job = JobAt(node);
        if (!job || !job->message)
            continue;
        retrieves = retrieves || job->type == TRANSPORT_JOB_RETRIEVE;
        sends = sends || job->type == TRANSPORT_JOB_SEND;
    }
    if (retrieves)
        return sends ? 3 : 2;
    return sends ? 1 : 4;
}

void CTransportWnd::DecrementRetries()
{
    for (const LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext) {
        const TRANSPORT_JOB *job = JobAt(node);
        if (!job || !job->message)
            continue;
        CMsgProps *props = job->message->GetProps();
        const int countdown = props ? props->GetRetryCountdown() : 0;
        // Stops at zero, so a job that is due but could not run yet stays due.
        if (countdown > 0)
            props->SetRetryCountdown(countdown - 1);
    }
}

BOOL CTransportWnd::GetStatusText(CString *out)
{
    out->Empty();
    if (!m_hSession)
        return FALSE;
    Text_FromMm1String(Mm1_GetStatusText(m_hSession), out);
    return !out->IsEmpty();
}

BOOL CTransportWnd::Stop()
{
    // Looks at the queue only: the done handlers call this while m_pRunningJob still holds the job
    // that has just ended.
    if (Config_GetDword(SETTING_DWORD_AUTO_DISCONNECT) && m_jobs.m_nCount == 0 && m_pConnection)
        m_pConnection->Stop();
    if (CdmaStampOnGsm())
        Config_RemoveMdnHeader();
    KillBusyTimer();
    return TRUE;
}

// Frees the job and its message for good and makes room for the next one, but does not dispatch
// it.
void CTransportWnd::EndRunningJob()
{
    TRANSPORT_JOB *job = m_pRunningJob;
    if (!job)
        return;
    ReleaseRunningMessage(job);
    delete job;
    m_pRunningJob = nullptr;
    JobsChanged();
}

// Back to the tail, behind all others, with its message and countdown as they are.
// ReturnRunningJobToHead is for a job that never got to run.
void CTransportWnd::RequeueRunningJob()
{
    if (!m_pRunningJob)
        return;
    m_jobs.InsertAfter(nullptr, m_pRunningJob);
    m_pRunningJob = nullptr;
    JobsChanged();
}

// Does not wait: the thread ends on its own, posts no ended tick, and its handle is closed by the
// next RetryThreadRuns or StopRetryThread.
void CTransportWnd::SignalRetryStop()
{
    if (m_hRetryStopEvent)
        SetEvent(m_hRetryStopEvent);
}

// Must follow every change to the queue or to m_pRunningJob, because the retry thread decides by
// this count alone whether to go on. Two queued jobs and a running one give 3.
void CTransportWnd::JobsChanged()
{
    m_retry->jobs = m_jobs.m_nCount + (m_pRunningJob ? 1 : 0);
}

LRESULT CTransportWnd::OnRetryTick(WPARAM wParam, LPARAM)
{
    if (wParam == kRetryThreadEnded) {
        // Also closes the ended thread's handle, through RetryThreadRuns, before a new thread is
        // started.
        if (m_retry->jobs > 0 && !RetryThreadRuns())
            StartRetryThread();
        return 0;
    }
    DecrementRetries();
    // With a countdown of 2, the first tick leaves 1 and nothing happens; the second leaves 0, the
    // device is switched on and the queue is kicked. One kick is enough for all due jobs, and the
    // walk has to end there because Kick may change the list.
    for (const LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext) {
        const TRANSPORT_JOB *job = JobAt(node);
        if (job && job->message && CountdownOf(job->message) == 0) {
            SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE);
            Kick();
            break;
        }
    }
    return 0;
}

// ---- helpers ----------------------------------------------------------------

BOOL CTransportWnd::EnsureWorker()
{
    if (m_bClosing)
        return FALSE;
    // Made on the first dispatch and kept for later jobs until Shutdown. A worker that fails to
    // start is stopped before it is deleted.
    if (!m_pWorker) {
        auto worker = std::make_unique<CMM1Worker>();
        if (!worker->Start(m_hWnd, m_hSession)) {
            worker->Stop();
            return FALSE;
        }
        m_pWorker = worker.release();
    }
    if (!m_retry->stopEvent) {
        m_retry->stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_hRetryStopEvent = m_retry->stopEvent;
    }
    return TRUE;
}

// An existing connection is given even while closing; only the making of a new one is barred then.
BOOL CTransportWnd::EnsureConnection()
{
    if (m_pConnection)
        return TRUE;
    if (m_bClosing)
        return FALSE;
    m_pConnection =
        new (std::nothrow) CTransportConnection(m_hWnd, WM_MMS_CONNECTION_STATUS, WM_MMS_CONNECTION_STATE);
    return m_pConnection != nullptr;
}

// Closes the handle of a thread that has reported its end, so the answer is about a thread that
// still works. That thread may yet post its ended tick; if a new one has been started meanwhile,
// the tick finds it and does nothing.
BOOL CTransportWnd::RetryThreadRuns()
{
    if (m_hRetryThread && m_retry->finished) {
        CloseHandle(m_hRetryThread);
        m_hRetryThread = nullptr;
    }
    return m_hRetryThread != nullptr;
}

BOOL CTransportWnd::StartRetryThread()
{
    if (RetryThreadRuns())
        return TRUE;
    if (m_bClosing)
        return FALSE;
    if (!m_retry->stopEvent) {
        m_retry->stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_hRetryStopEvent = m_retry->stopEvent;
        if (!m_hRetryStopEvent)
            return FALSE;
    }
    // A stop that came while no thread ran was meant for none.
    ResetEvent(m_hRetryStopEvent);
    m_retry->window = m_hWnd;
    // Before CreateThread, or a thread that ends quickly could have its own mark overwritten and
    // would count as running from then on.
    m_retry->finished = false;
    // The thread needs a reference of its own, passed as a heap copy because CreateThread takes a
    // plain pointer. It belongs to the thread once that exists; if the creation fails, it is
    // deleted here and the mark is put back.
    auto *threadRef = new RetryRef(m_retry);
    m_hRetryThread = CreateThread(nullptr, 0, RetryThread, threadRef, 0, nullptr);
    if (m_hRetryThread)
        return TRUE;
    delete threadRef;
    m_retry->finished = true;
    return FALSE;
}

void CTransportWnd::StopRetryThread()
{
    if (m_hRetryThread) {
        SetEvent(m_hRetryStopEvent);
        // Messages are answered during the wait, so the thread is not held up by this window and
        // handlers can run in the middle of the stop.
        Wait_AnsweringMessages(m_hRetryThread, kStopWaitMs);
        CloseHandle(m_hRetryThread);
        m_hRetryThread = nullptr;
    }
    // The event goes with the thread's reference when the thread outlived
    // the wait; the window starts over with a block of its own.
    const LONG jobs = m_retry->jobs;
    m_retry = std::make_shared<TransportRetryShared>();
    // The queue is unchanged by the stop, so the new block takes the count over; a thread started
    // later would otherwise see 0 and end at once.
    m_retry->jobs = jobs;
    m_hRetryStopEvent = nullptr;
}

void CTransportWnd::KillBusyTimer()
{
    if (!m_nBusyTimer)
        return;
    KillTimer(m_nBusyTimer);
    m_nBusyTimer = 0;
}

BOOL CTransportWnd::MdnHeaderApplies() const
{
    if (!CdmaStampOnGsm())
        return FALSE;
    QVR_Global *global = QVR_Global::GetGlobal();
    CEventHub *hub = global ? global->m_pEventHub : nullptr;
    return hub && hub->IsHomeSim() == 1;
}

// A retrieve also matches a queued reject of the same message, but a reject does not match a
// queued retrieve. Callers that care must compare the type of the job found.
LIST_NODE *CTransportWnd::FindEqualJob(DWORD key, int type) const
{
    for (LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext) {
        const TRANSPORT_JOB *job = JobAt(node);
        if (!job || !job->message || job->key != key)
            continue;
        if (job->type == type || (type == TRANSPORT_JOB_RETRIEVE && job->type == TRANSPORT_JOB_REJECT))
            return node;
    }
    return nullptr;
}

BOOL CTransportWnd::StartOnWorker(TRANSPORT_JOB *job, const TRANSPORT_JOB_TYPE_INFO &info)
{
    switch (info.type) {
    case TRANSPORT_JOB_SEND:
        return m_pWorker->StartSend(job->message);
    case TRANSPORT_JOB_RETRIEVE:
        return m_pWorker->StartRetrieve(job->message);
    case TRANSPORT_JOB_READ_REPORT:
        return m_pWorker->StartReadReport(job->message);
    case TRANSPORT_JOB_FORWARD:
        return m_pWorker->StartForward(job->message);
    // Notify response, reject and expired all end up here and are told apart by the type passed
    // on. Types without a row do not get this far.
    default:
        return m_pWorker->StartNotifyResponse(job->message, job->type);
    }
}

// For a job that will not be run at all: no done message is posted and the message's flags stay as
// they are.
void CTransportWnd::DropRunningJob()
{
    TRANSPORT_JOB *job = m_pRunningJob;
    m_pRunningJob = nullptr;
    ReleaseJobMessage(job);
    delete job;
    JobsChanged();
}

void CTransportWnd::ReturnRunningJobToHead()
{
    m_jobs.InsertBefore(nullptr, m_pRunningJob);
    m_pRunningJob = nullptr;
    JobsChanged();
}

// The first due job ends with the failed connection's result through its
// completion message, as if the worker had ended it.
void CTransportWnd::FailDueJobForConnection()
{
    // Not a peek: the job becomes the running one, so the done handler finds the same state as
    // after a real run.
    TRANSPORT_JOB *job = NextJob(FALSE);
    if (!job)
        return;
    const TRANSPORT_JOB_TYPE_INFO *info = Transport_JobTypeInfo(job->type);
    if (!info) {
        DropRunningJob();
        return;
    }
    const int result = TRANSPORT_RESULT_CONNECTION_FAILED;
    // The notify response's done message serves several job types, so it carries the result in the
    // high 16 bits and the type in the low ones: result 5 with type 2 would be 0x50002. The other
    // done messages carry the plain result.
    const int wParam = info->doneMessage == WM_MMS_NOTIFYRESP_DONE ? int((unsigned(result) << 16) | unsigned(job->type))
                                                                    : result;
    // The pointer is only lent: the message still belongs to the running job, and the receiver
    // must not delete it by itself.
    PostMessage(info->doneMessage, WPARAM(wParam), reinterpret_cast<LPARAM>(job->message));
}

void CTransportWnd::ReleaseAllJobs()
{
    while (m_jobs.m_nCount) {
        auto *job = static_cast<TRANSPORT_JOB *>(m_jobs.RemoveHead());
        if (!job)
            continue;
        MarkSendFailed(job);
        ReleaseJobMessage(job);
        delete job;
    }
    m_jobs.RemoveAll();
    // The running job is released the same way, and an unfinished send is marked as failed so that
    // it does not go on looking queued or under way.
    if (m_pRunningJob) {
        MarkSendFailed(m_pRunningJob);
        EndRunningJob();
    }
    JobsChanged();
}

void CTransportWnd::DiscardPendingMessages()
{
    // With a null window, PeekMessage would take messages of every window of the thread.
    if (!m_hWnd)
        return;
    MSG msg;
    // A waiting push owns its buffer, which OnPushPdu would have freed; it is freed here in its
    // place. The other messages own nothing and are simply dropped.
    while (PeekMessageW(&msg, m_hWnd, WM_MMS_PUSH_RECEIVED, WM_MMS_PUSH_RECEIVED, PM_REMOVE))
        delete[] reinterpret_cast<BYTE *>(msg.wParam);
    for (UINT posted : kThreadMessages) {
        while (PeekMessageW(&msg, m_hWnd, posted, posted, PM_REMOVE)) {
        }
    }
}
