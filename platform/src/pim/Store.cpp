#include "pim/Store.h"

#include "internal/Device.h"

namespace plat::pim {

namespace {

using devicedb::Statement;
using Kind = devicedb::Transaction::Kind;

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

HRESULT QueryResult(const Statement &q)
{
    return q.Failed() ? FromWin32(devicedb::ErrorFromSqlite(q.Error())) : S_OK;
}

PropValue ReadValue(const Statement &q, int column)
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
    default:
        return q.TextValue(column);
    }
}

void BindValue(Statement &q, int index, const PropValue &value)
{
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::vector<BYTE>>)
                q.Bind(index, std::span<const BYTE>(v));
            else if constexpr (std::is_same_v<T, std::u16string>)
                q.BindTextValue(index, v);
            else
                q.Bind(index, v);
        },
        value);
}

// Removes every row of an item from one table.
HRESULT DeleteRows(devicedb::Database &db, const char *sql, LONG oid)
{
    return FromWin32(db.Query(sql).Bind(1, oid).Run());
}

}  // namespace

Store::Store() : m_volume(u"\\pim.db", [this] { return devicedb::UnmountVolume(m_lock, m_db, m_volume); })
{
}

HRESULT Store::Open(std::shared_ptr<Store> *out)
{
    auto store = std::make_shared<Store>();
    store->m_path = DeviceFile("pim.db");
    std::lock_guard<std::mutex> guard(store->m_lock);
    HRESULT hr = store->Mount();
    if (FAILED(hr))
        return hr;
    *out = std::move(store);
    return S_OK;
}

HRESULT Store::Mount()
{
    if (m_db.IsOpen())
        return S_OK;
    LONG error = m_db.Open(m_path);
    if (error == ERROR_SUCCESS)
        error = devicedb::ErrorFromSqlite(m_db.Exec(kSchema), true);
    if (error != ERROR_SUCCESS) {
        m_db.Close();
        return FromWin32(error);
    }
    m_volume.SetMounted(true);
    return S_OK;
}

template <typename Work>
HRESULT Store::Mounted(Work work)
{
    std::lock_guard<std::mutex> guard(m_lock);
    HRESULT hr = Mount();
    return FAILED(hr) ? hr : work();
}

template <typename Work>
HRESULT Store::InTransaction(Transaction::Kind kind, Work work)
{
    return Mounted([&]() -> HRESULT {
        Transaction t(m_db, kind);
        return t.Status() != ERROR_SUCCESS ? FromWin32(t.Status()) : work(t);
    });
}

HRESULT Store::Load(LONG oid, ItemRecord *record)
{
    return InTransaction(Kind::Read, [&](Transaction &) { return ReadItem(oid, record); });
}

HRESULT Store::ReadItem(LONG oid, ItemRecord *record)
{
    Statement item = m_db.Query("SELECT kind FROM items WHERE oid = ?1");
    if (!item.Bind(1, oid).Row())
        return item.Failed() ? QueryResult(item) : E_INVALIDARG;
    ItemRecord read;
    read.oid = oid;
    read.kind = int(item.Int(0));

    Statement props = m_db.Query("SELECT propid, value FROM props WHERE oid = ?1");
    props.Bind(1, oid);
    while (props.Row())
        read.props[CEPROPID(props.Int(0))] = ReadValue(props, 1);

    Statement pattern = m_db.Query("SELECT type, interval, daymask, instance, dayofmonth, monthofyear, noend,"
                                   " occurrences, enddate FROM patterns WHERE oid = ?1");
    if (pattern.Bind(1, oid).Row()) {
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

    Statement recipients = m_db.Query("SELECT name, address FROM recipients WHERE oid = ?1 ORDER BY position");
    recipients.Bind(1, oid);
    while (recipients.Row())
        read.recipients.push_back({recipients.TextValue(0), recipients.TextValue(1)});

    for (const Statement *q : {&props, &pattern, &recipients}) {
        if (q->Failed())
            return QueryResult(*q);
    }
    *record = std::move(read);
    return S_OK;
}

HRESULT Store::Save(ItemRecord *record, const Changes &changes)
{
    return InTransaction(Kind::Write, [&](Transaction &t) { return SaveLocked(t, record, changes); });
}

HRESULT Store::SaveLocked(Transaction &t, ItemRecord *record, const Changes &changes)
{
    ItemRecord saved = *record;
    if (saved.oid == 0) {
        LONG e = m_db.Query("INSERT INTO items(kind) VALUES (?1)").Bind(1, saved.kind).Run();
        if (e != ERROR_SUCCESS)
            return FromWin32(e);
        saved.oid = LONG(m_db.LastInsertId());
    } else {
        Statement alive = m_db.Query("SELECT 1 FROM items WHERE oid = ?1");
        if (!alive.Bind(1, saved.oid).Row())
            return alive.Failed() ? QueryResult(alive) : E_FAIL;
    }
    HRESULT hr = WriteProps(saved, changes);
    if (SUCCEEDED(hr) && changes.pattern)
        hr = WritePattern(saved);
    if (SUCCEEDED(hr) && changes.recipients)
        hr = WriteRecipients(saved);
    if (SUCCEEDED(hr))
        hr = FromWin32(t.Commit());
    if (SUCCEEDED(hr))
        record->oid = saved.oid;
    return hr;
}

HRESULT Store::WriteProps(const ItemRecord &record, const Changes &changes)
{
    for (CEPROPID id : changes.props) {
        auto it = record.props.find(id);
        LONG e;
        if (it == record.props.end()) {
            e = m_db.Query("DELETE FROM props WHERE oid = ?1 AND propid = ?2").Bind(1, record.oid).Bind(2, id).Run();
        } else {
            Statement put = m_db.Query("INSERT OR REPLACE INTO props(oid, propid, value) VALUES (?1, ?2, ?3)");
            put.Bind(1, record.oid).Bind(2, id);
            BindValue(put, 3, it->second);
            e = put.Run();
        }
        if (e != ERROR_SUCCESS)
            return FromWin32(e);
    }
    return S_OK;
}

HRESULT Store::WritePattern(const ItemRecord &record)
{
    if (!record.pattern)
        return DeleteRows(m_db, "DELETE FROM patterns WHERE oid = ?1", record.oid);
    const Pattern &p = *record.pattern;
    Statement put = m_db.Query("INSERT OR REPLACE INTO patterns(oid, type, interval, daymask, instance, dayofmonth,"
                               " monthofyear, noend, occurrences, enddate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8,"
                               " ?9, ?10)");
    put.Bind(1, record.oid)
        .Bind(2, p.type)
        .Bind(3, p.interval)
        .Bind(4, p.dayOfWeekMask)
        .Bind(5, p.instance)
        .Bind(6, p.dayOfMonth)
        .Bind(7, p.monthOfYear)
        .Bind(8, p.noEndDate ? 1 : 0)
        .Bind(9, p.occurrences)
        .Bind(10, p.patternEndDate);
    return FromWin32(put.Run());
}

HRESULT Store::WriteRecipients(const ItemRecord &record)
{
    HRESULT hr = DeleteRows(m_db, "DELETE FROM recipients WHERE oid = ?1", record.oid);
    for (size_t i = 0; SUCCEEDED(hr) && i < record.recipients.size(); ++i) {
        const Recipient &r = record.recipients[i];
        Statement put = m_db.Query("INSERT INTO recipients(oid, position, name, address) VALUES (?1, ?2, ?3, ?4)");
        put.Bind(1, record.oid).Bind(2, i).BindTextValue(3, r.name).BindTextValue(4, r.address);
        hr = FromWin32(put.Run());
    }
    return hr;
}

HRESULT Store::Delete(LONG oid)
{
    return InTransaction(Kind::Write, [&](Transaction &t) { return DeleteLocked(t, oid); });
}

HRESULT Store::DeleteLocked(Transaction &t, LONG oid)
{
    LONG e = m_db.Query("DELETE FROM items WHERE oid = ?1").Bind(1, oid).Run();
    if (e != ERROR_SUCCESS)
        return FromWin32(e);
    if (m_db.Changes() == 0)
        return E_INVALIDARG;
    for (const char *sql : {"DELETE FROM props WHERE oid = ?1", "DELETE FROM patterns WHERE oid = ?1",
                            "DELETE FROM recipients WHERE oid = ?1"}) {
        HRESULT hr = DeleteRows(m_db, sql, oid);
        if (FAILED(hr))
            return hr;
    }
    return FromWin32(t.Commit());
}

HRESULT Store::List(int kind, std::vector<LONG> *oids)
{
    return Mounted([&] { return ListLocked(kind, oids); });
}

HRESULT Store::ListLocked(int kind, std::vector<LONG> *oids)
{
    Statement q = m_db.Query("SELECT oid FROM items WHERE kind = ?1 ORDER BY oid");
    q.Bind(1, kind);
    std::vector<LONG> found;
    while (q.Row())
        found.push_back(LONG(q.Int(0)));
    if (q.Failed())
        return QueryResult(q);
    *oids = std::move(found);
    return S_OK;
}

HRESULT Store::VisitContacts(const ContactVisitor &visit)
{
    return Mounted([&] { return VisitContactsLocked(visit); });
}

HRESULT Store::VisitContactsLocked(const ContactVisitor &visit)
{
    // Only text fields take part in a lookup; the low word of an id is its type.
    Statement q = m_db.Query("SELECT p.oid, p.propid, p.value FROM props p JOIN items i ON i.oid = p.oid"
                             " WHERE i.kind = ?1 AND (p.propid & 65535) = ?2 ORDER BY p.oid");
    q.Bind(1, PIM_ITEM_CONTACT).Bind(2, CEVT_LPWSTR);
    LONG current = 0;
    std::map<CEPROPID, std::u16string> fields;
    while (q.Row()) {
        LONG oid = LONG(q.Int(0));
        if (oid != current && current != 0) {
            if (visit(current, fields))
                return S_OK;
            fields.clear();
        }
        current = oid;
        fields[CEPROPID(q.Int(1))] = q.TextValue(2);
    }
    if (q.Failed())
        return QueryResult(q);
    if (current != 0)
        visit(current, fields);
    return S_OK;
}

}  // namespace plat::pim
