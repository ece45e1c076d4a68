/*
 * Does the registry's row work in SQL on the tables keys, vals and changes. Keys form a tree
 * through their parent column; lookups match the folded name and hand back the stored one. Follow
 * walks a path down, NamesFromRoot climbs from a key to its root, and CreatePath goes on from
 * where Follow stopped. No function here begins or commits a transaction, so those made of several
 * statements are whole only through the caller's.
 */
#include "registry/Rows.h"

namespace plat::reg {

namespace {

// The position is the root's index and gives its row through RootRow, so the order must stay:
// databases already filled hold these names at those rows.
constexpr const char16_t *kRootNames[kRootCount] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER",
                                                    u"HKEY_LOCAL_MACHINE", u"HKEY_USERS"};

// A chain longer than this can only come from a damaged database.
constexpr int kMaxDepth = 4096;

// The values, then the keys, of the subtree of key ?1, the key included.
constexpr const char *kDeleteTreeValues = "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                                          " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                                          " DELETE FROM vals WHERE key IN tree";
constexpr const char *kDeleteTreeKeys = "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
                                        " SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id)"
                                        " DELETE FROM keys WHERE id IN tree";

// Runs a statement whose one parameter is a key row.
LONG RunOnKey(Database &db, const char *sql, int64_t id)
{
    Statement s = db.Query(sql);
    s.Bind(1, id);
    return s.Run();
}

// Inserts a key unless it exists (another writer may have made it in the
// meantime); either way answers its row.
LONG AddChild(Database &db, int64_t parent, const KeyName &name, int64_t *id, bool *created)
{
    {
        Statement s = db.Query("INSERT INTO keys(parent, name, folded) VALUES (?1, ?2, ?3)"
                               " ON CONFLICT(parent, folded) DO NOTHING RETURNING id");
        s.Bind(1, parent);
        s.Bind(2, name.name);
        s.Bind(3, name.folded);
        int rc = s.Step();
        // A conflict inserts nothing and returns no row, so a row here means the key is new and
        // SQLITE_DONE means it was already there.
        if (rc == SQLITE_ROW) {
            *id = s.Int(0);
            *created = true;
            return s.Run();
        }
        if (rc != SQLITE_DONE)
            return ErrorFromSqlite(rc, true);
    }
    std::u16string stored;
    *created = false;
    return FindChild(db, parent, name, id, &stored);
}

}  // namespace

// Rows start at 1 because 0 is the parent of the roots, which is how NamesFromRoot knows it has
// arrived. Root 2, HKEY_LOCAL_MACHINE, is row 3.
int64_t RootRow(int root)
{
    return root + 1;
}

std::u16string_view RootName(int root)
{
    return kRootNames[root];
}

LONG StepToRow(Statement &s, LONG missing, bool writing)
{
    int rc = s.Step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? missing : ErrorFromSqlite(rc, writing);
}

LONG CheckAlive(Database &db, int64_t id)
{
    Statement s = db.Query("SELECT 1 FROM keys WHERE id = ?1");
    s.Bind(1, id);
    return StepToRow(s, ERROR_KEY_DELETED);
}

LONG FindChild(Database &db, int64_t parent, const KeyName &name, int64_t *id, std::u16string *stored)
{
    Statement s = db.Query("SELECT id, name FROM keys WHERE parent = ?1 AND folded = ?2");
    s.Bind(1, parent);
    s.Bind(2, name.folded);
    LONG e = StepToRow(s, ERROR_FILE_NOT_FOUND);
    if (e != ERROR_SUCCESS)
        return e;
    *id = s.Int(0);
    *stored = s.Text(1);
    return ERROR_SUCCESS;
}

LONG Follow(Database &db, int64_t base, const std::vector<KeyName> &path, Walk *walk)
{
    // An empty path ends at base without a query, so base is not checked here. On a failure walk
    // keeps the deepest key reached: for A\B\C with only A present, id is A's row and Reached() is
    // 1, which is where CreatePath takes over.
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

LONG NamesFromRoot(Database &db, int64_t id, std::vector<std::u16string> *names)
{
    std::vector<std::u16string> upward;
    // Reads at most 4096 rows, the root's among them, so a key up to 4095 levels deep is resolved
    // and a loop of parents ends in ERROR_BADDB.
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Statement s = db.Query("SELECT parent, name FROM keys WHERE id = ?1");
        s.Bind(1, id);
        LONG e = StepToRow(s, ERROR_KEY_DELETED);
        if (e != ERROR_SUCCESS)
            return e;
        int64_t parent = s.Int(0);
        // Tested before the name is taken, which keeps the root's own name out; a root yields an
        // empty list. The names were gathered from the key upwards, hence the reversal.
        if (parent == 0) {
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

LONG BumpCounter(Database &db)
{
    // Runs in the writer's transaction, so the new count and the change it stands for become
    // visible together.
    Statement s = db.Query("UPDATE changes SET counter = counter + 1 WHERE id = 1");
    return s.Run();
}

LONG CreatePath(Database &db, int root, int64_t base, const std::vector<KeyName> &path,
                std::vector<std::u16string> *names, int64_t *id, bool *createdLast, std::vector<Change> *made)
{
    Walk walk;
    LONG e = Follow(db, base, path, &walk);
    if (e != ERROR_SUCCESS && e != ERROR_FILE_NOT_FOUND)
        return e;
    names->insert(names->end(), walk.names.begin(), walk.names.end());
    bool last = false;
    // With A present and A\B\C asked for, this starts at 1 and adds B, then C below it, reporting
    // two changes. When the whole path exists it does not run and last stays false.
    for (size_t i = walk.Reached(); i < path.size(); ++i) {
        e = AddChild(db, walk.id, path[i], &walk.id, &last);
        if (e != ERROR_SUCCESS)
            return e;
        names->push_back(path[i].name);
        if (last)
            made->push_back({root, JoinKeyPath(*names), false, {}});
    }
    *id = walk.id;
    *createdLast = last;
    return ERROR_SUCCESS;
}

LONG SeedKey(Database &db, int root, LPCWSTR keyPath, int64_t *key)
{
    std::vector<KeyName> components;
    LONG e = SplitKeyPath(keyPath, &components);
    if (e != ERROR_SUCCESS)
        return e;
    std::vector<std::u16string> names;
    std::vector<Change> made;
    bool created = false;
    return CreatePath(db, root, RootRow(root), components, &names, key, &created, &made);
}

LONG SeedValue(Database &db, int root, LPCWSTR keyPath, LPCWSTR valueName, DWORD type, std::span<const BYTE> data)
{
    int64_t key = 0;
    LONG e = SeedKey(db, root, keyPath, &key);
    if (e != ERROR_SUCCESS)
        return e;
    std::u16string stored;
    return PutValue(db, key, MakeValueName(valueName), type, data, &stored);
}

LONG DeleteTree(Database &db, int64_t id)
{
    // Values go first: they are found through the key rows, and once those are deleted nothing
    // leads to them.
    LONG e = RunOnKey(db, kDeleteTreeValues, id);
    return e != ERROR_SUCCESS ? e : RunOnKey(db, kDeleteTreeKeys, id);
}

LONG PutValue(Database &db, int64_t key, const KeyName &name, DWORD type, std::span<const BYTE> data,
              std::u16string *stored)
{
    // On a conflict only type and data change. The row keeps its name and its id, and so its place
    // in EnumValue's order. RETURNING gives the kept name either way, so getting no row is a
    // failure.
    Statement s = db.Query("INSERT INTO vals(key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
                           " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data"
                           " RETURNING name");
    s.Bind(1, key);
    s.Bind(2, name.name);
    s.Bind(3, name.folded);
    s.Bind(4, int64_t(type));
    s.Bind(5, data);
    int rc = s.Step();
    if (rc != SQLITE_ROW)
        return ErrorFromSqlite(rc, true);
    *stored = s.Text(0);
    return s.Run();
}

LONG RemoveValue(Database &db, int64_t key, const KeyName &name, std::u16string *stored)
{
    Statement s = db.Query("DELETE FROM vals WHERE key = ?1 AND folded = ?2 RETURNING name");
    s.Bind(1, key);
    s.Bind(2, name.folded);
    LONG e = StepToRow(s, ERROR_FILE_NOT_FOUND, true);
    if (e != ERROR_SUCCESS)
        return e;
    *stored = s.Text(0);
    return s.Run();
}

}  // namespace plat::reg
