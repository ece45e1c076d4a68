// CStoreAdviseSink: the transport's listener on the message store. It keeps
// the unread counts the platform shows and the message-id queue right, and
// reacts to what the user does in the messaging application: a message moved
// into the Outbox is sent, one moved away from a pending job loses it, one
// deleted unread may get a read report, a notification asked for is
// retrieved. It also writes the keys of the MMS folders into the settings.
//
// The store calls OnNotify on its notification thread. The sink only copies
// the notifications and posts WM_TRANSPORT_STORE_EVENTS to the main frame's
// window; everything else happens there, on the window's thread, where the
// job queue lives.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "core/text/CString.h"
#include "platform/holders.h"
#include "platform/mapi.h"

class CMainFrame;
class CMMSMessage;
class CStoreHelper;

// Private to the frame's window, refused from other processes: store
// notifications are waiting in the sink. No parameters.
#define WM_TRANSPORT_STORE_EVENTS (WM_APP + 0x107)

// The bits of a message's PR_MMS_EXTRA_VALUE that remember how it was
// counted: it adds to the unread count while it is counted and was not read.
#define MMS_TRACK_WAS_READ 0x1   // read when it was last counted
#define MMS_TRACK_COUNTED 0x2    // counted in a counting folder

class CStoreAdviseSink final : public IMAPIAdviseSink {
public:
    // Reads the folder ids (writing their keys into the settings) and the
    // number of custom folders. The owner and the store stay their owner's.
    CStoreAdviseSink(CMainFrame *owner, CStoreHelper *store);
    CStoreAdviseSink(const CStoreAdviseSink &) = delete;
    CStoreAdviseSink &operator=(const CStoreAdviseSink &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    // Frees the sink, with the notifications still pending, at 0.
    ULONG Release() override;
    // Store thread: copies the notifications and wakes the window. 0.
    ULONG OnNotify(ULONG count, LPNOTIFICATION notifications) override;

    // Window thread: handles the pending notifications one at a time, in
    // order. A message box inside one pumps messages; a nested call then
    // goes on with the next notification.
    void HandlePending();
    // The frame is going: pending notifications are dropped and none is
    // handled any more. Called after the store was unadvised.
    void Detach();

    // The full count of the unread MMS-side messages of the counting
    // folders, written to the platform's counters; each counted message's
    // tracking bits are brought in line.
    void RecountUnread();
    // Setting VMUnreadCount from the voice-mail folder; at 0 the queue's
    // voice-mail list is emptied.
    void UpdateVoiceUnread();

private:
    // One notification as the store gave it, with copies of its ids.
    struct STORE_EVENT {
        ULONG eventType = 0;
        ULONG objType = 0;
        std::vector<BYTE> entryId;
        std::vector<BYTE> parentId;
        std::vector<BYTE> oldId;
        std::vector<BYTE> oldParentId;
        std::vector<ULONG> changedTags;
    };

    ~CStoreAdviseSink();

    std::unique_ptr<STORE_EVENT> TakeEvent();
    void Handle(const STORE_EVENT &event);
    void OnCreated(const STORE_EVENT &event, BOOL voiceMail);
    void OnDeleted(const STORE_EVENT &event, BOOL voiceMail);
    void OnModified(const STORE_EVENT &event, BOOL voiceMail);
    void OnMoved(const STORE_EVENT &event, BOOL voiceMail);
    void OnMovedIntoOutbox(const STORE_EVENT &event);
    void OnMovedElsewhere(const STORE_EVENT &event);
    void DropFromLists(const STORE_EVENT &event);
    void ClearQueueOfState(IMessage *message, const STORE_EVENT &event, BOOL voiceMail);

    // A copy of the folder's entry id read from the store property, null
    // when the folder does not open; its key goes to the setting when one
    // is given (settingId >= 0).
    SBinary *GetFolderId(ULONG storeProp, int settingId);
    void RefreshVoiceMailId(BOOL voiceMail);
    BOOL IsMmsClass(IMessage *message);
    BOOL IsVoiceMailClass(IMessage *message);
    BOOL IsInCustomFolder(const std::vector<BYTE> &parent);
    BOOL IsCountingFolder(const std::vector<BYTE> &parent, BOOL xml);
    BOOL CountUnread(ULONG folderTag, int *unread, int *voiceUnread);
    // A message that became unread counts up, one that became read down.
    void CountChange(BOOL up, BOOL voice);
    void Track(const STORE_EVENT &event);
    void TrackCounting(IMessage *message, CMMSMessage *wrapped, BOOL inCountingFolder);

    LONG m_cRef;
    CMainFrame *m_pOwner;
    CStoreHelper *m_pStore;
    SBinary *m_pOutboxId;
    SBinary *m_pSentId;
    SBinary *m_pInboxId;
    SBinary *m_pDeletedId;
    SBinary *m_pNewBoxId;
    SBinary *m_pReportBoxId;
    SBinary *m_pVoiceMailId;
    int m_bCounted;
    int m_nCustomFolders;

    CriticalSection m_lock;
    std::deque<std::unique_ptr<STORE_EVENT>> m_pending;
};
