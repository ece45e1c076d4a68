/*
 * Logs on to MAPI, opens the message store and reaches its folders through property tags. A tag
 * names a store property that holds an entry id; the id is read, opened and checked to be a
 * folder, and a folder made here has its id saved under its tag for the next lookup. CStoreHelper
 * keeps the standard folders open for its lifetime but passes voice-mail and custom folders to the
 * caller with a reference to release. Its message operations hold m_lock while they resolve and
 * use a folder. The free functions work on the store held by QVR_Global.
 */
#include "store/StoreSession.h"

#include <array>
#include <cstring>
#include <new>

#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/XmlDom.h"

namespace {

const int kMaxName = 260;
// Setting CreateMessageFolder, read by bits: the system's own new-message
// box and report box.
const DWORD kCreateNewBox = 0x1;
const DWORD kCreateReportBox = 0x2;

const ULONG kCustomFolderBase = 0x83ED0000;
// The system creates its folders with folder type 0.
const ULONG kFolderType = 0;
const WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";

// The cache slots, in the helper's order.
const ULONG kCachedTags[] = {
    PR_IPM_OUTBOX_ENTRYID,      PR_STORE_INBOX_ENTRYID, PR_STORE_DRAFTS_ENTRYID,  PR_IPM_SENTMAIL_ENTRYID,
    PR_IPM_WASTEBASKET_ENTRYID, PR_MMS_NEWBOX_ENTRYID,  PR_MMS_REPORTBOX_ENTRYID, PR_IPM_SUBTREE_ENTRYID,
};

// The pointer is borrowed: no reference is added, so callers must not release it. It is null
// before the global object or its store exists.
IMsgStore *ProcessStore()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    return global ? global->m_pMsgStore : nullptr;
}

// A property value returned by the store, freed with its holder.
class PropHolder {
public:
    PropHolder() = default;
    // MAPIFreeBuffer accepts null, so a holder whose read failed needs no test.
    ~PropHolder() { MAPIFreeBuffer(m_value); }
    PropHolder(const PropHolder &) = delete;
    PropHolder &operator=(const PropHolder &) = delete;

    // Use a holder for one read only: a second would overwrite m_value without freeing the first.
    // The arrow operator may be used only after a read that returned TRUE.
    BOOL Read(IMAPIProp *object, ULONG tag) { return object && Mapi_GetOneProp(object, tag, &m_value); }
    const SPropValue *operator->() const { return m_value; }

private:
    SPropValue *m_value = nullptr;
};

// A folder the helper handed to its caller (voice-mail and custom folders);
// cached folders are never released here.
class FolderUse {
public:
    FolderUse(CStoreHelper *helper, ULONG tag) : m_folder(helper->GetFolder(tag, &m_owned)) {}
    ~FolderUse()
    {
        if (m_owned)
            m_owned->Release();
    }
    FolderUse(const FolderUse &) = delete;
    FolderUse &operator=(const FolderUse &) = delete;

    IMAPIFolder *Get() const { return m_folder; }

private:
    // Must stay declared before m_folder. Members are initialised in declaration order, and
    // GetFolder writes into m_owned while m_folder is being initialised; the other way round, the
    // null initialiser would wipe the reference and the folder would leak.
    IMAPIFolder *m_owned = nullptr;
    IMAPIFolder *m_folder;
};

// Opens an entry of store and keeps it only when it is of the wanted type.
IUnknown *OpenTyped(IMsgStore *store, const SBinary &id, ULONG flags, ULONG wantedType)
{
    ULONG type = 0;
    IUnknown *object = nullptr;
    if (!store || FAILED(store->OpenEntry(id.cb, reinterpret_cast<ENTRYID *>(id.lpb), nullptr, flags, &type, &object)))
        return nullptr;
    if (type == wantedType)
        return object;
    // An entry of another type would be miscast by the callers, who cast the result straight to a
    // folder or a message.
    object->Release();
    return nullptr;
}

BOOL ReadStoreEntryId(IMsgStore *store, ULONG tag, SBinary *out)
{
    PropHolder value;
    if (!value.Read(store, tag))
        return FALSE;
    // The copy outlives the MAPI buffer, which goes with the holder; the caller frees it with
    // SBinary_Free.
    return SBinary_Copy(out, &value->Value.bin);
}

bool VoiceMailEnabled()
{
    return Config_GetDword(SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID) != 0;
}

// The index sits in the property id, the upper word, and the type in the lower one. Index 0, the
// parent folder, gives 0x83ED0102 and index 2 gives 0x83EF0102.
ULONG CustomFolderTag(long index)
{
    return (kCustomFolderBase + (static_cast<ULONG>(index) << 16)) | PT_BINARY;
}

// The names of the custom folders: the parent first, then folders 1, 2, ...
bool ReadCustomFolderNames(CString names[], long maxNames, long *count)
{
    *count = 0;
    CString path;
    Config_GetString(SETTING_STRING_CHARACTER_XML_PATH, &path, kMaxName);
    if (path.IsEmpty() || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return false;
    CXmlDom dom;
    IXMLDOMNodeList *nodes = nullptr;
    long found = 0;
    if (!dom.LoadAndSelect(path, u"//foldername", &nodes, &found))
        return false;
    ComRef<IXMLDOMNodeList> list(nodes);
    // Reading stops at the array's end or at the first node that cannot be fetched, so names[0] to
    // names[count - 1] are always filled without gaps. With three nodes and room for two, count is
    // 2.
    for (long i = 0; i < found && i < maxNames; ++i) {
        IXMLDOMNode *node = nullptr;
        if (!dom.GetItem(list.Get(), i, &node))
            break;
        ComRef<IXMLDOMNode> held(node);
        dom.GetText(node, names[i]);
        *count = i + 1;
    }
    return *count > 0;
}

HRESULT ReadUnreadCount(IMAPIFolder *folder, int *out)
{
    PropHolder unread;
    if (!unread.Read(folder, PR_CONTENT_UNREAD))
        return E_FAIL;
    *out = unread->Value.l;
    return S_OK;
}

// Entry n is the remainder of the byte n shifted through eight steps with polynomial 0x1021. For
// 1, 0x0100 reaches 0x8000 after seven shifts; the eighth pushes the top bit out and leaves
// 0x1021.
constexpr std::array<WORD, 256> BuildCrcTable()
{
    std::array<WORD, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        WORD crc = static_cast<WORD>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<WORD>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<WORD, 256> kCrcTable = BuildCrcTable();

}  // namespace

// Only forgets the pointers and releases nothing, so it must not be used on a record that is
// logged on.
void StoreSession_Clear(STORE_SESSION *session)
{
    session->session = nullptr;
    session->store = nullptr;
}

BOOL StoreSession_Logon(STORE_SESSION *session)
{
    if (!session)
        return FALSE;
    StoreSession_Clear(session);
    // Each later failure undoes the steps before it in reverse order, so a FALSE leaves no
    // initialisation behind and no Logoff is owed.
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return FALSE;
    if (FAILED(MAPIInitialize(nullptr))) {
        CoUninitialize();
        return FALSE;
    }
    if (FAILED(MAPILogonEx(0, nullptr, nullptr, 0, &session->session))) {
        session->session = nullptr;
        MAPIUninitialize();
        CoUninitialize();
        return FALSE;
    }
    // A device without the store still logs on: every store operation then
    // fails on the null store instead.
    Store_OpenByDisplayName(session->session, &session->store, u"SMS");
    return TRUE;
}

void StoreSession_Logoff(STORE_SESSION *session)
{
    // An empty record holds no logon whose initialisations could be undone.
    if (!session || !session->session)
        return;
    // The store goes before the session it was opened from, and MAPI before COM. The pointers are
    // nulled on the way, so a second call finds an empty record and returns.
    if (session->store) {
        session->store->Release();
        session->store = nullptr;
    }
    session->session->Logoff(0, 0, 0);
    session->session->Release();
    session->session = nullptr;
    MAPIUninitialize();
    CoUninitialize();
}

// Opens the stores one after another until a display name matches, ignoring case, and gives that
// store to the caller, who must release it. Stores that do not match are released; those that do
// not open are skipped.
BOOL Store_OpenByDisplayName(IMAPISession *session, IMsgStore **out, LPCWSTR name)
{
    if (!out)
        return FALSE;
    *out = nullptr;
    IMAPITable *table = nullptr;
    if (!session || !name || FAILED(session->GetMsgStoresTable(MAPI_UNICODE, &table)))
        return FALSE;
    ComRef<IMAPITable> stores(table);
    SizedSPropTagArray<1> columns = {1, {PR_ENTRYID}};
    if (FAILED(stores->SetColumns(columns.get(), 0)))
        return FALSE;
    for (;;) {
        SRowSet *rows = nullptr;
        if (FAILED(stores->QueryRows(1, 0, &rows)) || !rows)
            return FALSE;
        IMsgStore *store = nullptr;
        // Noted before the row set is freed, because the end is tested only afterwards.
        bool atEnd = rows->cRows == 0;
        if (!atEnd && rows->aRow[0].cValues > 0 && rows->aRow[0].lpProps[0].ulPropTag == PR_ENTRYID) {
            const SBinary &id = rows->aRow[0].lpProps[0].Value.bin;
            ULONG type = 0;
            IUnknown *object = nullptr;
            if (SUCCEEDED(session->OpenEntry(id.cb, reinterpret_cast<ENTRYID *>(id.lpb), nullptr, MAPI_BEST_ACCESS,
                                             &type, &object)))
                store = static_cast<IMsgStore *>(object);
        }
        FreeProws(rows);
        if (atEnd)
            return FALSE;
        if (!store)
            continue;
        PropHolder displayName;
        if (displayName.Read(store, PR_DISPLAY_NAME) && displayName->Value.lpszW &&
            lstrcmpiW(displayName->Value.lpszW, name) == 0) {
            *out = store;
            return TRUE;
        }
        store->Release();
    }
}

IMessage *Store_OpenMessage(ULONG cb, BYTE *lpb)
{
    SBinary id = {cb, lpb};
    return static_cast<IMessage *>(OpenTyped(ProcessStore(), id, MAPI_BEST_ACCESS, MAPI_MESSAGE));
}

BOOL Mapi_GetOneProp(IMAPIProp *object, ULONG tag, SPropValue **out)
{
    if (!out)
        return FALSE;
    *out = nullptr;
    if (!object)
        return FALSE;
    SizedSPropTagArray<1> tags = {1, {tag}};
    ULONG count = 0;
    SPropValue *values = nullptr;
    HRESULT hr = object->GetProps(tags.get(), MAPI_UNICODE, &count, &values);
    // MAPI can report a missing property as a success with a warning, returning an error value
    // under a changed tag. Comparing tags catches this, and also means the caller must ask with
    // the property's exact type.
    if (FAILED(hr) || !values || count == 0 || (hr & MAPI_W_ERRORS_RETURNED) || values->ulPropTag != tag) {
        MAPIFreeBuffer(values);
        return FALSE;
    }
    *out = values;
    return TRUE;
}

BOOL Mapi_GetEntryId(IMAPIProp *object, SBinary *out)
{
    PropHolder id;
    if (!out || !id.Read(object, PR_ENTRYID))
        return FALSE;
    // An empty id counts as read but leaves out untouched, so the caller should pass an
    // initialised record.
    if (id->Value.bin.cb == 0)
        return TRUE;
    return SBinary_Copy(out, &id->Value.bin);
}

BOOL Store_SaveFolderEntryId(IMAPIFolder *folder, ULONG tag)
{
    PropHolder id;
    if (!id.Read(folder, PR_ENTRYID))
        return FALSE;
    IMsgStore *store = ProcessStore();
    if (store) {
        SPropValue value = {};
        value.ulPropTag = tag;
        // Borrowed from the holder, which stays alive until after SetProps.
        value.Value.bin = id->Value.bin;
        store->SetProps(1, &value, nullptr);
    }
    return TRUE;
}

BOOL Store_GetEntryIdProp(ULONG tag, SBinary *out)
{
    return out && ReadStoreEntryId(ProcessStore(), tag, out);
}

BOOL Store_DeleteFolderByProp(IMAPIFolder *parent, ULONG tag, ULONG flags)
{
    SBinary id = {};
    if (!parent || !Store_GetEntryIdProp(tag, &id))
        return FALSE;
    // The property on the store is not removed. Once the folder is gone, opening by the stale id
    // fails, and the creating methods then make the folder anew and overwrite the id.
    parent->DeleteFolder(id.cb, reinterpret_cast<ENTRYID *>(id.lpb), 0, nullptr, flags);
    SBinary_Free(&id);
    return TRUE;
}

BOOL Store_GetUnreadCount(ULONG tag, int *out)
{
    CStoreHelper helper(ProcessStore());
    return SUCCEEDED(helper.GetUnreadCount(tag, out));
}

BOOL Msg_IsOwnMessageClass(IMessage *message)
{
    PropHolder messageClass;
    if (!messageClass.Read(message, PR_MESSAGE_CLASS) || !messageClass->Value.lpszW)
        return FALSE;
    CString mms, voiceMail, video;
    Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mms, kMaxName);
    Config_GetString(SETTING_STRING_VOICEMAIL_CLASS, &voiceMail, kMaxName);
    Config_GetString(SETTING_STRING_VIDRA_CLASS_NAME, &video, kMaxName);
    // The comparison takes whole strings, so every suffix needs an entry of its own: with the
    // class "X", "X.RR" matches but "X.RR.1" does not.
    const CString candidates[] = {video, mms + u".DR", mms + u".RR", mms + u".NT", mms, voiceMail};
    // An unset class setting names no class, not the empty one.
    for (const CString &candidate : candidates) {
        if (!candidate.IsEmpty() && wcscmp(messageClass->Value.lpszW, candidate) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL Inbox_SwitchToMmsFolder(BOOL reportBox, DWORD tag)
{
    // Tag 0 leaves the choice to the setting: for the report box, bit 0x2 set selects
    // PR_MMS_REPORTBOX_ENTRYID, and clear selects the inbox. With any other tag reportBox has no
    // effect.
    if (tag == 0) {
        const DWORD ownFolderBit = reportBox ? kCreateReportBox : kCreateNewBox;
        const ULONG ownFolder = reportBox ? PR_MMS_REPORTBOX_ENTRYID : PR_MMS_NEWBOX_ENTRYID;
        tag = Config_TestSettingBits(SETTING_BITS_CREATE_MESSAGE_FOLDER, ownFolderBit) ? ownFolder : PR_STORE_INBOX_ENTRYID;
    }
    SBinary id = {};
    if (!Store_GetEntryIdProp(tag, &id))
        return FALSE;
    HRESULT hr = MailSwitchToFolder(&id);
    SBinary_Free(&id);
    return SUCCEEDED(hr);
}

BOOL Inbox_SwitchToVoiceMailFolder()
{
    return Inbox_SwitchToMmsFolder(FALSE, PR_MMS_VOICEMAIL_ENTRYID);
}

// Changes the buffer: its last four bytes are zeroed and then included in the checksum. Of 10
// bytes, 6 to 9 are cleared. The failure value -1 cannot be mistaken for a checksum, which lies
// between 0 and 0xFFFF.
int Crc16_Ccitt(BYTE *buffer, int length)
{
    if (!buffer || length < 4)
        return -1;
    for (int i = length - 4; i < length; ++i)
        buffer[i] = 0;
    return Crc16_Xmodem(buffer, static_cast<size_t>(length));
}

WORD Crc16_Xmodem(const BYTE *bytes, size_t length)
{
    WORD crc = 0;
    // The high byte of the running value, combined with the next input byte, picks the table
    // entry, which replaces eight single-bit steps. The single byte 0x01 gives entry 1, so 0x1021;
    // no bytes give 0.
    for (size_t i = 0; i < length; ++i)
        crc = static_cast<WORD>((crc << 8) ^ kCrcTable[((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

// Null also for a null or empty source, not just when memory runs out. The record is released with
// SBinary_Delete.
SBinary *SBinary_New(const SBinary *source)
{
    SBinary *record = new (std::nothrow) SBinary{};
    if (record && !SBinary_Copy(record, source)) {
        delete record;
        return nullptr;
    }
    return record;
}

void SBinary_Delete(SBinary *record)
{
    if (!record)
        return;
    SBinary_Free(record);
    delete record;
}

// Overwrites the target without freeing what it held, so pass an empty or freed record. On failure
// the target is unchanged.
BOOL SBinary_Copy(SBinary *target, const SBinary *source)
{
    if (!target || !source || source->cb == 0 || !source->lpb)
        return FALSE;
    BYTE *bytes = new (std::nothrow) BYTE[source->cb];
    if (!bytes)
        return FALSE;
    memcpy(bytes, source->lpb, source->cb);
    target->cb = source->cb;
    target->lpb = bytes;
    return TRUE;
}

// Only for bytes allocated by SBinary_Copy, since they go back through delete[]; ids inside MAPI
// buffers belong to MAPI. Resetting the record makes a repeated call harmless.
void SBinary_Free(SBinary *binary)
{
    if (!binary || binary->cb == 0)
        return;
    delete[] binary->lpb;
    binary->lpb = nullptr;
    binary->cb = 0;
}

// Takes its own reference on the store, so the helper does not depend on the caller keeping one.
// Null slots mean folders not opened yet.
CStoreHelper::CStoreHelper(IMsgStore *store) : m_pStore(store), m_folders()
{
    if (m_pStore)
        m_pStore->AddRef();
}

CStoreHelper::~CStoreHelper()
{
    for (IMAPIFolder *folder : m_folders) {
        if (folder)
            folder->Release();
    }
    if (m_pStore)
        m_pStore->Release();
}

IMAPIFolder **CStoreHelper::CacheSlot(ULONG tag)
{
    for (int i = 0; i < kCachedFolders; ++i) {
        // Tags and slots share the index: PR_STORE_INBOX_ENTRYID is entry 1 and so uses
        // m_folders[1]. A change to the tag list has to keep kCachedFolders in step.
        if (kCachedTags[i] == tag)
            return &m_folders[i];
    }
    return nullptr;
}

IMAPIFolder *CStoreHelper::GetCachedFolder(ULONG tag)
{
    IMAPIFolder **slot = CacheSlot(tag);
    if (!slot)
        return nullptr;
    // A failed open leaves the slot null, so the next call tries again. The returned pointer is
    // borrowed from the cache.
    if (!*slot)
        OpenFolderByStoreProp(slot, tag);
    return *slot;
}

// Ownership depends on the folder: voice-mail and custom folders come back through out as well and
// must be released by the caller, while a cached folder leaves out untouched and must not be.
// FolderUse relies on this by starting with null.
IMAPIFolder *CStoreHelper::GetFolder(ULONG tag, IMAPIFolder **out)
{
    if (tag == PR_MMS_VOICEMAIL_ENTRYID && out && VoiceMailEnabled()) {
        if (!OpenVoiceMailFolder(out))
            CreateVoiceMailFolder(out);
        return *out;
    }
    // Tells a tag that names no custom folder, which goes on to the cache, from a custom folder
    // that could not be opened, which ends here with null.
    bool handled = false;
    IMAPIFolder *custom = out ? GetCustomFolder(tag, out, &handled) : nullptr;
    if (handled)
        return custom;
    return GetCachedFolder(tag);
}

IMAPIFolder *CStoreHelper::GetCustomFolder(ULONG tag, IMAPIFolder **out, bool *handled)
{
    enum { kMaxCustomFolders = 4096 };
    // The lower bound keeps the subtraction below from wrapping round. For 0x83EF0102 the
    // difference is 0x20000, which shifts down to index 2.
    if ((tag & 0xFFFF) != PT_BINARY || tag < CustomFolderTag(0))
        return nullptr;
    long index = static_cast<long>((tag - CustomFolderTag(0)) >> 16);
    if (index >= kMaxCustomFolders)
        return nullptr;
    auto *names = new (std::nothrow) CString[index + 1];
    if (!names)
        return nullptr;
    long count = 0;
    // An index beyond the names in the file is not handled: index 2 with only two names read falls
    // through to the cache.
    if (ReadCustomFolderNames(names, index + 1, &count) && index < count) {
        *handled = true;
        CreateCustomFolder(out, tag, names[0], names[index]);
    }
    delete[] names;
    return *handled ? *out : nullptr;
}

BOOL CStoreHelper::CreateCustomFolder(IMAPIFolder **out, ULONG tag, LPCWSTR parentName, LPCWSTR name)
{
    if (OpenFolderByStoreProp(out, tag))
        return TRUE;
    const ULONG parentTag = CustomFolderTag(0);
    if (tag == parentTag)
        return CreateFolderForProp(out, parentTag, parentName);
    IMAPIFolder *parent = nullptr;
    if (!OpenFolderByStoreProp(&parent, parentTag))
        CreateFolderForProp(&parent, parentTag, parentName);
    // The parent only has to exist by now. CreateFolderForProp opens it again through its store
    // property, so this reference is not needed.
    if (parent)
        parent->Release();
    return CreateFolderForProp(out, tag, name);
}

BOOL CStoreHelper::OpenVoiceMailFolder(IMAPIFolder **out)
{
    return OpenFolderByStoreProp(out, PR_MMS_VOICEMAIL_ENTRYID);
}

BOOL CStoreHelper::OpenFolderByStoreProp(IMAPIFolder **out, ULONG tag)
{
    if (!out)
        return FALSE;
    *out = nullptr;
    SBinary id = {};
    if (!ReadStoreEntryId(m_pStore, tag, &id))
        return FALSE;
    *out = static_cast<IMAPIFolder *>(OpenTyped(m_pStore, id, MAPI_MODIFY, MAPI_FOLDER));
    SBinary_Free(&id);
    return *out != nullptr;
}

BOOL CStoreHelper::CreateVoiceMailFolder(IMAPIFolder **out)
{
    if (!out)
        return FALSE;
    *out = nullptr;
    IMAPIFolder *subtree = nullptr;
    if (!OpenFolderByStoreProp(&subtree, PR_IPM_SUBTREE_ENTRYID))
        return FALSE;
    ComRef<IMAPIFolder> root(subtree);
    WCHAR name[kMaxName + 1] = {};
    // Keeps one character back for the terminator: 520 of the 522 bytes.
    DWORD size = sizeof(name) - sizeof(WCHAR);
    if (!Reg_ReadValue(kUiKey, u"VoiceFolderName", reinterpret_cast<BYTE *>(name), &size, HKEY_LOCAL_MACHINE))
        return FALSE;
    // Registry text need not end in a null, so one is set after the bytes returned: 10 bytes put
    // it at name[5], and a full buffer puts it at name[260].
    name[size / sizeof(WCHAR) < kMaxName ? size / sizeof(WCHAR) : kMaxName] = 0;
    if (!name[0])
        return FALSE;
    root->CreateFolder(kFolderType, name, nullptr, nullptr, MAPI_UNICODE | OPEN_IF_EXISTS, out);
    Store_SaveFolderEntryId(*out, PR_MMS_VOICEMAIL_ENTRYID);
    return TRUE;
}

BOOL CStoreHelper::CreateFolderForProp(IMAPIFolder **out, ULONG tag, CString name)
{
    if (!out)
        return FALSE;
    *out = nullptr;
    IMAPIFolder *parent = nullptr;
    // When the custom parent itself is being created it cannot be opened yet, so it lands under
    // the subtree; later custom folders land under it.
    if (!OpenFolderByStoreProp(&parent, CustomFolderTag(0)) && !OpenFolderByStoreProp(&parent, PR_IPM_SUBTREE_ENTRYID))
        return FALSE;
    ComRef<IMAPIFolder> held(parent);
    HRESULT hr = parent->CreateFolder(kFolderType, name, nullptr, nullptr, MAPI_UNICODE | OPEN_IF_EXISTS, out);
    if (FAILED(hr) || !*out)
        return FALSE;
    // The id is written to the process store but looked up in m_pStore, so the next open finds it
    // only if both are the same store.
    Store_SaveFolderEntryId(*out, tag);
    return TRUE;
}

HRESULT CStoreHelper::CopyMessages(ULONG fromTag, ENTRYLIST *list, ULONG toTag, ULONG flags)
{
    // Declared before the folders so that it is destroyed last and they are released under the
    // lock. GetFolder takes no lock itself and may fill a cache slot, so the lock must be held
    // before it runs.
    CriticalSectionLock lock(&m_lock);
    FolderUse from(this, fromTag);
    FolderUse to(this, toTag);
    if (!from.Get() || !to.Get())
        return E_FAIL;
    return from.Get()->CopyMessages(list, nullptr, to.Get(), 0, nullptr, flags);
}

HRESULT CStoreHelper::CreateMessage(ULONG tag, IMessage **out)
{
    CriticalSectionLock lock(&m_lock);
    FolderUse folder(this, tag);
    if (!folder.Get())
        return E_FAIL;
    return folder.Get()->CreateMessage(nullptr, 0, out);
}

HRESULT CStoreHelper::DeleteMessages(ULONG tag, ENTRYLIST *list)
{
    CriticalSectionLock lock(&m_lock);
    FolderUse folder(this, tag);
    if (!folder.Get())
        return E_FAIL;
    return folder.Get()->DeleteMessages(list, 0, nullptr, 0);
}

HRESULT CStoreHelper::GetUnreadCount(ULONG tag, int *out)
{
    if (!out)
        return E_INVALIDARG;
    *out = 0;
    CriticalSectionLock lock(&m_lock);
    // The count never creates the voice-mail folder: no folder, no unread.
    if (tag == PR_MMS_VOICEMAIL_ENTRYID && VoiceMailEnabled()) {
        IMAPIFolder *voiceMail = nullptr;
        if (!OpenVoiceMailFolder(&voiceMail))
            return S_OK;
        // This folder comes straight from OpenVoiceMailFolder, not through FolderUse, so it needs
        // a holder of its own.
        ComRef<IMAPIFolder> held(voiceMail);
        return ReadUnreadCount(voiceMail, out);
    }
    FolderUse folder(this, tag);
    return folder.Get() ? ReadUnreadCount(folder.Get(), out) : E_FAIL;
}

HRESULT CStoreHelper::OpenEntry(ULONG tag, ULONG cb, BYTE *lpb, ULONG *objType, IUnknown **out)
{
    CriticalSectionLock lock(&m_lock);
    FolderUse folder(this, tag);
    if (!folder.Get())
        return E_FAIL;
    return folder.Get()->OpenEntry(cb, reinterpret_cast<ENTRYID *>(lpb), nullptr, 0, objType, out);
}

// The lock covers only getting the table; the caller reads its rows without it and releases the
// table.
HRESULT CStoreHelper::GetContentsTable(ULONG tag, IMAPITable **out)
{
    CriticalSectionLock lock(&m_lock);
    FolderUse folder(this, tag);
    if (!folder.Get())
        return E_FAIL;
    return folder.Get()->GetContentsTable(0, out);
}
