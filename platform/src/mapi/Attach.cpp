// Attachments of a message: rows of the message in the store database, read
// and written through at every call, and the stream over an attachment's data.
#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "mapi/Objects.h"

namespace plat::mapi {

namespace {

// These two values come from the store, so SetProps refuses them. Comparing ids instead of whole
// tags catches them whatever property type the caller put in the tag.
bool IsComputedAttachId(ULONG propId)
{
    return propId == PROP_ID(PR_ATTACH_NUM) || propId == PROP_ID(PR_ATTACH_SIZE);
}

bool WantsData(const SPropTagArray *tags)
{
    // No tag list means all properties, and that includes the data. The default columns of the
    // attachment table do not name it, so for those the answer is false.
    if (!tags)
        return true;
    return std::any_of(tags->aulPropTag, tags->aulPropTag + tags->cValues,
                       [](ULONG tag) { return PROP_ID(tag) == PROP_ID(PR_ATTACH_DATA_BIN); });
}

// The attachment's properties packed for the caller, under the caller's lock.
HRESULT ReadAttachment(Db &db, int64_t message, ULONG number, const SPropTagArray *tags, ULONG *count,
                       LPSPropValue *out)
{
    // One read transaction spans both lookups, so the row and its properties come from the same
    // state of the database.
    devicedb::Transaction tx(db.Sql(), devicedb::Transaction::Kind::Read);
    std::optional<int64_t> row = db.Attachment(message, number);
    // A missing attachment and a failed property read both end as MAPI_E_NOT_FOUND.
    std::optional<std::vector<StoredProp>> props = row ? db.AttachmentProps(*row, WantsData(tags)) : std::nullopt;
    if (!props)
        return MAPI_E_NOT_FOUND;
    return PackProps(*props, tags, count, out);
}

// The stored bytes as they were when the stream was opened, or a new value
// that its Commit, or its last Release, stores in place of them.
class DataStream : public StoreUnknown<IStream> {
public:
    // attach null: read only.
    DataStream(AttachObject *attach, std::vector<BYTE> data) : m_attach(attach), m_data(std::move(data))
    {
        if (m_attach)
            m_attach->AddRef();
    }
    ~DataStream() override
    {
        if (!m_attach)
            return;
        // The store must come before Release, which may drop the last reference to the attachment.
        if (m_changed)
            m_attach->PutData(m_data);
        m_attach->Release();
    }

    HRESULT Read(void *buffer, ULONG bytes, ULONG *read) override
    {
        if (read)
            *read = 0;
        if (!buffer && bytes)
            return STG_E_INVALIDPOINTER;
        // Seek may leave the position past the end; then nothing is left and the read succeeds
        // with 0 bytes. With 10 bytes stored and position 8, a request for 5 copies 2.
        size_t left = m_pos < m_data.size() ? m_data.size() - m_pos : 0;
        ULONG n = ULONG(std::min<size_t>(bytes, left));
        if (n)
            std::memcpy(buffer, m_data.data() + m_pos, n);
        m_pos += n;
        if (read)
            *read = n;
        return S_OK;
    }

    HRESULT Write(const void *buffer, ULONG bytes, ULONG *written) override
    {
        if (written)
            *written = 0;
        if (!m_attach)
            return STG_E_ACCESSDENIED;
        if (!buffer && bytes)
            return STG_E_INVALIDPOINTER;
        // The limit is checked before anything changes, so a refused write leaves both the bytes
        // and the position as they were.
        if (m_pos + bytes > MAX_ATTACH_DATA)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        // Writing past the end fills the gap with zeros: 3 bytes written at position 10 of a
        // 4-byte value make it 13 bytes long, with bytes 4 to 9 zero.
        if (m_data.size() < m_pos + bytes)
            m_data.resize(m_pos + bytes);
        if (bytes)
            std::memcpy(m_data.data() + m_pos, buffer, bytes);
        m_pos += bytes;
        m_changed = true;
        if (written)
            *written = bytes;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER *position) override
    {
        int64_t base = 0;
        if (origin == STREAM_ORIGIN_CUR)
            base = int64_t(m_pos);
        else if (origin == STREAM_ORIGIN_END)
            base = int64_t(m_data.size());
        else if (origin != STREAM_ORIGIN_SET)
            return STG_E_INVALIDFUNCTION;
        // Only a forward move can overflow, since the base is not negative. The test subtracts
        // from the maximum so that the check itself cannot overflow.
        if ((move.QuadPart > 0 && base > std::numeric_limits<int64_t>::max() - move.QuadPart))
            return STG_E_INVALIDFUNCTION;
        int64_t target = base + move.QuadPart;
        // A target before the start is refused with the position unchanged; one past the end is
        // allowed.
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        m_pos = size_t(target);
        if (position)
            position->QuadPart = ULONGLONG(m_pos);
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if (!m_attach)
            return STG_E_ACCESSDENIED;
        if (size.QuadPart > MAX_ATTACH_DATA)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        // Growing adds zero bytes and shrinking cuts the tail. The position stays where it was,
        // even if it is now past the end.
        m_data.resize(size_t(size.QuadPart));
        m_changed = true;
        return S_OK;
    }

    HRESULT Commit(DWORD) override
    {
        // A read-only stream, or one with nothing new since the last successful commit, has
        // nothing to store and reports success.
        if (!m_attach || !m_changed)
            return S_OK;
        HRESULT hr = m_attach->PutData(m_data);
        // The mark is cleared only on success, so after a failure a later Commit or the destructor
        // tries again.
        if (SUCCEEDED(hr))
            m_changed = false;
        return hr;
    }

    HRESULT Stat(STATSTG *stat, DWORD) override
    {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = m_data.size();
        stat->grfMode = m_attach ? STGM_READWRITE : STGM_READ;
        return S_OK;
    }

protected:
    void *Find(REFIID iid) override
    {
        // IStream derives from the other two interfaces, so one pointer answers for all three.
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream)
            return static_cast<IStream *>(this);
        return nullptr;
    }

private:
    // A counted reference, taken in the constructor and released in the destructor; null marks the
    // stream read only.
    AttachObject *m_attach;
    std::vector<BYTE> m_data;
    size_t m_pos = 0;
    // A new value opened with MAPI_CREATE replaces the old one even when
    // nothing is written to it.
    bool m_changed = true;
};

}  // namespace

// Records that a message changed, using the caller's lock and write transaction. The caller
// commits only if this succeeds, so the attachment change and its journal entry are stored
// together. Both the message and its parent must exist, because the change carries the entry ids
// of both.
HRESULT JournalMessageModified(Db &db, int64_t store, int64_t message, std::vector<ULONG> tags)
{
    std::optional<ObjectRow> object = db.Object(message);
    std::optional<ObjectRow> parent = object ? db.Object(object->parent) : std::nullopt;
    if (!object || !parent)
        return MAPI_E_NOT_FOUND;
    Db::Change change{fnevObjectModified, store, db.EntryIdOf(*object), db.EntryIdOf(*parent), {}, {},
                      MAPI_MESSAGE, std::move(tags)};
    if (FAILED(db.Touch(message)) || FAILED(db.Journal(change)))
        return E_FAIL;
    return S_OK;
}

HRESULT MessageObject::GetAttachmentTable(ULONG, LPMAPITABLE *table)
{
    if (!table)
        return E_INVALIDARG;
    *table = nullptr;
    {
        // This lock covers only the existence check; the two closures below take the lock
        // themselves whenever the table calls them.
        std::lock_guard lock(m_db->Lock());
        if (!m_db->Object(m_row))
            return MAPI_E_NOT_FOUND;
    }
    // The closures capture these copies and not the message object, so the table does not depend
    // on that object staying alive.
    DbPtr db = m_db;
    int64_t message = m_row;
    auto snapshot = [db, message] {
        std::lock_guard lock(db->Lock());
        std::vector<int64_t> numbers;
        for (const AttachmentRow &row : db->Attachments(message))
            numbers.push_back(int64_t(row.number));
        return numbers;
    };
    // The number comes from the snapshot, so the attachment may have been deleted since;
    // ReadAttachment then reports MAPI_E_NOT_FOUND for that row.
    auto reader = [db, message](int64_t number, const SPropTagArray *columns, ULONG *count, LPSPropValue *out) {
        std::lock_guard lock(db->Lock());
        return ReadAttachment(*db, message, ULONG(number), columns, count, out);
    };
    *table = new Table(snapshot, reader, {PR_ATTACH_NUM, PR_ATTACH_FILENAME, PR_ATTACH_SIZE, PR_ATTACH_METHOD}, false);
    return S_OK;
}

HRESULT MessageObject::OpenAttach(ULONG attachNum, const IID *, ULONG, LPATTACH *attach)
{
    if (!attach)
        return E_INVALIDARG;
    *attach = nullptr;
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Read);
    // Only existence is checked here. The new object keeps the message row and attachment number
    // and looks the attachment up again at each call.
    if (!m_db->Object(m_row) || !m_db->Attachment(m_row, attachNum))
        return MAPI_E_NOT_FOUND;
    *attach = new AttachObject(m_db, m_store, m_row, attachNum);
    return S_OK;
}

HRESULT MessageObject::CreateAttach(const IID *, ULONG, ULONG *attachNum, LPATTACH *attach)
{
    if (!attach)
        return E_INVALIDARG;
    *attach = nullptr;
    if (attachNum)
        *attachNum = 0;
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    if (!m_db->Object(m_row))
        return MAPI_E_NOT_FOUND;
    // The store picks the number. It reaches the caller only after the commit, so on failure the
    // outputs stay 0 and null.
    std::optional<ULONG> number = m_db->CreateAttachment(m_row);
    if (!number)
        return E_FAIL;
    // PR_HASATTACH is named as changed because adding or deleting an attachment can alter it.
    HRESULT hr = JournalMessageModified(*m_db, m_store, m_row, {PR_HASATTACH});
    if (FAILED(hr))
        return hr;
    if (!m_db->Commit(tx))
        return E_FAIL;
    if (attachNum)
        *attachNum = *number;
    *attach = new AttachObject(m_db, m_store, m_row, *number);
    return S_OK;
}

HRESULT MessageObject::DeleteAttach(ULONG attachNum, ULONG_PTR, LPMAPIPROGRESS, ULONG)
{
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    // The message is checked first, so a deleted message and an unknown attachment number give the
    // same error.
    std::optional<int64_t> row = m_db->Object(m_row) ? m_db->Attachment(m_row, attachNum) : std::nullopt;
    if (!row)
        return MAPI_E_NOT_FOUND;
    if (FAILED(m_db->DeleteAttachment(*row)))
        return E_FAIL;
    HRESULT hr = JournalMessageModified(*m_db, m_store, m_row, {PR_HASATTACH});
    if (FAILED(hr))
        return hr;
    return m_db->Commit(tx) ? S_OK : E_FAIL;
}

HRESULT AttachObject::GetProps(const SPropTagArray *tags, ULONG, ULONG *count, LPSPropValue *values)
{
    if (!count || !values)
        return E_INVALIDARG;
    *count = 0;
    *values = nullptr;
    std::lock_guard lock(m_db->Lock());
    return ReadAttachment(*m_db, m_message, m_number, tags, count, values);
}

HRESULT AttachObject::SetProps(ULONG count, const SPropValue *values, LPSPropProblemArray *problems)
{
    if (problems)
        *problems = nullptr;
    if (count && !values)
        return E_INVALIDARG;
    std::vector<StoredProp> props;
    std::vector<ULONG> tags;
    // Every value is checked and converted before the database is touched, so a bad third value
    // means the first two are not written either.
    for (ULONG i = 0; i < count; ++i) {
        if (IsComputedAttachId(PROP_ID(values[i].ulPropTag)))
            return MAPI_E_COMPUTED;
        std::optional<StoredProp> prop = ToStored(values[i]);
        if (!prop)
            return E_INVALIDARG;
        if (prop->bytes.size() > MAX_ATTACH_DATA)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        props.push_back(std::move(*prop));
        tags.push_back(values[i].ulPropTag);
    }
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    std::optional<int64_t> row = m_db->Attachment(m_message, m_number);
    if (!row)
        return MAPI_E_NOT_FOUND;
    // All the writes share one transaction, and a failure part way returns before the commit.
    for (const StoredProp &prop : props) {
        if (FAILED(m_db->PutAttachmentProp(*row, prop)))
            return E_FAIL;
    }
    HRESULT hr = JournalMessageModified(*m_db, m_store, m_message, {});
    if (FAILED(hr))
        return hr;
    return m_db->Commit(tx) ? S_OK : E_FAIL;
}

HRESULT AttachObject::OpenProperty(ULONG propTag, const IID *iface, ULONG, ULONG flags, LPUNKNOWN *out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // Flags must be exactly 0 for reading or both bits for writing; MAPI_MODIFY alone is not
    // supported, since a write stream always starts a new value.
    const bool write = flags == (MAPI_MODIFY | MAPI_CREATE);
    if (propTag != PR_ATTACH_DATA_BIN || !iface || *iface != IID_IStream || (flags != 0 && !write))
        return MAPI_E_NO_SUPPORT;
    std::vector<BYTE> data;
    {
        std::lock_guard lock(m_db->Lock());
        devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Read);
        std::optional<int64_t> row = m_db->Attachment(m_message, m_number);
        if (!row)
            return MAPI_E_NOT_FOUND;
        // A write stream starts empty, so the old bytes are not loaded, but the attachment must
        // still exist.
        if (!write) {
            std::optional<std::vector<BYTE>> stored = m_db->AttachmentData(*row);
            if (!stored)
                return MAPI_E_NOT_FOUND;
            data = std::move(*stored);
        }
    }
    // Passing this object makes the stream writable and has it take a reference, so the caller may
    // release the attachment before the stream.
    IStream *stream = new DataStream(write ? this : nullptr, std::move(data));
    *out = stream;
    return S_OK;
}

HRESULT AttachObject::PutData(std::span<const BYTE> data)
{
    std::lock_guard lock(m_db->Lock());
    devicedb::Transaction tx(m_db->Sql(), devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS)
        return E_FAIL;
    // The attachment may have been deleted while a stream was open, so its row is looked up again
    // at the time of storing.
    std::optional<int64_t> row = m_db->Attachment(m_message, m_number);
    if (!row)
        return MAPI_E_NOT_FOUND;
    HRESULT hr = m_db->PutAttachmentData(*row, data);
    // The change is journaled only once the bytes are stored; a failure of either step returns
    // before the commit.
    if (SUCCEEDED(hr))
        hr = JournalMessageModified(*m_db, m_store, m_message, {});
    if (FAILED(hr))
        return hr;
    return m_db->Commit(tx) ? S_OK : E_FAIL;
}

}  // namespace plat::mapi
