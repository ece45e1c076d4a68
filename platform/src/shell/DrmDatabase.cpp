#include "shell/DrmDatabase.h"

#include <sqlite3.h>

#include "internal/Device.h"

namespace plat {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// One prepared statement, finalized when it goes.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }
    void BindText(int index, const std::string &text)
    {
        sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    void BindInt(int index, int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
    // 0 stands for an open side of a window.
    void BindEdge(int index, int64_t value)
    {
        if (value)
            sqlite3_bind_int64(m_stmt, index, value);
        else
            sqlite3_bind_null(m_stmt, index);
    }
    int Step() { return sqlite3_step(m_stmt); }
    int Column(int index) const { return sqlite3_column_int(m_stmt, index); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// A write transaction rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3 *db) : m_db(db)
    {
        m_open = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction()
    {
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    explicit operator bool() const { return m_open; }
    bool Commit()
    {
        m_open = false;
        return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3 *m_db;
    bool m_open = false;
};

constexpr const char *kUsableNow = "(not_before IS NULL OR not_before <= ?3) AND (not_after IS NULL OR not_after >= ?3)";

}  // namespace

DrmDatabase::~DrmDatabase()
{
    sqlite3_close_v2(m_db);
}

bool DrmDatabase::Exec(const char *sql)
{
    Statement stmt(m_db, sql);
    if (!stmt)
        return false;
    int rc;
    while ((rc = stmt.Step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

bool DrmDatabase::Open()
{
    std::string path = DeviceFile("drm.db");
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    return Exec("PRAGMA journal_mode=WAL") &&
           Exec("CREATE TABLE IF NOT EXISTS drm_content (uri TEXT PRIMARY KEY NOT NULL)") &&
           Exec("CREATE TABLE IF NOT EXISTS drm_right (uri TEXT NOT NULL, code INTEGER NOT NULL, "
                "remaining INTEGER NOT NULL, not_before INTEGER, not_after INTEGER, PRIMARY KEY (uri, code))");
}

bool DrmDatabase::InsertGrants(const std::string &uri, const std::vector<DrmGrant> &grants)
{
    for (const DrmGrant &grant : grants) {
        Statement stmt(m_db, "INSERT OR REPLACE INTO drm_right (uri, code, remaining, not_before, not_after) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)");
        if (!stmt)
            return false;
        stmt.BindText(1, uri);
        stmt.BindInt(2, grant.right);
        stmt.BindInt(3, grant.remaining < 0 ? -1 : grant.remaining);
        stmt.BindEdge(4, grant.notBefore);
        stmt.BindEdge(5, grant.notAfter);
        if (stmt.Step() != SQLITE_DONE)
            return false;
    }
    return true;
}

bool DrmDatabase::Install(const std::string &uri, const std::vector<DrmGrant> &grants)
{
    Transaction transaction(m_db);
    if (!transaction)
        return false;
    Statement stmt(m_db, "INSERT OR IGNORE INTO drm_content (uri) VALUES (?1)");
    if (!stmt)
        return false;
    stmt.BindText(1, uri);
    if (stmt.Step() != SQLITE_DONE)
        return false;
    if (sqlite3_changes(m_db) == 1 && !InsertGrants(uri, grants))
        return false;
    return transaction.Commit();
}

bool DrmDatabase::Replace(const std::string &uri, const std::vector<DrmGrant> &grants)
{
    Transaction transaction(m_db);
    if (!transaction)
        return false;
    Statement content(m_db, "INSERT OR IGNORE INTO drm_content (uri) VALUES (?1)");
    Statement clear(m_db, "DELETE FROM drm_right WHERE uri = ?1");
    if (!content || !clear)
        return false;
    content.BindText(1, uri);
    clear.BindText(1, uri);
    if (content.Step() != SQLITE_DONE || clear.Step() != SQLITE_DONE || !InsertGrants(uri, grants))
        return false;
    return transaction.Commit();
}

bool DrmDatabase::IsKnown(const std::string &uri, bool *known)
{
    Statement stmt(m_db, "SELECT 1 FROM drm_content WHERE uri = ?1");
    if (!stmt)
        return false;
    stmt.BindText(1, uri);
    int rc = stmt.Step();
    *known = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

DrmUse DrmDatabase::Refusal(const std::string &uri, DWORD right)
{
    Statement stmt(m_db, "SELECT 1 FROM drm_right WHERE uri = ?1 AND code = ?2");
    if (!stmt)
        return DrmUse::Failed;
    stmt.BindText(1, uri);
    stmt.BindInt(2, right);
    switch (stmt.Step()) {
    case SQLITE_ROW:
        return DrmUse::UsedUp;
    case SQLITE_DONE:
        return DrmUse::NoRight;
    default:
        return DrmUse::Failed;
    }
}

DrmUse DrmDatabase::Check(const std::string &uri, DWORD right, int64_t now)
{
    std::string sql = std::string("SELECT 1 FROM drm_right WHERE uri = ?1 AND code = ?2 AND remaining <> 0 AND ") +
                      kUsableNow;
    Statement stmt(m_db, sql.c_str());
    if (!stmt)
        return DrmUse::Failed;
    stmt.BindText(1, uri);
    stmt.BindInt(2, right);
    stmt.BindInt(3, now);
    int rc = stmt.Step();
    if (rc == SQLITE_ROW)
        return DrmUse::Usable;
    return rc == SQLITE_DONE ? Refusal(uri, right) : DrmUse::Failed;
}

DrmUse DrmDatabase::Consume(const std::string &uri, DWORD right, int64_t now)
{
    std::string sql = std::string("UPDATE drm_right SET remaining = remaining - (remaining > 0) "
                                  "WHERE uri = ?1 AND code = ?2 AND remaining <> 0 AND ") +
                      kUsableNow;
    Statement stmt(m_db, sql.c_str());
    if (!stmt)
        return DrmUse::Failed;
    stmt.BindText(1, uri);
    stmt.BindInt(2, right);
    stmt.BindInt(3, now);
    if (stmt.Step() != SQLITE_DONE)
        return DrmUse::Failed;
    return sqlite3_changes(m_db) == 1 ? DrmUse::Usable : Refusal(uri, right);
}

bool DrmDatabase::Remaining(const std::string &uri, DWORD right, int *remaining)
{
    Statement stmt(m_db, "SELECT remaining FROM drm_right WHERE uri = ?1 AND code = ?2");
    if (!stmt)
        return false;
    stmt.BindText(1, uri);
    stmt.BindInt(2, right);
    if (stmt.Step() != SQLITE_ROW)
        return false;
    *remaining = stmt.Column(0);
    return true;
}

}  // namespace plat
