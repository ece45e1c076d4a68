// A prepared statement on the device's run database. A statement that could
// not be prepared (no database, a busy schema) yields no row and runs as a
// failure, so callers see "nothing there" rather than crash.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat::wm::run {

// How long the run database's users wait for each other, in real time.
constexpr int kBusyTimeoutMs = 8000;

// Runs step until it succeeds or the busy time has passed in real time:
// processes starting together on a fresh device race for the journal mode
// and the schema, and SQLite refuses some of those lock upgrades at once
// instead of waiting.
template <typename Step>
bool Retry(Step step)
{
    for (int waited = 0; waited < kBusyTimeoutMs; waited += 5) {
        if (step())
            return true;
        usleep(5000);
    }
    return false;
}

class Stmt {
public:
    Stmt(sqlite3 *db, const char *sql)
    {
        if (db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &Bind(int index, int64_t value)
    {
        if (m_stmt)
            sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Stmt &Bind(int index, std::u16string_view text)
    {
        if (m_stmt)
            sqlite3_bind_blob(m_stmt, index, text.data() ? text.data() : u"", int(text.size() * sizeof(WCHAR)),
                              SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &Bind(int index, const std::string &text)
    {
        if (m_stmt)
            sqlite3_bind_text(m_stmt, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &BindNull(int index)
    {
        if (m_stmt)
            sqlite3_bind_null(m_stmt, index);
        return *this;
    }
    bool IsNull(int col) { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    bool Row() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    bool Run() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_DONE; }
    int64_t Int(int col) { return sqlite3_column_int64(m_stmt, col); }
    std::u16string Text16(int col)
    {
        auto *data = static_cast<const char16_t *>(sqlite3_column_blob(m_stmt, col));
        int bytes = sqlite3_column_bytes(m_stmt, col);
        return data ? std::u16string(data, size_t(bytes) / sizeof(WCHAR)) : std::u16string();
    }
    std::string Text(int col)
    {
        auto *data = sqlite3_column_text(m_stmt, col);
        return data ? std::string(reinterpret_cast<const char *>(data)) : std::string();
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

}  // namespace plat::wm::run
