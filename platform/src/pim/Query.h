// One prepared statement on the PIM database. Values of an item are stored
// with their own SQLite type (text, integer, real or blob), so besides the
// registry's integers and blobs this binds and reads text and reals too.
// A statement that could not be prepared yields no row and fails to run.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat::pim {

class Query {
public:
    Query(sqlite3 *db, const char *sql);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Query &Bind(int index, int64_t value);
    Query &Bind(int index, double value);
    Query &Bind(int index, std::u16string_view text);
    Query &Bind(int index, std::span<const BYTE> bytes);

    // True while a row is there; false at the end or on a failure, which
    // Failed() then tells apart.
    bool Row();
    // Steps to the end; true when the statement ran through.
    bool Run();
    bool Failed() const { return m_failed; }
    // The SQLite code of the failure, for telling a busy database apart.
    int Error() const { return m_error; }

    int Type(int column) const;
    int64_t Int(int column) const;
    double Real(int column) const;
    std::u16string Text(int column) const;
    std::span<const BYTE> Bytes(int column) const;

private:
    void Keep(int rc);

    sqlite3_stmt *m_stmt = nullptr;
    int m_error = SQLITE_OK;
    bool m_failed = false;
};

}  // namespace plat::pim
