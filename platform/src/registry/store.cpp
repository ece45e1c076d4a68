/*
 * Keeps the registry in an SQLite file and carries out the operations on its keys and values.
 * Public methods pass through Locked, which takes the mutex and lets Attach open or switch the
 * database before the work runs. The work then runs in a transaction, apart from the single read
 * of the change counter and the checkpoint in Flush. Writers raise the change counter in the same
 * transaction as their change and fill the list of changes after the commit. NotifyChanges gets
 * that list once the mutex is free, and an empty one when the operation failed.
 */
#include "registry/store.h"

#include <limits>

#include "internal/device.h"
#include "registry/change_hook.h"

namespace plat::reg {

namespace {

using Kind = Transaction::Kind;

// Version 1: keys and values by row, names as UTF-16 blobs with a folded
// twin for comparison, rows never reused (AUTOINCREMENT) so that a handle
// to a deleted key cannot wake up on a newcomer.
constexpr const char *kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  folded BLOB NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, folded);"
    "CREATE TABLE IF NOT EXISTS vals("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  key INTEGER NOT NULL,"
    "  name BLOB NOT NULL,"
    "  folded BLOB NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, folded);"
    "CREATE TABLE IF NOT EXISTS changes(id INTEGER PRIMARY KEY CHECK (id = 1), counter INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO changes VALUES (1, 0);"
    "PRAGMA user_version = 1;";

// The position is the root number that callers pass and RootRow turns into a row id. Reordering
// the names would attach existing data to the wrong roots.
constexpr const char16_t *kRootNames[kRootCount] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER",
                                                    u"HKEY_LOCAL_MACHINE", u"HKEY_USERS"};

// A chain longer than this can only come from a damaged database.
constexpr int kMaxDepth = 4096;

int64_t RootRow(int root)
{
    // Roots take the rows 1 to kRootCount, which leaves 0 free as the parent that marks a root.
    return root + 1;
}

LONG CheckAlive(Database &db, int64_t id)
{
    Statement s = db.Query("SELECT 1 FROM keys WHERE id = ?1");
    s.Bind(1, id);
    int rc = s.Step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    // An empty result is not an SQLite error and would map to ERROR_SUCCESS, so a missing row
    // needs its own code.
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : ErrorFromSqlite(rc);
}

// The child row and its stored name; ERROR_FILE_NOT_FOUND when absent.
LONG FindChild(Database &db, int64_t parent, const KeyName &name, int64_t *id, std::u16string *stored)
{
    Statement s = db.Query("SELECT id, name FROM keys WHERE parent = ?1 AND folded = ?2");
    s.Bind(1, parent);
    s.Bind(2, name.folded);
    int rc = s.Step();
    if (rc == SQLITE_DONE)
        return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW)
        return ErrorFromSqlite(rc);
    *id = s.Int(0);
    *stored = s.Text(1);
    return ERROR_SUCCESS;
}

// How far a path leads from a key: the last row reached and the stored
// names on the way. ERROR_FILE_NOT_FOUND when it stopped short.
struct Walk {
    int64_t id;
    std::vector<std::u16string> names;

    size_t Reached() const { return names.size(); }
};

LONG Follow(Database &db, int64_t base, const std::vector<KeyName> &path, Walk *walk)
{
    // An empty path returns base without a single query, so callers have to check separately that
    // base exists. When a component is missing, walk keeps the part that was found, and
    // CreateKeyLocked goes on from there.
    walk->id = base;
    walk->names.clear();
    for (const KeyName &component : path) {
        int64_t child = 0;
        std::u16string stored;
        LONG e = FindChild(db, walk->id, component, &child, &stored);
        if (e != ERROR_SUCCESS)
            return e;
        walk->id = child;
        walk->names.push_back(std::move(stored));
    }
    return ERROR_SUCCESS;
}

// Names from the root down to the key (the root itself not included).
LONG NamesFromRoot(Database &db, int64_t id, std::vector<std::u16string> *names)
{
    std::vector<std::u16string> upward;
    // Climbs by parent, one query per level. The limit keeps a loop of parents from running
    // forever and ends in ERROR_BADDB.
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Statement s = db.Query("SELECT parent, name FROM keys WHERE id = ?1");
        s.Bind(1, id);
        int rc = s.Step();
        // This also serves as the check that the key exists, so callers that need the path skip
        // CheckAlive.
        if (rc == SQLITE_DONE)
            return ERROR_KEY_DELETED;
        if (rc != SQLITE_ROW)
            return ErrorFromSqlite(rc);
        int64_t parent = s.Int(0);
        if (parent == 0) {
            // Collected from the key upward, so the order is turned round: for A\B, upward holds
            // B, A and names gets A, B. A root gives an empty list.
            names->assign(upward.rbegin(), upward.rend());
            return ERROR_SUCCESS;
        }
        upward.push_back(s.Text(1));
        id = parent;
    }
    return ERROR_BADDB;
}

LONG PathOf(Database &db, int64_t id, std::u16string *path)
{
    std::vector<std::u16string> names;
    LONG e = NamesFromRoot(db, id, &names);
    if (e == ERROR_SUCCESS)
        *path = JoinKeyPath(names);
    return e;
}

// Has to run inside the caller's write transaction, so that the new count and the change it stands
// for become visible together or not at all.
LONG BumpCounter(Database &db)
{
    Statement s = db.Query("UPDATE changes SET counter = counter + 1 WHERE id = 1");
    return s.Run();
}

// Inserts a key unless it exists (another writer may have made it in the
// meantime); either way answers its row.
LONG AddChild(Database &db, int64_t parent, const KeyName &name, int64_t *id, bool *created)
{
    {
        // On a conflict DO NOTHING returns no row, so SQLITE_DONE here means the key was already
        // there. The block ends this statement before FindChild looks the row up.
        Statement s = db.Query("INSERT INTO keys(parent, name, folded) VALUES (?1, ?2, ?3)"
                               " ON CONFLICT(parent, folded) DO NOTHING RETURNING id");
        s.Bind(1, parent);
        s.Bind(2, name.name);
        s.Bind(3, name.folded);
        int rc = s.Step();
        if (rc == SQLITE_ROW) {
            *id = s.Int(0);
            *created = true;
            // The row from RETURNING comes before the end of the statement, so it is stepped on to
            // SQLITE_DONE.
            return s.Run();
        }
        if (rc != SQLITE_DONE)
            return ErrorFromSqlite(rc, true);
    }
    std::u16string stored;
    *created = false;
    return FindChild(db, parent, name, id, &stored);
}

LONG DeleteTree(Database &db, int64_t id)
{
    {
        // Values go first. Both statements find the tree by walking the keys table, and once the
        // keys were gone the values below them could no longer be found.
        Statement s = db.Query("WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                               " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                               " DELETE FROM vals WHERE key IN tree");
        s.Bind(1, id);
        LONG e = s.Run();
        if (e != ERROR_SUCCESS)
            return e;
    }
    // The tree starts with the id itself, so the key goes together with everything below it.
    Statement s = db.Query("WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                           " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                           " DELETE FROM keys WHERE id IN tree");
    s.Bind(1, id);
    return s.Run();
}

DWORD ClampToDword(int64_t n)
{
    // Out-of-range counts stop at the nearest limit instead of wrapping: -1 gives 0 and 5000000000
    // gives 4294967295.
    if (n < 0)
        return 0;
    return n > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max() : DWORD(n);
}

void ReadValueRow(const Statement &s, Value *value)
{
    // Expects the columns name, type, data in that order. The bytes are copied because the span
    // dies with the statement.
    value->name = s.Text(0);
    value->type = DWORD(s.Int(1));
    std::span<const BYTE> bytes = s.Bytes(2);
    value->data.assign(bytes.begin(), bytes.end());
}

}  // namespace

KeyRef RootKey(int root)
{
    // Generation 0 marks a reference that fits any database, since the roots have the same rows in
    // each one.
    return {root, RootRow(root), 0};
}

Store &Store::Instance()
{
    // Built on first use; the language makes that safe when several threads arrive at once.
    static Store store;
    return store;
}

template <typename Work>
LONG Store::Locked(const KeyRef *key, Work work)
{
    // The mutex is not recursive, so work must not call back into a method that goes through
    // Locked. It also keeps the connection, opened without SQLite's own mutex, to one thread at a
    // time.
    std::lock_guard<std::mutex> guard(m_lock);
    LONG e = Attach(key);
    return e != ERROR_SUCCESS ? e : work();
}

LONG Store::Attach(const KeyRef *key)
{
    std::string path = DeviceFile("registry.db");
    // The path is asked for on every call, so a change of device file closes the old database and
    // opens the new one.
    if (!m_db.IsOpen() || path != m_path) {
        m_path.clear();
        LONG e = m_db.Open(path);
        if (e == ERROR_SUCCESS)
            e = CreateSchema();
        if (e != ERROR_SUCCESS) {
            // Leaves the store closed, so the next call tries again from the start rather than
            // using a database without its schema.
            m_db.Close();
            return e;
        }
        m_path = path;
        // Row ids mean nothing in another database, so each successful open starts a new
        // generation and outdates the keys handed out before.
        ++m_generation;
    }
    // A key opened in generation 1 is refused with ERROR_KEY_DELETED once the store is at 2,
    // instead of reaching whatever row has the same id there. References made by RootKey pass.
    if (key && key->generation != 0 && key->generation != m_generation)
        return ERROR_KEY_DELETED;
    return ERROR_SUCCESS;
}

LONG Store::CreateSchema()
{
    {
        // The common case ends here with a read and takes no write lock. The block also finishes
        // this statement before the transaction begins.
        Statement version = m_db.Query("PRAGMA user_version");
        int rc = version.Step();
        if (rc != SQLITE_ROW)
            return ErrorFromSqlite(rc);
        if (version.Int(0) >= 1)
            return ERROR_SUCCESS;
    }
    // Two processes may both have seen version 0. The second waits here and then finds everything
    // in place, which IF NOT EXISTS and OR IGNORE let pass. The version number is set in this
    // transaction too, so version 1 is never visible without the roots.
    Transaction t(m_db, Kind::Write);
    if (t.Status() != ERROR_SUCCESS)
        return t.Status();
    int rc = m_db.Exec(kSchema);
    if (rc != SQLITE_OK)
        return ErrorFromSqlite(rc, true);
    for (int root = 0; root < kRootCount; ++root) {
        // Parent 0 is what NamesFromRoot takes as the end of its climb. The fixed ids are what
        // RootRow counts on.
        Statement s = m_db.Query("INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES (?1, 0, ?2, ?3)");
        KeyName name{kRootNames[root], kRootNames[root]};
        s.Bind(1, RootRow(root));
        s.Bind(2, name.name);
        s.Bind(3, name.folded);
        LONG e = s.Run();
        if (e != ERROR_SUCCESS)
            return e;
    }
    return t.Commit();
}

LONG Store::OpenKey(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key)
{
    return Locked(&base, [&]() -> LONG {
        // One read transaction covers both steps, so another process cannot delete the base
        // between the check and the walk.
        Transaction t(m_db, Kind::Read);
        if (t.Status() != ERROR_SUCCESS)
            return t.Status();
        LONG e = CheckAlive(m_db, base.id);
        if (e != ERROR_SUCCESS)
            return e;
        Walk walk;
        // The key is filled in after the whole path was found, so a failed open leaves the
        // caller's KeyRef as it was. The result carries the current generation, even when an empty
        // path leads back to a root.
        e = Follow(m_db, base.id, path, &walk);
        if (e != ERROR_SUCCESS)
            return e;
        *key = {base.root, walk.id, m_generation};
        return ERROR_SUCCESS;
    });
}

LONG Store::CreateKey(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key, bool *created)
{
    std::vector<Change> changes;
    LONG e = Locked(&base, [&]() -> LONG { return CreateKeyLocked(base, path, key, created, &changes); });
    // Runs after Locked has released the mutex, so a listener that calls the store does not
    // deadlock. The list is empty when nothing was created.
    NotifyChanges(changes);
    return e;
}

LONG Store::CreateKeyLocked(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key, bool *created,
                            std::vector<Change> *changes)
{
    // Most creates find the key already there and need no write lock.
    {
        Transaction t(m_db, Kind::Read);
        if (t.Status() != ERROR_SUCCESS)
            return t.Status();
        LONG e = CheckAlive(m_db, base.id);
        if (e != ERROR_SUCCESS)
            return e;
        Walk walk;
        e = Follow(m_db, base.id, path, &walk);
        if (e == ERROR_SUCCESS) {
            *key = {base.root, walk.id, m_generation};
            *created = false;
            return ERROR_SUCCESS;
        }
        // A missing component is the one reason to go on to the write; any other failure is final.
        if (e != ERROR_FILE_NOT_FOUND)
            return e;
    }
    // The read transaction has ended, and another process may have added or deleted keys since.
    // Everything is therefore looked up afresh under the write lock.
    Transaction t(m_db, Kind::Write);
    if (t.Status() != ERROR_SUCCESS)
        return t.Status();
    std::vector<std::u16string> names;
    LONG e = NamesFromRoot(m_db, base.id, &names);
    if (e != ERROR_SUCCESS)
        return e;
    Walk walk;
    e = Follow(m_db, base.id, path, &walk);
    if (e != ERROR_SUCCESS && e != ERROR_FILE_NOT_FOUND)
        return e;
    // Names now run from the root to the last key that exists. With base Software and path A\B\C
    // where A exists, names is Software, A and Reached is 1. The loop then makes B and C and
    // records Software\A\B and Software\A\B\C.
    names.insert(names.end(), walk.names.begin(), walk.names.end());
    std::vector<Change> made;
    bool last = false;
    for (size_t i = walk.Reached(); i < path.size(); ++i) {
        // The parent is passed by value, so the call can overwrite walk.id with the child's row
        // and move one level down. After the loop, last tells whether the final component is new.
        e = AddChild(m_db, walk.id, path[i], &walk.id, &last);
        if (e != ERROR_SUCCESS)
            return e;
        names.push_back(path[i].name);
        if (last)
            made.push_back({base.root, JoinKeyPath(names), false, {}});
    }
    // One step for the transaction, however many keys it made, and none if the path turned out to
    // exist.
    if (!made.empty()) {
        e = BumpCounter(m_db);
        if (e != ERROR_SUCCESS)
            return e;
    }
    // The results are handed out after the commit, so a failed one leaves the caller's key and the
    // list of changes untouched.
    e = t.Commit();
    if (e != ERROR_SUCCESS)
        return e;
    *key = {base.root, walk.id, m_generation};
    *created = last;
    *changes = std::move(made);
    return ERROR_SUCCESS;
}

LONG Store::DeleteKey(const KeyRef &base, const std::vector<KeyName> &path)
{
    std::vector<Change> changes;
    LONG e = Locked(&base, [&]() -> LONG { return DeleteKeyLocked(base, path, &changes); });
    NotifyChanges(changes);
    return e;
}

LONG Store::DeleteKeyLocked(const KeyRef &base, const std::vector<KeyName> &path, std::vector<Change> *changes)
{
    Transaction t(m_db, Kind::Write);
    if (t.Status() != ERROR_SUCCESS)
        return t.Status();
    // Follow makes no query for an empty path, so without this a base that is already gone would
    // count as found.
    LONG e = CheckAlive(m_db, base.id);
    if (e != ERROR_SUCCESS)
        return e;
    Walk walk;
    e = Follow(m_db, base.id, path, &walk);
    if (e != ERROR_SUCCESS)
        return e;
    // Root rows have the lowest ids. An empty path on a root lands here, while an empty path on
    // another key deletes that key itself.
    if (walk.id <= kRootCount)
        return ERROR_ACCESS_DENIED;
    std::u16string keyPath;
    // The path has to be read before the rows it is built from are deleted.
    e = PathOf(m_db, walk.id, &keyPath);
    if (e == ERROR_SUCCESS)
        e = DeleteTree(m_db, walk.id);
    if (e == ERROR_SUCCESS)
        e = BumpCounter(m_db);
    if (e == ERROR_SUCCESS)
        e = t.Commit();
    // One change stands for the whole tree and names its top key; the keys below are not listed.
    if (e == ERROR_SUCCESS)
        changes->push_back({base.root, std::move(keyPath), false, {}});
    return e;
}

LONG Store::QueryValue(const KeyRef &key, const KeyName &name, Value *value)
{
    return Locked(&key, [&]() -> LONG {
        Transaction t(m_db, Kind::Read);
        if (t.Status() != ERROR_SUCCESS)
            return t.Status();
        // Separates a deleted key, ERROR_KEY_DELETED, from a key that merely lacks the value,
        // ERROR_FILE_NOT_FOUND.
        LONG e = CheckAlive(m_db, key.id);
        if (e != ERROR_SUCCESS)
            return e;
        Statement s = m_db.Query("SELECT name, type, data FROM vals WHERE key = ?1 AND folded = ?2");
        s.Bind(1, key.id);
        s.Bind(2, name.folded);
        int rc = s.Step();
        if (rc == SQLITE_DONE)
            return ERROR_FILE_NOT_FOUND;
        if (rc != SQLITE_ROW)
            return ErrorFromSqlite(rc);
        ReadValueRow(s, value);
        return ERROR_SUCCESS;
    });
}

LONG Store::SetValue(const KeyRef &key, const KeyName &name, DWORD type, std::span<const BYTE> data)
{
    std::vector<Change> changes;
    LONG e = Locked(&key, [&]() -> LONG { return SetValueLocked(key, name, type, data, &changes); });
    NotifyChanges(changes);
    return e;
}

LONG Store::SetValueLocked(const KeyRef &key, const KeyName &name, DWORD type, std::span<const BYTE> data,
                           std::vector<Change> *changes)
{
    Transaction t(m_db, Kind::Write);
    if (t.Status() != ERROR_SUCCESS)
        return t.Status();
    std::u16string keyPath;
    // Needed for more than the notice: the vals table does not tie its key column to the keys
    // table, so without this check a value could be stored under a deleted key.
    LONG e = PathOf(m_db, key.id, &keyPath);
    if (e != ERROR_SUCCESS)
        return e;
    std::u16string stored;
    {
        // A value keeps the letter case it was created with.
        Statement s = m_db.Query("INSERT INTO vals(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
                                 " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data"
                                 " RETURNING name");
        s.Bind(1, key.id);
        s.Bind(2, name.name);
        s.Bind(3, name.folded);
        s.Bind(4, int64_t(type));
        s.Bind(5, data);
        int rc = s.Step();
        if (rc != SQLITE_ROW)
            return ErrorFromSqlite(rc, true);
        // The stored spelling, which may differ from the one passed in: setting PATH where Path
        // exists keeps Path, and the change reports Path.
        stored = s.Text(0);
        e = s.Run();
    }
    // Each step runs only if the one before it succeeded. After a failure the transaction is left
    // open and its destructor rolls back the value as well.
    if (e == ERROR_SUCCESS)
        e = BumpCounter(m_db);
    if (e == ERROR_SUCCESS)
        e = t.Commit();
    if (e == ERROR_SUCCESS)
        changes->push_back({key.root, std::move(keyPath), true, std::move(stored)});
    return e;
}

LONG Store::DeleteValue(const KeyRef &key, const KeyName &name)
{
    std::vector<Change> changes;
    LONG e = Locked(&key, [&]() -> LONG { return DeleteValueLocked(key, name, &changes); });
    NotifyChanges(changes);
    return e;
}

LONG Store::DeleteValueLocked(const KeyRef &key, const KeyName &name, std::vector<Change> *changes)
{
    Transaction t(m_db, Kind::Write);
    if (t.Status() != ERROR_SUCCESS)
        return t.Status();
    std::u16string keyPath;
    LONG e = PathOf(m_db, key.id, &keyPath);
    if (e != ERROR_SUCCESS)
        return e;
    std::u16string stored;
    {
        Statement s = m_db.Query("DELETE FROM vals WHERE key = ?1 AND folded = ?2 RETURNING name");
        s.Bind(1, key.id);
        s.Bind(2, name.folded);
        int rc = s.Step();
        // Nothing matched, so the return skips the counter and the commit, and no change is
        // announced.
        if (rc == SQLITE_DONE)
            return ERROR_FILE_NOT_FOUND;
        if (rc != SQLITE_ROW)
            return ErrorFromSqlite(rc, true);
        // Read from the deleted row so that the change names the value as it was stored, not as
        // the caller spelled it.
        stored = s.Text(0);
        e = s.Run();
    }
    if (e == ERROR_SUCCESS)
        e = BumpCounter(m_db);
    if (e == ERROR_SUCCESS)
        e = t.Commit();
    if (e == ERROR_SUCCESS)
        changes->push_back({key.root, std::move(keyPath), true, std::move(stored)});
    return e;
}

LONG Store::EnumKey(const KeyRef &key, DWORD index, std::u16string *name)
{
    return Locked(&key, [&]() -> LONG {
        Transaction t(m_db, Kind::Read);
        if (t.Status() != ERROR_SUCCESS)
            return t.Status();
        LONG e = CheckAlive(m_db, key.id);
        if (e != ERROR_SUCCESS)
            return e;
        // The index counts the subkeys in order of creation. Each call looks afresh, so deleting
        // the first of A, B, C moves B from index 1 to 0, and a caller that deletes while counting
        // up skips keys.
        Statement s = m_db.Query("SELECT name FROM keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        s.Bind(1, key.id);
        s.Bind(2, int64_t(index));
        int rc = s.Step();
        if (rc == SQLITE_DONE)
            return ERROR_NO_MORE_ITEMS;
        if (rc != SQLITE_ROW)
            return ErrorFromSqlite(rc);
        *name = s.Text(0);
        return ERROR_SUCCESS;
    });
}

LONG Store::EnumValue(const KeyRef &key, DWORD index, Value *value)
{
    return Locked(&key, [&]() -> LONG {
        Transaction t(m_db, Kind::Read);
        if (t.Status() != ERROR_SUCCESS)
            return t.Status();
        LONG e = CheckAlive(m_db, key.id);
        if (e != ERROR_SUCCESS)
            return e;
        // Ordered by row id like EnumKey. Setting an existing value updates its row in place, so
        // it keeps its position.
        Statement s =
            m_db.Query("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        s.Bind(1, key.id);
        s.Bind(2, int64_t(index));
        int rc = s.Step();
        if (rc == SQLITE_DONE)
            return ERROR_NO_MORE_ITEMS;
        if (rc != SQLITE_ROW)
            return ErrorFromSqlite(rc);
        ReadValueRow(s, value);
        return ERROR_SUCCESS;
    });
}

LONG Store::QueryInfo(const KeyRef &key, KeyInfo *info)
{
    return Locked(&key, [&]() -> LONG {
        // Both queries run in one transaction, so the counts of keys and values belong to the same
        // moment.
        Transaction t(m_db, Kind::Read);
        if (t.Status() != ERROR_SUCCESS)
            return t.Status();
        LONG e = CheckAlive(m_db, key.id);
        if (e != ERROR_SUCCESS)
            return e;
        {
            // MAX over no rows is NULL, which IFNULL turns into 0 for a key without subkeys. The
            // aggregate still returns a row then, so getting none is a failure.
            Statement s = m_db.Query("SELECT COUNT(*), IFNULL(MAX(length(name)), 0) FROM keys WHERE parent = ?1");
            s.Bind(1, key.id);
            int rc = s.Step();
            if (rc != SQLITE_ROW)
                return ErrorFromSqlite(rc);
            info->subKeys = ClampToDword(s.Int(0));
            // Names are blobs, so length counts bytes: a longest name of 12 bytes is 6 characters,
            // without a terminator.
            info->maxSubKeyLen = ClampToDword(s.Int(1) / int64_t(sizeof(WCHAR)));
        }
        Statement s = m_db.Query("SELECT COUNT(*), IFNULL(MAX(length(name)), 0), IFNULL(MAX(length(data)), 0)"
                                 " FROM vals WHERE key = ?1");
        s.Bind(1, key.id);
        int rc = s.Step();
        if (rc != SQLITE_ROW)
            return ErrorFromSqlite(rc);
        info->values = ClampToDword(s.Int(0));
        info->maxValueNameLen = ClampToDword(s.Int(1) / int64_t(sizeof(WCHAR)));
        // Data is reported in bytes, so this one is not divided.
        info->maxValueLen = ClampToDword(s.Int(2));
        return ERROR_SUCCESS;
    });
}

LONG Store::Flush(const KeyRef &key)
{
    return Locked(&key, [&]() -> LONG {
        {
            // The block ends the read transaction first, because SQLite refuses a checkpoint with
            // SQLITE_LOCKED while the connection has one open.
            Transaction t(m_db, Kind::Read);
            if (t.Status() != ERROR_SUCCESS)
                return t.Status();
            LONG e = CheckAlive(m_db, key.id);
            if (e != ERROR_SUCCESS)
                return e;
        }
        // Every write is already committed; this moves the log into the
        // database file and syncs it.
        int rc = sqlite3_wal_checkpoint_v2(m_db.Handle(), nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
        // If other connections keep the checkpoint from finishing within the busy timeout, the
        // caller gets ERROR_TIMEOUT. The data stays committed in the log.
        return ErrorFromSqlite(rc, true);
    });
}

LONG Store::ChangeCounter(ULONGLONG *counter)
{
    // No key is involved, so Attach skips the generation check. A single SELECT sees one state by
    // itself and needs no transaction.
    return Locked(nullptr, [&]() -> LONG {
        Statement s = m_db.Query("SELECT counter FROM changes WHERE id = 1");
        int rc = s.Step();
        // SQLITE_DONE would translate to ERROR_SUCCESS and leave counter unset. CreateSchema
        // inserts this row, so its absence is reported as a damaged database.
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? ERROR_BADDB : ErrorFromSqlite(rc);
        *counter = ULONGLONG(s.Int(0));
        return ERROR_SUCCESS;
    });
}

}  // namespace plat::reg
