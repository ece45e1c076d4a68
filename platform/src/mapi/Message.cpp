/*
 * Implements the recipient and submit calls of a message on top of the store database. Each call
 * takes the database lock first, then opens a transaction, and looks the message up again by its
 * row, since it may have been deleted after the object was opened. The two writing calls record
 * their change in the journal within the same transaction, so the change and its notification are
 * committed together or not at all.
 */
#include <mutex>

#include "mapi/Objects.h"

namespace plat::mapi {

// Returns a table over a copy of the recipients, so later changes to the message do not show in a
// table already handed out.
HRESULT MessageObject::GetRecipientTable(ULONG, LPMAPITABLE *table)
{
    if (!table)
        return E_INVALIDARG;
    *table = nullptr;
    std::vector<std::vector<StoredProp>> rows;
    {
        std::lock_guard lock(m_db->Lock());
        devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Read);
        if (!m_db->Object(m_row))
            return MAPI_E_NOT_FOUND;
        rows = m_db->Recipients(m_row);
    }
    if (rows.empty())
        return MAPI_E_NO_RECIPIENTS;
    // Both functions share ownership of the copied rows, which therefore live as long as the table
    // does, even after the message object is gone.
    auto shared = std::make_shared<std::vector<std::vector<StoredProp>>>(std::move(rows));
    // Rows are named by their index in the copy: three recipients give 0, 1 and 2, which the
    // reader below uses to find the row again.
    auto snapshot = [shared] {
        std::vector<int64_t> indexes(shared->size());
        for (size_t i = 0; i < indexes.size(); ++i)
            indexes[i] = int64_t(i);
        return indexes;
    };
    auto reader = [shared](int64_t row, const SPropTagArray *columns, ULONG *count, LPSPropValue *out) {
        return PackProps((*shared)[size_t(row)], columns, count, out);
    };
    *table = new Table(snapshot, reader, {}, true);
    return S_OK;
}

HRESULT MessageObject::ModifyRecipients(ULONG flags, const ADRLIST *list)
{
    if (!list)
        return E_INVALIDARG;
    if (flags & ~MODRECIP_ADD)
        return MAPI_E_NO_SUPPORT;
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    // The parent is needed as well, because the journal entry carries its entry ID.
    std::optional<ObjectRow> message = m_db->Object(m_row);
    std::optional<ObjectRow> parent = message ? m_db->Object(message->parent) : std::nullopt;
    if (!message || !parent)
        return MAPI_E_NOT_FOUND;
    Db::Change change{fnevObjectModified, m_store, m_db->EntryIdOf(*message), m_db->EntryIdOf(*parent), {}, {},
                      MAPI_MESSAGE, {}};
    if (FAILED(m_db->PutRecipients(m_row, *list, flags & MODRECIP_ADD)) || FAILED(m_db->Touch(m_row)) ||
        FAILED(m_db->Journal(change)))
        return E_FAIL;
    return m_db->Commit(tx) ? S_OK : E_FAIL;
}

// Submitting means moving the message into the Outbox of its own store and journalling the move.
HRESULT MessageObject::SubmitMessage(ULONG)
{
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    std::optional<ObjectRow> message = m_db->Object(m_row);
    std::optional<ObjectRow> oldParent = message ? m_db->Object(message->parent) : std::nullopt;
    if (!message || !oldParent)
        return MAPI_E_NOT_FOUND;
    // The Outbox is found through the entry ID kept among the store's properties. An ID that is
    // missing, does not parse, or leads to something other than a folder of this store fails the
    // submit before anything is written.
    std::optional<StoredProp> outboxId = m_db->Prop(StoreOwner(m_store), PROP_ID(PR_IPM_OUTBOX_ENTRYID));
    std::optional<EntryRef> ref =
        outboxId ? ParseEntryId(outboxId->bytes.data(), ULONG(outboxId->bytes.size())) : std::nullopt;
    std::optional<ObjectRow> outbox = ref ? m_db->Resolve(*ref) : std::nullopt;
    if (!outbox || outbox->type != MAPI_FOLDER || outbox->store != m_store)
        return E_FAIL;
    // Even a message already in the Outbox is reported moved, so the
    // transport sees every submit.
    std::vector<BYTE> id = m_db->EntryIdOf(*message);
    // The message keeps its entry ID when it moves, so the same ID is both new and old; just the
    // parents differ. The old parent was read before SetParent replaces it.
    Db::Change change{fnevObjectMoved, m_store, id, m_db->EntryIdOf(*outbox), id, m_db->EntryIdOf(*oldParent),
                      MAPI_MESSAGE, {}};
    if (FAILED(m_db->SetParent(m_row, outbox->row)) || FAILED(m_db->Journal(change)))
        return E_FAIL;
    return m_db->Commit(tx) ? S_OK : E_FAIL;
}

}  // namespace plat::mapi
