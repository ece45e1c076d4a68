// The device's run table: which processes of the device are alive, and their
// top-level windows, so a process finds and reaches the windows of another.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/user.h"

namespace plat::devicedb {
class Database;
}

namespace plat::wm {
struct Window;
}

namespace plat::wm::run {

struct WindowRow {
    uint64_t hwnd = 0;
    uint32_t serial = 0;
    uint32_t pid = 0;
    DWORD thread = 0;
    std::u16string className;
    std::u16string title;
    bool visible = false;
    bool enabled = false;
    std::string socket;  // the owner's socket name inside the run folder; empty when it does not listen
};

// This process's serial on the current device, registered at first need.
uint32_t Serial();

// Adds or refreshes the row of one of this process's top-level windows.
void Publish(const Window &w);
// The same with the visibility the window is about to have.
void Publish(const Window &w, bool visible);
void Withdraw(HWND hwnd);

// Another live process's window; the rows of dead processes found on the way
// are purged.
bool Lookup(HWND hwnd, WindowRow *row);
// The first top-level window of another live process with that class
// (without case) and title (exact; null matches any).
HWND Find(LPCWSTR className, LPCWSTR title);
// Every top-level window of the other live processes, oldest first.
std::vector<HWND> OtherTopLevels();

// A registry watch of another process: the key and value names folded.
struct WatchRow {
    uint32_t serial = 0;
    std::u16string key;
    bool allValues = false;
    std::u16string value;
    std::string socket;
};

// Records one of this process's watches; its id, or 0 when the device has
// no run database.
int64_t AddWatch(uint32_t root, const std::u16string &foldedKey, const std::u16string *foldedValue);
void RemoveWatch(int64_t id);
// The watches other live processes hold on keys of that root.
std::vector<WatchRow> OtherWatches(uint32_t root);

// The run database, for the device tables kept beside the run table; null
// when the device has none. *keep holds it open while it is used, even if
// the device changes meanwhile.
devicedb::Database *Database(std::shared_ptr<const void> *keep);
// Where a file keeps which run database its tables were last made in.
struct TablesMade {
    std::mutex mutex;
    std::weak_ptr<const void> database;
};

// The run database of the current device with a file's own tables in it,
// held open while the object lives. The schema runs once per run database (a
// device switch brings a new one). Db() is null when the device has none or
// the schema failed.
class TablesSession {
public:
    TablesSession(const char *schema, TablesMade &made);
    devicedb::Database *Db() const { return m_db; }
    // Names the run database: it changes when the device does.
    const std::shared_ptr<const void> &Keep() const { return m_keep; }

private:
    std::shared_ptr<const void> m_keep;
    devicedb::Database *m_db = nullptr;
};

// Whether the process of that serial lives; a dead one's rows and socket
// are purged on the way.
bool ProcessAlive(uint32_t serial);
// The socket of another live process of that serial; false when it is gone
// or does not listen.
bool ProcessSocket(uint32_t serial, std::string *socket);

// Listens on this process's socket in the run folder (once per device);
// returns the listening descriptor, or -1. *keep, when given, keeps the
// descriptor open while it is used, even if the device changes meanwhile.
int Listener(std::shared_ptr<const void> *keep = nullptr);
// Connects to a socket of the run folder; -1 on failure.
int Connect(const std::string &name);

}  // namespace plat::wm::run
