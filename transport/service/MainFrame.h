// CMainFrame: the transport's hidden main window and the one object in which
// transport decisions are taken. Over the transport window's queue it adds the
// message store binding, the notification bubbles and the reactions to the
// phone and network state: the radio, roaming, a voice call, the number of
// data connections, the scanned network type and the security policy.
// Everything here runs on the window's thread.
#pragma once

#include <functional>

#include "core/text/CString.h"
#include "platform/mapi.h"
#include "platform/regnotify.h"
#include "transport/service/TransportWnd.h"

class CNotifyBubbles;
class CStoreAdviseSink;
class CStoreHelper;
struct MM1_NOTIFICATION_INFO;

// The frame's own timer: every 5 seconds for the whole life of the window.
#define MAINFRAME_TIMER_ID 201
#define MAINFRAME_TIMER_MS 5000

// The store events the frame is advised of: created, deleted, modified, moved.
#define MAINFRAME_STORE_EVENTS 0x3C

// The bubble commands of the connection prompt.
#define MAINFRAME_CMD_CONNECT 40690
#define MAINFRAME_CMD_NOT_NOW 40691

// PR_MSG_STATUS: the entry waits for its download, asked for by the user or
// due since its notification came in and was not yet decided on.
constexpr DWORD MSGSTATUS_REMOTE_DOWNLOAD = 0x1000;

class CMainFrame : public CTransportWnd {
public:
    CMainFrame();
    // Shutdown, then the strings, then the transport window.
    ~CMainFrame() override;

    const MSGMAP *GetMessageMap() const override;

    // After the window exists: the state callbacks, the store and its advise
    // sink, the policy and network-type watches, the transport window's own
    // start, the message-id queue, the frame timer and the bubbles; then the
    // start-up sweep is posted. 0, with everything undone, without a store or
    // when any of it cannot be made.
    BOOL Init(IMsgStore *store);
    // 13: releases what Init made, in order, then the transport window's
    // own. 1; a second run is harmless.
    BOOL Shutdown() override;
    // 18: the running job's message is sent off with its retry counters
    // cleared, unless the job was stopped to run again, then freed.
    void ReleaseRunningMessage(TRANSPORT_JOB *job) override;
    // 19: the job's message object is freed.
    void ReleaseJobMessage(TRANSPORT_JOB *job) override;
    // 36: the busy timer as the base does; the frame timer counts the sent
    // bubble down and removes it once its time is up. 0.
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam) override;
    // 42: shows the connection prompt when the user wants to be asked, else
    // connects at once. 1.
    LRESULT OnRequestConnection(WPARAM wParam, LPARAM lParam) override;
    // WM_MMS_NETWORK_TYPE_CHANGED: tells the protocol library the current
    // network. 0.
    virtual LRESULT SetNetworkType(WPARAM wParam, LPARAM lParam);

    // The state events, posted by the event hub's callbacks with the new
    // value in wParam.
    LRESULT OnConnectionsChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnRadioChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnCallStateChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnRoamingChanged(WPARAM wParam, LPARAM lParam);
    // Simulated roaming, only with setting IsTestRoam on. 0.
    LRESULT OnTestRoamOn(WPARAM wParam, LPARAM lParam);
    LRESULT OnTestRoamOff(WPARAM wParam, LPARAM lParam);
    // WM_MMS_START_PUSH: resumes the push listener, or makes and starts a
    // new one. 1 when it runs. WM_MMS_STOP_PUSH: stops and frees it. 1.
    LRESULT OnStartPush(WPARAM wParam, LPARAM lParam);
    LRESULT OnStopPush(WPARAM wParam, LPARAM lParam);
    // The MMS policy was switched off: queued sends go to Drafts, the queue
    // is emptied and every bubble removed. 0.
    LRESULT OnPolicyChanged(WPARAM wParam, LPARAM lParam);
    // Command MAINFRAME_CMD_CONNECT: the connection the prompt asked for.
    LRESULT OnConnectCommand(WPARAM wParam, LPARAM lParam);
    // The messages and commands answered with 0 and nothing else.
    LRESULT OnNoAction(WPARAM wParam, LPARAM lParam);
    // WM_TRANSPORT_STORE_EVENTS: the advise sink's pending notifications.
    LRESULT OnStoreEvents(WPARAM wParam, LPARAM lParam);

    // Stops the transfers the phone cannot make now. blocked 0 only runs the
    // queue. blocked: the retry thread is told to end when asked, the
    // running job of one of the types (count 0: any) is cancelled to be run
    // again unless the queued retrieves are dropped, and those are dropped
    // when asked, their notifications filed.
    void StopRunningJob(BOOL blocked, const int *types, int count, BOOL removeRetrieves, BOOL stopRetryThread);

    // The queue operations of a stored entry: each opens a message object of
    // its own for the entry, queues the job and runs the queue; a refused or
    // duplicate job's object is freed. The forms that take a message object
    // or an open store message pass its entry id. 1 when queued.
    BOOL QueueRetrieveById(const SBinary *entryId);
    BOOL QueueRetrieveById(CMMSMessage *message);
    BOOL QueueRetrieveById(IMessage *message);
    // Types 3, 6 and 7; a reject that must not be sent deletes the entry
    // after 500 ms instead.
    BOOL QueueNotificationJob(const SBinary *entryId, int type);
    BOOL QueueNotificationJob(CMMSMessage *message, int type);
    BOOL QueueNotificationJob(IMessage *message, int type);
    // Only while read reports may be sent.
    BOOL QueueReadReport(const SBinary *entryId);
    BOOL QueueReadReport(CMMSMessage *message);
    BOOL QueueReadReport(IMessage *message);
    BOOL QueueForward(const SBinary *entryId);
    BOOL QueueForward(CMMSMessage *message);
    BOOL QueueForward(IMessage *message);
    // Refuses forward-locked content and messages over the profile's send
    // size (marked failed) with a message box, and anything but a message.
    BOOL QueueSendChecked(const SBinary *entryId);
    BOOL QueueSendChecked(CMMSMessage *message);
    BOOL QueueSendChecked(IMessage *message);
    // A message whose job must go: the progress bubble is cleared when it
    // was being sent, and its job ended (JobFinished with cancel result 0).
    BOOL StopJobOfMessage(const SBinary *entryId, BOOL keep, BOOL requeue);
    BOOL StopJobOfMessage(CMMSMessage *message, BOOL keep, BOOL requeue);
    BOOL StopJobOfMessage(IMessage *message, BOOL keep, BOOL requeue);

    // The frame's message boxes: a UI string or a text, under the
    // application's caption, owned by the foreground window.
    int ShowMessageBox(UINT textId);
    int ShowMessageBox(const CString &text);

    // The folder every message object of the frame is opened with.
    const CString &GetContentFolder();

protected:
    static const MSGMAP s_messageMap;

    // The frame's fields, in their order.
    CString m_strContentFolder;
    CStoreHelper *m_pStore = nullptr;
    CStoreAdviseSink *m_pAdviseSink = nullptr;
    ULONG m_ulAdviseConnection = 0;
    // The store the sink is advised on, for the unadvise.
    IMsgStore *m_pAdvisedStore = nullptr;
    CString m_strNotificationPhoto;
    CString m_strMessagePhoto;
    CString m_strVoiceMailPhoto;
    HREGNOTIFY m_hPolicyNotify = nullptr;
    int m_bErrorTextPending = 0;
    CString m_strPendingErrorText;
    int m_bRetryBubblePending = 0;
    SBinary m_pendingEntry = {};
    CNotifyBubbles *m_pBubbles = nullptr;
    int m_bWarningShown = 0;
    int m_bSending = 0;
    int m_bReceiving = 0;
    int m_bMessageBubbleShown = 0;
    int m_bVoiceMailBubbleShown = 0;
    int m_bSingleNotification = 0;
    int m_bReportBubbleShown = 0;
    int m_bErrorBubbleShown = 0;
    int m_bSendFailureShown = 0;
    int m_bRetrieveFailureShown = 0;
    int m_bPortrait = 0;
    CString m_strLastSubject;
    CString m_strLastSender;
    CString m_strLastVoiceMailSubject;
    CString m_strLastVoiceMailSender;
    UINT_PTR m_nFrameTimer = 0;
    int m_nProgress = 0;
    HREGNOTIFY m_hNetworkTypeNotify = nullptr;
    int m_bNetworkQuestionAsked = 0;
    int m_bRetrieveOnOtherNetwork = 1;

private:
    void SetStateCallbacks();
    void RemoveStateCallbacks();
    BOOL AdviseStore(IMsgStore *store);
    void WatchRegistry();
    // A message object of the entry in the content folder; null when it
    // does not open.
    CMMSMessage *OpenJobMessage(const SBinary *entryId);
    // Queues the job and runs the queue; the object is freed unless the
    // new job took it.
    BOOL QueueAndKick(CMMSMessage *message, int type);
    void CountSentBubbleDown();
    void MoveSendToDrafts(CMMSMessage *message);

    // Incoming notifications and reports: the intake of the pushes, the
    // decision on each stored entry, and the folder rules every later step
    // files by.
public:
    // 14-16: parse the push body, filter it and store its entry, then post
    // the entry to this window. A notification: 1 when stored (or when the
    // store refused the new entry), 0 when unreadable, dropped or a
    // duplicate. A report: 0 when unreadable or not stored, else 1.
    BOOL OnNotificationPdu(const BYTE *body, DWORD length) override;
    BOOL OnReadReportPdu(const BYTE *body, DWORD length) override;
    BOOL OnDeliveryReportPdu(const BYTE *body, DWORD length) override;
    // 17: moves the message where the user sees it: a notification only
    // when allowed; a retrieved message or voice mail only when announced,
    // then also added to its new-entry list. 1; 0 without message or store.
    BOOL FileIntoDisplayFolder(CMMSMessage *message, BOOL allowNotification, BOOL announce) override;
    // 22-24: (refused, CMMSMessage*) and (0, CMMSMessage*); each frees the
    // message. 0.
    LRESULT OnNotificationParsed(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnDeliveryReportParsed(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnReadReportParsed(WPARAM wParam, LPARAM lParam) override;
    // Asks what the user wants for an expired, too large or other-network
    // notification and queues its retrieve when it may run. 1 when the
    // download is allowed, 0 when the notification is kept for the user.
    // The caller keeps the message.
    BOOL QueueRetrieve(CMMSMessage *message, BOOL automatic, BOOL queueDeferred);
    // Lists the notification as waiting for the user. 1.
    BOOL KeepForManualRetrieval(CMMSMessage *message);
    // Where a new notification is stored. 1.
    BOOL GetNotificationFolder(ULONG *tag);
    // The custom folder of the first filter, in the folder file's order,
    // that the subject contains; 1 when one matched, else *tag is kept.
    BOOL FindCustomFolderBySubject(const CString &subject, ULONG *tag);
    // The unread messages of every custom folder; 1 when the folder file
    // exists.
    BOOL GetCustomFoldersUnread(int *count);

protected:
    // Stored entries, as every handler of the frame reaches them.
public:
    // A step of a folder walk: acts on one message and sets *kept when a
    // job took the object; the walk frees it otherwise.
    using FolderStep = std::function<int(CMMSMessage *message, BOOL *kept)>;
    // Applies the step to every message of the folder in table order, each
    // wrapped in the content folder. The result of the last step; 0 for an
    // empty or unreadable folder.
    int ForEachInFolder(ULONG folderTag, const FolderStep &step);
    // A copy, in *out, of the entry id of the message with the key in the
    // folder; 0 when none matches. The caller frees *out.
    BOOL FindEntryId(DWORD key, ULONG folderTag, SBinary *out);
    // Deletes an entry the user is done with, after marking it read so that
    // the unread counts drop; from its own folder, else the report box.
    BOOL DeleteStoredEntry(const SBinary *entryId);
    BOOL DeleteEntry(const SBinary *entryId, ULONG folderTag);
    // Moves the message between two folders; 0 when it did not move.
    BOOL MoveEntry(CMMSMessage *message, ULONG fromTag, ULONG toTag);
    // Deletes the folder of a bubble's sender photo with all it holds and
    // empties the field.
    static void DeletePhotoFolder(CString *photo);

private:
    // A new entry of the folder under the transport lock, bound to a message
    // object and stamped with its network; null when the store refuses it.
    CMMSMessage *CreateIncomingEntry(ULONG folder);
    // Posts the new entry to the window, which frees it; freed here when it
    // cannot be posted.
    void PostIncomingEntry(UINT msg, WPARAM wParam, CMMSMessage *message);
    // The notification's folder; 1 when it is refused (stored only so that
    // the refusal can be sent).
    BOOL ChooseNotificationFolder(const MM1_NOTIFICATION_INFO &info, const CString &sender, ULONG *folder);
    ULONG ReportFolder();
    // Parses a report of the record type, stores it and posts it with
    // parsedMessage; an unreadable one shows unreadableText.
    template <class Info>
    BOOL IntakeReport(const BYTE *body, DWORD length, UINT unreadableText, UINT parsedMessage);
    BOOL IsDuplicateNotification(const CString &location, const CString &transactionId);
    // The expiry or size question; -1 when none was asked.
    int AskRetrievalQuestion(CMMSMessage *message);
    // 0 when the notification came over the other network and the user
    // does not want it downloaded here.
    BOOL RetrieveOnThisNetwork(CMMSMessage *message);
    void PostDeleteEntry(CMMSMessage *message, ULONG folder);
    // Takes the sent message's subject and records the report's status for
    // the address; lists the report and names its sender.
    void StoreReport(CMMSMessage *report, const CString &address, BOOL delivery);
    void RecordRecipientStatus(const CString &messageId, const CString &address, BYTE status, BOOL delivery);

    // New-entry bubbles and the commands of the bubbles' buttons and links.
public:
    // 1290, 1295, 1296, 1331: (heap entry id or null, announce); each frees
    // the entry id. The result of ShowNewEntryBubble.
    LRESULT OnNewMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnNewNotification(WPARAM wParam, LPARAM lParam);
    LRESULT OnNewReport(WPARAM wParam, LPARAM lParam);
    LRESULT OnNewVoiceMail(WPARAM wParam, LPARAM lParam);
    // Shows (announce) or updates the bubble of the new-entry list
    // (MSGID_LIST) with texts built for the entry, or for the list alone
    // without one; removes it when the list is empty. 0 when the entry does
    // not open or no texts could be built. The caller keeps the entry id.
    BOOL ShowNewEntryBubble(const SBinary *entryId, BOOL announce, int list);
    // 2002 (key, folder tag): announces the message again. 0.
    LRESULT OnRepostNewMessage(WPARAM wParam, LPARAM lParam);
    // 1288 (code): shows the warning bubble, or updates the one shown. 0.
    LRESULT OnWarning(WPARAM wParam, LPARAM lParam);
    // 1926: the progress bubble goes. 0.
    LRESULT OnClearProgress(WPARAM wParam, LPARAM lParam);
    // WM_SETTINGCHANGE (flag): after a turn of the screen the shown bubbles
    // are laid out again from their kept texts. 0.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
    // The commands of the bubbles. Each answers 0 unless said otherwise.
    LRESULT OnDismissError(WPARAM wParam, LPARAM lParam);
    LRESULT OnDismissSendFailed(WPARAM wParam, LPARAM lParam);
    LRESULT OnDismissRetrieveFailed(WPARAM wParam, LPARAM lParam);
    LRESULT OnDismissSent(WPARAM wParam, LPARAM lParam);
    LRESULT OnDismissWarning(WPARAM wParam, LPARAM lParam);
    LRESULT OnRetrieveNow(WPARAM wParam, LPARAM lParam);
    LRESULT OnRetrieveLater(WPARAM wParam, LPARAM lParam);
    // The running job is ended (cancel) or left to its retries (postpone);
    // the JobFinished answer, 0 without a running job.
    LRESULT OnCancelTransfer(WPARAM wParam, LPARAM lParam);
    LRESULT OnPostponeTransfer(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewMessages(WPARAM wParam, LPARAM lParam);
    LRESULT OnDismissMessages(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewVoiceMail(WPARAM wParam, LPARAM lParam);
    LRESULT OnDismissVoiceMail(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewNotifications(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewReports(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteReport(WPARAM wParam, LPARAM lParam);
    LRESULT OnDismissReport(WPARAM wParam, LPARAM lParam);
    LRESULT OnCdmaRetry(WPARAM wParam, LPARAM lParam);
    LRESULT OnDismissRetry(WPARAM wParam, LPARAM lParam);

    // The one pending item of a kind the user has not looked at.
    struct PENDING_ITEM {
        int kind = 0;  // its message kind
        CString subject;
        CString sender;  // a notification's
        CString text;    // a report's bubble body
    };
    // Counts the unread pending notifications (type 1) or reports (type 2)
    // of their folder, lists each in its new-entry list without a post, and
    // fills *single, when not null, from the one found when there is
    // exactly one. The count.
    int FindSinglePending(int type, PENDING_ITEM *single);
    // Retrieves (or with markOnly only marks read) every unread pending
    // notification of the notification folder. The last step's result.
    int RetrieveUnreadNotifications(BOOL markOnly);
    // A notification not yet handled and unread is queued for retrieval
    // unless markOnly, and marked read. 1 when it was queued.
    BOOL RetrieveIfUnread(CMMSMessage *message, BOOL markOnly);
    // The new-notification bubble's texts for a kept notification, into
    // *body; 1 when they were built.
    BOOL BuildNotificationTexts(CMMSMessage *message, CString *body);

private:
    // The bodies of the new-entry bubbles; each 1 when it was built.
    BOOL MessageTexts(const CString &subject, const CString &sender, int count, BOOL voiceMail, CString *body);
    BOOL NotificationTexts(int count, const CString &subject, const CString &sender, CString *body);
    BOOL ReportTexts(int *count, CString *body);
    BOOL ReportItemTexts(CMMSMessage *report, PENDING_ITEM *item);
    // Writes the picture of the sender's contact into a new file of the
    // bubble's photo folder (notification or received); 1 with its path in
    // *photo and its height when there is one.
    BOOL MakeSenderPhoto(const CString &sender, BOOL notification, CString *photo, int *height);
    // The messages the user has not read: the platform's count and the
    // custom folders'; -1 when the platform keeps none.
    int UnreadMessagesTotal();
    int UnreadVoiceMailTotal();
    // Opens the pending entry of the kind in the messaging application; 0
    // when there is none or it does not open.
    BOOL DisplayPendingEntry(int kind);
    // Removes the kind's bubble, clears its shown flag and deletes its photo
    // folder, each when given; DismissBubble only while the flag is set.
    void DropBubble(int kind, int *shown, CString *photo);
    void DismissBubble(int kind, int *shown, CString *photo);
    void DismissSingleNotification();
    LRESULT StopRunningTransfer(BOOL cancel);
    void UpdateRotatedBubbles();

    // Requests from forms and clients, and the sweeps that queue whole folders.
public:
    // What one sweep has asked the user so far: each question is asked once
    // and its answer holds for the rest of the sweep.
    struct SweepQuestions {
        BOOL roamingAsked = FALSE;
        BOOL retrieveWhileRoaming = FALSE;
        BOOL tooLargeAsked = FALSE;
        int tooLargeAnswer = 0;
        // The answer of the last question asked, 0 while none was.
        int lastAnswer = 0;
    };

    // (key, folder tag): the message with the key in the folder. 1305
    // queues its read report; 1311 deletes it after marking it read; 1312
    // deletes it from the folder; 1313 queues its expired response; 1285
    // queues its reject (1 when the key was found). The deletes first give
    // the read form time to let go of the message. 0 unless noted.
    LRESULT OnSendReadReport(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteNotification(WPARAM wParam, LPARAM lParam);
    LRESULT OnExpireNotification(WPARAM wParam, LPARAM lParam);
    LRESULT OnRejectMessage(WPARAM wParam, LPARAM lParam);
    // (entry id, …): the handler frees the entry id whatever it does.
    // 1267 (entry id, folder tag) deletes the entry from the folder; 1299
    // (entry id, job type) queues a response, reject or expired job; 1302
    // (entry id, 0) deletes the entry after marking it read. 0.
    LRESULT OnDeleteEntryRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnQueueJob(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteStored(WPARAM wParam, LPARAM lParam);
    // 1333: (1, key) sends the client message with the key; (0, any)
    // retrieves every pending notification. Then runs the queue. 0.
    LRESULT OnSendReceive(WPARAM wParam, LPARAM lParam);
    // 1283: the black list is read again, when the user has one. 0.
    LRESULT OnBlackListChanged(WPARAM wParam, LPARAM lParam);
    // 1242: every message of the Outbox is queued again, also one that
    // failed. 1277: the Outbox and the pending notifications are. 1278:
    // runs the queue. Each runs the queue. 0.
    LRESULT OnSendOutbox(WPARAM wParam, LPARAM lParam);
    LRESULT OnReprocessQueue(WPARAM wParam, LPARAM lParam);
    LRESULT OnKickQueue(WPARAM wParam, LPARAM lParam);
    // 1286 and the notification bubble's reject command: asks whether to
    // reject the notification the bubble announced. 0.
    LRESULT OnAskReject(WPARAM wParam, LPARAM lParam);
    // 1310 (key, result): ends the running job of the key, else every queued
    // one. 0.
    LRESULT OnFinishJob(WPARAM wParam, LPARAM lParam);
    // 37: the start-up sweep, posted once by Init: the notifications an
    // earlier run took in and did not download, then the sweeps by the
    // settings; runs the queue. 0.
    LRESULT OnResendPending(WPARAM wParam, LPARAM lParam) override;

    // Queues the send (or forward) of a message: refused for forward-locked
    // content and over the send size (each with its box), and, with the
    // kind filter, for anything but a message, a forward or a message still
    // to be made one. Not explicit, a job cut short waits for a retry and a
    // failed message stays as it is. *kept: the new job took the object.
    // 1 when queued.
    BOOL QueueSend(CMMSMessage *message, BOOL explicitRequest, BOOL kindFilter, BOOL *kept);
    // Queues the download of a notification that waits for one, after the
    // expiry, size and roaming questions; one that is not downloaded is put
    // back as it was, unread, where the user sees it. *kept as above. 1 when
    // queued.
    BOOL QueuePendingRetrieve(CMMSMessage *message, ULONG folderTag, BOOL explicitRequest, BOOL hidden,
                              SweepQuestions *questions, BOOL anyPending, BOOL *kept);
    // The send sweep over the Outbox. The number of jobs queued.
    int QueueOutbox(BOOL explicitRequest, BOOL kindFilter);
    // The download sweep over the notification folder, or over the IPM
    // subtree root when hidden; anyPending takes every notification, not
    // only those marked for download. *answer (may be null): the answer of
    // the sweep's last question, 0 when none was asked. The number of jobs
    // queued.
    int QueuePendingNotifications(BOOL explicitRequest, int *answer, BOOL hidden, BOOL anyPending);
    // The notifications of the notification folder that an earlier run took
    // in and did not download: whose arrival was not yet decided on, or
    // whose download was queued or running. One the end of that run left
    // half-written is deleted: its push is still in the router's spool and
    // comes again. The number of jobs queued.
    int TakeUpNotifications();
    // The Outbox, then (unless sendsOnly) the notifications; a "skip all"
    // answer empties the queue, a declined roaming download drops the
    // queued downloads. 0 when something was queued while the radio is off
    // (the user is told, when warn), else 1.
    BOOL QueueAll(BOOL explicitRequest, BOOL warn, BOOL sendsOnly, BOOL hidden);

private:
    // Runs op on a copy of the entry id of the message with the key in the
    // folder; 0, running nothing, when none matches.
    BOOL WithFoundEntry(WPARAM key, LPARAM folderTag, const std::function<void(const SBinary *)> &op);
    // The answer of the questions a notification meets in a sweep: 0 to
    // download it, else the answer it was not downloaded with.
    int AskSweepQuestions(CMMSMessage *message, SweepQuestions *questions);
    BOOL MayReject(const SBinary *entryId);
    void KeepUndownloaded(CMMSMessage *message, ULONG folderTag, DWORD savedFlags, int answer);

    // Job start, completion and retries.
public:
    // 25, 26, 28: the progress bubble of the running send, retrieve or
    // forward; a client program's message shows none. 0.
    LRESULT OnSendStart(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnRetrieveStart(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnForwardStart(WPARAM wParam, LPARAM lParam) override;
    // 30-34: (result, CMMSMessage* of the job; for 32 (result << 16) | type).
    // A sent message goes to Sent Items, a retrieved one where the user sees
    // it, an answered refusal is deleted, a client program's message goes to
    // its plug-in, and a failure is counted for a retry. 0.
    LRESULT OnSendDone(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnRetrieveDone(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNotifyRespDone(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnForwardDone(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnReadReportDone(WPARAM wParam, LPARAM lParam) override;
    // 35: the connection prompt goes once connected; then the base's.
    LRESULT OnConnectionStatus(WPARAM wParam, LPARAM lParam) override;
    // 43: a connection that went away or was suspended cancels the running
    // job for a later run. 0.
    LRESULT OnConnectionState(WPARAM wParam, LPARAM lParam) override;
    // 45: the progress bubble's percentage. 0.
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam) override;

    // Hands the running job's message to its client program's plug-in and
    // ends the job; 1 when it was a client program's message (a retrieved
    // one only when a library is registered for its application id).
    BOOL NotifyPlugin(CMMSMessage *message, int result, BOOL retrieved);
    // The running job failed with error: retried later, or filed and
    // announced as failed. 1 when the queue is to run on.
    BOOL OnJobFailed(BOOL isSend, int error);
    // Counts the failed attempt of the message, sets its countdown, and on
    // its last attempt files it and shows the error; *retryAllowed is
    // cleared for a failure no attempt can mend. The new count.
    int CountRetry(CMMSMessage *message, int error, BOOL isSend, BOOL *retryAllowed);
    // The text of the failure at the user's error level (empty: none);
    // *retryAllowed and *networkStatus take the failure's row when it has
    // one.
    CString GetErrorText(int error, BOOL isSend, BOOL *retryAllowed, BOOL *networkStatus);
    // Shows the error bubble with the text, or keeps the text for the end
    // of a call that holds the data link.
    void ShowErrorBubble(BOOL isSend, const CString &text);
    // The bubble of a send or retrieve that failed for good, once.
    void ShowFailPrompt(BOOL isSend);
    // A call ended: the error text or retry bubble kept for its end.
    void ShowPendingCdmaBubbles();

private:
    CMMSMessage *RunningMessage() const;
    BOOL IsRunningMessage(const CMMSMessage *message) const;
    BOOL CdmaRules(CMMSMessage *message);
    void CompleteSend(CMMSMessage *message);
    // A message the centre confirmed goes from the Outbox to Sent Items, or
    // is deleted when sent messages are not kept.
    void FileSent(CMMSMessage *message);
    void CompleteRetrieve(CMMSMessage *message);
    void CdmaFailureStep(CMMSMessage *message, BOOL isSend, const CString &text, BOOL retryAllowed,
                         BOOL networkStatus, int next);
    // The CDMA retry question for the message, or kept for the end of a call.
    void ShowRetryBubble(CMMSMessage *message, const CString &text);
    // flag: the sending or the receiving flag, which the bubble's form
    // follows.
    void ShowProgressBubble(CMMSMessage *message, int *flag);
    void RemoveProgressBubble(int *flag);
    void RequeueAtHead(CMMSMessage *message, int type);
};
