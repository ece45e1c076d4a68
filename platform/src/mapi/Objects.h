// The objects a logon hands out. None keeps values, rows or counts: every
// call reads or writes the store database through the session's connection.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "internal/ComServer.h"
#include "mapi/Db.h"

namespace plat::mapi {

using DbPtr = std::shared_ptr<Db>;

// A store object: QueryInterface answers IUnknown alone, as the callers
// take each object's interface from the call that made it.
template <class I>
class StoreUnknown : public Unknown<I> {
protected:
    void *Find(REFIID iid) override { return iid == IID_IUnknown ? static_cast<IUnknown *>(this) : nullptr; }
};

// Packs the wanted tags (null: all available) into one buffer for the caller;
// S_OK, MAPI_W_ERRORS_RETURNED when a tag was missing, or a failure.
HRESULT PackProps(std::span<const StoredProp> available, const SPropTagArray *tags, ULONG *count,
                  LPSPropValue *out);

// Properties of a store, a folder or a message.
template <class I>
class PropObject : public StoreUnknown<I> {
public:
    PropObject(DbPtr db, int64_t store, int64_t row) : m_db(std::move(db)), m_store(store), m_row(row) {}

    HRESULT GetProps(const SPropTagArray *tags, ULONG flags, ULONG *count, LPSPropValue *values) override;
    HRESULT SetProps(ULONG count, const SPropValue *values, LPSPropProblemArray *problems) override;

protected:
    // The row of a folder or message; the store answers its own record.
    bool IsStore() const { return m_row < 0; }
    int64_t Owner() const { return IsStore() ? StoreOwner(m_store) : m_row; }
    // Computed properties of the current row; nothing when the row is gone.
    std::optional<std::vector<StoredProp>> Computed();

    DbPtr m_db;
    int64_t m_store;
    int64_t m_row;  // -1 for the store itself
};

class StoreObject : public PropObject<IMsgStore> {
public:
    StoreObject(DbPtr db, int64_t store) : PropObject(std::move(db), store, -1) {}
    HRESULT OpenEntry(ULONG cb, LPENTRYID id, const IID *iface, ULONG flags, ULONG *objType, LPUNKNOWN *out) override;
    HRESULT Advise(ULONG cb, LPENTRYID id, ULONG eventMask, LPMAPIADVISESINK sink, ULONG *connection) override;
    HRESULT Unadvise(ULONG connection) override;
};

class FolderObject : public PropObject<IMAPIFolder> {
public:
    using PropObject::PropObject;
    HRESULT GetContentsTable(ULONG flags, LPMAPITABLE *table) override;
    HRESULT GetHierarchyTable(ULONG flags, LPMAPITABLE *table) override;
    HRESULT OpenEntry(ULONG cb, LPENTRYID id, const IID *iface, ULONG flags, ULONG *objType, LPUNKNOWN *out) override;
    HRESULT CreateMessage(const IID *iface, ULONG flags, LPMESSAGE *out) override;
    HRESULT CopyMessages(LPENTRYLIST list, const IID *iface, LPVOID destFolder, ULONG_PTR uiParam,
                         LPMAPIPROGRESS progress, ULONG flags) override;
    HRESULT DeleteMessages(LPENTRYLIST list, ULONG_PTR uiParam, LPMAPIPROGRESS progress, ULONG flags) override;
    HRESULT CreateFolder(ULONG folderType, LPCWSTR name, LPCWSTR comment, const IID *iface, ULONG flags,
                         IMAPIFolder **out) override;
    HRESULT DeleteFolder(ULONG cb, LPENTRYID id, ULONG_PTR uiParam, LPMAPIPROGRESS progress, ULONG flags) override;

    int64_t Row() const { return m_row; }

private:
    HRESULT ChildTable(ULONG type, LPMAPITABLE *table);
    HRESULT MoveOrCopy(const ObjectRow &message, int64_t dest, bool move);
    HRESULT DeleteTree(int64_t folder);
};

class MessageObject : public PropObject<IMessage> {
public:
    using PropObject::PropObject;
    HRESULT GetRecipientTable(ULONG flags, LPMAPITABLE *table) override;
    HRESULT ModifyRecipients(ULONG flags, const ADRLIST *list) override;
    HRESULT SubmitMessage(ULONG flags) override;
    HRESULT GetAttachmentTable(ULONG flags, LPMAPITABLE *table) override;
    HRESULT OpenAttach(ULONG attachNum, const IID *iface, ULONG flags, LPATTACH *attach) override;
    HRESULT CreateAttach(const IID *iface, ULONG flags, ULONG *attachNum, LPATTACH *attach) override;
    HRESULT DeleteAttach(ULONG attachNum, ULONG_PTR uiParam, LPMAPIPROGRESS progress, ULONG flags) override;
};

// An attachment, named by its message's row and its number; every call
// reads or writes its row.
class AttachObject : public StoreUnknown<IAttach> {
public:
    AttachObject(DbPtr db, int64_t store, int64_t message, ULONG number)
        : m_db(std::move(db)), m_store(store), m_message(message), m_number(number)
    {
    }

    HRESULT GetProps(const SPropTagArray *tags, ULONG flags, ULONG *count, LPSPropValue *values) override;
    HRESULT SetProps(ULONG count, const SPropValue *values, LPSPropProblemArray *problems) override;
    HRESULT OpenProperty(ULONG propTag, const IID *iface, ULONG interfaceOptions, ULONG flags,
                         LPUNKNOWN *out) override;

    // Replaces the data, in a transaction of its own that tells the
    // message's sinks.
    HRESULT PutData(std::span<const BYTE> data);

private:
    DbPtr m_db;
    int64_t m_store;
    int64_t m_message;
    ULONG m_number;
};

// In the caller's write transaction: the message's modification time and a
// fnevObjectModified journal row for it; MAPI_E_NOT_FOUND when it is gone.
HRESULT JournalMessageModified(Db &db, int64_t store, int64_t message, std::vector<ULONG> tags);

// A table over rows whose set is taken at the first QueryRows; each row's
// values are read when it is handed out and rows gone by then are skipped.
class Table : public StoreUnknown<IMAPITable> {
public:
    using Snapshot = std::function<std::vector<int64_t>()>;
    using Reader = std::function<HRESULT(int64_t row, const SPropTagArray *columns, ULONG *count, LPSPropValue *out)>;

    Table(Snapshot snapshot, Reader reader, std::vector<ULONG> columns, bool allColumns);

    HRESULT SetColumns(const SPropTagArray *columns, ULONG flags) override;
    HRESULT QueryRows(LONG rowCount, ULONG flags, LPSRowSet *rows) override;

private:
    Snapshot m_snapshot;
    Reader m_reader;
    std::vector<ULONG> m_columns;  // SPropTagArray layout: count, then tags
    bool m_allColumns;
    std::optional<std::vector<int64_t>> m_rows;
    size_t m_next = 0;
};

class Session : public StoreUnknown<IMAPISession> {
public:
    explicit Session(DbPtr db) : m_db(std::move(db)) {}
    HRESULT GetMsgStoresTable(ULONG flags, LPMAPITABLE *table) override;
    HRESULT OpenEntry(ULONG cb, LPENTRYID id, const IID *iface, ULONG flags, ULONG *objType, LPUNKNOWN *out) override;
    HRESULT Logoff(ULONG_PTR uiParam, ULONG flags, ULONG reserved) override;

private:
    DbPtr m_db;
};

// Opens what an entry id names; `store` 0 accepts any store, otherwise only
// that one, where an empty id names the IPM subtree.
HRESULT OpenEntryOf(const DbPtr &db, int64_t store, ULONG cb, const BYTE *id, ULONG *objType, LPUNKNOWN *out);

}  // namespace plat::mapi
