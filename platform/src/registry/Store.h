// The device's registry database: keys and values as rows, read through on
// every call so that what any process of the device wrote is seen at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <span>
#include <string>
#include <vector>

#include "dbvol/DbVolumes.h"
#include "internal/DeviceDb.h"
#include "platform/registry.h"
#include "registry/KeyPath.h"
#include "registry/RegFile.h"

namespace plat::reg {

// The registry's rows live in a device database.
using devicedb::Database;
using devicedb::ErrorFromSqlite;
using devicedb::Statement;
using devicedb::Transaction;

constexpr int kRootCount = 4;

// A key as a handle holds it. Key rows are never renumbered, so a row that
// is gone means the key was deleted, whoever deleted it.
struct KeyRef {
    int root = 0;             // index of the predefined root, 0..3
    int64_t id = 0;           // row of the key
    uint64_t generation = 0;  // which database the row belongs to; 0 for the roots
};

KeyRef RootKey(int root);

// A committed write, as the change hook reports it.
struct Change {
    int root;
    std::u16string keyPath;
    bool isValue;
    std::u16string valueName;
};

struct KeyInfo {
    DWORD subKeys = 0;
    DWORD maxSubKeyLen = 0;     // characters
    DWORD values = 0;
    DWORD maxValueNameLen = 0;  // characters
    DWORD maxValueLen = 0;      // bytes
};

struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

class Store {
public:
    static Store &Instance();

    LONG OpenKey(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key);
    LONG CreateKey(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key, bool *created);
    LONG DeleteKey(const KeyRef &base, const std::vector<KeyName> &path);

    LONG QueryValue(const KeyRef &key, const KeyName &name, Value *value);
    LONG SetValue(const KeyRef &key, const KeyName &name, DWORD type, std::span<const BYTE> data);
    LONG DeleteValue(const KeyRef &key, const KeyName &name);

    LONG EnumKey(const KeyRef &key, DWORD index, std::u16string *name);
    LONG EnumValue(const KeyRef &key, DWORD index, Value *value);
    LONG QueryInfo(const KeyRef &key, KeyInfo *info);

    // Writes a whole export file in one transaction: all of it or nothing.
    LONG Import(const RegFile &file);

    LONG Flush(const KeyRef &key);
    LONG ChangeCounter(ULONGLONG *counter);

    // The calling thread's writes until EndBatch are one transaction of the
    // device. Other threads of the process wait for its end; other processes
    // see the registry as it was until the commit. ERROR_BUSY when this
    // thread already has one open.
    LONG BeginBatch();
    // Commits or rolls back the thread's batch and only then reports what it
    // wrote; ERROR_INVALID_FUNCTION when the thread has none.
    LONG EndBatch(bool commit);

private:
    Store();

    template <typename Work>
    LONG Locked(const KeyRef *key, Work work);
    // Runs work in a read transaction once the key is known to be there;
    // the Locked form expects the lock already held.
    template <typename Work>
    LONG Reading(const KeyRef &key, Work work);
    template <typename Work>
    LONG ReadingLocked(const KeyRef &key, Work work);
    // Runs work(changes) under the lock, then reports what it committed.
    template <typename Work>
    LONG Writing(const KeyRef *key, Work work);
    // Opens the current device's database when the device changed, and
    // refuses a key of a database no longer in use.
    LONG Attach(const KeyRef *key);

    LONG FindKeyLocked(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key);
    LONG CreateKeyLocked(const KeyRef &base, const std::vector<KeyName> &path, KeyRef *key, bool *created,
                         std::vector<Change> *changes);
    LONG DeleteKeyLocked(const KeyRef &base, const std::vector<KeyName> &path, std::vector<Change> *changes);
    // Writes or removes one value of a key with row(&storedName).
    template <typename Row>
    LONG ChangeValue(const KeyRef &key, Row row);

    bool InOwnBatch() const { return m_batchOpen && m_batchOwner == std::this_thread::get_id(); }

    std::mutex m_lock;
    std::condition_variable m_batchEnded;
    bool m_batchOpen = false;
    std::thread::id m_batchOwner;
    std::vector<Change> m_batchChanges;
    Database m_db;
    std::string m_path;
    uint64_t m_generation = 0;
    // Unmounting flushes and closes; the next call opens the same file again
    // and the keys handed out stay good.
    kernel::DbVolume m_volume;
};

}  // namespace plat::reg
