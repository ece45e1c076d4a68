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
    // cleared, then freed.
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

protected:
    // Builds the texts of the new-entry bubble of the list (MSGID_LIST) for
    // the entry; 1 when they were built. The bubbles that announce new
    // entries are not part of this window yet: nothing is built, 0.
    virtual BOOL AnnounceNewEntry(const SBinary *entryId, int list);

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
    void CallPlugin(CMMSMessage *message, int result, BOOL retrieved);
    void CompleteSend(CMMSMessage *message);
    void CompleteRetrieve(CMMSMessage *message);
    // Moves a retrieved message from the Inbox into the folder it is shown
    // in and lists it as new.
    void FileRetrievedFromInbox(CMMSMessage *message, const CString &subject, BOOL voiceMail);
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
