// CTransportWnd: the base of the transport's hidden window. It owns what
// moves a message over the network: the queue of jobs and the job that runs,
// the two protocol sessions, the data connection, the MM1 worker, the push
// listener and the retry thread. Every decision is taken on the window's
// thread; the other threads only post or send it messages. What a job's
// start or end means for the message and the user is left to the virtual
// operations a derived frame overrides.
#pragma once

#include <memory>

#include "core/framework/BaseWnd.h"
#include "core/text/PointerList.h"
#include "platform/connmgr.h"
#include "transport/service/TransportJob.h"

class CMMSMessage;
class CMM1Worker;
class CPushListener;
class CTransportConnection;

// Posted by the retry thread to its window each time its minute has passed;
// the window counts the retries down and runs the queue on its own thread.
// Private to the process: the window lets no other process send it.
#define WM_TRANSPORT_RETRY_TICK (WM_APP + 0x102)

// The busy timer keeps the device awake while a job runs.
#define TRANSPORT_BUSY_TIMER_ID 4248
#define TRANSPORT_BUSY_TIMER_MS 5000

// One job of the queue; the window owns the record and, through it, the
// message object.
struct TRANSPORT_JOB {
    int type;  // TRANSPORT_JOB_TYPE
    CMMSMessage *message;
    // 2 when made; JobFinished sets 1 when it ends the job with a failure,
    // 0 when it only cancels it. The running job counts as a duplicate and
    // as running only while it is non-zero.
    int cancelResult;
    int keep;
    int requeue;
    // The message key, taken when the job is made.
    DWORD key;
};

// What a job type means to the queue: the messages that announce its start
// and report its end, and the flags it gives its message.
struct TRANSPORT_JOB_TYPE_INFO {
    int type;
    BOOL needsConnection;
    DWORD queueFlags;
    BOOL queueClearRead;
    UINT startMessage;
    DWORD startFlags;
    BOOL startClearRead;
    UINT doneMessage;
};

// The row of a type; null for a type the worker does not run.
const TRANSPORT_JOB_TYPE_INFO *Transport_JobTypeInfo(int type);

// State the retry thread shares with its window: what it reads and writes
// outlives the window when the thread outlives the stop's wait.
struct TransportRetryShared;

class CTransportWnd : public CBaseWnd {
public:
    CTransportWnd();
    // Shutdown, then the list and the window.
    ~CTransportWnd() override;

    const MSGMAP *GetMessageMap() const override;

    // The virtual operations keep their order; slots 0 to 11 are the
    // window base's.

    // 12: lets the transport's remote messages in, opens both protocol
    // sessions, tells the library the current network and starts the push
    // listener (the window goes on without one that cannot start). 0, after
    // Shutdown, when a session cannot be opened.
    virtual BOOL Init();
    // 13: releases everything the window owns; sends still queued or running
    // are marked failed. Runs again harmlessly; afterwards no thread of the
    // window reaches it.
    virtual BOOL Shutdown();
    // 14-16: the bodies of an incoming push, by kind; the frame parses them.
    virtual BOOL OnNotificationPdu(const BYTE *body, DWORD length) = 0;
    virtual BOOL OnReadReportPdu(const BYTE *body, DWORD length) = 0;
    virtual BOOL OnDeliveryReportPdu(const BYTE *body, DWORD length) = 0;
    // 17: files a message whose job was dropped where the user sees it.
    virtual BOOL FileIntoDisplayFolder(CMMSMessage *message, BOOL allowNotification, BOOL announce) = 0;
    // 18: the running job is ended; the base frees its message object.
    virtual void ReleaseRunningMessage(TRANSPORT_JOB *job);
    // 19: a queued job is dropped; the base frees its message object.
    virtual void ReleaseJobMessage(TRANSPORT_JOB *job);
    // 20: 0 keeps the job queued for a later Kick. The base: 1.
    virtual BOOL CanDispatchJob(TRANSPORT_JOB *job);
    // 21: the job went to the worker. The base: nothing.
    virtual void OnJobDispatched(TRANSPORT_JOB *job);

    // 22-46 are also message handlers: (wParam, lParam) → the result.

    // 22-24: (flag, CMMSMessage* the handler frees); the base: 0.
    virtual LRESULT OnNotificationParsed(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnDeliveryReportParsed(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnReadReportParsed(WPARAM wParam, LPARAM lParam);
    // 25-29: sent by the window itself as a job starts; the base: 0.
    virtual LRESULT OnSendStart(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnRetrieveStart(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnNotifyRespStart(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnForwardStart(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnReadReportStart(WPARAM wParam, LPARAM lParam);
    // 30-34: the worker's completions, (result, CMMSMessage*); for 32 wParam
    // is (result << 16) | type. The base: Stop, 0. A frame ends the running
    // job (EndRunningJob) and runs the queue again (Kick).
    virtual LRESULT OnSendDone(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnRetrieveDone(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnNotifyRespDone(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnForwardDone(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnReadReportDone(WPARAM wParam, LPARAM lParam);
    // 35: WM_MMS_CONNECTION_STATUS (0, 0 connected / 1 disconnected / 2
    // failed): dispatches once connected; a failure while not paused ends the
    // first due job with -201 through its completion message. 0.
    virtual LRESULT OnConnectionStatus(WPARAM wParam, LPARAM lParam);
    // 36: WM_TIMER (id): the busy timer resets the idle timer. 0.
    virtual LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    // 37: WM_MMS_RESEND_PENDING; the base: 0.
    virtual LRESULT OnResendPending(WPARAM wParam, LPARAM lParam);
    // 38: WM_MMS_PUSH_RECEIVED (new[] body, length): classifies the body,
    // dumps it when debugging, hands it to 14-16 by kind and frees it.
    // PUSH_TAKEN, or 0 while closing, when the push is left to the router.
    virtual LRESULT OnPushPdu(WPARAM wParam, LPARAM lParam);
    // 39: WM_MMS_IS_JOB_QUEUED (type, key): 1 when the running job or a
    // queued one has that type and key.
    virtual LRESULT IsJobQueued(WPARAM type, LPARAM key);
    // 40: asks for the data connection of the current network's profile,
    // exclusive unless reuse. 0 when the profile cannot be read or names no
    // usable destination, else 1.
    virtual BOOL Connect(BOOL reuse);
    // 41: the user declined the connection; the base: 0.
    virtual LRESULT DeclineConnect(WPARAM wParam, LPARAM lParam);
    // 42: WM_MMS_REQUEST_CONNECTION, sent by Kick when no data context is
    // free; the base: 0.
    virtual LRESULT OnRequestConnection(WPARAM wParam, LPARAM lParam);
    // 43: WM_MMS_CONNECTION_STATE (status): kept in m_dwConnState. 0.
    virtual LRESULT OnConnectionState(WPARAM wParam, LPARAM lParam);
    // 44: WM_MMS_WORKER_BUSY: (re)starts the busy timer. 0.
    virtual LRESULT OnWorkerBusy(WPARAM wParam, LPARAM lParam);
    // 45: WM_MMS_PROGRESS (percentage); the base: 0.
    virtual LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    // 46: WM_MMS_IS_ALIVE: 1.
    virtual LRESULT IsAlive(WPARAM wParam, LPARAM lParam);

    // The queue. Window thread only.

    // Queues a job for the message. 1 when queued, or when an equal job was
    // queued already (then *alreadyQueued is 1, that job is due at once and
    // the caller keeps its object); a new job owns the message. 0 when
    // refused; the caller keeps the message. A send or forward that fixed
    // dialling does not allow is marked failed and warned about.
    BOOL EnqueueJob(CMMSMessage *message, int type, BOOL keepRetries, BOOL atHead, BOOL *alreadyQueued);
    // Places a job that is neither a send nor a notification response:
    // after the queued responses, before every other job.
    void InsertJob(TRANSPORT_JOB *job);
    // The first due job, or null (also while a job runs). peekNetworkJob
    // looks at sends, retrieves and forwards only and leaves the job queued;
    // otherwise the job becomes the running job. A job not yet due starts
    // the retry thread.
    TRANSPORT_JOB *NextJob(BOOL peekNetworkJob);
    // Hands the first due job to the worker: the worker's start result, or 0.
    // A job that can never run (its message is gone from the store, or its
    // type is none the worker runs) is dropped and the next one taken; a
    // job the frame holds back or the worker cannot take goes back to the
    // head of the queue.
    BOOL DispatchJob();
    // Ends the job of the message: the running one through a cancel request
    // (cancelResult non-zero: as failed), a queued one (only with
    // cancelResult 0) by dropping it. 1, or the worker's cancel answer; 0
    // without message properties.
    BOOL JobFinished(CMMSMessage *message, int cancelResult, BOOL keep, BOOL requeue);
    // Drops the queued jobs, filing their messages: 0 all of them, 1 the
    // retrieves only.
    void RemoveJobs(int which);
    // Runs the queue: dispatches, or asks for the connection first. 1, or 0
    // when the queue is empty or the connection object cannot be made.
    BOOL Kick();
    BOOL IsRunningJob(int type, DWORD key) const;
    // 0 empty; over the queued jobs: 3 retrieves and sends, 2 retrieves
    // only, 1 sends only, 4 neither.
    int GetQueuedKinds() const;
    // One retry tick: every positive countdown of a queued job goes down by 1.
    void DecrementRetries();
    // The protocol library's status text of the last operation of the job
    // session; 1 when it is not empty.
    BOOL GetStatusText(CString *out);
    // The clean-up after every job end: drops an idle connection when asked
    // to, removes the MDN header value and kills the busy timer. 1.
    BOOL Stop();
    // Ends the running job: ReleaseRunningMessage, the record freed.
    void EndRunningJob();
    // Puts the running job back at the tail of the queue, still owning its
    // message, to wait for its retry.
    void RequeueRunningJob();
    // Tells the retry thread to end after its current wait.
    void SignalRetryStop();
    // Call after changing m_jobs or m_pRunningJob directly, so that the
    // retry thread sees whether jobs remain.
    void JobsChanged();

    // WM_TRANSPORT_RETRY_TICK: counts the retries down and, once a queued
    // job has become due, wakes the device and runs the queue. 0.
    LRESULT OnRetryTick(WPARAM wParam, LPARAM lParam);

protected:
    static const MSGMAP s_messageMap;

    // Pause flags of the frame: while either is set Kick does nothing and a
    // failed connection fails no job.
    int m_bRadioOff = 0;
    int m_bDataBlocked = 0;
    CTransportConnection *m_pConnection = nullptr;
    CMM1Worker *m_pWorker = nullptr;
    CPushListener *m_pPushListener = nullptr;
    CPointerList m_jobs{10};
    TRANSPORT_JOB *m_pRunningJob = nullptr;
    void *m_hSession = nullptr;
    void *m_hParseSession = nullptr;
    DWORD m_dwConnState = CONNMGR_STATUS_DISCONNECTED;
    UINT_PTR m_nBusyTimer = 0;
    HANDLE m_hRetryStopEvent = nullptr;
    HANDLE m_hRetryThread = nullptr;

private:
    BOOL EnsureWorker();
    BOOL EnsureConnection();
    BOOL StartRetryThread();
    void StopRetryThread();
    BOOL RetryThreadRuns();
    void KillBusyTimer();
    BOOL MdnHeaderApplies() const;
    // The queued job of that key whose type equals type (or, for a new
    // retrieve, is a reject); null when none.
    LIST_NODE *FindEqualJob(DWORD key, int type) const;
    BOOL StartOnWorker(TRANSPORT_JOB *job, const TRANSPORT_JOB_TYPE_INFO &info);
    void DropRunningJob();
    void ReturnRunningJobToHead();
    void FailDueJobForConnection();
    void ReleaseAllJobs();
    void DiscardPendingMessages();

    std::shared_ptr<TransportRetryShared> m_retry;
    // Set from the start of Shutdown to the next Init: nothing may start the
    // transport again meanwhile.
    BOOL m_bClosing = FALSE;
};
