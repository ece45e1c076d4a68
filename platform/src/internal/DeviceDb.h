// The SQLite layer under every database of the device: the registry, the
// message store, the contacts store, the rights database and the run table.
// They are shared by the device's processes, so they all open, wait, lock
// and fail the same way: WAL, one busy timeout, BEGIN IMMEDIATE for writers,
// and a busy database tried again rather than reported at once.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <concepts>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/types.h"

namespace plat::kernel {
class DbVolume;
}

namespace plat::devicedb {

class Database;

// How long a call waits, in real time, for another process's writer before
// the database is reported busy: long enough for any writer of the device to
// finish, short enough that a stuck one is reported rather than waited on.
constexpr int kBusyTimeoutMs = 8000;

// The Win32 code a caller sees for an SQLite failure.
LONG ErrorFromSqlite(int rc, bool writing = false);

// One use of a prepared statement. Binding errors are kept and reported by
// the first step, so call sites bind without checking each time; so is the
// first failing step. A statement that could not be prepared yields no row
// and fails to run.
class Statement {
public:
    Statement(sqlite3_stmt *stmt, std::atomic<bool> *inUse, int error);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    template <std::integral T>
    Statement &Bind(int index, T value)
    {
        return BindInteger(index, int64_t(value));
    }
    Statement &Bind(int index, double value);
    // UTF-16 units kept as a blob, so every name survives exactly, unpaired
    // surrogates included.
    Statement &Bind(int index, std::u16string_view units);
    Statement &Bind(int index, std::span<const BYTE> bytes);
    // SQL text, for values that keep their own SQLite type.
    Statement &BindTextValue(int index, std::u16string_view text);
    Statement &BindUtf8(int index, std::string_view text);
    Statement &BindNull(int index);

    // SQLITE_ROW, SQLITE_DONE or the first failure kept.
    int Step();
    // True while a row is there; false at the end or on a failure, which
    // Failed() then tells apart.
    bool Row() { return Step() == SQLITE_ROW; }
    // Steps to the end: ERROR_SUCCESS or the Win32 code of the failure.
    LONG Run(bool writing = true);
    bool Failed() const { return m_error != SQLITE_OK; }
    // The SQLite code of the first failure, SQLITE_OK when none.
    int Error() const { return m_error; }

    int Type(int column) const;
    bool IsNull(int column) const { return Type(column) == SQLITE_NULL; }
    int64_t Int(int column) const;
    double Real(int column) const;
    // Read back what Bind(index, units) stored.
    std::u16string Text(int column) const;
    std::span<const BYTE> Bytes(int column) const;
    // SQL text, as UTF-16 or UTF-8.
    std::u16string TextValue(int column) const;
    std::string Utf8(int column) const;

private:
    Statement &BindInteger(int index, int64_t value);
    void Keep(int rc);

    sqlite3_stmt *m_stmt;
    std::atomic<bool> *m_inUse;  // null for a statement of its own, finalized at the end
    int m_error;
    bool m_stepped = false;
};

// One step of a database's layout: the version it brings the file to, the
// SQL that changes the layout, and what then fills it (may be null).
struct SchemaStep {
    int64_t version;
    const char *sql;
    LONG (*fill)(Database &db);
};

// One connection to a database file of the device. Statements may be made on
// several threads at once; a transaction belongs to the whole connection, so
// a caller that holds one keeps the other threads off the connection.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when needed) the file in WAL mode with the busy
    // timeout; the layout is the caller's.
    LONG Open(const std::string &path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Brings the file to the last step's version, running in one write
    // transaction every step above the version it has; a file another
    // process brought up meanwhile is left as it is.
    LONG Upgrade(std::span<const SchemaStep> steps);

    // A statement for the given SQL text, prepared once per connection.
    Statement Query(const char *sql);
    // For SQL without parameters or results (pragmas, layout, transaction
    // control); tried again while busy outside a transaction.
    int Exec(const char *sql);
    // True while a transaction is open on the connection.
    bool InTransaction() const;
    int64_t LastInsertId() const;
    // Rows changed by the connection's last statement.
    int Changes() const;

    // Moves the log into the file and syncs it; every write is already
    // committed.
    LONG Flush();
    // Flushes the log, then closes. A reader of another process can hold the
    // log; then the connection stays open and the failure is returned.
    LONG FlushAndClose();

private:
    struct Cached {
        sqlite3_stmt *stmt = nullptr;
        std::atomic<bool> inUse{false};
    };

    LONG Version(int64_t *version);

    sqlite3 *m_db = nullptr;
    std::mutex m_cacheLock;
    std::unordered_map<std::string, Cached> m_cache;
};

// BEGIN IMMEDIATE for writers, so two processes never both plan a write on
// one snapshot; a plain BEGIN for readers, so several queries see one state.
// Rolls back unless committed, which is also how a reader simply ends.
// Inside a transaction the connection already holds (a registry batch), it
// is a savepoint of that one: its own steps stay all or nothing, and the
// outer transaction decides what is kept.
class Transaction {
public:
    enum class Kind { Read, Write };
    Transaction(Database &db, Kind kind);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // ERROR_SUCCESS when the transaction began.
    LONG Status() const { return m_status; }
    LONG Commit();

private:
    Database &m_db;
    Kind m_kind;
    LONG m_status;
    bool m_open;
    bool m_nested;
};

// The unmount of a database that is also a volume of the device: under its
// owner's lock, flushes the log into the file and closes, and only then
// marks the volume unmounted. A database already closed is left as it is.
LONG UnmountVolume(std::mutex &lock, Database &db, kernel::DbVolume &volume);

}  // namespace plat::devicedb
