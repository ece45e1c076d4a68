/*
 * Gives stores, folders and messages their property access and opens them by entry ID. Reads
 * combine values computed from the database with the stored ones and pack them into a single MAPI
 * allocation. Writes check all their input first, then store the values, update the object and add
 * a journal entry in one transaction. The database lock is taken before each transaction, and the
 * helpers that use the database rely on their caller holding it.
 */
#include "mapi/Objects.h"

#include "mapi/Notify.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace plat::mapi {

namespace {

// These properties are derived from the database on each read. SetProps refuses them, and GetProps
// skips a stored copy, so the computed value is the one seen.
bool IsComputedId(ULONG propId)
{
    static const ULONG computed[] = {PR_ENTRYID,       PR_PARENT_ENTRYID, PR_LAST_MODIFICATION_TIME,
                                     PR_CONTENT_COUNT, PR_CONTENT_UNREAD, PR_HASATTACH,
                                     PR_CE_FOLDER_FLAGS};
    return std::any_of(std::begin(computed), std::end(computed), [&](ULONG tag) { return PROP_ID(tag) == propId; });
}

StoredProp Number(ULONG tag, int64_t value)
{
    return StoredProp{tag, value, {}};
}

StoredProp Bytes(ULONG tag, std::vector<BYTE> bytes)
{
    return StoredProp{tag, 0, std::move(bytes)};
}

// The folder's kind bits: whether the store keeps it as its Drafts or
// its Outbox.
int64_t FolderFlags(Db &db, const ObjectRow &folder)
{
    struct Kept {
        ULONG tag;
        int64_t flag;
    };
    static const Kept kept[] = {{PR_STORE_DRAFTS_ENTRYID, CE_FOLDER_DRAFTS}, {PR_IPM_OUTBOX_ENTRYID, CE_FOLDER_OUTBOX}};
    int64_t flags = 0;
    for (const Kept &k : kept) {
        // An entry ID that is missing, does not parse or no longer resolves just adds no bit.
        std::optional<StoredProp> id = db.Prop(StoreOwner(folder.store), PROP_ID(k.tag));
        std::optional<EntryRef> ref = id ? ParseEntryId(id->bytes.data(), ULONG(id->bytes.size())) : std::nullopt;
        std::optional<ObjectRow> held = ref ? db.Resolve(*ref) : std::nullopt;
        if (held && held->row == folder.row)
            flags |= k.flag;
    }
    return flags;
}

// Matches by property ID, then by type unless the caller asks for PT_UNSPECIFIED. Nothing is
// converted: with 0x3001001F stored, 0x30010000 finds it, but 0x3001001E does not.
const StoredProp *Find(std::span<const StoredProp> available, ULONG tag)
{
    for (const StoredProp &prop : available) {
        if (PROP_ID(prop.tag) != PROP_ID(tag))
            continue;
        if (PROP_TYPE(tag) == PT_UNSPECIFIED || PROP_TYPE(tag) == PROP_TYPE(prop.tag))
            return &prop;
    }
    return nullptr;
}

// Strings and binaries are allocated as part of parent, so freeing the parent buffer frees them
// too.
HRESULT Fill(const StoredProp &prop, LPVOID parent, SPropValue *value)
{
    value->ulPropTag = prop.tag;
    switch (PROP_TYPE(prop.tag)) {
    case PT_I2:
        value->Value.i = short(prop.number);
        return S_OK;
    case PT_LONG:
        value->Value.l = LONG(prop.number);
        return S_OK;
    case PT_BOOLEAN:
        value->Value.b = (unsigned short)(prop.number);
        return S_OK;
    case PT_I8:
        value->Value.li = prop.number;
        return S_OK;
    case PT_SYSTIME:
        // The 64-bit time is split into halves: 0x0000000100000002 gives low 2 and high 1.
        value->Value.ft.dwLowDateTime = DWORD(uint64_t(prop.number));
        value->Value.ft.dwHighDateTime = DWORD(uint64_t(prop.number) >> 32);
        return S_OK;
    case PT_UNICODE: {
        LPVOID text = nullptr;
        if (FAILED(MAPIAllocateMore(ULONG(prop.bytes.size() + sizeof(WCHAR)), parent, &text)))
            return E_OUTOFMEMORY;
        if (!prop.bytes.empty())
            std::memcpy(text, prop.bytes.data(), prop.bytes.size());
        value->Value.lpszW = static_cast<LPWSTR>(text);
        return S_OK;
    }
    case PT_BINARY: {
        LPVOID bytes = nullptr;
        // At least one byte is requested, so an empty binary also gets its own allocation, with cb
        // 0.
        if (FAILED(MAPIAllocateMore(ULONG(std::max<size_t>(prop.bytes.size(), 1)), parent, &bytes)))
            return E_OUTOFMEMORY;
        if (!prop.bytes.empty())
            std::memcpy(bytes, prop.bytes.data(), prop.bytes.size());
        value->Value.bin.cb = ULONG(prop.bytes.size());
        value->Value.bin.lpb = static_cast<LPBYTE>(bytes);
        return S_OK;
    }
    default:
        return E_FAIL;
    }
}

}  // namespace

// With tags, the result has one value for each requested tag, in the same order. Without tags, it
// holds everything available, sorted by tag. The outputs stay zero and null on failure; on success
// the caller frees the whole result with one MAPIFreeBuffer.
HRESULT PackProps(std::span<const StoredProp> available, const SPropTagArray *tags, ULONG *count, LPSPropValue *out)
{
    if (!count || !out)
        return E_INVALIDARG;
    *count = 0;
    *out = nullptr;
    std::vector<ULONG> wanted;
    if (tags) {
        wanted.assign(tags->aulPropTag, tags->aulPropTag + tags->cValues);
    } else {
        for (const StoredProp &prop : available)
            wanted.push_back(prop.tag);
        std::sort(wanted.begin(), wanted.end());
    }
    LPVOID buffer = nullptr;
    if (FAILED(MAPIAllocateBuffer(ULONG(std::max<size_t>(wanted.size(), 1) * sizeof(SPropValue)), &buffer)))
        return E_OUTOFMEMORY;
    auto *values = static_cast<LPSPropValue>(buffer);
    HRESULT result = S_OK;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const StoredProp *prop = Find(available, wanted[i]);
        if (!prop) {
            // A missing property still fills its slot, with type PT_ERROR and the reason as value.
            // MAPI_W_ERRORS_RETURNED is a success code, so callers have to check the type of each
            // value.
            values[i].ulPropTag = CHANGE_PROP_TYPE(wanted[i], PT_ERROR);
            values[i].Value.err = MAPI_E_NOT_FOUND;
            result = MAPI_W_ERRORS_RETURNED;
            continue;
        }
        if (FAILED(Fill(*prop, buffer, &values[i]))) {
            // Also frees the strings and binaries already attached for earlier values.
            MAPIFreeBuffer(buffer);
            return E_OUTOFMEMORY;
        }
    }
    *count = ULONG(wanted.size());
    *out = values;
    return result;
}

// Builds the derived properties, or returns nothing when the object or its parent cannot be found.
// A store has just its entry ID here; folders add counts and kind bits, messages the attachment
// flag.
template <class I>
std::optional<std::vector<StoredProp>> PropObject<I>::Computed()
{
    if (IsStore()) {
        std::vector<BYTE> id = m_db->StoreEntryId(m_store);
        if (id.empty())
            return std::nullopt;
        return std::vector<StoredProp>{Bytes(PR_ENTRYID, std::move(id))};
    }
    std::optional<ObjectRow> object = m_db->Object(m_row);
    std::optional<ObjectRow> parent = object ? m_db->Object(object->parent) : std::nullopt;
    if (!object || !parent)
        return std::nullopt;
    std::vector<StoredProp> computed = {
        Bytes(PR_ENTRYID, m_db->EntryIdOf(*object)),
        Bytes(PR_PARENT_ENTRYID, m_db->EntryIdOf(*parent)),
        Number(PR_LAST_MODIFICATION_TIME, int64_t(object->modified)),
    };
    if (object->type == MAPI_FOLDER) {
        computed.push_back(Number(PR_CONTENT_COUNT, m_db->CountChildren(m_row, MAPI_MESSAGE, false)));
        computed.push_back(Number(PR_CONTENT_UNREAD, m_db->CountChildren(m_row, MAPI_MESSAGE, true)));
        computed.push_back(Number(PR_CE_FOLDER_FLAGS, FolderFlags(*m_db, *object)));
    } else {
        computed.push_back(Number(PR_HASATTACH, m_db->HasAttachments(m_row) ? 1 : 0));
    }
    return computed;
}

// Computed and stored properties are read under one lock and one read transaction, so they
// describe the same state.
template <class I>
HRESULT PropObject<I>::GetProps(const SPropTagArray *tags, ULONG, ULONG *count, LPSPropValue *values)
{
    if (!count || !values)
        return E_INVALIDARG;
    *count = 0;
    *values = nullptr;
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Read);
    std::optional<std::vector<StoredProp>> available = Computed();
    if (!available)
        return MAPI_E_NOT_FOUND;
    for (StoredProp &prop : m_db->Props(Owner())) {
        if (!IsComputedId(PROP_ID(prop.tag)))
            available->push_back(std::move(prop));
    }
    return PackProps(*available, tags, count, values);
}

// All or nothing: one bad value fails the whole call, and the problem array is never filled, only
// set to null.
template <class I>
HRESULT PropObject<I>::SetProps(ULONG count, const SPropValue *values, LPSPropProblemArray *problems)
{
    if (problems)
        *problems = nullptr;
    if (count && !values)
        return E_INVALIDARG;
    std::vector<StoredProp> props;
    std::vector<ULONG> tags;
    // Everything is checked and converted before the lock is taken, so bad input never opens a
    // transaction.
    for (ULONG i = 0; i < count; ++i) {
        if (IsComputedId(PROP_ID(values[i].ulPropTag)))
            return MAPI_E_COMPUTED;
        std::optional<StoredProp> prop = ToStored(values[i]);
        if (!prop)
            return E_INVALIDARG;
        props.push_back(std::move(*prop));
        tags.push_back(values[i].ulPropTag);
    }
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    // A store has no object row, so object stays empty for it, and the rename, touch and journal
    // steps below are skipped.
    std::optional<ObjectRow> object = IsStore() ? std::nullopt : m_db->Object(m_row);
    if (!IsStore() && !object)
        return MAPI_E_NOT_FOUND;
    for (const StoredProp &prop : props) {
        // A folder's name goes through RenameFolder before it is stored as a property. Its error
        // code is passed on to the caller, and the transaction is left uncommitted, including any
        // properties already put.
        if (object && object->type == MAPI_FOLDER && PROP_ID(prop.tag) == PROP_ID(PR_DISPLAY_NAME)) {
            HRESULT renamed = m_db->RenameFolder(*object, prop);
            if (FAILED(renamed))
                return renamed;
        }
        if (FAILED(m_db->PutProp(Owner(), prop)))
            return E_FAIL;
    }
    if (object) {
        // The journal entry carries the tags the caller set, so sinks can tell which properties
        // changed.
        Db::Change change{fnevObjectModified, m_store, m_db->EntryIdOf(*object), {}, {}, {}, object->type, tags};
        if (std::optional<ObjectRow> parent = m_db->Object(object->parent))
            change.parent = m_db->EntryIdOf(*parent);
        if (FAILED(m_db->Touch(m_row)) || FAILED(m_db->Journal(change)))
            return E_FAIL;
    }
    return m_db->Commit(tx) ? S_OK : E_FAIL;
}

// The member bodies are defined in this file alone, so they are instantiated here for the
// interfaces in use; another interface needs its own line.
template class PropObject<IMsgStore>;
template class PropObject<IMAPIFolder>;
template class PropObject<IMessage>;

// Opens a store, folder or message from its entry ID. A store of 0 accepts IDs of any store;
// otherwise the ID must belong to the given one.
HRESULT OpenEntryOf(const DbPtr &db, int64_t store, ULONG cb, const BYTE *id, ULONG *objType, LPUNKNOWN *out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    std::lock_guard lock(db->Lock());
    devicedb::Transaction tx(db->Sql(), devicedb::Transaction::Kind::Read);
    std::optional<StoredProp> subtree;
    // An empty ID on a given store stands for its IPM subtree, whose entry ID is put in its place
    // and then takes the normal path.
    if (cb == 0 && store != 0) {
        subtree = db->Prop(StoreOwner(store), PROP_ID(PR_IPM_SUBTREE_ENTRYID));
        if (!subtree || PROP_TYPE(subtree->tag) != PT_BINARY)
            return MAPI_E_NOT_FOUND;
        cb = ULONG(subtree->bytes.size());
        id = subtree->bytes.data();
    }
    std::optional<EntryRef> ref = ParseEntryId(id, cb);
    if (!ref)
        return cb == 0 ? E_INVALIDARG : MAPI_E_NOT_FOUND;
    // The entry ID names its store by identity, which is turned into the local store row before it
    // is compared.
    std::optional<StoreRow> owner = db->StoreByIdentity(ref->store);
    if (!owner || (store != 0 && owner->row != store))
        return MAPI_E_NOT_FOUND;
    IUnknown *object = nullptr;
    if (ref->type == MAPI_STORE) {
        if (ref->row != owner->row)
            return MAPI_E_NOT_FOUND;
        object = static_cast<IMsgStore *>(new StoreObject(db, owner->row));
    } else {
        // An ID that parses may still name a deleted object, so the row is looked up before an
        // object is made for it.
        std::optional<ObjectRow> row = db->Resolve(*ref);
        if (!row)
            return MAPI_E_NOT_FOUND;
        if (row->type == MAPI_FOLDER)
            object = static_cast<IMAPIFolder *>(new FolderObject(db, owner->row, row->row));
        else
            object = static_cast<IMessage *>(new MessageObject(db, owner->row, row->row));
    }
    if (objType)
        *objType = ref->type;
    *out = object;
    return S_OK;
}

// Passing m_store limits this to entries of this store and lets an empty ID open its subtree. The
// interface ID and flags are ignored.
HRESULT StoreObject::OpenEntry(ULONG cb, LPENTRYID id, const IID *, ULONG, ULONG *objType, LPUNKNOWN *out)
{
    return OpenEntryOf(m_db, m_store, cb, id, objType, out);
}

// The connection is cleared first, so it reads 0 after any failure. Null sinks and connections are
// refused by notify::Advise.
HRESULT StoreObject::Advise(ULONG cb, LPENTRYID id, ULONG eventMask, LPMAPIADVISESINK sink, ULONG *connection)
{
    if (connection)
        *connection = 0;
    // Only the whole store is watched.
    if (cb || id)
        return E_INVALIDARG;
    return notify::Advise(m_store, eventMask, sink, connection);
}

// The number alone identifies the registration, since numbers are shared by all stores of the
// process.
HRESULT StoreObject::Unadvise(ULONG connection)
{
    return notify::Unadvise(connection);
}

}  // namespace plat::mapi
