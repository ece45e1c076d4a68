/*
 * Logs on to the mail session, opens the store named by kStoreName, and offers drafts, lookups,
 * deletion and attachments on it. Logon must succeed first, as the folder and message calls go
 * through m_store and return MAPI_E_NOT_INITIALIZED without it. Entry ids are the common currency:
 * properties yield them as byte vectors, and OpenAs turns them back into objects of a checked
 * type. Moving and deleting work through the message's parent folder, which OpenParent finds.
 */
#include "messaging/MailStore.h"

#include "platform/holders.h"

namespace {

constexpr char16_t kStoreName[] = u"SMS";

// The values a GetProps call handed over, freed with the holder.
class PropValues {
public:
    ~PropValues() { MAPIFreeBuffer(m_values); }
    PropValues() = default;
    PropValues(const PropValues &) = delete;
    PropValues &operator=(const PropValues &) = delete;

    // Use a holder for one Read only: a second would overwrite m_values without freeing the first
    // block.
    HRESULT Read(IMAPIProp *object, ULONG tag)
    {
        SizedSPropTagArray<1> tags{1, {tag}};
        return object->GetProps(tags.get(), MAPI_UNICODE, &m_count, &m_values);
    }
    // The value when it was returned under its own tag.
    const SPropValue *Value(ULONG tag) const
    {
        // GetProps can succeed as a whole and still return a property it could not read under an
        // error type. Its tag then differs from the one asked for, so the comparison turns it into
        // null.
        return m_count == 1 && m_values && m_values[0].ulPropTag == tag ? &m_values[0] : nullptr;
    }

private:
    ULONG m_count = 0;
    LPSPropValue m_values = nullptr;
};

// The rows of a table, freed with the holder.
class Rows {
public:
    ~Rows() { FreeProws(m_rows); }
    Rows() = default;
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    LPSRowSet *Out() { return &m_rows; }
    const SRowSet *Get() const { return m_rows; }

private:
    LPSRowSet m_rows = nullptr;
};

const SPropValue *FindProp(const SRow &row, ULONG tag)
{
    for (ULONG i = 0; i < row.cValues; ++i)
        if (row.lpProps[i].ulPropTag == tag)
            return &row.lpProps[i];
    return nullptr;
}

// The entry id of the store of that name in the session's table.
std::optional<std::vector<BYTE>> StoreNamed(IMAPISession *session, const char16_t *name)
{
    ComRef<IMAPITable> table;
    if (FAILED(session->GetMsgStoresTable(MAPI_UNICODE, table.Out())))
        return std::nullopt;
    for (;;) {
        // One row is fetched per round and freed at the end of it; each QueryRows moves the table
        // on by one. The id is copied into a vector because the row's memory goes with this
        // holder.
        Rows rows;
        if (FAILED(table->QueryRows(1, 0, rows.Out())) || rows.Get()->cRows == 0)
            return std::nullopt;
        const SRow &row = rows.Get()->aRow[0];
        const SPropValue *display = FindProp(row, PR_DISPLAY_NAME);
        const SPropValue *id = FindProp(row, PR_ENTRYID);
        // The name must match exactly, including case. A row lacking either property is passed
        // over.
        if (display && id && std::u16string_view(display->Value.lpszW) == name)
            return std::vector<BYTE>(id->Value.bin.lpb, id->Value.bin.lpb + id->Value.bin.cb);
    }
}

template <class I>
HRESULT OpenAs(IMsgStore *store, const std::vector<BYTE> &id, ULONG wantedType, ComRef<I> *out)
{
    ULONG type = 0;
    ComRef<IUnknown> object;
    HRESULT hr = store->OpenEntry(ULONG(id.size()), LPENTRYID(id.data()), nullptr, MAPI_MODIFY, &type, object.Out());
    if (FAILED(hr))
        return hr;
    // The cast below is sound only for an object of the wanted type, so this check has to come
    // first. On a mismatch the holder releases the object.
    if (type != wantedType)
        return MAPI_E_NOT_FOUND;
    *out->Out() = static_cast<I *>(object.Detach());
    return S_OK;
}

// The whole file through the device's file calls; the failure as an
// HRESULT, MAPI_E_NOT_ENOUGH_MEMORY for more than an attachment holds.
HRESULT ReadDeviceFile(const std::u16string &path, std::vector<BYTE> *data)
{
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return HRESULT_FROM_WIN32(GetLastError());
    DWORD high = 0;
    // INVALID_FILE_SIZE is also a possible low half of a real size, so only the last error tells
    // the two apart. It is cleared first, or an older error could be mistaken for this call's.
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetFileSize(file.Get(), &high);
    if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(GetLastError());
    // The high half matters: a file of 4 GB and 10 bytes has a low size of just 10 and would
    // otherwise pass.
    if (high != 0 || size > MAX_ATTACH_DATA)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    data->resize(size);
    DWORD read = 0;
    // An empty file skips the read and succeeds with no data, as read and size are both 0. A short
    // read is a failure, so a caller never gets a truncated file as success.
    if (size && !ReadFile(file.Get(), data->data(), size, &read, nullptr))
        return HRESULT_FROM_WIN32(GetLastError());
    return read == size ? S_OK : E_FAIL;
}

std::u16string LastElement(const std::u16string &path)
{
    // "\Temp\a.txt" gives "a.txt"; a path without a slash is returned whole, and one ending in a
    // slash gives an empty name.
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Name, method and data of a new attachment.
HRESULT FillAttachment(IAttach *attach, const std::u16string &name, const std::vector<BYTE> &data)
{
    SPropValue props[2] = {};
    props[0].ulPropTag = PR_ATTACH_METHOD;
    props[0].Value.l = LONG(ATTACH_BY_VALUE);
    props[1].ulPropTag = PR_ATTACH_FILENAME;
    // The property structure has only a non-const pointer, but SetProps just reads through it. The
    // text belongs to name, which outlives the call.
    props[1].Value.lpszW = const_cast<LPWSTR>(name.c_str());
    HRESULT hr = attach->SetProps(2, props, nullptr);
    if (FAILED(hr))
        return hr;
    ComRef<IUnknown> unknown;
    // The data goes through a stream opened on the property rather than through SetProps, and
    // MAPI_CREATE is needed because a new attachment has no data property yet.
    hr = attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_MODIFY | MAPI_CREATE, unknown.Out());
    if (FAILED(hr))
        return hr;
    auto *stream = static_cast<IStream *>(unknown.Get());
    ULONG written = 0;
    hr = stream->Write(data.data(), ULONG(data.size()), &written);
    return FAILED(hr) ? hr : stream->Commit(0);
}

}  // namespace

std::optional<std::u16string> TextProp(IMAPIProp *object, ULONG tag)
{
    PropValues values;
    // The text is copied into the result before values frees the buffer it lies in. A failed read
    // and an absent property both give nullopt.
    const SPropValue *value = SUCCEEDED(values.Read(object, tag)) ? values.Value(tag) : nullptr;
    return value ? std::optional<std::u16string>(value->Value.lpszW) : std::nullopt;
}

std::optional<std::vector<BYTE>> BinaryProp(IMAPIProp *object, ULONG tag)
{
    PropValues values;
    const SPropValue *value = SUCCEEDED(values.Read(object, tag)) ? values.Value(tag) : nullptr;
    if (!value)
        return std::nullopt;
    return std::vector<BYTE>(value->Value.bin.lpb, value->Value.bin.lpb + value->Value.bin.cb);
}

MailStore::~MailStore()
{
    // The store belongs to the session, so it is released before the logoff. After a failed logon
    // there may be a session without a store, or neither.
    m_store.Reset();
    if (m_session)
        m_session->Logoff(0, 0, 0);
}

HRESULT MailStore::Logon()
{
    HRESULT hr = MAPILogonEx(0, nullptr, nullptr, 0, m_session.Out());
    if (FAILED(hr))
        return hr;
    // From here on a failure leaves m_session set and m_store empty; the destructor still logs the
    // session off.
    std::optional<std::vector<BYTE>> id = StoreNamed(m_session.Get(), kStoreName);
    if (!id)
        return MAPI_E_NOT_FOUND;
    ULONG type = 0;
    ComRef<IUnknown> store;
    hr = m_session->OpenEntry(ULONG(id->size()), LPENTRYID(id->data()), nullptr, MAPI_BEST_ACCESS, &type,
                              store.Out());
    if (FAILED(hr))
        return hr;
    if (type != MAPI_STORE)
        return MAPI_E_NOT_FOUND;
    *m_store.Out() = static_cast<IMsgStore *>(store.Detach());
    return S_OK;
}

HRESULT MailStore::OpenStoreFolder(ULONG idTag, ComRef<IMAPIFolder> *folder)
{
    if (!m_store)
        return MAPI_E_NOT_INITIALIZED;
    // The store object carries the entry ids of its special folders as properties, so idTag
    // selects the folder.
    std::optional<std::vector<BYTE>> id = BinaryProp(m_store.Get(), idTag);
    return id ? OpenFolder(*id, folder) : MAPI_E_NOT_FOUND;
}

HRESULT MailStore::StoreFolderId(ULONG folderTag, std::vector<BYTE> *id)
{
    if (!m_store)
        return MAPI_E_NOT_INITIALIZED;
    std::optional<std::vector<BYTE>> held = BinaryProp(m_store.Get(), folderTag);
    if (!held)
        return MAPI_E_NOT_FOUND;
    *id = std::move(*held);
    return S_OK;
}

HRESULT MailStore::NewDraft(const std::u16string &msgClass, ComRef<IMessage> *draft)
{
    ComRef<IMAPIFolder> drafts;
    HRESULT hr = OpenStoreFolder(PR_STORE_DRAFTS_ENTRYID, &drafts);
    if (FAILED(hr))
        return hr;
    ComRef<IMessage> message;
    hr = drafts->CreateMessage(nullptr, 0, message.Out());
    if (FAILED(hr))
        return hr;
    SPropValue props[2] = {};
    props[0].ulPropTag = PR_MESSAGE_CLASS;
    props[0].Value.lpszW = const_cast<LPWSTR>(msgClass.c_str());
    props[1].ulPropTag = PR_MESSAGE_FLAGS;
    props[1].Value.l = LONG(MSGFLAG_UNSENT);
    hr = message->SetProps(2, props, nullptr);
    // The message already exists in Drafts at this point, so it is deleted again to leave no
    // half-made draft. The caller gets the SetProps error, whatever the deletion returns.
    if (FAILED(hr)) {
        Delete(message.Get());
        return hr;
    }
    *draft->Out() = message.Detach();
    return S_OK;
}

HRESULT MailStore::OpenMessage(const std::vector<BYTE> &entryId, ComRef<IMessage> *message)
{
    return m_store ? OpenAs(m_store.Get(), entryId, MAPI_MESSAGE, message) : MAPI_E_NOT_INITIALIZED;
}

HRESULT MailStore::OpenFolder(const std::vector<BYTE> &entryId, ComRef<IMAPIFolder> *folder)
{
    return m_store ? OpenAs(m_store.Get(), entryId, MAPI_FOLDER, folder) : MAPI_E_NOT_INITIALIZED;
}

bool MailStore::InFolder(IMessage *message, ULONG folderTag)
{
    // Compares the store's id for the folder with the message's parent id, byte for byte. A null
    // message, no logon or a missing property gives false, so two absent ids do not count as
    // equal.
    std::optional<std::vector<BYTE>> folder = m_store ? BinaryProp(m_store.Get(), folderTag) : std::nullopt;
    std::optional<std::vector<BYTE>> parent = message ? BinaryProp(message, PR_PARENT_ENTRYID) : std::nullopt;
    return folder && parent && *folder == *parent;
}

// Gives both things a folder call needs: the parent to call it on and the message's own entry id
// to name it by. The id is filled in even when opening the parent then fails.
HRESULT MailStore::OpenParent(IMessage *message, ComRef<IMAPIFolder> *folder, std::vector<BYTE> *id)
{
    std::optional<std::vector<BYTE>> own = message ? BinaryProp(message, PR_ENTRYID) : std::nullopt;
    std::optional<std::vector<BYTE>> parent = message ? BinaryProp(message, PR_PARENT_ENTRYID) : std::nullopt;
    if (!own || !parent)
        return MAPI_E_NOT_FOUND;
    *id = std::move(*own);
    return OpenFolder(*parent, folder);
}

HRESULT MailStore::MoveToDeletedItems(IMessage *message)
{
    ComRef<IMAPIFolder> parent, deleted;
    std::vector<BYTE> id;
    HRESULT hr = OpenParent(message, &parent, &id);
    if (SUCCEEDED(hr))
        hr = OpenStoreFolder(PR_IPM_WASTEBASKET_ENTRYID, &deleted);
    if (FAILED(hr))
        return hr;
    // The list and its entry only point at id, so id must live until the folder call returns.
    SBinary entry{ULONG(id.size()), id.data()};
    ENTRYLIST list{1, &entry};
    // MESSAGE_MOVE makes the copy a move, so the message leaves its parent folder.
    return parent->CopyMessages(&list, nullptr, deleted.Get(), 0, nullptr, MESSAGE_MOVE);
}

// Removes the message straight from its parent folder, without passing through Deleted Items.
HRESULT MailStore::Delete(IMessage *message)
{
    ComRef<IMAPIFolder> parent;
    std::vector<BYTE> id;
    HRESULT hr = OpenParent(message, &parent, &id);
    if (FAILED(hr))
        return hr;
    SBinary entry{ULONG(id.size()), id.data()};
    ENTRYLIST list{1, &entry};
    return parent->DeleteMessages(&list, 0, nullptr, 0);
}

HRESULT MailStore::AttachFile(IMessage *message, const std::u16string &path)
{
    if (!message)
        return E_INVALIDARG;
    // The file is read before the message is touched, so a missing or oversized file leaves no
    // attachment behind.
    std::vector<BYTE> data;
    HRESULT hr = ReadDeviceFile(path, &data);
    if (FAILED(hr))
        return hr;
    ComRef<IAttach> attach;
    ULONG number = 0;
    hr = message->CreateAttach(nullptr, 0, &number, attach.Out());
    if (FAILED(hr))
        return hr;
    hr = FillAttachment(attach.Get(), LastElement(path), data);
    if (FAILED(hr)) {
        // No attachment without its data.
        attach.Reset();
        message->DeleteAttach(number, 0, nullptr, 0);
    }
    return hr;
}
