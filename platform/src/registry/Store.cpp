/*
 * Serves the registry calls of all the process's threads from one SQLite connection. Reads and
 * writes go through Locked, which takes the lock, waits out another thread's batch and has Attach
 * open the current device's file and check the key. Writes gather their changes: outside a batch
 * these are reported as soon as the lock is released, inside one they collect in m_batchChanges
 * until EndBatch commits. The methods named Locked, apart from Locked itself, expect the lock to
 * be held.
 */
#include "registry/Store.h"

#include <limits>

#include "internal/Device.h"
#include "registry/ChangeHook.h"
#include "registry/Import.h"
#include "registry/PlatformClasses.h"
#include "registry/PlatformState.h"
#include "registry/Rows.h"

namespace plat::reg {

namespace {

using Kind = Transaction::Kind;

// Version 1: keys and values by row, names as UTF-16 blobs with a folded
// twin for comparison, rows never reused (AUTOINCREMENT) so that a handle
// to a deleted key cannot wake up on a newcomer.
constexpr const char *kKeysAndValues =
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
    "INSERT OR IGNORE INTO changes VALUES (1, 0);";

LONG AddRoots(Database &db)
{
    // The roots must be the first keys inserted: they take the fixed rows 1 to 4, and
    // AUTOINCREMENT then gives later keys higher ones, which DeleteKeyLocked relies on to
    // recognise a root.
    for (int root = 0; root < kRootCount; ++root) {
        Statement s = db.Query("INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES (?1, 0, ?2, ?3)");
        std::u16string name(RootName(root));
        s.Bind(1, RootRow(root));
        s.Bind(2, name);
        s.Bind(3, name);
        LONG e = s.Run();
        if (e != ERROR_SUCCESS)
            return e;
    }
    return ERROR_SUCCESS;
}

// What a new registry holds: the roots, then the platform's own classes and
// phone state, then the seed, which may still change them.
LONG FillNewRegistry(Database &db)
{
    LONG e = AddRoots(db);
    if (e == ERROR_SUCCESS)
        e = AddPlatformClasses(db);
    if (e == ERROR_SUCCESS)
        e = AddPlatformState(db);
    return e == ERROR_SUCCESS ? ApplySeed(db) : e;
}

constexpr devicedb::SchemaStep kSchema[] = {{1, kKeysAndValues, FillNewRegistry}};

DWORD ClampToDword(int64_t n)
{
    // Out-of-range numbers go to the nearest end: -1 gives 0, and 5000000000 gives 4294967295.
    if (n < 0)
        return 0;
    return n > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max() : DWORD(n);
}

void ReadValueRow(const Statement &s, Value *value)
{
    value->name = s.Text(0);
    value->type = DWORD(s.Int(1));
    std::span<const BYTE> bytes = s.Bytes(2);
    // Copied, because SQLite's column memory does not outlive the statement's current row.
    value->data.assign(bytes.begin(), bytes.end());
}

// The transaction began and the key's row is still there.
LONG KeyAlive(const Transaction &t, Database &db, int64_t id)
{
    return t.Status() != ERROR_SUCCESS ? t.Status() : CheckAlive(db, id);
}

// Steps a statement that lists a key's children in creation order to the
// child at index.
LONG StepToIndex(Statement &s, int64_t key, DWORD index)
{
    // The index counts from 0, so with three children 0 to 2 find a row and 3 answers
    // ERROR_NO_MORE_ITEMS.
    s.Bind(1, key);
    s.Bind(2, int64_t(index));
    return StepToRow(s, ERROR_NO_MORE_ITEMS);
}

// Ends a write: bumps the change counter when anything changed and commits;
// only what was committed is handed on to be reported.
LONG CommitWrite(Database &db, Transaction &t, std::vector<Change> made, std::vector<Change> *changes)
{
    // The counter is raised before the commit so that both belong to one transaction. It goes up
    // by one per write, however many changes made holds.
    LONG e = made.empty() ? ERROR_SUCCESS : BumpCounter(db);
    if (e == ERROR_SUCCESS)
        e = t.Commit();
    if (e == ERROR_SUCCESS)
        *changes = std::move(made);
    return e;
}

}  // namespace

KeyRef RootKey(int root)
{
    // Generation 0 passes Attach's check whichever database is open, so a root stays usable when
    // the device changes.
    return {root, RootRow(root), 0};
}

Store::Store() : m_volume(u"\\registry.db", [this] { return devicedb::UnmountVolume(m_lock, m_db, m_volume); })
{
}

Store &Store::Instance()
{
    // Never destroyed: threads of the process may still use the registry while it exits.
    static Store &store = *new Store;
    return store;
}

// Ends a batch its thread left open: a thread that goes away cannot commit.
class BatchGuard {
public:
    void Arm() { m_armed = true; }
    void Disarm() { m_armed = false; }
    ~BatchGuard()
    {
        // Runs on the leaving thread, so EndBatch still sees it as the owner; the rollback also
        // wakes the threads waiting for the batch. A thread with no open batch does not touch the
        // store here.
        if (m_armed)
            Store::Instance().EndBatch(false);
    }

private:
    bool m_armed = false;
};

thread_local BatchGuard t_batchGuard;

template <typename Work>
LONG Store::Locked(const KeyRef *key, Work work)
{
    // The mutex is not recursive, so work must not call a public method of the store; that is what
    // the Locked forms are for. The batch's owner passes the wait at once, others sleep with the
    // lock released. Attach comes after the wait because it may swap the database.
    std::unique_lock<std::mutex> guard(m_lock);
    m_batchEnded.wait(guard, [this] { return !m_batchOpen || InOwnBatch(); });
    LONG e = Attach(key);
    return e != ERROR_SUCCESS ? e : work();
}

template <typename Work>
LONG Store::ReadingLocked(const KeyRef &key, Work work)
{
    // One transaction spans the check and the work, so another process cannot delete the key
    // between the two.
    Transaction t(m_db, Kind::Read);
    LONG e = KeyAlive(t, m_db, key.id);
    return e != ERROR_SUCCESS ? e : work();
}

template <typename Work>
LONG Store::Reading(const KeyRef &key, Work work)
{
    return Locked(&key, [&]() -> LONG { return ReadingLocked(key, work); });
}

template <typename Work>
LONG Store::Writing(const KeyRef *key, Work work)
{
    std::vector<Change> changes;
    LONG e = Locked(key, [&]() -> LONG {
        LONG done = work(&changes);
        // Inside a batch nothing is committed yet, so nothing is told.
        if (InOwnBatch()) {
            // A failed work adds nothing here, since CommitWrite fills changes only after a
            // successful commit.
            m_batchChanges.insert(m_batchChanges.end(), changes.begin(), changes.end());
            changes.clear();
        }
        return done;
    });
    // Told once the lock is released, so the listener may use the registry.
    NotifyChanges(changes);
    return e;
}

LONG Store::BeginBatch()
{
    std::unique_lock<std::mutex> guard(m_lock);
    // Tested before the wait, which would otherwise never end: only this thread could close the
    // batch it waits for.
    if (InOwnBatch())
        return ERROR_BUSY;
    m_batchEnded.wait(guard, [this] { return !m_batchOpen; });
    LONG e = Attach(nullptr);
    if (e != ERROR_SUCCESS)
        return e;
    // IMMEDIATE takes SQLite's write lock now, so a clash with another process's writer shows here
    // and not at the batch's first write. The batch fields are set only after this succeeds, so a
    // failed start leaves no batch behind.
    int rc = m_db.Exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return ErrorFromSqlite(rc, true);
    m_batchOpen = true;
    m_batchOwner = std::this_thread::get_id();
    m_batchChanges.clear();
    t_batchGuard.Arm();
    return ERROR_SUCCESS;
}

LONG Store::EndBatch(bool commit)
{
    std::vector<Change> committed;
    LONG e = ERROR_SUCCESS;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!InOwnBatch())
            return ERROR_INVALID_FUNCTION;
        t_batchGuard.Disarm();
        int rc = m_db.Exec(commit ? "COMMIT" : "ROLLBACK");
        if (rc != SQLITE_OK) {
            e = ErrorFromSqlite(rc, true);
            // SQLite can leave the transaction open when COMMIT fails, for instance when the
            // database is busy. It is rolled back so that the connection can begin another; the
            // batch's changes are then dropped unreported.
            if (m_db.InTransaction())
                m_db.Exec("ROLLBACK");
        } else if (commit) {
            committed = std::move(m_batchChanges);
        }
        m_batchChanges.clear();
        m_batchOpen = false;
        m_batchOwner = {};
    }
    // Wakes all waiters, as both Locked and BeginBatch wait on this; those that find a new batch
    // open go back to sleep.
    m_batchEnded.notify_all();
    NotifyChanges(committed);
    return e;
}

LONG Store::Attach(const KeyRef *key)
{
    std::string path = DeviceFile("registry.db");
    if (!m_db.IsOpen() || path != m_path) {
        // Only another file makes the keys handed out stale; after an
        // unmount the same file comes back.
        bool sameFile = path == m_path;
        // Stays empty unless the open and the upgrade both succeed, so m_path only names a
        // database ready for use.
        m_path.clear();
        LONG e = m_db.Open(path);
        if (e == ERROR_SUCCESS)
            e = m_db.Upgrade(kSchema);
        if (e != ERROR_SUCCESS) {
            m_db.Close();
            return e;
        }
        m_path = path;
        if (!sameFile)
            ++m_generation;
        m_volume.SetMounted(true);
    }
    // The first open raises m_generation to 1, so a key handed out never carries the roots' 0. A
    // key of generation 1 is refused once another device's file has made it 2, even if its row
    // number exists there.
    if (key && key->generation != 0 && key->generation != m_generation)
        return ERROR_KEY_DELETED;
    return ERROR_SUCCESS;
}

LONG Store::OpenKey(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key)
{
    return Locked(&base, [&]() -> LONG { return FindKeyLocked(base, path, key); });
}

LONG Store::FindKeyLocked(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key)
{
    return ReadingLocked(base, [&]() -> LONG {
        Walk walk;
        LONG e = Follow(m_db, base.id, path, &walk);
        if (e == ERROR_SUCCESS)
            *key = {base.root, walk.id, m_generation};
        return e;
    });
}

LONG Store::CreateKey(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key, bool *created)
{
    return Writing(&base, [&](std::vector<Change> *changes) -> LONG {
        return CreateKeyLocked(base, path, key, created, changes);
    });
}

LONG Store::CreateKeyLocked(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key, bool *created,
                            std::vector<Change> *changes)
{
    // Most creates find the key already there and need no write lock.
    LONG e = FindKeyLocked(base, path, key);
    if (e == ERROR_SUCCESS) {
        *created = false;
        return ERROR_SUCCESS;
    }
    if (e != ERROR_FILE_NOT_FOUND)
        return e;
    // Another process may have written since the read above, so nothing found there is reused:
    // NamesFromRoot fails if base is gone, and CreatePath follows the path afresh. If the whole
    // path has appeared meanwhile, made is empty, the counter stays and created is false.
    Transaction t(m_db, Kind::Write);
    if (t.Status() != ERROR_SUCCESS)
        return t.Status();
    std::vector<std::u16string> names;
    e = NamesFromRoot(m_db, base.id, &names);
    int64_t id = 0;
    bool last = false;
    std::vector<Change> made;
    if (e == ERROR_SUCCESS)
        e = CreatePath(m_db, base.root, base.id, path, &names, &id, &last, &made);
    if (e == ERROR_SUCCESS)
        e = CommitWrite(m_db, t, std::move(made), changes);
    if (e != ERROR_SUCCESS)
        return e;
    *key = {base.root, id, m_generation};
    *created = last;
    return ERROR_SUCCESS;
}

LONG Store::DeleteKey(const KeyRef &base, const std::vector<KeyName> &path)
{
    return Writing(&base, [&](std::vector<Change> *changes) -> LONG { return DeleteKeyLocked(base, path, changes); });
}

LONG Store::DeleteKeyLocked(const KeyRef &base, const std::vector<KeyName> &path, std::vector<Change> *changes)
{
    Transaction t(m_db, Kind::Write);
    Walk walk;
    LONG e = KeyAlive(t, m_db, base.id);
    if (e == ERROR_SUCCESS)
        e = Follow(m_db, base.id, path, &walk);
    if (e != ERROR_SUCCESS)
        return e;
    // Rows 1 to 4 are the roots. An empty path with a root as base ends up here too.
    if (walk.id <= kRootCount)
        return ERROR_ACCESS_DENIED;
    std::u16string keyPath;
    // Read before the deletion, because the names come from the rows about to go.
    e = PathOf(m_db, walk.id, &keyPath);
    if (e == ERROR_SUCCESS)
        e = DeleteTree(m_db, walk.id);
    if (e != ERROR_SUCCESS)
        return e;
    // The whole subtree is reported as one change, at its top key.
    return CommitWrite(m_db, t, {{base.root, std::move(keyPath), false, {}}}, changes);
}

template <typename Row>
LONG Store::ChangeValue(const KeyRef &key, Row row)
{
    return Writing(&key, [&](std::vector<Change> *changes) -> LONG {
        Transaction t(m_db, Kind::Write);
        if (t.Status() != ERROR_SUCCESS)
            return t.Status();
        std::u16string keyPath;
        // Also serves as the check that the key still exists: a missing row gives
        // ERROR_KEY_DELETED before anything is written.
        LONG e = PathOf(m_db, key.id, &keyPath);
        std::u16string stored;
        if (e == ERROR_SUCCESS)
            e = row(&stored);
        if (e != ERROR_SUCCESS)
            return e;
        return CommitWrite(m_db, t, {{key.root, std::move(keyPath), true, std::move(stored)}}, changes);
    });
}

LONG Store::QueryValue(const KeyRef &key, const KeyName &name, Value *value)
{
    return Reading(key, [&]() -> LONG {
        Statement s = m_db.Query("SELECT name, type, data FROM vals WHERE key = ?1 AND folded = ?2");
        s.Bind(1, key.id);
        s.Bind(2, name.folded);
        LONG e = StepToRow(s, ERROR_FILE_NOT_FOUND);
        if (e == ERROR_SUCCESS)
            ReadValueRow(s, value);
        return e;
    });
}

LONG Store::SetValue(const KeyRef &key, const KeyName &name, DWORD type, std::span<const BYTE> data)
{
    return ChangeValue(key, [&](std::u16string *stored) { return PutValue(m_db, key.id, name, type, data, stored); });
}

LONG Store::DeleteValue(const KeyRef &key, const KeyName &name)
{
    return ChangeValue(key, [&](std::u16string *stored) { return RemoveValue(m_db, key.id, name, stored); });
}

LONG Store::EnumKey(const KeyRef &key, DWORD index, std::u16string *name)
{
    return Reading(key, [&]() -> LONG {
        // Row order is creation order. The index is a position, not an identity: with a, b and c,
        // deleting a moves b to index 0, so a caller deleting while it counts upwards would pass
        // over b.
        Statement s = m_db.Query("SELECT name FROM keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        LONG e = StepToIndex(s, key.id, index);
        if (e == ERROR_SUCCESS)
            *name = s.Text(0);
        return e;
    });
}

LONG Store::EnumValue(const KeyRef &key, DWORD index, Value *value)
{
    return Reading(key, [&]() -> LONG {
        Statement s =
            m_db.Query("SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        LONG e = StepToIndex(s, key.id, index);
        if (e == ERROR_SUCCESS)
            ReadValueRow(s, value);
        return e;
    });
}

LONG Store::QueryInfo(const KeyRef &key, KeyInfo *info)
{
    return Reading(key, [&]() -> LONG {
        {
            // length() of a blob counts bytes, so a UTF-16 name of ten bytes is five characters.
            // MAX over no rows is NULL, hence IFNULL; COUNT yields a row even for a key without
            // children, so no row means an error.
            Statement s = m_db.Query("SELECT COUNT(*), IFNULL(MAX(length(name)), 0) FROM keys WHERE parent = ?1");
            s.Bind(1, key.id);
            int rc = s.Step();
            if (rc != SQLITE_ROW)
                return ErrorFromSqlite(rc);
            info->subKeys = ClampToDword(s.Int(0));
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
        info->maxValueLen = ClampToDword(s.Int(2));
        return ERROR_SUCCESS;
    });
}

LONG Store::Flush(const KeyRef &key)
{
    return Locked(&key, [&]() -> LONG {
        // Empty work: this only checks that the key is there, and its transaction is over before
        // the flush.
        LONG e = ReadingLocked(key, []() -> LONG { return ERROR_SUCCESS; });
        // Within a batch there is nothing committed to flush yet.
        if (e != ERROR_SUCCESS || InOwnBatch())
            return e;
        return m_db.Flush();
    });
}

LONG Store::Import(const RegFile &file)
{
    return Writing(nullptr, [&](std::vector<Change> *changes) -> LONG {
        Transaction t(m_db, Kind::Write);
        if (t.Status() != ERROR_SUCCESS)
            return t.Status();
        std::vector<Change> made;
        LONG e = ApplyRegFile(m_db, file, &made);
        // An error returns before the commit and leaves changes empty, so a file that fails
        // halfway is not reported.
        return e != ERROR_SUCCESS ? e : CommitWrite(m_db, t, std::move(made), changes);
    });
}

LONG Store::ChangeCounter(ULONGLONG *counter)
{
    return Locked(nullptr, [&]() -> LONG {
        // A single statement needs no transaction of its own. The row is put in with the schema,
        // so its absence means a damaged database. Inside its own batch a thread sees the count
        // with its uncommitted writes.
        Statement s = m_db.Query("SELECT counter FROM changes WHERE id = 1");
        LONG e = StepToRow(s, ERROR_BADDB);
        if (e == ERROR_SUCCESS)
            *counter = ULONGLONG(s.Int(0));
        return e;
    });
}

}  // namespace plat::reg
