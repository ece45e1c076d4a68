/*
 * Keeps messages and their recipients in two SQLite tables and turns rows into structs and back.
 * Open() has to succeed first; without a database the calls return false or none. Each call
 * prepares its own statement, binds, steps and finalizes it on return, and since no transaction is
 * opened, each write commits by itself. A recipient names its message by id without a foreign key,
 * so callers must add the message first.
 */
#include "MessageStore.h"

#include <sqlite3.h>

#include <memory>
#include <sstream>

namespace mmsc {

namespace {

// Run at every Open(). IF NOT EXISTS leaves existing tables as they are, so a column added here
// reaches an old database only through an ALTER TABLE as below.
constexpr const char *kSchema =
    "CREATE TABLE IF NOT EXISTS messages(id TEXT PRIMARY KEY, source BLOB NOT NULL, sender TEXT NOT NULL,"
    " sender_from TEXT NOT NULL, to_list TEXT NOT NULL, cc_list TEXT NOT NULL, date INTEGER NOT NULL,"
    " expiry INTEGER NOT NULL, delivery_report INTEGER NOT NULL, hide_sender INTEGER NOT NULL,"
    " caller TEXT NOT NULL DEFAULT '', transaction_id TEXT NOT NULL DEFAULT '',"
    " request INTEGER NOT NULL DEFAULT 0, accepted INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS recipients(token TEXT PRIMARY KEY, message_id TEXT NOT NULL,"
    " address TEXT NOT NULL, transaction_id TEXT NOT NULL UNIQUE, state TEXT NOT NULL,"
    " report_allowed INTEGER NOT NULL);";

// A database made before messages kept their acceptance gets the columns;
// its old messages are repeats of nothing.
constexpr const char *kAcceptanceColumns[] = {
    "ALTER TABLE messages ADD COLUMN caller TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE messages ADD COLUMN transaction_id TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE messages ADD COLUMN request INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE messages ADD COLUMN accepted INTEGER NOT NULL DEFAULT 0",
};

// MessageRow() reads these columns by position, 0 to 13, so the two must change together. The
// trailing space lets a WHERE clause follow.
constexpr const char *kMessageColumns =
    "SELECT id, source, sender, sender_from, to_list, cc_list, date, expiry, delivery_report, hide_sender,"
    " caller, transaction_id, request, accepted FROM messages ";

// Finalizes on every return path; sqlite3_close() refuses to close while a statement is left over.
struct StatementDeleter {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Null when the database is closed or the SQL does not compile, for instance because it names an
// unknown column.
Statement Prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(statement);
}

// Parameters count from 1, while ColumnText() counts columns from 0. SQLITE_TRANSIENT makes SQLite
// copy the text, which callers need because they pass temporaries that are gone before the step.
void BindText(sqlite3_stmt *statement, int index, const std::string &text)
{
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt *statement, int column)
{
    // SQLite gives a null pointer for an empty blob as well as for NULL; both become an empty
    // string.
    const void *data = sqlite3_column_blob(statement, column);
    int size = sqlite3_column_bytes(statement, column);
    return data ? std::string(static_cast<const char *>(data), size_t(size)) : std::string();
}

// Addresses hold no line break (the centre takes them from single fields).
std::string JoinLines(const std::vector<std::string> &items)
{
    // Each item is closed by "\n", so {"a", "b"} becomes "a\nb\n" and SplitLines() gives back the
    // same two. An empty list is stored as empty text and comes back empty.
    std::string out;
    for (const std::string &item : items)
        out += item + "\n";
    return out;
}

std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        items.push_back(line);
    return items;
}

// The next row of a statement over kMessageColumns.
std::optional<StoredMessage> MessageRow(sqlite3_stmt *s)
{
    // None stands both for no more rows and for a failed step.
    if (sqlite3_step(s) != SQLITE_ROW)
        return std::nullopt;
    StoredMessage m;
    m.id = ColumnText(s, 0);
    m.source = ColumnText(s, 1);
    m.sender = ColumnText(s, 2);
    m.from = ColumnText(s, 3);
    m.to = SplitLines(ColumnText(s, 4));
    m.cc = SplitLines(ColumnText(s, 5));
    // SQLite integers are signed; this cast undoes the one in AddMessage().
    m.date = uint64_t(sqlite3_column_int64(s, 6));
    m.expiry = uint64_t(sqlite3_column_int64(s, 7));
    m.deliveryReport = sqlite3_column_int(s, 8) != 0;
    m.hideSender = sqlite3_column_int(s, 9) != 0;
    m.caller = ColumnText(s, 10);
    m.transactionId = ColumnText(s, 11);
    m.request = uint64_t(sqlite3_column_int64(s, 12));
    m.accepted = uint64_t(sqlite3_column_int64(s, 13));
    return m;
}

}  // namespace

MessageStore::~MessageStore()
{
    Close();
}

bool MessageStore::Open(const std::string &path)
{
    if (m_db)
        return true;
    // SQLite can hand out a handle even when opening fails, so the failure path closes it too.
    // FULLMUTEX serialises threads that share the connection.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    // Waits up to two seconds for a lock held by another connection before a statement fails.
    sqlite3_busy_timeout(m_db, 2000);
    // The tables must exist before the columns are probed. In a new database the schema already
    // has them and no ALTER runs.
    if (!Exec(kSchema) || !AddAcceptanceColumns()) {
        Close();
        return false;
    }
    return true;
}

bool MessageStore::AddAcceptanceColumns()
{
    // Only compiled, never stepped: it fails when the column is unknown. The column accepted is
    // the last one added, so finding it means that the other three are there.
    if (Prepare(m_db, "SELECT accepted FROM messages LIMIT 0"))
        return true;
    for (const char *sql : kAcceptanceColumns)
        if (!Exec(sql))
            return false;
    return true;
}

void MessageStore::Close()
{
    if (m_db)
        sqlite3_close(m_db);
    // Prepare() then refuses further work, and closing again does nothing, as when the destructor
    // follows a failed Open().
    m_db = nullptr;
}

bool MessageStore::Exec(const char *sql)
{
    // Runs every statement in the text, which the two CREATEs of kSchema need; Prepare() compiles
    // only the first.
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The fourteen bindings follow the column list in the SQL, not the struct. An id that is already
// stored makes the insert fail and leaves the old row.
bool MessageStore::AddMessage(const StoredMessage &m)
{
    Statement s = Prepare(m_db, "INSERT INTO messages(id, source, sender, sender_from, to_list, cc_list, date,"
                                " expiry, delivery_report, hide_sender, caller, transaction_id, request, accepted)"
                                " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    if (!s)
        return false;
    BindText(s.get(), 1, m.id);
    sqlite3_bind_blob(s.get(), 2, m.source.data(), int(m.source.size()), SQLITE_TRANSIENT);
    BindText(s.get(), 3, m.sender);
    BindText(s.get(), 4, m.from);
    BindText(s.get(), 5, JoinLines(m.to));
    BindText(s.get(), 6, JoinLines(m.cc));
    sqlite3_bind_int64(s.get(), 7, sqlite3_int64(m.date));
    sqlite3_bind_int64(s.get(), 8, sqlite3_int64(m.expiry));
    sqlite3_bind_int(s.get(), 9, m.deliveryReport);
    sqlite3_bind_int(s.get(), 10, m.hideSender);
    BindText(s.get(), 11, m.caller);
    BindText(s.get(), 12, m.transactionId);
    sqlite3_bind_int64(s.get(), 13, sqlite3_int64(m.request));
    sqlite3_bind_int64(s.get(), 14, sqlite3_int64(m.accepted));
    return sqlite3_step(s.get()) == SQLITE_DONE;
}

std::optional<StoredMessage> MessageStore::Message(const std::string &id)
{
    Statement s = Prepare(m_db, (std::string(kMessageColumns) + "WHERE id = ?").c_str());
    if (!s)
        return std::nullopt;
    BindText(s.get(), 1, id);
    return MessageRow(s.get());
}

// An empty caller matches like any other, so unknown senders share one set of Transaction-IDs.
// Rows from before the acceptance columns hold an empty ID and time 0, so a non-empty ID does not
// find them.
std::optional<StoredMessage> MessageStore::AcceptedFrom(const std::string &caller, const std::string &transactionId,
                                                        uint64_t since)
{
    Statement s = Prepare(m_db, (std::string(kMessageColumns) +
                                 "WHERE caller = ? AND transaction_id = ? AND accepted >= ?"
                                 " ORDER BY accepted DESC LIMIT 1")
                                    .c_str());
    if (!s)
        return std::nullopt;
    BindText(s.get(), 1, caller);
    BindText(s.get(), 2, transactionId);
    sqlite3_bind_int64(s.get(), 3, sqlite3_int64(since));
    return MessageRow(s.get());
}

bool MessageStore::AddRecipient(const Recipient &r)
{
    // No columns are named, so the values must keep the order of kSchema. A token or
    // Transaction-ID that is already taken makes the step fail.
    Statement s = Prepare(m_db, "INSERT INTO recipients VALUES(?,?,?,?,?,?)");
    if (!s)
        return false;
    BindText(s.get(), 1, r.token);
    BindText(s.get(), 2, r.messageId);
    BindText(s.get(), 3, r.address);
    BindText(s.get(), 4, r.transactionId);
    BindText(s.get(), 5, r.state);
    sqlite3_bind_int(s.get(), 6, r.reportAllowed);
    return sqlite3_step(s.get()) == SQLITE_DONE;
}

// A column name cannot be bound, so it is pasted into the SQL and must be a literal from this
// code; only the value is bound. Both columns in use are unique, so one step finds the only row.
std::optional<Recipient> MessageStore::FindRecipient(const char *column, const std::string &value)
{
    std::string sql = std::string("SELECT token, message_id, address, transaction_id, state, report_allowed"
                                  " FROM recipients WHERE ") +
                      column + " = ?";
    Statement s = Prepare(m_db, sql.c_str());
    if (!s)
        return std::nullopt;
    BindText(s.get(), 1, value);
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return std::nullopt;
    Recipient r;
    r.token = ColumnText(s.get(), 0);
    r.messageId = ColumnText(s.get(), 1);
    r.address = ColumnText(s.get(), 2);
    r.transactionId = ColumnText(s.get(), 3);
    r.state = ColumnText(s.get(), 4);
    r.reportAllowed = sqlite3_column_int(s.get(), 5) != 0;
    return r;
}

std::optional<Recipient> MessageStore::ByToken(const std::string &token)
{
    return FindRecipient("token", token);
}

// This is the recipient's own ID, made for its notification, not the Transaction-ID the message
// was sent under.
std::optional<Recipient> MessageStore::ByTransaction(const std::string &transactionId)
{
    return FindRecipient("transaction_id", transactionId);
}

bool MessageStore::SetState(const std::string &token, const std::string &newState, bool reportAllowed)
{
    Statement s = Prepare(m_db, "UPDATE recipients SET state = ?, report_allowed = ? WHERE token = ?");
    if (!s)
        return false;
    BindText(s.get(), 1, newState);
    sqlite3_bind_int(s.get(), 2, reportAllowed);
    BindText(s.get(), 3, token);
    // An update that matches no row also ends in SQLITE_DONE; the count turns an unknown token
    // into false. Writing the same values again still counts as one row.
    return sqlite3_step(s.get()) == SQLITE_DONE && sqlite3_changes(m_db) == 1;
}

}  // namespace mmsc
