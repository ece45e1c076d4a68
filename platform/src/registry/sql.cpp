/*
 * Wraps an SQLite connection for the registry code. Database prepares each SQL text once and lends
 * it out as a Statement, which gives it back when it goes out of scope. Errors from preparing and
 * binding travel inside the Statement until Step returns them, so callers check in one place.
 * Transaction rolls back in its destructor unless Commit succeeded, which makes an early return
 * enough to undo work.
 */
#include "registry/sql.h"

#include <cstring>

namespace plat::reg {

namespace {

// Long enough for any writer of the device to finish; a lock held longer
// than this is reported rather than waited on forever.
constexpr int kBusyTimeoutMs = 8000;

}  // namespace

LONG ErrorFromSqlite(int rc, bool writing)
{
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT, 517,
    // gives 517 & 0xFF = 5, which is SQLITE_BUSY.
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_TIMEOUT;
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
        return ERROR_OUTOFMEMORY;
    case SQLITE_TOOBIG:
        return ERROR_INVALID_PARAMETER;
    case SQLITE_CANTOPEN:
        return ERROR_CANTOPEN;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_IOERR:
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    default:
        return ERROR_BADDB;
    }
}

Statement::Statement(sqlite3_stmt *stmt, bool *inUse, int error) : m_stmt(stmt), m_inUse(inUse), m_error(error) {}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    if (!m_inUse) {
        sqlite3_finalize(m_stmt);
        return;
    }
    // Reset ends the run even when rows were left unread, and clearing the bindings frees the
    // copies SQLite made of the bound data. After that the cached statement can be lent out again.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    *m_inUse = false;
}

void Statement::Keep(int rc)
{
    // The first error wins, since later ones may merely follow from it.
    if (m_error == SQLITE_OK && rc != SQLITE_OK)
        m_error = rc;
}

void Statement::Bind(int index, int64_t value)
{
    if (m_stmt)
        Keep(sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::Bind(int index, std::u16string_view text)
{
    Bind(index, std::span<const BYTE>(reinterpret_cast<const BYTE *>(text.data()), text.size() * sizeof(WCHAR)));
}

void Statement::Bind(int index, std::span<const BYTE> bytes)
{
    if (!m_stmt)
        return;
    // A null pointer would bind SQL NULL; an empty value is still a value.
    if (bytes.empty())
        Keep(sqlite3_bind_zeroblob(m_stmt, index, 0));
    else
        Keep(sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

int Statement::Step()
{
    // A failed prepare or bind is returned without running anything, so a statement with a missing
    // parameter never reaches the database.
    if (m_error != SQLITE_OK)
        return m_error;
    return sqlite3_step(m_stmt);
}

LONG Statement::Run(bool writing)
{
    int rc;
    // Rows are skipped. Callers that have read a RETURNING row use this to carry the statement on
    // to its end.
    do {
        rc = Step();
    } while (rc == SQLITE_ROW);
    return rc == SQLITE_DONE ? ERROR_SUCCESS : ErrorFromSqlite(rc, writing);
}

int64_t Statement::Int(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::u16string Statement::Text(int column) const
{
    std::span<const BYTE> bytes = Bytes(column);
    // Copies the text, so the result outlives the statement. An odd last byte is dropped: 5 bytes
    // give 2 characters.
    std::u16string text(bytes.size() / sizeof(WCHAR), u'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(WCHAR));
    return text;
}

std::span<const BYTE> Statement::Bytes(int column) const
{
    // The span points into SQLite's own memory and ends with the next Step or the end of the
    // Statement, so callers copy what they keep.
    const void *data = sqlite3_column_blob(m_stmt, column);
    int size = sqlite3_column_bytes(m_stmt, column);
    if (!data || size <= 0)
        return {};
    return {static_cast<const BYTE *>(data), size_t(size)};
}

Database::~Database()
{
    Close();
}

LONG Database::Open(const std::string &path)
{
    Close();
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it has to be closed as well.
        Close();
        return ErrorFromSqlite(rc);
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // WAL lets every process of the device read while one writes. NORMAL
    // keeps each commit safe from a crashed process; the flush call
    // checkpoints for the rest.
    const char *setup[] = {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"};
    for (const char *sql : setup) {
        rc = Exec(sql);
        if (rc != SQLITE_OK) {
            Close();
            return ErrorFromSqlite(rc);
        }
    }
    return ERROR_SUCCESS;
}

void Database::Close()
{
    // No cached Statement may still be alive here: its sqlite3_stmt is finalized and its in-use
    // flag lies in the map being cleared.
    for (auto &entry : m_cache)
        sqlite3_finalize(entry.second.stmt);
    m_cache.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

Statement Database::Query(const char *sql)
{
    if (!m_db)
        return Statement(nullptr, nullptr, SQLITE_MISUSE);
    // References to elements of an unordered_map survive rehashing, so the flag pointer given to a
    // Statement stays valid while other texts are added.
    Cached &cached = m_cache[sql];
    if (!cached.stmt) {
        int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &cached.stmt, nullptr);
        if (rc != SQLITE_OK) {
            // Without this an empty entry would stay in the cache for text that failed to prepare.
            m_cache.erase(sql);
            return Statement(nullptr, nullptr, rc);
        }
    }
    if (!cached.inUse) {
        cached.inUse = true;
        return Statement(cached.stmt, &cached.inUse, SQLITE_OK);
    }
    // The same text is already stepping further up the stack: use a copy.
    sqlite3_stmt *own = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &own, nullptr);
    return Statement(own, nullptr, rc);
}

int Database::Exec(const char *sql)
{
    if (!m_db)
        return SQLITE_MISUSE;
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

int64_t Database::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

Transaction::Transaction(Database &db, Kind kind) : m_db(db), m_kind(kind), m_open(false)
{
    int rc = m_db.Exec(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    m_status = ErrorFromSqlite(rc, kind == Kind::Write);
    m_open = rc == SQLITE_OK;
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.Exec("ROLLBACK");
}

LONG Transaction::Commit()
{
    if (!m_open)
        return m_status;
    int rc = m_db.Exec("COMMIT");
    // m_open stays true after a failed commit, so the destructor still rolls back.
    if (rc != SQLITE_OK)
        return ErrorFromSqlite(rc, m_kind == Kind::Write);
    m_open = false;
    return ERROR_SUCCESS;
}

}  // namespace plat::reg
