// Row work on the registry database, always inside a transaction the caller
// holds: finding, adding and removing keys and values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "registry/KeyPath.h"
#include "internal/DeviceDb.h"
#include "registry/Store.h"

namespace plat::reg {

// Row of a predefined root, and the name it is stored under.
int64_t RootRow(int root);
std::u16string_view RootName(int root);

// Steps a statement to the one row it looks for: ERROR_SUCCESS with the row,
// missing when there is none, else the code of the failure.
LONG StepToRow(Statement &s, LONG missing, bool writing = false);

// ERROR_KEY_DELETED when the key row is gone.
LONG CheckAlive(Database &db, int64_t id);

// The child row and its stored name; ERROR_FILE_NOT_FOUND when absent.
LONG FindChild(Database &db, int64_t parent, const KeyName &name, int64_t *id, std::u16string *stored);

// How far a path leads from a key: the last row reached and the stored
// names on the way.
struct Walk {
    int64_t id;
    std::vector<std::u16string> names;

    size_t Reached() const { return names.size(); }
};

// ERROR_FILE_NOT_FOUND when the walk stopped short.
LONG Follow(Database &db, int64_t base, const std::vector<KeyName> &path, Walk *walk);

// Names from the root down to the key (the root itself not included).
LONG NamesFromRoot(Database &db, int64_t id, std::vector<std::u16string> *names);
LONG PathOf(Database &db, int64_t id, std::u16string *path);

LONG BumpCounter(Database &db);

// Follows a path from a key, adding the keys that are missing. names holds
// the names from the root to base on entry and the whole path on return;
// each key added is reported in made, and createdLast tells whether the
// last one was new.
LONG CreatePath(Database &db, int root, int64_t base, const std::vector<KeyName> &path,
                std::vector<std::u16string> *names, int64_t *id, bool *createdLast, std::vector<Change> *made);

// Makes the keys of a path from a root that are missing, while a new
// registry is made: nobody is told. key receives the last one's row.
LONG SeedKey(Database &db, int root, LPCWSTR keyPath, int64_t *key);
// Writes a value at a path from a root, making the keys on the way, while a
// new registry is made: nobody is told.
LONG SeedValue(Database &db, int root, LPCWSTR keyPath, LPCWSTR valueName, DWORD type, std::span<const BYTE> data);

// Removes a key with its subkeys and values.
LONG DeleteTree(Database &db, int64_t id);

// Writes a value, keeping the letter case its name was created with, which
// comes back in stored.
LONG PutValue(Database &db, int64_t key, const KeyName &name, DWORD type, std::span<const BYTE> data,
              std::u16string *stored);
// ERROR_FILE_NOT_FOUND when the key has no such value.
LONG RemoveValue(Database &db, int64_t key, const KeyName &name, std::u16string *stored);

}  // namespace plat::reg
