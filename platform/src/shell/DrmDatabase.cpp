#include "shell/DrmDatabase.h"

#include <sqlite3.h>

#include <vector>

#include "device/DevicePath.h"
#include "internal/utf.h"
#include "platform/shell.h"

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
    sqlite3_stmt *Get() const { return m_stmt; }
    void BindText(int index, const std::string &text)
    {
        sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    void BindInt(int index, int value) { sqlite3_bind_int(m_stmt, index, value); }
    int Step() { return sqlite3_step(m_stmt); }
    int Column(int index) const { return sqlite3_column_int(m_stmt, index); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// The column names come from this fixed table, never from a caller.
const char *ConsumeSql(DrmRight right)
{
    switch (right) {
    case DrmRight::Play:
        return "UPDATE drm_file SET play = play - (play > 0) WHERE path = ?1 AND play <> 0";
    case DrmRight::Display:
        return "UPDATE drm_file SET display = display - (display > 0) WHERE path = ?1 AND display <> 0";
    case DrmRight::Forward:
        break;
    }
    return "UPDATE drm_file SET forward = forward - (forward > 0) WHERE path = ?1 AND forward <> 0";
}

// Any negative count stands for unlimited.
int Stored(int count)
{
    return count < 0 ? -1 : count;
}

}  // namespace

bool DrmRightFromCode(DWORD code, DrmRight *right)
{
    switch (code) {
    case FDRRF_PLAY:
        *right = DrmRight::Play;
        return true;
    case FDRRF_DISPLAY:
        *right = DrmRight::Display;
        return true;
    case FDRRF_FORWARD:
        *right = DrmRight::Forward;
        return true;
    default:
        return false;
    }
}

int DrmCounts::Of(DrmRight right) const
{
    switch (right) {
    case DrmRight::Play:
        return play;
    case DrmRight::Display:
        return display;
    case DrmRight::Forward:
        break;
    }
    return forward;
}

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
           Exec("CREATE TABLE IF NOT EXISTS drm_file (path TEXT PRIMARY KEY NOT NULL, play INTEGER NOT NULL, "
                "display INTEGER NOT NULL, forward INTEGER NOT NULL)");
}

bool DrmDatabase::Find(const std::u16string &key, DrmCounts *counts, bool *found)
{
    *found = false;
    Statement stmt(m_db, "SELECT play, display, forward FROM drm_file WHERE path = ?1");
    if (!stmt)
        return false;
    stmt.BindText(1, ToUtf8(key));
    int rc = stmt.Step();
    if (rc == SQLITE_ROW) {
        *found = true;
        *counts = DrmCounts{stmt.Column(0), stmt.Column(1), stmt.Column(2)};
        return true;
    }
    return rc == SQLITE_DONE;
}

bool DrmDatabase::Mark(const std::u16string &key, const DrmCounts &counts)
{
    Statement stmt(m_db, "INSERT OR REPLACE INTO drm_file (path, play, display, forward) VALUES (?1, ?2, ?3, ?4)");
    if (!stmt)
        return false;
    stmt.BindText(1, ToUtf8(key));
    stmt.BindInt(2, Stored(counts.play));
    stmt.BindInt(3, Stored(counts.display));
    stmt.BindInt(4, Stored(counts.forward));
    return stmt.Step() == SQLITE_DONE;
}

DrmCommit DrmDatabase::Consume(const std::u16string &key, DrmRight right)
{
    // One statement takes the use, so two processes never both spend the last one.
    Statement stmt(m_db, ConsumeSql(right));
    if (!stmt)
        return DrmCommit::Failed;
    stmt.BindText(1, ToUtf8(key));
    if (stmt.Step() != SQLITE_DONE)
        return DrmCommit::Failed;
    if (sqlite3_changes(m_db) == 1)
        return DrmCommit::Committed;
    DrmCounts counts;
    bool found = false;
    if (!Find(key, &counts, &found))
        return DrmCommit::Failed;
    return found ? DrmCommit::NoRights : DrmCommit::NotProtected;
}

bool DrmKeyOf(LPCWSTR path, bool mustExist, std::u16string *key)
{
    std::vector<std::u16string> components;
    if (!SplitDevicePath(path, Wildcards::Refused, &components))
        return false;
    std::string host;
    std::u16string canonical;
    if (MapDeviceComponents(components, PathUse::Existing, &host)) {
        canonical = DevicePathOfHost(host);
    } else if (mustExist) {
        return false;
    } else {
        for (const std::u16string &component : components)
            canonical += u"\\" + component;
    }
    if (canonical.empty())
        canonical = u"\\";
    *key = FoldCase(canonical);
    return true;
}

}  // namespace plat
