/*
 * Keeps items in a SQLite database, each as a row in items plus rows for its fields, pattern and
 * recipients. Load, Save, Delete, List and VisitContacts take m_lock and then call Mount, which
 * opens the file if it is closed, so the store goes on working after an Unmount. Load reads an
 * item within one transaction, and Save writes only the parts named in Changes, also within one.
 * The helpers ReadItem, WriteProps, WritePattern and WriteRecipients take no lock themselves and
 * count on their caller for it and for the open database.
 */
#include "pim/Store.h"

#include "internal/Device.h"
#include "pim/Query.h"
#include "user/RunStatement.h"

namespace plat::pim {

namespace {

using Kind = reg::Transaction::Kind;

// Items by oid, never reused (AUTOINCREMENT), shared by the three kinds.
// A field is one row; the value keeps its own type: text, integer, real
// (dates as DATE values) or blob.
constexpr const char *kSchema =
    "CREATE TABLE IF NOT EXISTS items("
    "  oid INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  kind INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS items_by_kind ON items(kind, oid);"
    "CREATE TABLE IF NOT EXISTS props("
    "  oid INTEGER NOT NULL,"
    "  propid INTEGER NOT NULL,"
    "  value,"
    "  PRIMARY KEY(oid, propid)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS patterns("
    "  oid INTEGER PRIMARY KEY,"
    "  type INTEGER NOT NULL, interval INTEGER NOT NULL, daymask INTEGER NOT NULL,"
    "  instance INTEGER NOT NULL, dayofmonth INTEGER NOT NULL, monthofyear INTEGER NOT NULL,"
    "  noend INTEGER NOT NULL, occurrences INTEGER NOT NULL, enddate REAL NOT NULL);"
    "CREATE TABLE IF NOT EXISTS recipients("
    "  oid INTEGER NOT NULL,"
    "  position INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  address TEXT NOT NULL,"
    "  PRIMARY KEY(oid, position)) WITHOUT ROWID;";

HRESULT FromWin32(LONG e)
{
    return e == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(e);
}

HRESULT QueryResult(const Query &q, bool writing = false)
{
    return q.Failed() ? FromWin32(reg::ErrorFromSqlite(q.Error(), writing)) : S_OK;
}

bool IsBusy(int rc)
{
    // The low byte is the primary code; extended codes add detail above it. SQLITE_BUSY_SNAPSHOT,
    // 517, becomes 517 & 255 = 5, which is SQLITE_BUSY.
    rc &= 0xFF;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

PropValue ReadValue(const Query &q, int column)
{
    switch (q.Type(column)) {
    case SQLITE_INTEGER:
        return q.Int(column);
    case SQLITE_FLOAT:
        return q.Real(column);
    case SQLITE_BLOB: {
        std::span<const BYTE> bytes = q.Bytes(column);
        return std::vector<BYTE>(bytes.begin(), bytes.end());
    }
    // Text, but also NULL, which reads as an empty string.
    default:
        return q.Text(column);
    }
}

// The value column has no declared type, so SQLite keeps what is bound: a real 2.0 stays a real
// and does not become an integer. That lets ReadValue restore the same alternative of PropValue
// from the column type.
void BindValue(Query &q, int index, const PropValue &value)
{
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::vector<BYTE>>)
                q.Bind(index, std::span<const BYTE>(v));
            else if constexpr (std::is_same_v<T, std::u16string>)
                q.Bind(index, std::u16string_view(v));
            else
                q.Bind(index, v);
        },
        value);
}

// Removes every row of an item from one table.
HRESULT DeleteRows(sqlite3 *db, const char *sql, LONG oid)
{
    Query q(db, sql);
    // The result of Run can be dropped because q keeps a failure for the next line. An item
    // without rows in the table is a success.
    q.Bind(1, int64_t(oid)).Run();
    return QueryResult(q, true);
}

}  // namespace

// The callback holds this, so the store must stay at one address for as long as m_volume can call
// it.
Store::Store() : m_volume(u"\\pim.db", [this] { return Unmount(); })
{
}

HRESULT Store::Open(std::shared_ptr<Store> *out)
{
    auto store = std::make_shared<Store>();
    store->m_path = DeviceFile("pim.db");
    // Declared after store, so when Mount fails the mutex is unlocked before the store that
    // contains it is destroyed.
    std::lock_guard<std::mutex> guard(store->m_lock);
    HRESULT hr = store->Mount();
    if (FAILED(hr))
        return hr;
    *out = std::move(store);
    return S_OK;
}

// The caller holds m_lock. With the database already open this returns at once, which is why the
// operations can begin with it.
HRESULT Store::Mount()
{
    if (m_db.IsOpen())
        return S_OK;
    LONG error = ERROR_SUCCESS;
    // Processes starting together on a fresh device race for the journal
    // mode and the schema, and SQLite refuses some of those lock upgrades
    // at once instead of waiting: a busy database is tried again.
    wm::run::Retry([&] {
        error = m_db.Open(m_path);
        int rc = error == ERROR_SUCCESS ? m_db.Exec(kSchema) : SQLITE_OK;
        if (rc != SQLITE_OK)
            error = reg::ErrorFromSqlite(rc, true);
        // True ends the retries, on success as well as on an error that waiting would not cure;
        // only a timeout or a busy database goes round again.
        return error != ERROR_TIMEOUT && !IsBusy(rc);
    });
    if (error != ERROR_SUCCESS) {
        // The file may be open although the schema failed. Left open, it would pass the IsOpen
        // test of the next Mount without its tables.
        m_db.Close();
        return FromWin32(error);
    }
    m_volume.SetMounted(true);
    return S_OK;
}

// Takes m_lock itself, so it must not be called by code that already holds it: std::mutex is not
// recursive.
LONG Store::Unmount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_db.IsOpen())
        return ERROR_SUCCESS;
    // A reader of another process can hold the log; then nothing is closed.
    int rc = sqlite3_wal_checkpoint_v2(m_db.Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // On this path the database stays open and the volume stays marked as mounted, so the two
    // still agree.
    if (rc != SQLITE_OK)
        return reg::ErrorFromSqlite(rc, true);
    m_db.Close();
    m_volume.SetMounted(false);
    return ERROR_SUCCESS;
}

HRESULT Store::Load(LONG oid, ItemRecord *record)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (HRESULT hr = Mount(); FAILED(hr))
        return hr;
    // An item is read with four statements; the transaction makes them see one state even when
    // another process saves in between.
    reg::Transaction t(m_db, Kind::Read);
    if (t.Status() != ERROR_SUCCESS)
        return FromWin32(t.Status());
    return ReadItem(oid, record);
}

HRESULT Store::ReadItem(LONG oid, ItemRecord *record)
{
    sqlite3 *db = m_db.Handle();
    Query item(db, "SELECT kind FROM items WHERE oid = ?1");
    if (!item.Bind(1, int64_t(oid)).Row())
        return item.Failed() ? QueryResult(item) : E_INVALIDARG;
    // Filled apart from *record, which therefore keeps its old content if a later read fails.
    ItemRecord read;
    read.oid = oid;
    read.kind = int(item.Int(0));

    Query props(db, "SELECT propid, value FROM props WHERE oid = ?1");
    props.Bind(1, int64_t(oid));
    while (props.Row())
        read.props[CEPROPID(props.Int(0))] = ReadValue(props, 1);

    Query pattern(db, "SELECT type, interval, daymask, instance, dayofmonth, monthofyear, noend, occurrences,"
                      " enddate FROM patterns WHERE oid = ?1");
    // Having no row is normal and leaves read.pattern empty. A failure also gives false here and
    // is sorted out by the check at the end.
    if (pattern.Bind(1, int64_t(oid)).Row()) {
        Pattern p;
        p.type = LONG(pattern.Int(0));
        p.interval = LONG(pattern.Int(1));
        p.dayOfWeekMask = LONG(pattern.Int(2));
        p.instance = LONG(pattern.Int(3));
        p.dayOfMonth = LONG(pattern.Int(4));
        p.monthOfYear = LONG(pattern.Int(5));
        p.noEndDate = pattern.Int(6) != 0;
        p.occurrences = LONG(pattern.Int(7));
        p.patternEndDate = pattern.Real(8);
        read.pattern = p;
    }

    Query recipients(db, "SELECT name, address FROM recipients WHERE oid = ?1 ORDER BY position");
    recipients.Bind(1, int64_t(oid));
    while (recipients.Row())
        read.recipients.push_back({recipients.Text(0), recipients.Text(1)});

    // The loops above stop alike at the last row and on an error. Without this check a failed read
    // would pass for an item with fewer fields or recipients.
    for (const Query *q : {&props, &pattern, &recipients}) {
        if (q->Failed())
            return QueryResult(*q);
    }
    *record = std::move(read);
    return S_OK;
}

HRESULT Store::Save(ItemRecord *record, const Changes &changes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (HRESULT hr = Mount(); FAILED(hr))
        return hr;
    reg::Transaction t(m_db, Kind::Write);
    if (t.Status() != ERROR_SUCCESS)
        return FromWin32(t.Status());
    sqlite3 *db = m_db.Handle();
    // Work goes on in a copy, and the caller's record gets its oid only after the commit. If a new
    // item fails to save, its oid stays 0 and the next Save inserts it again.
    ItemRecord saved = *record;
    if (saved.oid == 0) {
        Query insert(db, "INSERT INTO items(kind) VALUES (?1)");
        if (!insert.Bind(1, int64_t(saved.kind)).Run())
            return QueryResult(insert, true);
        saved.oid = LONG(m_db.LastInsertId());
    } else {
        // The item may have been deleted since it was loaded. Writing on would leave field rows
        // that belong to no item, so this ends with E_FAIL.
        Query alive(db, "SELECT 1 FROM items WHERE oid = ?1");
        if (!alive.Bind(1, int64_t(saved.oid)).Row())
            return alive.Failed() ? QueryResult(alive) : E_FAIL;
    }
    HRESULT hr = WriteProps(saved, changes);
    if (SUCCEEDED(hr) && changes.pattern)
        hr = WritePattern(saved);
    if (SUCCEEDED(hr) && changes.recipients)
        hr = WriteRecipients(saved);
    // Reached with success only when all requested parts were written; after a failed one there is
    // no commit.
    if (SUCCEEDED(hr))
        hr = FromWin32(t.Commit());
    if (SUCCEEDED(hr))
        record->oid = saved.oid;
    return hr;
}

HRESULT Store::WriteProps(const ItemRecord &record, const Changes &changes)
{
    sqlite3 *db = m_db.Handle();
    // Only ids listed as changed are touched, so fields that someone else saved meanwhile keep
    // their values.
    for (CEPROPID id : changes.props) {
        auto it = record.props.find(id);
        // Changed but absent from the record means the field was cleared, so its row goes.
        // Deleting a row that was never there succeeds too.
        if (it == record.props.end()) {
            Query remove(db, "DELETE FROM props WHERE oid = ?1 AND propid = ?2");
            if (!remove.Bind(1, int64_t(record.oid)).Bind(2, int64_t(id)).Run())
                return QueryResult(remove, true);
            continue;
        }
        Query put(db, "INSERT OR REPLACE INTO props(oid, propid, value) VALUES (?1, ?2, ?3)");
        put.Bind(1, int64_t(record.oid)).Bind(2, int64_t(id));
        BindValue(put, 3, it->second);
        if (!put.Run())
            return QueryResult(put, true);
    }
    return S_OK;
}

// An item has at most one pattern row, keyed by oid, so INSERT OR REPLACE serves for a first
// pattern and a changed one. A record without a pattern removes the row.
HRESULT Store::WritePattern(const ItemRecord &record)
{
    sqlite3 *db = m_db.Handle();
    if (!record.pattern)
        return DeleteRows(db, "DELETE FROM patterns WHERE oid = ?1", record.oid);
    const Pattern &p = *record.pattern;
    Query put(db, "INSERT OR REPLACE INTO patterns(oid, type, interval, daymask, instance, dayofmonth, monthofyear,"
                  " noend, occurrences, enddate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    put.Bind(1, int64_t(record.oid))
        .Bind(2, int64_t(p.type))
        .Bind(3, int64_t(p.interval))
        .Bind(4, int64_t(p.dayOfWeekMask))
        .Bind(5, int64_t(p.instance))
        .Bind(6, int64_t(p.dayOfMonth))
        .Bind(7, int64_t(p.monthOfYear))
        .Bind(8, int64_t(p.noEndDate ? 1 : 0))
        .Bind(9, int64_t(p.occurrences))
        .Bind(10, p.patternEndDate);
    put.Run();
    return QueryResult(put, true);
}

// Rewrites the whole list, numbering positions from 0. If the first of three recipients was
// removed, the other two become 0 and 1; without the delete first, those positions would collide
// with the old rows on the primary key.
HRESULT Store::WriteRecipients(const ItemRecord &record)
{
    sqlite3 *db = m_db.Handle();
    HRESULT hr = DeleteRows(db, "DELETE FROM recipients WHERE oid = ?1", record.oid);
    for (size_t i = 0; SUCCEEDED(hr) && i < record.recipients.size(); ++i) {
        const Recipient &r = record.recipients[i];
        Query put(db, "INSERT INTO recipients(oid, position, name, address) VALUES (?1, ?2, ?3, ?4)");
        put.Bind(1, int64_t(record.oid))
            .Bind(2, int64_t(i))
            .Bind(3, std::u16string_view(r.name))
            .Bind(4, std::u16string_view(r.address));
        put.Run();
        hr = QueryResult(put, true);
    }
    return hr;
}

HRESULT Store::Delete(LONG oid)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (HRESULT hr = Mount(); FAILED(hr))
        return hr;
    reg::Transaction t(m_db, Kind::Write);
    if (t.Status() != ERROR_SUCCESS)
        return FromWin32(t.Status());
    sqlite3 *db = m_db.Handle();
    Query item(db, "DELETE FROM items WHERE oid = ?1");
    if (!item.Bind(1, int64_t(oid)).Run())
        return QueryResult(item, true);
    // sqlite3_changes reports on the latest statement, so it must be read before the deletes
    // below. Zero means there was no such item.
    if (sqlite3_changes(db) == 0)
        return E_INVALIDARG;
    // The schema declares no foreign keys, so nothing cascades and each table is emptied of the
    // item here.
    for (const char *sql : {"DELETE FROM props WHERE oid = ?1", "DELETE FROM patterns WHERE oid = ?1",
                            "DELETE FROM recipients WHERE oid = ?1"}) {
        HRESULT hr = DeleteRows(db, sql, oid);
        if (FAILED(hr))
            return hr;
    }
    return FromWin32(t.Commit());
}

HRESULT Store::List(int kind, std::vector<LONG> *oids)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (HRESULT hr = Mount(); FAILED(hr))
        return hr;
    // A single statement sees one state of the database by itself, so no transaction is opened.
    Query q(m_db.Handle(), "SELECT oid FROM items WHERE kind = ?1 ORDER BY oid");
    q.Bind(1, int64_t(kind));
    std::vector<LONG> found;
    while (q.Row())
        found.push_back(LONG(q.Int(0)));
    if (q.Failed())
        return QueryResult(q);
    *oids = std::move(found);
    return S_OK;
}

// Calls visit once for each contact that has a text field, with all its text fields together,
// until visit returns true. It runs under m_lock, so visit must not call back into this store. If
// a read fails midway, earlier contacts have already been visited.
HRESULT Store::VisitContacts(const std::function<bool(LONG, const std::map<CEPROPID, std::u16string> &)> &visit)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (HRESULT hr = Mount(); FAILED(hr))
        return hr;
    // Only text fields take part in a lookup; the low word of an id is its type.
    Query q(m_db.Handle(), "SELECT p.oid, p.propid, p.value FROM props p JOIN items i ON i.oid = p.oid"
                           " WHERE i.kind = ?1 AND (p.propid & 65535) = ?2 ORDER BY p.oid");
    q.Bind(1, int64_t(PIM_ITEM_CONTACT)).Bind(2, int64_t(CEVT_LPWSTR));
    LONG current = 0;
    std::map<CEPROPID, std::u16string> fields;
    while (q.Row()) {
        LONG oid = LONG(q.Int(0));
        // Rows come sorted by oid, so a new oid means the previous contact is complete. For oids
        // 4, 4, 7 the third row triggers the visit of 4. Zero stands for no contact yet, as
        // AUTOINCREMENT starts at 1.
        if (oid != current && current != 0) {
            if (visit(current, fields))
                return S_OK;
            fields.clear();
        }
        current = oid;
        fields[CEPROPID(q.Int(1))] = q.Text(2);
    }
    if (q.Failed())
        return QueryResult(q);
    // The last contact has no following row to trigger its visit, so it is handed over here; with
    // no rows at all current is still 0.
    if (current != 0)
        visit(current, fields);
    return S_OK;
}

}  // namespace plat::pim
