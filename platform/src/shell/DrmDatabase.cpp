/*
 * Keeps the rights in SQLite and answers whether one is usable. Install and Replace write a URI's
 * row in drm_content and its grants in drm_right within one transaction, so that neither is
 * committed without the other. Check and Consume test the same conditions and, when no row meets
 * them, ask Refusal for the reason. Open has to succeed first, since it creates the tables the
 * other calls use.
 */
#include "shell/DrmDatabase.h"

#include "internal/Device.h"

namespace plat {
namespace {

using devicedb::Statement;
using devicedb::Transaction;

constexpr const char *kSchema =
    "CREATE TABLE IF NOT EXISTS drm_content (uri TEXT PRIMARY KEY NOT NULL);"
    "CREATE TABLE IF NOT EXISTS drm_right (uri TEXT NOT NULL, code INTEGER NOT NULL, "
    "remaining INTEGER NOT NULL, not_before INTEGER, not_after INTEGER, PRIMARY KEY (uri, code))";

// Both ends belong to the window: with 100 and 200, a `now` of 100 or 200 passes and 201 does not.
// A statement that appends this must bind `now` as ?3.
constexpr const char *kUsableNow = "(not_before IS NULL OR not_before <= ?3) AND (not_after IS NULL OR not_after >= ?3)";

// 0 stands for an open side of a window.
void BindEdge(Statement &stmt, int index, int64_t value)
{
    // NULL is what kUsableNow takes as open; a stored 0 as not_after would close the window for
    // every later time.
    if (value)
        stmt.Bind(index, value);
    else
        stmt.BindNull(index);
}

}  // namespace

bool DrmDatabase::Open()
{
    return m_db.Open(DeviceFile("drm.db")) == ERROR_SUCCESS && m_db.Exec(kSchema) == SQLITE_OK;
}

bool DrmDatabase::InsertGrants(const std::string &uri, const std::vector<DrmGrant> &grants)
{
    for (const DrmGrant &grant : grants) {
        Statement stmt = m_db.Query("INSERT OR REPLACE INTO drm_right (uri, code, remaining, not_before, not_after) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5)");
        // Any negative count becomes -1. A code listed twice in `grants` keeps the later entry,
        // because the key is (uri, code).
        stmt.BindUtf8(1, uri).Bind(2, grant.right).Bind(3, grant.remaining < 0 ? -1 : grant.remaining);
        BindEdge(stmt, 4, grant.notBefore);
        BindEdge(stmt, 5, grant.notAfter);
        if (stmt.Run() != ERROR_SUCCESS)
            return false;
    }
    return true;
}

bool DrmDatabase::Install(const std::string &uri, const std::vector<DrmGrant> &grants)
{
    Transaction transaction(m_db, Transaction::Kind::Write);
    if (transaction.Status() != ERROR_SUCCESS)
        return false;
    if (m_db.Query("INSERT OR IGNORE INTO drm_content (uri) VALUES (?1)").BindUtf8(1, uri).Run() != ERROR_SUCCESS)
        return false;
    // One changed row means the URI was new. For a known URI the insert is ignored, the grants are
    // skipped and the call still succeeds.
    if (m_db.Changes() == 1 && !InsertGrants(uri, grants))
        return false;
    return transaction.Commit() == ERROR_SUCCESS;
}

bool DrmDatabase::Replace(const std::string &uri, const std::vector<DrmGrant> &grants)
{
    Transaction transaction(m_db, Transaction::Kind::Write);
    if (transaction.Status() != ERROR_SUCCESS)
        return false;
    // The content row is made even when `grants` is empty: the URI is then known but has no
    // rights, which differs from an unknown one.
    if (m_db.Query("INSERT OR IGNORE INTO drm_content (uri) VALUES (?1)").BindUtf8(1, uri).Run() != ERROR_SUCCESS ||
        m_db.Query("DELETE FROM drm_right WHERE uri = ?1").BindUtf8(1, uri).Run() != ERROR_SUCCESS ||
        !InsertGrants(uri, grants))
        return false;
    return transaction.Commit() == ERROR_SUCCESS;
}

bool DrmDatabase::IsKnown(const std::string &uri, bool *known)
{
    Statement stmt = m_db.Query("SELECT 1 FROM drm_content WHERE uri = ?1");
    // A failed step also leaves `known` false, so only the return value tells failure from
    // absence.
    int rc = stmt.BindUtf8(1, uri).Step();
    *known = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

DrmUse DrmDatabase::Refusal(const std::string &uri, DWORD right)
{
    Statement stmt = m_db.Query("SELECT 1 FROM drm_right WHERE uri = ?1 AND code = ?2");
    switch (stmt.BindUtf8(1, uri).Bind(2, right).Step()) {
    case SQLITE_ROW:
        // The row exists, so either its count is 0 or `now` lies outside its window; both get the
        // same answer.
        return DrmUse::UsedUp;
    case SQLITE_DONE:
        return DrmUse::NoRight;
    default:
        return DrmUse::Failed;
    }
}

DrmUse DrmDatabase::Check(const std::string &uri, DWORD right, int64_t now)
{
    // Appended, not added: gcc 12 at -O3 takes the copy of a sum into the
    // string for a write past the string's own buffer.
    std::string sql = "SELECT 1 FROM drm_right WHERE uri = ?1 AND code = ?2 AND remaining <> 0 AND ";
    sql += kUsableNow;
    Statement stmt = m_db.Query(sql.c_str());
    int rc = stmt.BindUtf8(1, uri).Bind(2, right).Bind(3, now).Step();
    if (rc == SQLITE_ROW)
        return DrmUse::Usable;
    return rc == SQLITE_DONE ? Refusal(uri, right) : DrmUse::Failed;
}

DrmUse DrmDatabase::Consume(const std::string &uri, DWORD right, int64_t now)
{
    // The comparison yields 1 or 0: a count of 3 becomes 2, 1 becomes 0, and -1 stays -1.
    std::string sql = "UPDATE drm_right SET remaining = remaining - (remaining > 0) "
                      "WHERE uri = ?1 AND code = ?2 AND remaining <> 0 AND ";
    sql += kUsableNow;
    if (m_db.Query(sql.c_str()).BindUtf8(1, uri).Bind(2, right).Bind(3, now).Run() != ERROR_SUCCESS)
        return DrmUse::Failed;
    // SQLite counts a matched row even when its value stays the same, so an unlimited right also
    // gives 1 here.
    return m_db.Changes() == 1 ? DrmUse::Usable : Refusal(uri, right);
}

bool DrmDatabase::Remaining(const std::string &uri, DWORD right, int *remaining)
{
    Statement stmt = m_db.Query("SELECT remaining FROM drm_right WHERE uri = ?1 AND code = ?2");
    if (stmt.BindUtf8(1, uri).Bind(2, right).Step() != SQLITE_ROW)
        return false;
    *remaining = int(stmt.Int(0));
    return true;
}

}  // namespace plat
