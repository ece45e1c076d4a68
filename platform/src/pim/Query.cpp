/*
 * Wraps one SQLite statement so that callers can bind, step and read without checking every call.
 * The first failure in preparing, binding or stepping is kept, and from then on Row returns false,
 * so one look at Failed after the loop is enough. Columns are read only after Row has returned
 * true.
 */
#include "pim/Query.h"

namespace plat::pim {

Query::Query(sqlite3 *db, const char *sql)
{
    int rc = db ? sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) : SQLITE_MISUSE;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        Keep(rc);
    }
}

Query::~Query()
{
    sqlite3_finalize(m_stmt);
}

void Query::Keep(int rc)
{
    // The first error wins, so a later one cannot hide the cause.
    if (rc == SQLITE_OK || m_failed)
        return;
    m_failed = true;
    m_error = rc;
}

Query &Query::Bind(int index, int64_t value)
{
    if (m_stmt)
        Keep(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Query &Query::Bind(int index, double value)
{
    if (m_stmt)
        Keep(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Query &Query::Bind(int index, std::u16string_view text)
{
    // An empty view may have a null data(), which would bind SQL NULL. SQLITE_TRANSIENT makes
    // SQLite copy the text, so the caller's buffer may go away before Row.
    if (m_stmt)
        Keep(sqlite3_bind_text64(m_stmt, index, reinterpret_cast<const char *>(text.data() ? text.data() : u""),
                                 text.size() * sizeof(char16_t), SQLITE_TRANSIENT, SQLITE_UTF16LE));
    return *this;
}

Query &Query::Bind(int index, std::span<const BYTE> bytes)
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

bool Query::Row()
{
    if (m_failed)
        return false;
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        Keep(rc);
    return false;
}

bool Query::Run()
{
    while (Row()) {
    }
    return !m_failed;
}

int Query::Type(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

int64_t Query::Int(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Query::Real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

std::u16string Query::Text(int column) const
{
    auto *text = static_cast<const char16_t *>(sqlite3_column_text16(m_stmt, column));
    // Asked for after the text, whose conversion to UTF-16 settles the length. It counts bytes: 6
    // means three characters.
    int bytes = sqlite3_column_bytes16(m_stmt, column);
    return text ? std::u16string(text, size_t(bytes) / sizeof(char16_t)) : std::u16string();
}

// The span points into SQLite's memory and is good only until the next Row or the end of this
// Query.
std::span<const BYTE> Query::Bytes(int column) const
{
    const void *data = sqlite3_column_blob(m_stmt, column);
    int size = sqlite3_column_bytes(m_stmt, column);
    if (!data || size <= 0)
        return {};
    return {static_cast<const BYTE *>(data), size_t(size)};
}

}  // namespace plat::pim
