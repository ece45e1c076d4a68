// A logon to the platform message store "SMS", the folders of the open store
// named by the store property that holds their entry ids, and the message
// key that names a message's files.
#pragma once

#include "core/text/CString.h"
#include "platform/holders.h"
#include "platform/mapi.h"

class CMMSMessage;

// Whether a stored message is the one looked for; userData as FindMessage
// was given it.
typedef BOOL (*MSG_PREDICATE)(CMMSMessage *candidate, void *userData);

// A session and the "SMS" store opened through it; both null when cleared.
// Owned by whoever logged on.
struct STORE_SESSION {
    IMAPISession *session;
    IMsgStore *store;
};

void StoreSession_Clear(STORE_SESSION *session);
// TRUE once a session is open, even when no store is called "SMS": the
// store is then null and every store operation fails on it.
BOOL StoreSession_Logon(STORE_SESSION *session);
void StoreSession_Logoff(STORE_SESSION *session);
// The store whose display name equals name ignoring case; FALSE and a null
// *out when there is none or a call fails.
BOOL Store_OpenByDisplayName(IMAPISession *session, IMsgStore **out, LPCWSTR name);

// The message an entry id names, through the process-wide store; null when
// there is no such store or the id names no message.
IMessage *Store_OpenMessage(ULONG cb, BYTE *lpb);
// One property; on success the caller frees *out with MAPIFreeBuffer, on
// failure nothing is left to free.
BOOL Mapi_GetOneProp(IMAPIProp *object, ULONG tag, SPropValue **out);
// A copy of the object's PR_ENTRYID; TRUE with nothing copied when it is
// empty.
BOOL Mapi_GetEntryId(IMAPIProp *object, SBinary *out);
// Records the folder's entry id on the process-wide store under tag; TRUE
// when the entry id could be read.
BOOL Store_SaveFolderEntryId(IMAPIFolder *folder, ULONG tag);
// A copy of the binary property tag of the process-wide store.
BOOL Store_GetEntryIdProp(ULONG tag, SBinary *out);
// Deletes from parent the folder recorded under tag; TRUE when the entry id
// could be read.
BOOL Store_DeleteFolderByProp(IMAPIFolder *parent, ULONG tag, ULONG flags);
BOOL Store_GetUnreadCount(ULONG tag, int *out);
// Whether the message's class is one of the system's own, compared exactly.
BOOL Msg_IsOwnMessageClass(IMessage *message);

// Shows an MMS folder in the platform Inbox: the folder recorded under tag,
// or for tag 0 the report box (reportBox) or new-message box when setting
// CreateMessageFolder asks for it, else the Inbox. FALSE without a
// process-wide store, an entry id or a successful switch.
BOOL Inbox_SwitchToMmsFolder(BOOL reportBox, DWORD tag);
BOOL Inbox_SwitchToVoiceMailFolder();

// The message key of an entry id: its last four bytes are zeroed in place,
// then CRC-16/XMODEM of all length bytes. -1, with nothing written, for a
// null buffer or fewer than four bytes.
int Crc16_Ccitt(BYTE *buffer, int length);
// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final XOR).
WORD Crc16_Xmodem(const BYTE *bytes, size_t length);

// A deep copy; FALSE, leaving target untouched, when source is empty or the
// bytes cannot be allocated.
BOOL SBinary_Copy(SBinary *target, const SBinary *source);
// Frees the bytes and zeroes both fields when cb is non-zero.
void SBinary_Free(SBinary *binary);
// An entry-id record of its own on the heap, as messages carry them to a
// window that frees it with SBinary_Delete: a deep copy of source, or null
// when source is empty or memory runs short.
SBinary *SBinary_New(const SBinary *source);
// Frees a record of SBinary_New with its bytes; null is ignored.
void SBinary_Delete(SBinary *record);

// The folders of one open store. The cached fixed folders are opened on
// first use and kept until the helper goes; the voice-mail and custom
// folders are opened (or created) on every call and handed to the caller.
// The folder operations are serialised by the helper's lock, so one helper
// may be shared by several threads.
class CStoreHelper {
public:
    explicit CStoreHelper(IMsgStore *store);
    virtual ~CStoreHelper();
    CStoreHelper(const CStoreHelper &) = delete;
    CStoreHelper &operator=(const CStoreHelper &) = delete;

    // A cached folder stays the helper's; a voice-mail or custom folder is
    // also stored in *out and belongs to the caller.
    IMAPIFolder *GetFolder(ULONG tag, IMAPIFolder **out);
    BOOL OpenVoiceMailFolder(IMAPIFolder **out);
    BOOL OpenFolderByStoreProp(IMAPIFolder **out, ULONG tag);
    BOOL CreateVoiceMailFolder(IMAPIFolder **out);
    BOOL CreateFolderForProp(IMAPIFolder **out, ULONG tag, CString name);

    HRESULT CopyMessages(ULONG fromTag, ENTRYLIST *list, ULONG toTag, ULONG flags);
    HRESULT CreateMessage(ULONG tag, IMessage **out);
    HRESULT DeleteMessages(ULONG tag, ENTRYLIST *list);
    HRESULT GetUnreadCount(ULONG tag, int *out);
    HRESULT OpenEntry(ULONG tag, ULONG cb, BYTE *lpb, ULONG *objType, IUnknown **out);
    HRESULT GetContentsTable(ULONG tag, IMAPITable **out);

    // The first message of the folder, in table order, that the predicate
    // accepts, attached (mode 5) with the configured contents folder; the
    // caller deletes it. Null when none matches.
    CMMSMessage *FindMessage(ULONG tag, MSG_PREDICATE predicate, void *userData);
    // The cleaned subject of the message in Sent Items with that Message-ID.
    BOOL GetSentSubjectByMessageId(CString *subject, LPCWSTR messageId);
    BOOL HasContentLocation(ULONG tag, LPCWSTR location);
    BOOL HasTransactionId(ULONG tag, LPCWSTR transactionId);

private:
    enum { kCachedFolders = 8 };

    IMAPIFolder **CacheSlot(ULONG tag);
    IMAPIFolder *GetCachedFolder(ULONG tag);
    IMAPIFolder *GetCustomFolder(ULONG tag, IMAPIFolder **out, bool *handled);
    BOOL CreateCustomFolder(IMAPIFolder **out, ULONG tag, LPCWSTR parentName, LPCWSTR name);

    IMsgStore *m_pStore;
    IMAPIFolder *m_folders[kCachedFolders];
    CriticalSection m_lock;
};
