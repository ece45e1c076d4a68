/*
 * Runs the transport's main window: it reacts to phone, store, registry and bubble events and
 * feeds the job queue. Init sets up the callbacks, the store sink, the registry watches, the timer
 * and the bubbles, and Shutdown takes them down again, also after an Init that failed halfway.
 * Phone events arrive through hub callbacks that post a message, and the handlers then either kick
 * the queue or stop the running job. The queueing methods open a message of their own from an
 * entry id and pass it to the queue, which owns it from then on.
 */
#include "transport/service/MainFrame.h"

#include <algorithm>
#include <new>

#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/UiUtils.h"
#include "core/net/EventHub.h"
#include "core/net/Mm1Library.h"
#include "core/net/Network.h"
#include "core/settings/Settings.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/OperatorProfile.h"
#include "store/StoreSession.h"
#include "transport/service/MsgIdQueue.h"
#include "transport/service/NotifyBubbles.h"
#include "transport/service/StoreAdviseSink.h"
#include "transport/service/TransportBoxes.h"
#include "transport/service/WorkerThread.h"

namespace {

constexpr DWORD kPolicyAllowsMms = 0x1;
constexpr DWORD kStateDone = 0x10000;
constexpr DWORD kStateSending = 0x40000;
constexpr DWORD kStateSendFailed = 0x80000;
constexpr int kSentBubbleStep = 5;
constexpr DWORD kRejectDeleteDelayMs = 500;
constexpr int kBytesPerKb = 1024;

// The frame the hub's callbacks post to, while the core knows one.
CMainFrame *RunningFrame()
{
    // PeekGlobal does not bring the global object back, so an event that comes after the teardown
    // finds no frame and is dropped.
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global ? static_cast<CMainFrame *>(global->m_pMainFrame) : nullptr;
}

// The hub calls these on the frame's thread; they only post, with the new
// value, so that the frame reacts from its own message loop.
void PostStateEvent(UINT msg, const int *value)
{
    CMainFrame *frame = RunningFrame();
    if (frame && value)
        frame->PostMessage(msg, static_cast<WPARAM>(*value), 0);
}

void OnRoamingEvent(int *value)
{
    PostStateEvent(WM_MMS_ROAMING_CHANGED, value);
}

void OnCallEvent(int *value)
{
    PostStateEvent(WM_MMS_CALL_STATE_CHANGED, value);
}

void OnConnectionsEvent(int *value)
{
    PostStateEvent(WM_MMS_CONNECTIONS_CHANGED, value);
}

void OnRadioEvent(int *value)
{
    PostStateEvent(WM_MMS_RADIO_CHANGED, value);
}

// Widened to 64 bits before 1023 is added, so a size near the DWORD limit cannot wrap. 1024 bytes
// give 1, 1025 give (1025 + 1023) / 1024 = 2, and 0 gives 0.
int KbRoundedUp(DWORD bytes)
{
    return static_cast<int>((static_cast<ULONGLONG>(bytes) + kBytesPerKb - 1) / kBytesPerKb);
}

// Runs a queue operation of an entry on the entry id of a message object or
// of an open store message.
template <class Operation>
BOOL WithEntryId(CMMSMessage *message, Operation operation)
{
    SBinary id = {};
    if (!message || !message->GetProps()->GetEntryId(&id))
        return FALSE;
    // The id lives for the length of the operation and is freed right after it, so an operation
    // must not keep the pointer.
    const BOOL result = operation(&id);
    SBinary_Free(&id);
    return result;
}

template <class Operation>
BOOL WithEntryId(IMessage *message, Operation operation)
{
    SBinary id = {};
    if (!message || !Mapi_GetEntryId(message, &id))
        return FALSE;
    const BOOL result = operation(&id);
    SBinary_Free(&id);
    return result;
}

// The frame's entries in the order of its table, then the sink's hand-over;
// the transport window's map takes what is not listed.
const MSGMAP_ENTRY kFrameEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMainFrame::OnSendReadReport>(WM_MMS_SEND_READ_REPORT),
    MsgMap_Message<&CMainFrame::OnDeleteEntryRequest>(WM_MMS_DELETE_ENTRY),
    MsgMap_Message<&CMainFrame::OnQueueJob>(WM_MMS_QUEUE_JOB),
    MsgMap_Message<&CMainFrame::OnSendReceive>(WM_MMS_SEND_RECEIVE),
    MsgMap_Message<&CMainFrame::OnRequestConnection>(WM_MMS_REQUEST_CONNECTION),
    MsgMap_Message<&CMainFrame::OnBlackListChanged>(WM_MMS_BLACKLIST_CHANGED),
    MsgMap_Message<&CMainFrame::OnRejectMessage>(WM_MMS_REJECT_MESSAGE),
    MsgMap_Message<&CMainFrame::OnNoAction>(WM_MMS_FORM_OPENED),
    MsgMap_Message<&CMainFrame::OnDeleteStored>(WM_MMS_DELETE_STORED),
    MsgMap_Message<&CMainFrame::OnStartPush>(WM_MMS_START_PUSH),
    MsgMap_Message<&CMainFrame::OnStopPush>(WM_MMS_STOP_PUSH),
    MsgMap_Message<&CMainFrame::OnSendOutbox>(WM_MMS_SEND_OUTBOX),
    MsgMap_Message<&CMainFrame::OnTestRoamOn>(WM_MMS_TEST_ROAM_ON),
    MsgMap_Message<&CMainFrame::OnTestRoamOff>(WM_MMS_TEST_ROAM_OFF),
    MsgMap_Message<&CMainFrame::OnConnectionsChanged>(WM_MMS_CONNECTIONS_CHANGED),
    MsgMap_Message<&CMainFrame::OnRadioChanged>(WM_MMS_RADIO_CHANGED),
    MsgMap_Message<&CMainFrame::OnRoamingChanged>(WM_MMS_ROAMING_CHANGED),
    MsgMap_Message<&CMainFrame::OnCallStateChanged>(WM_MMS_CALL_STATE_CHANGED),
    MsgMap_Message<&CMainFrame::OnNoAction>(WM_MMS_RESERVED_1274),
    MsgMap_Message<&CMainFrame::OnReprocessQueue>(WM_MMS_REPROCESS_QUEUE),
    MsgMap_Message<&CMainFrame::OnKickQueue>(WM_MMS_KICK_QUEUE),
    MsgMap_Message<&CMainFrame::OnAskReject>(WM_MMS_ASK_REJECT),
    MsgMap_Message<&CMainFrame::OnWarning>(WM_MMS_WARNING),
    MsgMap_Message<&CMainFrame::OnPolicyChanged>(WM_MMS_POLICY_CHANGED),
    MsgMap_Command<&CMainFrame::OnConnectCommand>(MAINFRAME_CMD_CONNECT),
    MsgMap_Command<&CMainFrame::OnNoAction>(MAINFRAME_CMD_NOT_NOW),
    MsgMap_Command<&CMainFrame::OnRetrieveNow>(ID_BUBBLE_LINK_RETRIEVE_NOW),
    MsgMap_Command<&CMainFrame::OnRetrieveLater>(ID_BUBBLE_LINK_RETRIEVE_LATER),
    MsgMap_Command<&CMainFrame::OnCdmaRetry>(ID_BUBBLE_RETRY),
    MsgMap_Command<&CMainFrame::OnDismissRetry>(ID_BUBBLE_DISMISS_RETRY),
    MsgMap_Message<&CMainFrame::SetNetworkType>(WM_MMS_NETWORK_TYPE_CHANGED),
    MsgMap_Message<&CMainFrame::OnClearProgress>(WM_MMS_CLEAR_PROGRESS),
    MsgMap_Message<&CMainFrame::OnNoAction>(WM_MMS_MESSAGE_READ),
    MsgMap_Command<&CMainFrame::OnDismissError>(ID_BUBBLE_DISMISS_ERROR),
    MsgMap_Command<&CMainFrame::OnDismissSendFailed>(ID_BUBBLE_DISMISS_SEND_FAILED),
    MsgMap_Command<&CMainFrame::OnDismissRetrieveFailed>(ID_BUBBLE_DISMISS_RETRIEVE_FAILED),
    MsgMap_Command<&CMainFrame::OnCancelTransfer>(ID_BUBBLE_LINK_CANCEL),
    MsgMap_Command<&CMainFrame::OnPostponeTransfer>(ID_BUBBLE_LINK_POSTPONE),
    MsgMap_Command<&CMainFrame::OnDismissSent>(ID_BUBBLE_DISMISS_SENT),
    MsgMap_Command<&CMainFrame::OnViewMessages>(ID_BUBBLE_LINK_VIEW_MESSAGES),
    MsgMap_Command<&CMainFrame::OnDismissMessages>(ID_BUBBLE_LINK_DISMISS_MESSAGES),
    MsgMap_Message<&CMainFrame::OnSettingChange>(WM_SETTINGCHANGE),
    MsgMap_Message<&CMainFrame::OnNewMessage>(WM_MMS_NEW_MESSAGE),
    MsgMap_Message<&CMainFrame::OnNewNotification>(WM_MMS_NEW_NOTIFICATION),
    MsgMap_Message<&CMainFrame::OnNewReport>(WM_MMS_NEW_REPORT),
    MsgMap_Message<&CMainFrame::OnNewVoiceMail>(WM_MMS_NEW_VOICEMAIL),
    MsgMap_Command<&CMainFrame::OnPostponeTransfer>(ID_BUBBLE_POSTPONE),
    MsgMap_Command<&CMainFrame::OnCancelTransfer>(ID_BUBBLE_CANCEL_TRANSFER),
    MsgMap_Command<&CMainFrame::OnRetrieveNow>(ID_BUBBLE_RETRIEVE_NOW),
    MsgMap_Command<&CMainFrame::OnRetrieveLater>(ID_BUBBLE_RETRIEVE_LATER),
    MsgMap_Command<&CMainFrame::OnAskReject>(ID_BUBBLE_REJECT),
    MsgMap_Command<&CMainFrame::OnViewMessages>(ID_BUBBLE_VIEW_MESSAGES),
    MsgMap_Command<&CMainFrame::OnDismissMessages>(ID_BUBBLE_DISMISS_MESSAGES),
    MsgMap_Command<&CMainFrame::OnViewVoiceMail>(ID_BUBBLE_VIEW_VOICEMAIL),
    MsgMap_Command<&CMainFrame::OnDismissVoiceMail>(ID_BUBBLE_DISMISS_VOICEMAIL),
    MsgMap_Command<&CMainFrame::OnDismissWarning>(ID_BUBBLE_DISMISS_WARNING),
    MsgMap_Command<&CMainFrame::OnDeleteReport>(ID_BUBBLE_DELETE_REPORT),
    MsgMap_Command<&CMainFrame::OnViewReports>(ID_BUBBLE_VIEW_REPORT),
    MsgMap_Command<&CMainFrame::OnDismissReport>(ID_BUBBLE_DISMISS_REPORT),
    MsgMap_Command<&CMainFrame::OnViewNotifications>(ID_BUBBLE_VIEW_NOTIFICATIONS),
    MsgMap_Message<&CMainFrame::IsAlive>(WM_MMS_IS_ALIVE),
    MsgMap_Message<&CMainFrame::OnFinishJob>(WM_MMS_FINISH_JOB),
    MsgMap_Message<&CMainFrame::OnDeleteMessage>(WM_MMS_DELETE_MESSAGE),
    MsgMap_Message<&CMainFrame::OnDeleteNotification>(WM_MMS_DELETE_NOTIFICATION),
    MsgMap_Message<&CMainFrame::OnExpireNotification>(WM_MMS_EXPIRE_NOTIFICATION),
    MsgMap_Message<&CMainFrame::OnRepostNewMessage>(WM_MMS_REPOST_NEW_MESSAGE),
    MsgMap_Message<&CMainFrame::OnStoreEvents>(WM_TRANSPORT_STORE_EVENTS),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CMainFrame::s_messageMap = {&CTransportWnd::s_messageMap, kFrameEntries};

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    // This may be the second run, after a failed Init or an explicit shut-down; Shutdown therefore
    // clears the pointers and handles it has released.
    CMainFrame::Shutdown();
}

const MSGMAP *CMainFrame::GetMessageMap() const
{
    return &s_messageMap;
}

// The folder is read from the settings on first use and then kept, so a later change of the
// setting is not seen. An empty answer is not kept: the next call asks again.
const CString &CMainFrame::GetContentFolder()
{
    if (m_strContentFolder.IsEmpty())
        Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &m_strContentFolder);
    return m_strContentFolder;
}

// Every failing road goes through Shutdown, so the caller gets either a complete frame or FALSE
// with the partial set-up taken down. WatchRegistry already hands m_hWnd to the system, so the
// window has to exist by then.
BOOL CMainFrame::Init(IMsgStore *store)
{
    SetStateCallbacks();
    if (!store || !AdviseStore(store)) {
        Shutdown();
        return FALSE;
    }
    WatchRegistry();
    if (!CTransportWnd::Init()) {
        Shutdown();
        return FALSE;
    }
    MsgIdQueue_Create();
    // The test keeps a second timer from being started while one is held.
    if (!m_nFrameTimer)
        m_nFrameTimer = SetTimer(MAINFRAME_TIMER_ID, MAINFRAME_TIMER_MS, nullptr);
    m_pBubbles = new (std::nothrow) CNotifyBubbles(m_hWnd);
    if (!m_pBubbles) {
        Shutdown();
        return FALSE;
    }
    m_bPortrait = Ui_IsPortrait();
    // Posted, not sent, so the resend starts from the message loop with the set-up above complete.
    PostMessage(WM_MMS_RESEND_PENDING, 0, 0);
    return TRUE;
}

// Without an event hub the frame runs without the phone's state: its pause
// flags stay clear.
void CMainFrame::SetStateCallbacks()
{
    CEventHub *hub = QVR_Global::GetGlobal()->m_pEventHub;
    if (!hub)
        return;
    // Both flags start from the phone's present state, because their handlers set them only when
    // an event comes in.
    m_bDataBlocked = Net_Is1xRttCoverage();
    m_bRadioOff = Net_IsPhoneRadioOff();
    hub->SetCallback(EVENTHUB_RADIO, OnRadioEvent);
    hub->SetCallback(EVENTHUB_ROAMING, OnRoamingEvent);
    hub->SetCallback(EVENTHUB_VOICE_CALL, OnCallEvent);
    hub->SetCallback(EVENTHUB_CONNECTIONS, OnConnectionsEvent);
}

void CMainFrame::RemoveStateCallbacks()
{
    CEventHub *hub = QVR_Global::GetGlobal()->m_pEventHub;
    if (!hub)
        return;
    // Covers the ids from EVENTHUB_ROAMING up to the count; an event registered in
    // SetStateCallbacks has to lie in that range to be removed here.
    for (int event = EVENTHUB_ROAMING; event < EVENTHUB_EVENT_COUNT; ++event)
        hub->RemoveCallback(event);
}

// The helper is made first because the sink is built on it. On FALSE, what was already made stays
// in the members, and Init's call of Shutdown frees it.
BOOL CMainFrame::AdviseStore(IMsgStore *store)
{
    m_pStore = new (std::nothrow) CStoreHelper(store);
    if (!m_pStore)
        return FALSE;
    m_pAdviseSink = new (std::nothrow) CStoreAdviseSink(this, m_pStore);
    if (!m_pAdviseSink)
        return FALSE;
    // A sink the store never tells would keep every count and queue stale.
    if (m_ulAdviseConnection == 0 &&
        FAILED(store->Advise(0, nullptr, MAINFRAME_STORE_EVENTS, m_pAdviseSink, &m_ulAdviseConnection)))
        return FALSE;
    // Set once the sink is registered; Shutdown unadvises when it finds both this pointer and a
    // connection number.
    m_pAdvisedStore = store;
    return TRUE;
}

void CMainFrame::WatchRegistry()
{
    // Fires when bit 0 of the MMS policy becomes 0.
    NOTIFICATIONCONDITION policyOff = {REG_CT_EQUAL, kPolicyAllowsMms, {}};
    // The value is masked before it is compared: a policy of 6 gives 6 & 1 = 0 and fires, while 7
    // gives 1 and does not.
    policyOff.TargetValue.dw = 0;
    RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"Security\\Policies\\Policies", u"00001033", m_hWnd,
                         WM_MMS_POLICY_CHANGED, 0, &policyOff, &m_hPolicyNotify);
    // Value 1 is also the setting under which the form provider picks its icons 29 and 30 by
    // network; with other values the network type is not watched.
    if (Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) != 1)
        return;
    NOTIFICATIONCONDITION anyChange = {REG_CT_ANYCHANGE, 0xFFFFFFFFu, {}};
    anyChange.TargetValue.dw = 1;
    RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"Security\\RIL", u"LastScannedNetworkType", m_hWnd,
                         WM_MMS_NETWORK_TYPE_CHANGED, 0, &anyChange, &m_hNetworkTypeNotify);
}

// The order matters: the sources of new work stop first, the sink is unadvised before it is
// released, and the store helper goes after the sink that was built on it. The base window's
// shut-down comes last and gives the result.
BOOL CMainFrame::Shutdown()
{
    if (m_pPushListener) {
        m_pPushListener->Stop();
        delete m_pPushListener;
        m_pPushListener = nullptr;
    }
    if (m_nFrameTimer) {
        KillTimer(m_nFrameTimer);
        m_nFrameTimer = 0;
    }
    delete m_pBubbles;
    m_pBubbles = nullptr;
    MsgIdQueue_Destroy();
    SBinary_Free(&m_pendingEntry);
    RemoveStateCallbacks();
    if (m_ulAdviseConnection && m_pAdvisedStore)
        m_pAdvisedStore->Unadvise(m_ulAdviseConnection);
    m_ulAdviseConnection = 0;
    m_pAdvisedStore = nullptr;
    for (HREGNOTIFY *watch : {&m_hPolicyNotify, &m_hNetworkTypeNotify}) {
        if (*watch)
            RegistryCloseNotification(*watch);
        *watch = nullptr;
    }
    if (m_pAdviseSink) {
        // Release gives up just the frame's own reference. The sink is detached first, since it
        // was made with pointers to this frame and to the store helper, which may be gone before
        // the sink is.
        m_pAdviseSink->Detach();
        m_pAdviseSink->Release();
    }
    m_pAdviseSink = nullptr;
    delete m_pStore;
    m_pStore = nullptr;
    return CTransportWnd::Shutdown();
}

// A job that is done for good has its message's retry count and countdown reset before the message
// is freed. The job itself stays with the caller.
void CMainFrame::ReleaseRunningMessage(TRANSPORT_JOB *job)
{
    if (!job || !job->message)
        return;
    // A job stopped to run again (the connection went) keeps the attempts
    // it made: a send failing for another reason must not get fresh ones
    // after every loss of the link.
    if (!job->requeue) {
        CMsgProps *props = job->message->GetProps();
        props->SetRetryCount(0);
        props->SetRetryCountdown(0);
    }
    ReleaseJobMessage(job);
}

void CMainFrame::ReleaseJobMessage(TRANSPORT_JOB *job)
{
    if (!job)
        return;
    delete job->message;
    // Cleared so that a second call deletes null, and so that tests of job->message see that it is
    // gone.
    job->message = nullptr;
}

LRESULT CMainFrame::OnTimer(WPARAM wParam, LPARAM lParam)
{
    // The first test keeps a timer id of 0 from matching while the frame's timer is not running.
    // Other timers belong to the base window.
    if (m_nFrameTimer && wParam == m_nFrameTimer) {
        CountSentBubbleDown();
        return 0;
    }
    return CTransportWnd::OnTimer(wParam, lParam);
}

// Each tick of the frame timer takes 5 off the sent bubble's countdown. From 10 it goes to 5, then
// to 0, and the third tick gives -5 and removes the bubble: 0 itself still leaves it up.
void CMainFrame::CountSentBubbleDown()
{
    if (!m_pBubbles)
        return;
    const int left = m_pBubbles->GetCountdown(NOTIFY_KIND_SENT) - kSentBubbleStep;
    if (left < 0)
        m_pBubbles->Remove(NOTIFY_KIND_SENT);
    else
        m_pBubbles->SetCountdown(NOTIFY_KIND_SENT, left);
}

// With the prompt setting on, the user is asked by a bubble whose link leads to OnConnectCommand.
// Without bubbles there is nobody to ask, so the connection is made directly. The answer is 1
// either way and says nothing about the connection.
LRESULT CMainFrame::OnRequestConnection(WPARAM, LPARAM)
{
    if (Config_GetDword(SETTING_DWORD_PROMPT_FOR_ACTIVE_CONNECTION) && m_pBubbles)
        m_pBubbles->Show(NOTIFY_KIND_CONNECT, nullptr, 0, nullptr, 0, SHNF_DISPLAYON, FALSE);
    else
        Connect(FALSE);
    return 1;
}

LRESULT CMainFrame::OnConnectCommand(WPARAM, LPARAM)
{
    return Connect(FALSE);
}

// An entry with this handler claims its message, which then does not go on to the transport
// window's map.
LRESULT CMainFrame::OnNoAction(WPARAM, LPARAM)
{
    return 0;
}

// The posted value is not used; the connections are asked afresh, as they may have changed while
// the message waited. A free data context runs the queue, otherwise the retry thread is told to
// stop.
LRESULT CMainFrame::OnConnectionsChanged(WPARAM, LPARAM)
{
    if (Conn_HasFreeDataContext()) {
        Kick();
        return 1;
    }
    SignalRetryStop();
    return 0;
}

// With the radio off, a running job of any type is stopped with a requeue; with it on,
// StopRunningJob just kicks the queue. The flag is set first, so that it is current when either
// happens.
LRESULT CMainFrame::OnRadioChanged(WPARAM wParam, LPARAM)
{
    const BOOL on = wParam != 0;
    m_bRadioOff = !on;
    StopRunningJob(!on, nullptr, 0, FALSE, TRUE);
    return 0;
}

LRESULT CMainFrame::OnCallStateChanged(WPARAM, LPARAM)
{
    // Read before the 3G test below, so the flag is current even when the handler leaves early
    // without touching the running job.
    m_bDataBlocked = Net_Is1xRttCoverage();
    CEventHub *hub = QVR_Global::GetGlobal()->m_pEventHub;
    // A call on 3G leaves the data link free.
    if (hub && hub->IsCallActive() && NetState_IsCamped3G())
        return 0;
    ShowPendingCdmaBubbles();
    StopRunningJob(m_bDataBlocked, nullptr, 0, FALSE, TRUE);
    return 0;
}

// Acts when roaming begins, delayed notify responses are off and downloads are limited to the home
// network; otherwise nothing changes.
LRESULT CMainFrame::OnRoamingChanged(WPARAM wParam, LPARAM)
{
    if (wParam == 0 || Config_GetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP) ||
        !Config_GetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY))
        return 0;
    const int kinds = GetQueuedKinds();
    const BOOL retrieveRuns = m_pRunningJob && m_pRunningJob->type == TRANSPORT_JOB_RETRIEVE;
    if (kinds == 2 || kinds == 3 || retrieveRuns) {
        PostMessage(WM_MMS_WARNING, NOTIFY_WARNING_ROAMING, 0);
        // The running retrieve is cancelled without a second try: its
        // notification waits where the user retrieves it by hand.
        if (retrieveRuns && m_pRunningJob->message)
            FileIntoDisplayFolder(m_pRunningJob->message, TRUE, FALSE);
    }
    const int retrieves[] = {TRANSPORT_JOB_RETRIEVE};
    // Retrieves alone are hit: a running one ends without a requeue and RemoveJobs clears the
    // waiting ones, while a running send goes on. The retry thread is not stopped.
    StopRunningJob(TRUE, retrieves, 1, TRUE, FALSE);
    return 0;
}

// Goes through the hub's own callback, so a test event is posted and handled like a real one. The
// matching off event carries 0, at which OnRoamingChanged returns at once.
LRESULT CMainFrame::OnTestRoamOn(WPARAM, LPARAM)
{
    int roaming = 1;
    if (Config_GetDword(SETTING_DWORD_IS_TEST_ROAM))
        OnRoamingEvent(&roaming);
    return 0;
}

LRESULT CMainFrame::OnTestRoamOff(WPARAM, LPARAM)
{
    int roaming = 0;
    if (Config_GetDword(SETTING_DWORD_IS_TEST_ROAM))
        OnRoamingEvent(&roaming);
    return 0;
}

// The message's parameters are ignored: the current network is asked for and handed to the
// session.
LRESULT CMainFrame::SetNetworkType(WPARAM, LPARAM)
{
    Mm1_SetNetwork(m_hSession, Net_GetCurrentNetwork());
    return 0;
}

// Returns 1 when a listener runs, be it resumed or new. One that fails to initialise or start is
// deleted, so the next request begins afresh; when there was no memory, the delete gets null.
LRESULT CMainFrame::OnStartPush(WPARAM, LPARAM)
{
    if (m_pPushListener) {
        m_pPushListener->Resume();
        return 1;
    }
    m_pPushListener = new (std::nothrow) CPushListener;
    if (m_pPushListener && m_pPushListener->Init(this) && m_pPushListener->Start())
        return 1;
    delete m_pPushListener;
    m_pPushListener = nullptr;
    return 0;
}

LRESULT CMainFrame::OnStopPush(WPARAM, LPARAM)
{
    if (m_pPushListener) {
        m_pPushListener->Stop();
        delete m_pPushListener;
        m_pPushListener = nullptr;
    }
    return 1;
}

// Runs when the MMS policy bit goes off. The running transfer is cancelled first, then the queue
// is emptied, with messages in state 1 moved from the outbox to the drafts before their jobs are
// freed.
LRESULT CMainFrame::OnPolicyChanged(WPARAM, LPARAM)
{
    OnCancelTransfer(0, 0);
    while (m_jobs.m_nCount > 0) {
        auto *job = static_cast<TRANSPORT_JOB *>(m_jobs.RemoveHead());
        // A null entry has already left the list through RemoveHead, so skipping it still brings
        // the loop nearer its end.
        if (!job)
            continue;
        if (job->message && job->message->GetProps()->GetState() == 1)
            MoveSendToDrafts(job->message);
        ReleaseJobMessage(job);
        delete job;
    }
    JobsChanged();
    if (m_pBubbles)
        m_pBubbles->ClearAll();
    // A bubble still counted as shown would only ever be updated, never
    // shown again.
    for (int *shown : {&m_bWarningShown, &m_bSending, &m_bReceiving, &m_bMessageBubbleShown,
                       &m_bVoiceMailBubbleShown, &m_bSingleNotification, &m_bReportBubbleShown,
                       &m_bErrorBubbleShown, &m_bSendFailureShown, &m_bRetrieveFailureShown})
        *shown = 0;
    return 0;
}

void CMainFrame::MoveSendToDrafts(CMMSMessage *message)
{
    message->GetProps()->SetFlags(kStateDone, FALSE, FALSE);
    MoveEntry(message, PR_IPM_OUTBOX_ENTRYID, PR_STORE_DRAFTS_ENTRYID);
}

LRESULT CMainFrame::OnStoreEvents(WPARAM, LPARAM)
{
    // A posted event can still be waiting when the sink is gone, hence the test.
    if (m_pAdviseSink)
        m_pAdviseSink->HandlePending();
    return 0;
}

// A count of 0 means any type, and types may then be null, as it is not looked at. The running job
// is requeued unless removeRetrieves is set: radio off passes FALSE and the job runs again later,
// roaming passes TRUE and it does not.
void CMainFrame::StopRunningJob(BOOL blocked, const int *types, int count, BOOL removeRetrieves, BOOL stopRetryThread)
{
    // Unblocked, the phone can move data again: only the queue runs. The
    // job it dispatches must not be cancelled right away.
    if (!blocked) {
        Kick();
        return;
    }
    if (stopRetryThread)
        SignalRetryStop();
    if (m_pRunningJob && m_pRunningJob->message &&
        (count == 0 || std::find(types, types + count, m_pRunningJob->type) != types + count))
        JobFinished(m_pRunningJob->message, 0, TRUE, !removeRetrieves);
    // Done whether or not a running job was stopped above, as waiting jobs are to go too.
    if (removeRetrieves)
        RemoveJobs(1);
}

// The caller owns the message that comes back. Null stands for a null or empty id, no memory, or a
// message that cannot be opened.
CMMSMessage *CMainFrame::OpenJobMessage(const SBinary *entryId)
{
    if (!entryId || !entryId->cb)
        return nullptr;
    auto *message = new (std::nothrow) CMMSMessage;
    if (message && message->Open(entryId->cb, entryId->lpb, GetContentFolder(), MMSMSG_OPEN_ATTACH))
        return message;
    delete message;
    return nullptr;
}

// Takes the message over in every case: the queue keeps it, or it is deleted here when it was not
// queued or a job for it already waits. Callers must not touch it afterwards. The queue is kicked
// even after a refusal, so that jobs already waiting can run.
BOOL CMainFrame::QueueAndKick(CMMSMessage *message, int type)
{
    if (!message)
        return FALSE;
    BOOL alreadyQueued = FALSE;
    const BOOL queued = EnqueueJob(message, type, FALSE, FALSE, &alreadyQueued);
    if (!queued || alreadyQueued)
        delete message;
    Kick();
    return queued;
}

BOOL CMainFrame::QueueRetrieveById(const SBinary *entryId)
{
    return QueueAndKick(OpenJobMessage(entryId), TRANSPORT_JOB_RETRIEVE);
}

// The object is used for its entry id alone. The job gets a message of its own, opened from that
// id, and the caller keeps this one; the other overloads of this kind work the same way.
BOOL CMainFrame::QueueRetrieveById(CMMSMessage *message)
{
    return WithEntryId(message, [this](const SBinary *id) { return QueueRetrieveById(id); });
}

BOOL CMainFrame::QueueRetrieveById(IMessage *message)
{
    return WithEntryId(message, [this](const SBinary *id) { return QueueRetrieveById(id); });
}

BOOL CMainFrame::QueueNotificationJob(const SBinary *entryId, int type)
{
    CMMSMessage *message = OpenJobMessage(entryId);
    if (!message)
        return FALSE;
    // A reject is queued like other types when the setting wants a reject PDU sent. Otherwise the
    // notification is deleted on the spot, after a wait that holds this thread for 500 ms.
    if (type != TRANSPORT_JOB_REJECT || Config_GetDword(SETTING_DWORD_SEND_REJECT_PDU))
        return QueueAndKick(message, type);
    // No reject is sent: the refused notification just goes, once the read
    // form has let go of it.
    Sleep(kRejectDeleteDelayMs);
    ULONG folder = 0;
    // DeleteEntry needs the folder's tag; when the parent folder cannot be told, the notification
    // stays where it is.
    if (message->GetParentFolderTag(&folder))
        DeleteEntry(entryId, folder);
    delete message;
    // FALSE says that no job was queued, even though the notification may have been deleted.
    return FALSE;
}

BOOL CMainFrame::QueueNotificationJob(CMMSMessage *message, int type)
{
    return WithEntryId(message, [this, type](const SBinary *id) { return QueueNotificationJob(id, type); });
}

BOOL CMainFrame::QueueNotificationJob(IMessage *message, int type)
{
    return WithEntryId(message, [this, type](const SBinary *id) { return QueueNotificationJob(id, type); });
}

BOOL CMainFrame::QueueReadReport(const SBinary *entryId)
{
    // Asked before the message is opened, so a switched-off setting costs no store access.
    if (!Config_GetDword(SETTING_DWORD_ALLOW_SEND_READ_REPORT))
        return FALSE;
    return QueueAndKick(OpenJobMessage(entryId), TRANSPORT_JOB_READ_REPORT);
}

BOOL CMainFrame::QueueReadReport(CMMSMessage *message)
{
    return WithEntryId(message, [this](const SBinary *id) { return QueueReadReport(id); });
}

BOOL CMainFrame::QueueReadReport(IMessage *message)
{
    return WithEntryId(message, [this](const SBinary *id) { return QueueReadReport(id); });
}

BOOL CMainFrame::QueueForward(const SBinary *entryId)
{
    return QueueAndKick(OpenJobMessage(entryId), TRANSPORT_JOB_FORWARD);
}

BOOL CMainFrame::QueueForward(CMMSMessage *message)
{
    return WithEntryId(message, [this](const SBinary *id) { return QueueForward(id); });
}

BOOL CMainFrame::QueueForward(IMessage *message)
{
    return WithEntryId(message, [this](const SBinary *id) { return QueueForward(id); });
}

// Three tests stand before the queue: forward lock, state 1 and size. A wrong state is refused
// silently, while the other two tell the user. The message is deleted before a box opens, so it is
// not held while the user reads.
BOOL CMainFrame::QueueSendChecked(const SBinary *entryId)
{
    CMMSMessage *message = OpenJobMessage(entryId);
    if (!message)
        return FALSE;
    CMsgProps *props = message->GetProps();
    if (message->IsForwardLocked()) {
        delete message;
        ShowMessageBox(IDS_SEND_FORWARD_LOCKED);
        return FALSE;
    }
    if (props->GetState() != 1) {
        delete message;
        return FALSE;
    }
    const DWORD size = static_cast<DWORD>(props->GetSize());
    const DWORD limit = Config_GetMaxSendSize();
    // A size equal to the limit still passes. With a limit of 307200 bytes, a message of 307201 is
    // refused and the text gets 301 and 300 KB; rounding the size down would show 300 for both.
    if (size > limit) {
        // The properties belong to the message, so the failed state has to be written before the
        // delete.
        props->SetFlags(kStateSendFailed, FALSE, FALSE);
        delete message;
        CString text;
        text.Format(Res_LoadUiString(IDS_SEND_TOO_LARGE), KbRoundedUp(size), KbRoundedUp(limit));
        ShowMessageBox(text);
        return FALSE;
    }
    return QueueAndKick(message, TRANSPORT_JOB_SEND);
}

BOOL CMainFrame::QueueSendChecked(CMMSMessage *message)
{
    return WithEntryId(message, [this](const SBinary *id) { return QueueSendChecked(id); });
}

BOOL CMainFrame::QueueSendChecked(IMessage *message)
{
    return WithEntryId(message, [this](const SBinary *id) { return QueueSendChecked(id); });
}

// Opens a message of its own to name the job by. JobFinished does not take it over, unlike
// QueueAndKick, so it is deleted here.
BOOL CMainFrame::StopJobOfMessage(const SBinary *entryId, BOOL keep, BOOL requeue)
{
    CMMSMessage *message = OpenJobMessage(entryId);
    if (!message)
        return FALSE;
    // Sent, not posted: the progress is cleared before JobFinished runs.
    if (message->GetProps()->GetFlags() & kStateSending)
        SendMessage(WM_MMS_CLEAR_PROGRESS, 0, 0);
    const BOOL result = JobFinished(message, 0, keep, requeue);
    delete message;
    return result;
}

BOOL CMainFrame::StopJobOfMessage(CMMSMessage *message, BOOL keep, BOOL requeue)
{
    return WithEntryId(message, [&](const SBinary *id) { return StopJobOfMessage(id, keep, requeue); });
}

BOOL CMainFrame::StopJobOfMessage(IMessage *message, BOOL keep, BOOL requeue)
{
    return WithEntryId(message, [&](const SBinary *id) { return StopJobOfMessage(id, keep, requeue); });
}

int CMainFrame::ShowMessageBox(UINT textId)
{
    return ShowMessageBox(Res_LoadUiString(textId));
}

int CMainFrame::ShowMessageBox(const CString &text)
{
    // The owner is the window the user has in front, not this frame, so the box comes up over the
    // program in use.
    return Transport_MessageBox(GetForegroundWindow(), text);
}
