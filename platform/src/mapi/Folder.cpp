/*
 * Implements a folder's operations over the store database: listing children, opening entries, and
 * creating, moving, copying and deleting messages and folders. A folder object holds little more
 * than the shared database handle, its store row and its own row, so methods look the rows up
 * again instead of keeping their contents. The changing calls take the database lock, open a write
 * transaction, check the rows, write the change with a matching journal row, and commit last. An
 * early return leaves the transaction uncommitted, so data and journal rows become lasting
 * together. MoveOrCopy and DeleteTree open no transaction and rely on the caller's.
 */
#include <mutex>

#include "mapi/Objects.h"

namespace plat::mapi {

namespace {

// An id that parses and names an existing object still gives nothing when that object belongs to
// another store. Type and parent are not checked here, so callers test both themselves.
std::optional<ObjectRow> ResolveIn(Db &db, const SBinary &id, int64_t store)
{
    std::optional<EntryRef> ref = ParseEntryId(id.lpb, id.cb);
    if (!ref)
        return std::nullopt;
    std::optional<ObjectRow> object = db.Resolve(*ref);
    if (!object || object->store != store)
        return std::nullopt;
    return object;
}

// Recurses through the subfolders. A folder with 2 messages and one subfolder holding 3 gives 2 +
// 3 = 5. Passing false for unreadOnly makes read messages count too.
LONG CountMessagesBelow(Db &db, int64_t folder)
{
    LONG count = db.CountChildren(folder, MAPI_MESSAGE, false);
    for (int64_t sub : db.Children(folder, MAPI_FOLDER))
        count += CountMessagesBelow(db, sub);
    return count;
}

}  // namespace

HRESULT FolderObject::ChildTable(ULONG type, LPMAPITABLE *table)
{
    if (!table)
        return E_INVALIDARG;
    *table = nullptr;
    {
        // Held only for the existence check; the snapshot takes the lock again whenever it runs.
        std::lock_guard lock(m_db->Lock());
        if (!m_db->Object(m_row))
            return MAPI_E_NOT_FOUND;
    }
    // The lambdas capture these copies rather than this, so the table does not depend on the
    // folder object staying alive.
    DbPtr db = m_db;
    int64_t folder = m_row;
    int64_t store = m_store;
    auto snapshot = [db, folder, type] {
        std::lock_guard lock(db->Lock());
        return db->Children(folder, type);
    };
    auto reader = [db, store, type](int64_t row, const SPropTagArray *columns, ULONG *count, LPSPropValue *out) {
        // Each row is read through a temporary object of the matching class, so a table cell comes
        // from the same GetProps a caller would use on the opened object. The Release below drops
        // the reference that new gave.
        IMAPIProp *object = type == MAPI_FOLDER ? static_cast<IMAPIProp *>(new FolderObject(db, store, row))
                                                : static_cast<IMAPIProp *>(new MessageObject(db, store, row));
        HRESULT hr = object->GetProps(columns, MAPI_UNICODE, count, out);
        object->Release();
        return hr;
    };
    *table = new Table(snapshot, reader, {PR_ENTRYID}, false);
    return S_OK;
}

HRESULT FolderObject::GetContentsTable(ULONG, LPMAPITABLE *table)
{
    return ChildTable(MAPI_MESSAGE, table);
}

HRESULT FolderObject::GetHierarchyTable(ULONG, LPMAPITABLE *table)
{
    return ChildTable(MAPI_FOLDER, table);
}

HRESULT FolderObject::OpenEntry(ULONG cb, LPENTRYID id, const IID *, ULONG, ULONG *objType, LPUNKNOWN *out)
{
    // This folder's row is not passed on, so the lookup is bound to the store and not to the
    // folder's own children.
    return OpenEntryOf(m_db, m_store, cb, id, objType, out);
}

HRESULT FolderObject::CreateMessage(const IID *, ULONG, LPMESSAGE *out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    std::optional<ObjectRow> folder = m_db->Object(m_row);
    if (!folder)
        return MAPI_E_NOT_FOUND;
    std::optional<int64_t> row = m_db->CreateObject(m_store, MAPI_MESSAGE, m_row, nullptr);
    // Read back because the entry id is built from the stored row, including the salt chosen along
    // with its key.
    std::optional<ObjectRow> message = row ? m_db->Object(*row) : std::nullopt;
    if (!message)
        return E_FAIL;
    Db::Change change{fnevObjectCreated, m_store, m_db->EntryIdOf(*message), m_db->EntryIdOf(*folder), {}, {},
                      MAPI_MESSAGE, {}};
    // The object is handed out only after the commit, so on failure the caller keeps the null set
    // above.
    if (FAILED(m_db->Journal(change)) || !m_db->Commit(tx))
        return E_FAIL;
    *out = new MessageObject(m_db, m_store, *row);
    return S_OK;
}

// Runs under the lock and transaction of CopyMessages. The journal row carries both sides: the new
// id and parent, and the old id and parent.
HRESULT FolderObject::MoveOrCopy(const ObjectRow &message, int64_t dest, bool move)
{
    std::optional<ObjectRow> source = m_db->Object(m_row);
    std::optional<ObjectRow> target = m_db->Object(dest);
    if (!source || !target)
        return MAPI_E_NOT_FOUND;
    Db::Change change{move ? fnevObjectMoved : fnevObjectCopied, m_store, {}, m_db->EntryIdOf(*target),
                      m_db->EntryIdOf(message), m_db->EntryIdOf(*source), MAPI_MESSAGE, {}};
    if (move) {
        if (FAILED(m_db->SetParent(message.row, dest)))
            return E_FAIL;
        // A move changes only the parent; row and salt stay, so the message keeps its entry id and
        // old and new id are equal.
        change.id = change.oldId;
        return m_db->Journal(change);
    }
    std::optional<int64_t> copy = m_db->CreateObject(m_store, MAPI_MESSAGE, dest, nullptr);
    std::optional<ObjectRow> copied = copy ? m_db->Object(*copy) : std::nullopt;
    if (!copied || FAILED(m_db->CopyContent(message.row, *copy)))
        return E_FAIL;
    // A copy is a new row with its own id, which is known only now.
    change.id = m_db->EntryIdOf(*copied);
    return m_db->Journal(change);
}

HRESULT FolderObject::CopyMessages(LPENTRYLIST list, const IID *, LPVOID destFolder, ULONG_PTR, LPMAPIPROGRESS,
                                   ULONG flags)
{
    // The void pointer must really be an IMAPIFolder pointer, as the static_cast cannot check it.
    // A null pointer, or a folder of another class, leaves dest null and is refused below.
    auto *dest = dynamic_cast<FolderObject *>(static_cast<IMAPIFolder *>(destFolder));
    if (!list || (list->cValues && !list->lpbin) || !dest)
        return E_INVALIDARG;
    bool move = flags & MESSAGE_MOVE;
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    if (!m_db->Object(m_row) || !m_db->Object(dest->Row()))
        return MAPI_E_NOT_FOUND;
    HRESULT result = S_OK;
    for (ULONG i = 0; i < list->cValues; ++i) {
        std::optional<ObjectRow> message = ResolveIn(*m_db, list->lpbin[i], m_store);
        // A bad entry is skipped and the rest still go through: of three ids with one from another
        // folder, two are handled and the call returns MAPI_W_PARTIAL_COMPLETION. An id listed
        // twice in a move is skipped the second time, since its parent is by then the destination.
        if (!message || message->type != MAPI_MESSAGE || message->parent != m_row) {
            result = MAPI_W_PARTIAL_COMPLETION;
            continue;
        }
        // Moving into the same folder counts as done and writes no journal row; copying into it
        // does make a duplicate.
        if (move && dest->Row() == m_row)
            continue;
        // A database failure, unlike a bad entry, abandons the whole batch before the commit.
        if (FAILED(MoveOrCopy(*message, dest->Row(), move)))
            return E_FAIL;
    }
    return m_db->Commit(tx) ? result : E_FAIL;
}

HRESULT FolderObject::DeleteMessages(LPENTRYLIST list, ULONG_PTR, LPMAPIPROGRESS, ULONG)
{
    if (!list || (list->cValues && !list->lpbin))
        return E_INVALIDARG;
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    std::optional<ObjectRow> folder = m_db->Object(m_row);
    if (!folder)
        return MAPI_E_NOT_FOUND;
    HRESULT result = S_OK;
    for (ULONG i = 0; i < list->cValues; ++i) {
        std::optional<ObjectRow> message = ResolveIn(*m_db, list->lpbin[i], m_store);
        // An id listed twice no longer resolves the second time, which makes the result partial.
        if (!message || message->type != MAPI_MESSAGE || message->parent != m_row) {
            result = MAPI_W_PARTIAL_COMPLETION;
            continue;
        }
        Db::Change change{fnevObjectDeleted, m_store, m_db->EntryIdOf(*message), m_db->EntryIdOf(*folder), {}, {},
                          MAPI_MESSAGE, {}};
        if (FAILED(m_db->Journal(change)) || FAILED(m_db->DeleteObject(message->row)))
            return E_FAIL;
    }
    return m_db->Commit(tx) ? result : E_FAIL;
}

HRESULT FolderObject::CreateFolder(ULONG, LPCWSTR name, LPCWSTR, const IID *, ULONG flags, IMAPIFolder **out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!name || !*name)
        return E_INVALIDARG;
    std::u16string text = name;
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    std::optional<ObjectRow> parent = m_db->Object(m_row);
    if (!parent)
        return MAPI_E_NOT_FOUND;
    if (std::optional<int64_t> existing = m_db->FolderByName(m_row, text)) {
        if (!(flags & OPEN_IF_EXISTS))
            return MAPI_E_COLLISION;
        *out = new FolderObject(m_db, m_store, *existing);
        // Nothing was written, so there is nothing to commit.
        return S_OK;
    }
    std::optional<int64_t> row = m_db->CreateObject(m_store, MAPI_FOLDER, m_row, &text);
    std::optional<ObjectRow> folder = row ? m_db->Object(*row) : std::nullopt;
    if (!folder)
        return E_FAIL;
    Db::Change change{fnevObjectCreated, m_store, m_db->EntryIdOf(*folder), m_db->EntryIdOf(*parent), {}, {},
                      MAPI_FOLDER, {}};
    if (FAILED(m_db->Journal(change)) || !m_db->Commit(tx))
        return E_FAIL;
    *out = new FolderObject(m_db, m_store, *row);
    return S_OK;
}

// Deletes bottom-up, so a parent row still exists when a child's journal row needs its entry id.
// For folder A holding subfolder B with one message, the journal gets the message, then B, then A.
HRESULT FolderObject::DeleteTree(int64_t folder)
{
    std::optional<ObjectRow> row = m_db->Object(folder);
    std::optional<ObjectRow> parent = row ? m_db->Object(row->parent) : std::nullopt;
    if (!row || !parent)
        return E_FAIL;
    // Children returns a finished list, so deleting rows inside the loop does not disturb it.
    for (int64_t sub : m_db->Children(folder, MAPI_FOLDER)) {
        if (FAILED(DeleteTree(sub)))
            return E_FAIL;
    }
    std::vector<BYTE> folderId = m_db->EntryIdOf(*row);
    for (int64_t messageRow : m_db->Children(folder, MAPI_MESSAGE)) {
        std::optional<ObjectRow> message = m_db->Object(messageRow);
        if (!message)
            return E_FAIL;
        Db::Change change{fnevObjectDeleted, m_store, m_db->EntryIdOf(*message), folderId, {}, {}, MAPI_MESSAGE, {}};
        if (FAILED(m_db->Journal(change)) || FAILED(m_db->DeleteObject(messageRow)))
            return E_FAIL;
    }
    Db::Change change{fnevObjectDeleted, m_store, folderId, m_db->EntryIdOf(*parent), {}, {}, MAPI_FOLDER, {}};
    if (FAILED(m_db->Journal(change)))
        return E_FAIL;
    return m_db->DeleteObject(folder);
}

HRESULT FolderObject::DeleteFolder(ULONG cb, LPENTRYID id, ULONG_PTR, LPMAPIPROGRESS, ULONG flags)
{
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    std::optional<ObjectRow> folder = ResolveIn(*m_db, SBinary{cb, id}, m_store);
    // Only a direct child can be deleted; a folder deeper down gives MAPI_E_NOT_FOUND.
    if (!m_db->Object(m_row) || !folder || folder->type != MAPI_FOLDER || folder->parent != m_row ||
        folder->row == m_row)
        return MAPI_E_NOT_FOUND;
    // The platform's own folders stay.
    if (folder->fixed)
        return MAPI_E_NO_ACCESS;
    // Counts the whole subtree, so an empty folder whose subfolder holds a message is refused here
    // even when DEL_FOLDERS is given.
    if (!(flags & DEL_MESSAGES) && CountMessagesBelow(*m_db, folder->row) > 0)
        return MAPI_E_HAS_MESSAGES;
    if (!(flags & DEL_FOLDERS) && !m_db->Children(folder->row, MAPI_FOLDER).empty())
        return MAPI_E_HAS_FOLDERS;
    if (FAILED(DeleteTree(folder->row)))
        return E_FAIL;
    return m_db->Commit(tx) ? S_OK : E_FAIL;
}

}  // namespace plat::mapi
