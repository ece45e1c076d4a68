/*
 * Wraps a SQLite connection shared by threads and processes, turning its result codes into
 * platform errors. Database::Query lends out cached prepared statements; a Statement takes its
 * bindings, is stepped, has its columns read, and gives the statement back when destroyed. Errors
 * in preparing or binding are held until Step, so a chain of calls needs one check. Transaction
 * rolls back in its destructor unless Commit succeeded, and nests through savepoints. Statements
 * must be gone before Close, which finalizes the cached ones.
 */
#include "internal/DeviceDb.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "dbvol/DbVolumes.h"

namespace plat::devicedb {

namespace {

bool IsBusy(int rc)
{
    // Extended result codes carry the primary code in their low byte, so this also catches the
    // special forms of busy and locked.
    rc &= 0xFF;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// Processes starting together on a fresh device race for the journal mode
// and the layout, and SQLite refuses a lock upgrade at once instead of
// waiting where waiting could deadlock: such an attempt is made again until
// the busy timeout has passed since the first one.
template <typename Attempt>
int WhileBusy(Attempt attempt)
{
    using namespace std::chrono;
    // The deadline is set before the first attempt. An attempt that itself waited out the whole
    // timeout is therefore not repeated.
    const auto deadline = steady_clock::now() + milliseconds(kBusyTimeoutMs);
    int rc = attempt();
    while (IsBusy(rc) && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(5));
        rc = attempt();
    }
    return rc;
}

}  // namespace

LONG ErrorFromSqlite(int rc, bool writing)
{
    // Only the primary code decides. A row or the end of the rows is success here, and writing
    // matters only for telling a failed write from a failed read.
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

// SQLite reports success but gives no statement for SQL that is empty or only a comment. Turning
// that into SQLITE_MISUSE keeps the rule that a null m_stmt comes with an error, on which Step
// relies.
Statement::Statement(sqlite3_stmt *stmt, std::atomic<bool> *inUse, int error)
    : m_stmt(stmt), m_inUse(inUse), m_error(stmt || error != SQLITE_OK ? error : SQLITE_MISUSE)
{
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    // Without an in-use flag the statement is a private copy and ends here; a cached one stays
    // prepared for the next user.
    if (!m_inUse) {
        sqlite3_finalize(m_stmt);
        return;
    }
    // The reset ends any read still open, and clearing keeps old values from the next user. The
    // flag must fall last, since another thread may take the statement at once.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_inUse->store(false);
}

void Statement::Keep(int rc)
{
    // The first failure wins, so a later successful bind cannot hide it.
    if (m_error == SQLITE_OK && rc != SQLITE_OK)
        m_error = rc;
}

Statement &Statement::BindInteger(int index, int64_t value)
{
    if (m_stmt)
        Keep(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement &Statement::Bind(int index, double value)
{
    if (m_stmt)
        Keep(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Statement &Statement::Bind(int index, std::u16string_view units)
{
    // The UTF-16 units are stored as a blob, two bytes each, to be read back with Text.
    // BindTextValue stores SQL text instead.
    return Bind(index, std::span<const BYTE>(reinterpret_cast<const BYTE *>(units.data()), units.size() * sizeof(WCHAR)));
}

Statement &Statement::Bind(int index, std::span<const BYTE> bytes)
{
    if (!m_stmt)
        return *this;
    // A null pointer would bind SQL NULL; an empty value is still a value.
    if (bytes.empty())
        Keep(sqlite3_bind_zeroblob(m_stmt, index, 0));
    else
        Keep(sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::BindTextValue(int index, std::u16string_view text)
{
    // A default-constructed view has a null pointer, which would bind SQL NULL; the literal makes
    // it an empty text.
    if (m_stmt)
        Keep(sqlite3_bind_text64(m_stmt, index, reinterpret_cast<const char *>(text.data() ? text.data() : u""),
                                 text.size() * sizeof(char16_t), SQLITE_TRANSIENT, SQLITE_UTF16LE));
    return *this;
}

Statement &Statement::BindUtf8(int index, std::string_view text)
{
    if (m_stmt)
        Keep(sqlite3_bind_text64(m_stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8));
    return *this;
}

Statement &Statement::BindNull(int index)
{
    if (m_stmt)
        Keep(sqlite3_bind_null(m_stmt, index));
    return *this;
}

int Statement::Step()
{
    // This also stops a null statement from reaching the SQLite calls below.
    if (m_error != SQLITE_OK)
        return m_error;
    int rc;
    // Outside a transaction nothing is lost by trying a busy statement
    // again before it gave its first row.
    if (!m_stepped && sqlite3_get_autocommit(sqlite3_db_handle(m_stmt)))
        rc = WhileBusy([this] {
            // Each attempt starts from a reset statement; the bindings survive that.
            sqlite3_reset(m_stmt);
            return sqlite3_step(m_stmt);
        });
    else
        rc = sqlite3_step(m_stmt);
    // From here on a reset would start again at the first row and hand out rows twice, so later
    // steps are not retried.
    m_stepped = true;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Keep(rc);
    return rc;
}

LONG Statement::Run(bool writing)
{
    int rc;
    // Rows are read and dropped, because the statement has finished its work only at SQLITE_DONE.
    do {
        rc = Step();
    } while (rc == SQLITE_ROW);
    return rc == SQLITE_DONE ? ERROR_SUCCESS : ErrorFromSqlite(rc, writing);
}

int Statement::Type(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

int64_t Statement::Int(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::Real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::u16string Statement::Text(int column) const
{
    std::span<const BYTE> bytes = Bytes(column);
    // An odd last byte is dropped: 5 bytes give 2 units. The bytes are copied with memcpy because
    // a blob need not be aligned for WCHAR.
    std::u16string text(bytes.size() / sizeof(WCHAR), u'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(WCHAR));
    return text;
}

// The span points into SQLite's memory. It ends with the next Step, with the Statement, or when
// the column is read as another type, so copy what must last.
std::span<const BYTE> Statement::Bytes(int column) const
{
    const void *data = sqlite3_column_blob(m_stmt, column);
    int size = sqlite3_column_bytes(m_stmt, column);
    if (!data || size <= 0)
        return {};
    return {static_cast<const BYTE *>(data), size_t(size)};
}

std::u16string Statement::TextValue(int column) const
{
    // The text must be fetched before its size, since this call may convert the value to UTF-16.
    // SQL NULL comes out as an empty string.
    auto *text = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, column));
    int bytes = sqlite3_column_bytes16(m_stmt, column);
    return text ? std::u16string(text, size_t(bytes) / sizeof(char16_t)) : std::u16string();
}

std::string Statement::Utf8(int column) const
{
    auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    int bytes = sqlite3_column_bytes(m_stmt, column);
    return text ? std::string(text, size_t(bytes)) : std::string();
}

Database::~Database()
{
    Close();
}

LONG Database::Open(const std::string &path)
{
    Close();
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    // SQLite usually hands back a handle even when opening fails, and it must be closed too.
    if (rc != SQLITE_OK) {
        Close();
        return ErrorFromSqlite(rc);
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // WAL lets every process of the device read while one writes. NORMAL
    // keeps each commit safe from a crashed process; Flush checkpoints for
    // the rest.
    for (const char *sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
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
    for (auto &entry : m_cache)
        sqlite3_finalize(entry.second.stmt);
    m_cache.clear();
    // Private copies may still be alive; close_v2 then puts off the real close until the last of
    // them is finalized.
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

LONG Database::Version(int64_t *version)
{
    Statement s = Query("PRAGMA user_version");
    int rc = s.Step();
    if (rc != SQLITE_ROW)
        return ErrorFromSqlite(rc);
    *version = s.Int(0);
    return ERROR_SUCCESS;
}

LONG Database::Upgrade(std::span<const SchemaStep> steps)
{
    // steps must not be empty and must ascend, as the last one gives the target. The check before
    // the transaction spares an up-to-date file the write lock.
    const int64_t target = steps.back().version;
    int64_t version = 0;
    LONG e = Version(&version);
    if (e != ERROR_SUCCESS || version >= target)
        return e;
    Transaction t(*this, Transaction::Kind::Write);
    if (t.Status() != ERROR_SUCCESS)
        return t.Status();
    // Another process of the device may have brought the file up while this
    // one waited for the lock; then its steps must not run twice.
    e = Version(&version);
    if (e != ERROR_SUCCESS || version >= target)
        return e;
    // A file at version 1 with steps 1, 2 and 3 runs 2 and 3 and is then marked 3. All of it is
    // one transaction, so any early return undoes every step.
    for (const SchemaStep &step : steps) {
        if (step.version <= version)
            continue;
        int rc = Exec(step.sql);
        if (rc != SQLITE_OK)
            return ErrorFromSqlite(rc, true);
        if (step.fill && (e = step.fill(*this)) != ERROR_SUCCESS)
            return e;
    }
    std::string setVersion = "PRAGMA user_version = " + std::to_string(target);
    int rc = Exec(setVersion.c_str());
    return rc == SQLITE_OK ? t.Commit() : ErrorFromSqlite(rc, true);
}

Statement Database::Query(const char *sql)
{
    if (!m_db)
        return Statement(nullptr, nullptr, SQLITE_MISUSE);
    {
        std::lock_guard<std::mutex> guard(m_cacheLock);
        Cached &cached = m_cache[sql];
        if (!cached.stmt) {
            int rc = WhileBusy(
                [&] { return sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &cached.stmt, nullptr); });
            if (rc != SQLITE_OK) {
                // The lookup above already made an entry; it is removed so that a failed statement
                // leaves nothing in the cache.
                m_cache.erase(sql);
                return Statement(nullptr, nullptr, rc);
            }
        }
        // The exchange claims the statement in one step. It must be atomic because ~Statement
        // clears the flag without holding m_cacheLock.
        if (!cached.inUse.exchange(true))
            return Statement(cached.stmt, &cached.inUse, SQLITE_OK);
    }
    // The same text is already stepping further up the stack, or on another
    // thread: use a copy.
    sqlite3_stmt *own = nullptr;
    int rc = WhileBusy([&] { return sqlite3_prepare_v2(m_db, sql, -1, &own, nullptr); });
    return Statement(own, nullptr, rc);
}

int Database::Exec(const char *sql)
{
    if (!m_db)
        return SQLITE_MISUSE;
    auto exec = [&] { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); };
    // Inside a transaction a busy result goes straight to the caller, as waiting there would keep
    // its locks held. The return is a raw SQLite code, not a platform error.
    return sqlite3_get_autocommit(m_db) ? WhileBusy(exec) : exec();
}

bool Database::InTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

int64_t Database::LastInsertId() const
{
    // The value belongs to the connection, so an insert by another thread on the same Database
    // replaces it.
    return sqlite3_last_insert_rowid(m_db);
}

int Database::Changes() const
{
    return sqlite3_changes(m_db);
}

LONG Database::Flush()
{
    int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    return ErrorFromSqlite(rc, true);
}

LONG Database::FlushAndClose()
{
    // TRUNCATE also empties the log file. On failure the database stays open, so the caller can go
    // on using it or try again.
    int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return ErrorFromSqlite(rc, true);
    Close();
    return ERROR_SUCCESS;
}

Transaction::Transaction(Database &db, Kind kind)
    : m_db(db), m_kind(kind), m_open(false), m_nested(db.InTransaction())
{
    // IMMEDIATE takes the write lock now, so a conflict shows up here and not halfway through.
    // Nested levels can share one savepoint name because SQLite picks the innermost match.
    const char *begin = m_nested ? "SAVEPOINT nested" : kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN";
    int rc = m_db.Exec(begin);
    m_status = ErrorFromSqlite(rc, kind == Kind::Write);
    m_open = rc == SQLITE_OK;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    if (m_nested) {
        // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE then removes
        // it.
        m_db.Exec("ROLLBACK TO nested");
        m_db.Exec("RELEASE nested");
    } else {
        m_db.Exec("ROLLBACK");
    }
}

LONG Transaction::Commit()
{
    if (!m_open)
        return m_status;
    int rc = m_db.Exec(m_nested ? "RELEASE nested" : "COMMIT");
    // m_open stays true, so the destructor still rolls back. A nested commit is provisional: the
    // outer transaction can undo it.
    if (rc != SQLITE_OK)
        return ErrorFromSqlite(rc, m_kind == Kind::Write);
    m_open = false;
    return ERROR_SUCCESS;
}

LONG UnmountVolume(std::mutex &lock, Database &db, kernel::DbVolume &volume)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!db.IsOpen())
        return ERROR_SUCCESS;
    // The volume counts as unmounted only once its data is in the main file. If that fails, it
    // stays mounted with the database open.
    LONG e = db.FlushAndClose();
    if (e == ERROR_SUCCESS)
        volume.SetMounted(false);
    return e;
}

}  // namespace plat::devicedb
