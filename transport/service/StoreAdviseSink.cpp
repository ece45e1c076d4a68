#include "transport/service/StoreAdviseSink.h"

#include <algorithm>

#include "core/files/FileUtils.h"
#include "core/framework/UiUtils.h"
#include "core/net/Network.h"
#include "core/settings/Settings.h"
#include "core/text/XmlDom.h"
#include "platform/comref.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "transport/service/MainFrame.h"
#include "transport/service/MsgIdQueue.h"
#include "transport/service/TransportBoxes.h"

namespace {

constexpr int kNoSetting = -1;
constexpr DWORD kStateBitsWithJob = 0x40000 | 0x20000 | 0x100000;
constexpr DWORD kStateSendFailed = 0x80000;
constexpr int kReportDeletedUnread = 0x81;
constexpr int kMaxClassName = 260;

// The message states of the store, as CMsgProps::GetState gives them.
enum {
    STATE_MESSAGE = 1,
    STATE_NOTIFICATION = 3,
    STATE_DELIVERY_REPORT = 4,
    STATE_READ_REPORT = 5,
    STATE_FORWARD = 6,
    STATE_BUILT_WITHOUT_UI = 7,
    STATE_VOICEMAIL = 8,
};

SBinary View(const std::vector<BYTE> &bytes)
{
    return {static_cast<ULONG>(bytes.size()), const_cast<BYTE *>(bytes.data())};
}

std::vector<BYTE> CopyOf(const BYTE *bytes, ULONG cb)
{
    return bytes ? std::vector<BYTE>(bytes, bytes + cb) : std::vector<BYTE>();
}

BOOL SameId(const SBinary *id, const std::vector<BYTE> &bytes)
{
    return id && !bytes.empty() && id->cb == bytes.size() && std::equal(bytes.begin(), bytes.end(), id->lpb);
}

// The message key of an entry id; the key function zeroes the id's last
// four bytes, so it is given a copy.
int KeyOf(const std::vector<BYTE> &id)
{
    std::vector<BYTE> copy(id);
    return Crc16_Ccitt(copy.data(), static_cast<int>(copy.size()));
}

CString ClassOf(IMessage *message)
{
    SPropValue *value = nullptr;
    CString text;
    if (Mapi_GetOneProp(message, PR_MESSAGE_CLASS, &value) && value->Value.lpszW)
        text = value->Value.lpszW;
    MAPIFreeBuffer(value);
    return text;
}

CString StringSetting(int id)
{
    CString text;
    Config_GetString(id, &text, kMaxClassName);
    return text;
}

BOOL XmlFileExists()
{
    const CString path = StringSetting(SETTING_STRING_CHARACTER_XML_PATH);
    return !path.IsEmpty() && File_Exists(path);
}

int CountCustomFolders()
{
    if (!XmlFileExists())
        return 0;
    CXmlDom dom;
    ComRef<IXMLDOMNodeList> nodes;
    long count = 0;
    dom.LoadAndSelect(StringSetting(SETTING_STRING_CHARACTER_XML_PATH), u"//foldername", nodes.Out(), &count);
    return static_cast<int>(count);
}

ULONG CustomFolderTag(int index)
{
    return PR_MMS_CUSTOMFOLDER_ENTRYID + (static_cast<ULONG>(index) << 16);
}

// The store message an entry id names, when it is a message.
IMessage *OpenStoredMessage(const std::vector<BYTE> &id)
{
    if (id.empty())
        return nullptr;
    return Store_OpenMessage(static_cast<ULONG>(id.size()), const_cast<BYTE *>(id.data()));
}

// The counter setting moved by one; counting down stops at 0, so a counter
// someone else reset never wraps to a huge unread count.
void StepCounter(int settingId, BOOL up)
{
    const DWORD value = Config_GetDword(settingId);
    if (up)
        Config_SetDword(settingId, value + 1, TRUE);
    else if (value > 0)
        Config_SetDword(settingId, value - 1, TRUE);
}

// The tracking bits of a message counted as it is now.
int TrackingBits(int track, BOOL read, BOOL inCountingFolder)
{
    int bits = inCountingFolder ? track | MMS_TRACK_COUNTED : track & ~MMS_TRACK_COUNTED;
    return read ? bits | MMS_TRACK_WAS_READ : bits & ~MMS_TRACK_WAS_READ;
}

BOOL HasChanged(const std::vector<ULONG> &tags, ULONG tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

CStoreAdviseSink::CStoreAdviseSink(CMainFrame *owner, CStoreHelper *store)
    : m_cRef(1),
      m_pOwner(owner),
      m_pStore(store),
      m_pOutboxId(nullptr),
      m_pSentId(nullptr),
      m_pInboxId(nullptr),
      m_pDeletedId(nullptr),
      m_pNewBoxId(nullptr),
      m_pReportBoxId(nullptr),
      m_pVoiceMailId(nullptr),
      m_bCounted(0),
      m_nCustomFolders(0)
{
    m_pOutboxId = GetFolderId(PR_IPM_OUTBOX_ENTRYID, SETTING_DWORD_ENTRYID_OUTBOX);
    m_pSentId = GetFolderId(PR_IPM_SENTMAIL_ENTRYID, SETTING_DWORD_ENTRYID_SENT);
    m_pInboxId = GetFolderId(PR_STORE_INBOX_ENTRYID, SETTING_DWORD_ENTRYID_INBOX);
    m_pDeletedId = GetFolderId(PR_IPM_WASTEBASKET_ENTRYID, SETTING_DWORD_ENTRYID_DELETED);
    m_pNewBoxId = GetFolderId(PR_MMS_NEWBOX_ENTRYID, SETTING_DWORD_ENTRYID_NEWBOX);
    m_pReportBoxId = GetFolderId(PR_MMS_REPORTBOX_ENTRYID, SETTING_DWORD_ENTRYID_REPORTBOX);
    m_pVoiceMailId = GetFolderId(PR_MMS_VOICEMAIL_ENTRYID, SETTING_DWORD_ENTRYID_VOICEMAIL);
    m_nCustomFolders = CountCustomFolders();
}

CStoreAdviseSink::~CStoreAdviseSink()
{
    for (SBinary *id : {m_pOutboxId, m_pSentId, m_pInboxId, m_pDeletedId, m_pNewBoxId, m_pReportBoxId, m_pVoiceMailId})
        SBinary_Delete(id);
}

HRESULT CStoreAdviseSink::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IUnknown *>(this);
    return S_OK;
}

ULONG CStoreAdviseSink::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_cRef));
}

ULONG CStoreAdviseSink::Release()
{
    const LONG left = InterlockedDecrement(&m_cRef);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

ULONG CStoreAdviseSink::OnNotify(ULONG count, LPNOTIFICATION notifications)
{
    if (!notifications || count == 0)
        return 0;
    {
        CriticalSectionLock lock(&m_lock);
        for (ULONG i = 0; i < count; ++i) {
            const OBJECT_NOTIFICATION &o = notifications[i].info.obj;
            auto event = std::make_unique<STORE_EVENT>();
            event->eventType = notifications[i].ulEventType;
            event->objType = o.ulObjType;
            event->entryId = CopyOf(o.lpEntryID, o.cbEntryID);
            event->parentId = CopyOf(o.lpParentID, o.cbParentID);
            event->oldId = CopyOf(o.lpOldID, o.cbOldID);
            event->oldParentId = CopyOf(o.lpOldParentID, o.cbOldParentID);
            if (o.lpPropTagArray)
                event->changedTags.assign(o.lpPropTagArray->aulPropTag,
                                          o.lpPropTagArray->aulPropTag + o.lpPropTagArray->cValues);
            m_pending.push_back(std::move(event));
        }
    }
    if (m_pOwner)
        PostMessageW(m_pOwner->GetHwnd(), WM_TRANSPORT_STORE_EVENTS, 0, 0);
    return 0;
}

void CStoreAdviseSink::Detach()
{
    CriticalSectionLock lock(&m_lock);
    m_pending.clear();
    m_pOwner = nullptr;
}

std::unique_ptr<CStoreAdviseSink::STORE_EVENT> CStoreAdviseSink::TakeEvent()
{
    CriticalSectionLock lock(&m_lock);
    if (!m_pOwner || m_pending.empty())
        return nullptr;
    std::unique_ptr<STORE_EVENT> event = std::move(m_pending.front());
    m_pending.pop_front();
    return event;
}

void CStoreAdviseSink::HandlePending()
{
    // Held while the window works, so that a release on the way (the
    // frame shutting down inside a nested loop) does not free it under us.
    AddRef();
    while (std::unique_ptr<STORE_EVENT> event = TakeEvent())
        Handle(*event);
    Release();
}

void CStoreAdviseSink::Handle(const STORE_EVENT &event)
{
    const BOOL voiceMail = Config_GetDword(SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID) != 0;
    // The first change after start counts everything; from then on the
    // changes move the counters.
    if (!m_bCounted)
        RecountUnread();
    switch (event.eventType) {
    case fnevObjectCreated:
        OnCreated(event, voiceMail);
        break;
    case fnevObjectDeleted:
        OnDeleted(event, voiceMail);
        break;
    case fnevObjectModified:
        OnModified(event, voiceMail);
        break;
    case fnevObjectMoved:
        OnMoved(event, voiceMail);
        break;
    default:
        break;
    }
}

SBinary *CStoreAdviseSink::GetFolderId(ULONG storeProp, int settingId)
{
    SBinary id = {};
    if (!Store_GetEntryIdProp(storeProp, &id))
        return nullptr;
    SBinary *result = nullptr;
    IMAPIFolder *folder = nullptr;
    if (id.cb && m_pStore->OpenFolderByStoreProp(&folder, storeProp)) {
        folder->Release();
        result = SBinary_New(&id);
        if (result && settingId != kNoSetting)
            Config_SetDword(settingId, static_cast<DWORD>(KeyOf(CopyOf(id.lpb, id.cb))), FALSE);
    }
    SBinary_Free(&id);
    return result;
}

void CStoreAdviseSink::RefreshVoiceMailId(BOOL voiceMail)
{
    if (!voiceMail)
        return;
    SBinary_Delete(m_pVoiceMailId);
    m_pVoiceMailId = GetFolderId(PR_MMS_VOICEMAIL_ENTRYID, SETTING_DWORD_ENTRYID_VOICEMAIL);
}

BOOL CStoreAdviseSink::IsMmsClass(IMessage *message)
{
    const CString messageClass = ClassOf(message);
    if (messageClass.IsEmpty())
        return FALSE;
    const CString mms = StringSetting(SETTING_STRING_MMS_CLASS_NAME);
    const CString candidates[] = {
        u"IPM.Note",
        mms + u".DR",
        mms + u".RR",
        mms + u".NT",
        mms,
        StringSetting(SETTING_STRING_VIDRA_CLASS_NAME),
        StringSetting(SETTING_STRING_VOICEMAIL_CLASS),
    };
    // An unset class setting names no class, not the empty one.
    return std::any_of(std::begin(candidates), std::end(candidates), [&](const CString &candidate) {
        return !candidate.IsEmpty() && wcscmp(messageClass, candidate) == 0;
    });
}

BOOL CStoreAdviseSink::IsVoiceMailClass(IMessage *message)
{
    const CString voiceMailClass = StringSetting(SETTING_STRING_VOICEMAIL_CLASS);
    return !voiceMailClass.IsEmpty() && wcscmp(ClassOf(message), voiceMailClass) == 0;
}

BOOL CStoreAdviseSink::IsInCustomFolder(const std::vector<BYTE> &parent)
{
    for (int i = m_nCustomFolders - 1; i >= 0; --i) {
        SBinary *id = GetFolderId(CustomFolderTag(i), kNoSetting);
        if (!id)
            return FALSE;
        const BOOL same = SameId(id, parent);
        SBinary_Delete(id);
        if (same)
            return TRUE;
    }
    return FALSE;
}

BOOL CStoreAdviseSink::IsCountingFolder(const std::vector<BYTE> &parent, BOOL xml)
{
    return SameId(m_pInboxId, parent) || (xml && IsInCustomFolder(parent));
}

BOOL CStoreAdviseSink::CountUnread(ULONG folderTag, int *unread, int *voiceUnread)
{
    *unread = 0;
    *voiceUnread = 0;
    ComRef<IMAPITable> table;
    if (FAILED(m_pStore->GetContentsTable(folderTag, table.Out())) || !table)
        return FALSE;
    SizedSPropTagArray<1> columns = {1, {PR_ENTRYID}};
    if (FAILED(table->SetColumns(columns.get(), 0)))
        return FALSE;
    for (;;) {
        LPSRowSet rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &rows)) || !rows || rows->cRows == 0) {
            FreeProws(rows);
            break;
        }
        const SPropValue &value = rows->aRow[0].lpProps[0];
        std::vector<BYTE> id;
        if (value.ulPropTag == PR_ENTRYID)
            id = CopyOf(value.Value.bin.lpb, value.Value.bin.cb);
        FreeProws(rows);
        ComRef<IMessage> message(OpenStoredMessage(id));
        if (!message || !IsMmsClass(message.Get()))
            continue;
        CMMSMessage wrapped;
        if (!wrapped.OpenFromMapi(message.Get(), nullptr, MMSMSG_OPEN_ATTACH))
            continue;
        CMsgProps *props = wrapped.GetProps();
        const BOOL read = (props->GetFlags() & MSGFLAG_READ) != 0;
        const int track = props->GetExtraValue();
        const int counted = TrackingBits(track, read, TRUE);
        if (counted != track)
            props->SetExtraValue(counted);
        if (read)
            continue;
        ++*unread;
        if (IsVoiceMailClass(message.Get()))
            ++*voiceUnread;
    }
    return TRUE;
}

void CStoreAdviseSink::RecountUnread()
{
    m_bCounted = 1;
    int unread = 0;
    int voiceUnread = 0;
    CountUnread(PR_STORE_INBOX_ENTRYID, &unread, &voiceUnread);
    Config_SetDword(SETTING_DWORD_MMS_UNREAD_COUNT, static_cast<DWORD>(unread), TRUE);
    Config_SetDword(SETTING_DWORD_VOICEMAIL_UNREAD_COUNT, static_cast<DWORD>(voiceUnread), TRUE);
    if (!XmlFileExists() || m_nCustomFolders <= 0)
        return;
    for (int i = m_nCustomFolders - 1; i >= 0; --i) {
        int folderUnread = 0;
        int folderVoice = 0;
        if (CountUnread(CustomFolderTag(i), &folderUnread, &folderVoice))
            unread += folderUnread;
    }
    Config_SetDword(SETTING_DWORD_MMS_UNREAD_COUNT, static_cast<DWORD>(unread), TRUE);
}

void CStoreAdviseSink::CountChange(BOOL up, BOOL voice)
{
    StepCounter(SETTING_DWORD_MMS_UNREAD_COUNT, up);
    if (voice)
        StepCounter(SETTING_DWORD_VOICEMAIL_UNREAD_COUNT, up);
}

void CStoreAdviseSink::UpdateVoiceUnread()
{
    int unread = 0;
    m_pStore->GetUnreadCount(PR_MMS_VOICEMAIL_ENTRYID, &unread);
    Config_SetDword(SETTING_DWORD_VM_UNREAD_COUNT, static_cast<DWORD>(unread), TRUE);
    if (unread == 0)
        MsgIdQueue_Clear(MSGID_LIST_VOICEMAIL);
}

// Keeps the counters in step with the message: it counts as unread where
// its tracking bits say it was counted unread, and should count where it is
// unread in a counting folder now. Any difference moves the counters by one,
// whichever event showed it, so a change the window handles late is neither
// lost nor counted twice.
void CStoreAdviseSink::TrackCounting(IMessage *message, CMMSMessage *wrapped, BOOL inCountingFolder)
{
    CMsgProps *props = wrapped->GetProps();
    const int track = props->GetExtraValue();
    const BOOL read = (props->GetFlags() & MSGFLAG_READ) != 0;
    const BOOL countedUnread = (track & MMS_TRACK_COUNTED) && !(track & MMS_TRACK_WAS_READ);
    const BOOL unreadNow = inCountingFolder && !read;
    if (countedUnread != unreadNow)
        CountChange(unreadNow, IsVoiceMailClass(message));
    const int next = TrackingBits(track, read, inCountingFolder);
    if (next != track)
        props->SetExtraValue(next);
}

void CStoreAdviseSink::OnCreated(const STORE_EVENT &event, BOOL voiceMail)
{
    RefreshVoiceMailId(voiceMail);
    if (!m_pInboxId || event.parentId.empty())
        return;
    if (voiceMail && SameId(m_pVoiceMailId, event.parentId))
        UpdateVoiceUnread();
    Track(event);
}

// The counting of an MMS-side message in the folder the event names.
void CStoreAdviseSink::Track(const STORE_EVENT &event)
{
    ComRef<IMessage> message(OpenStoredMessage(event.entryId));
    if (!message || event.objType != MAPI_MESSAGE || !IsMmsClass(message.Get()))
        return;
    CMMSMessage wrapped;
    if (wrapped.OpenFromMapi(message.Get(), nullptr, MMSMSG_OPEN_ATTACH))
        TrackCounting(message.Get(), &wrapped, IsCountingFolder(event.parentId, XmlFileExists()));
}

void CStoreAdviseSink::OnDeleted(const STORE_EVENT &event, BOOL voiceMail)
{
    if (!event.entryId.empty()) {
        CString folder;
        Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
        CString package;
        package.Format(u"%s%d.dat", static_cast<LPCWSTR>(folder), KeyOf(event.entryId));
        File_Delete(package);
        DropFromLists(event);
    }
    RecountUnread();
    if (voiceMail)
        UpdateVoiceUnread();
}

void CStoreAdviseSink::DropFromLists(const STORE_EVENT &event)
{
    const SBinary id = View(event.entryId);
    for (int list : {MSGID_LIST_MESSAGES, MSGID_LIST_NOTIFICATIONS, MSGID_LIST_REPORTS})
        MsgIdQueue_Remove(&id, list);
}

void CStoreAdviseSink::OnModified(const STORE_EVENT &event, BOOL voiceMail)
{
    RefreshVoiceMailId(voiceMail);
    if (!m_pInboxId || event.parentId.empty() || event.objType != MAPI_MESSAGE)
        return;
    ComRef<IMessage> message(OpenStoredMessage(event.entryId));
    if (!message)
        return;
    // Any change may be the one that completed a message written in steps.
    Track(event);
    if (HasChanged(event.changedTags, PR_MESSAGE_FLAGS) && voiceMail && SameId(m_pVoiceMailId, event.parentId))
        UpdateVoiceUnread();
    ClearQueueOfState(message.Get(), event, voiceMail);
}

// A message of the system's own classes that was read leaves its queue list;
// a notification whose download was asked for is retrieved.
void CStoreAdviseSink::ClearQueueOfState(IMessage *message, const STORE_EVENT &event, BOOL voiceMail)
{
    if (!Msg_IsOwnMessageClass(message))
        return;
    CMMSMessage wrapped;
    if (!wrapped.OpenFromMapi(message, nullptr, MMSMSG_OPEN_ATTACH))
        return;
    CMsgProps *props = wrapped.GetProps();
    const int state = props->GetState();
    if (HasChanged(event.changedTags, PR_MESSAGE_FLAGS) && (props->GetFlags() & MSGFLAG_READ)) {
        int list = -1;
        if (state == STATE_MESSAGE)
            list = MSGID_LIST_MESSAGES;
        else if (state == STATE_NOTIFICATION)
            list = MSGID_LIST_NOTIFICATIONS;
        else if (state == STATE_DELIVERY_REPORT || state == STATE_READ_REPORT)
            list = MSGID_LIST_REPORTS;
        else if (state == STATE_VOICEMAIL && voiceMail)
            list = MSGID_LIST_VOICEMAIL;
        const SBinary id = View(event.entryId);
        if (list >= 0)
            MsgIdQueue_Remove(&id, list);
    }
    if (state == STATE_NOTIFICATION && props->GetInitFlag() && m_pOwner) {
        props->SetInitFlag(FALSE);
        m_pOwner->QueueRetrieveById(message);
    }
}

void CStoreAdviseSink::OnMoved(const STORE_EVENT &event, BOOL voiceMail)
{
    RefreshVoiceMailId(voiceMail);
    if (!m_pInboxId || event.parentId.empty() || event.objType != MAPI_MESSAGE)
        return;
    if (voiceMail)
        UpdateVoiceUnread();
    ComRef<IMessage> message(OpenStoredMessage(event.entryId));
    if (!message)
        return;
    const BOOL xml = XmlFileExists();
    Track(event);
    if (voiceMail && SameId(m_pVoiceMailId, event.oldParentId) && IsMmsClass(message.Get())) {
        CMMSMessage wrapped;
        if (wrapped.OpenFromMapi(message.Get(), nullptr, MMSMSG_OPEN_ATTACH) &&
            wrapped.GetProps()->GetState() == STATE_VOICEMAIL) {
            const SBinary id = View(event.entryId);
            MsgIdQueue_Remove(&id, MSGID_LIST_VOICEMAIL);
        }
    }
    if (!m_pOutboxId || !m_pDeletedId)
        return;
    if (IsCountingFolder(event.oldParentId, xml)) {
        const SBinary id = View(event.entryId);
        const BOOL toInbox = SameId(m_pInboxId, event.parentId);
        // The new box shows new messages as the Inbox does.
        const BOOL toNewBox = m_pNewBoxId && SameId(m_pNewBoxId, event.parentId);
        if (!toInbox && !toNewBox && !IsInCustomFolder(event.parentId))
            MsgIdQueue_Remove(&id, MSGID_LIST_MESSAGES);
        if (!toInbox) {
            MsgIdQueue_Remove(&id, MSGID_LIST_NOTIFICATIONS);
            MsgIdQueue_Remove(&id, MSGID_LIST_REPORTS);
        }
    }
    if (SameId(m_pOutboxId, event.parentId))
        OnMovedIntoOutbox(event);
    else
        OnMovedElsewhere(event);
}

void CStoreAdviseSink::OnMovedIntoOutbox(const STORE_EVENT &event)
{
    SBinary id = View(event.entryId);
    ULONG objType = 0;
    IUnknown *opened = nullptr;
    if (FAILED(m_pStore->OpenEntry(PR_IPM_OUTBOX_ENTRYID, id.cb, id.lpb, &objType, &opened)) || !opened)
        return;
    ComRef<IMessage> message(static_cast<IMessage *>(opened));
    if (objType != MAPI_MESSAGE || !Msg_IsOwnMessageClass(message.Get()))
        return;
    CMMSMessage wrapped;
    if (!wrapped.OpenFromMapi(message.Get(), u"", MMSMSG_OPEN_ATTACH))
        return;
    CMsgProps *props = wrapped.GetProps();
    int state = props->GetState();
    if (state == STATE_BUILT_WITHOUT_UI) {
        props->SetState(STATE_MESSAGE);
        state = STATE_MESSAGE;
    }
    if (state != STATE_MESSAGE && state != STATE_FORWARD)
        return;
    props->SetDeliveryTimeStamp(Msg_GetStampTime(props));
    if (Net_IsPhoneRadioOff() && m_pOwner && m_pOwner->GetHwnd())
        Transport_MessageBox(Wnd_FindVisibleWindowOfSameThread(m_pOwner->GetHwnd()),
                             Res_LoadUiString(IDS_RADIO_OFF_QUEUED));
    // The box ran a message loop: the frame may have let the sink go.
    if (!m_pOwner)
        return;
    if (state == STATE_MESSAGE)
        m_pOwner->QueueSendChecked(message.Get());
    else
        m_pOwner->QueueForward(message.Get());
}

void CStoreAdviseSink::OnMovedElsewhere(const STORE_EVENT &event)
{
    // Only the system's own messages carry its state bits; a text message
    // moved between folders keeps its flags as they are.
    ComRef<IMessage> message(OpenStoredMessage(event.entryId));
    if (!message || !Msg_IsOwnMessageClass(message.Get()))
        return;
    CMMSMessage wrapped;
    if (!wrapped.OpenFromMapi(message.Get(), u"", MMSMSG_OPEN_ATTACH))
        return;
    CMsgProps *props = wrapped.GetProps();
    const BOOL toDeleted = SameId(m_pDeletedId, event.parentId);
    if ((props->GetFlags() & kStateBitsWithJob) && m_pOwner)
        m_pOwner->StopJobOfMessage(message.Get(), toDeleted, FALSE);
    const int state = props->GetState();
    if (state == STATE_MESSAGE) {
        // A send that failed for good is put in Drafts by the frame and
        // keeps its mark there.
        if (!(props->GetFlags() & kStateSendFailed))
            props->SetFlags(static_cast<DWORD>(props->GetReportSummary() | 1) << 16, FALSE, FALSE);
    } else if (state == STATE_FORWARD)
        props->SetFlags(0x1000000, FALSE, FALSE);
    else if (state != STATE_DELIVERY_REPORT && state != STATE_READ_REPORT)
        return;
    if (!toDeleted)
        return;
    if (state == STATE_DELIVERY_REPORT || state == STATE_READ_REPORT) {
        const SBinary id = View(event.entryId);
        MsgIdQueue_Remove(&id, MSGID_LIST_REPORTS);
        return;
    }
    CString sender;
    if (!props->GetReadReport() || !props->GetFrom(&sender) || sender.IsEmpty())
        return;
    if (!m_pOwner)
        return;
    props->SetReadReport(FALSE);
    props->SetReportStatus(kReportDeletedUnread);
    m_pOwner->QueueReadReport(message.Get());
}
