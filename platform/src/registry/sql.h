// A thin layer over one SQLite connection: cached prepared statements,
// scoped transactions and the translation of SQLite results into Win32 codes.
#pragma once

#include <sqlite3.h>

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/types.h"

namespace plat::reg {

// The Win32 code a caller sees for an SQLite failure.
LONG ErrorFromSqlite(int rc, bool writing = false);

// One use of a prepared statement. Binding errors are kept and reported by
// Step, so call sites bind without checking each time.
class Statement {
public:
    Statement(sqlite3_stmt *stmt, bool *inUse, int error);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void Bind(int index, int64_t value);
    // Names are kept as blobs of UTF-16 units so every name survives exactly,
    // unpaired surrogates included.
    void Bind(int index, std::u16string_view text);
    void Bind(int index, std::span<const BYTE> bytes);

    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step();
    // Steps to the end: ERROR_SUCCESS or the Win32 code of the failure.
    LONG Run(bool writing = true);

    int64_t Int(int column) const;
    std::u16string Text(int column) const;
    std::span<const BYTE> Bytes(int column) const;

private:
    void Keep(int rc);

    sqlite3_stmt *m_stmt;
    bool *m_inUse;  // null for a statement of its own, finalized at the end
    int m_error;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when needed) the file with the connection settings the
    // registry relies on; the schema is the caller's.
    LONG Open(const std::string &path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // A statement for the given SQL text, prepared once per connection.
    Statement Query(const char *sql);
    // For SQL without parameters or results (pragmas, transaction control).
    int Exec(const char *sql);
    int64_t LastInsertId() const;
    sqlite3 *Handle() const { return m_db; }

private:
    struct Cached {
        sqlite3_stmt *stmt = nullptr;
        bool inUse = false;
    };

    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, Cached> m_cache;
};

// BEGIN IMMEDIATE for writers, so two processes never both plan a write on
// one snapshot; a plain BEGIN for readers, so several queries see one state.
// Rolls back unless committed, which is also how a reader simply ends.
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
};

}  // namespace plat::reg
