#include "user/RunTable.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "internal/Device.h"
#include "internal/DeviceDb.h"
#include "internal/Utf.h"
#include "platform/kernel.h"
#include "user/WmState.h"

namespace plat::wm::run {

namespace {

using devicedb::Statement;

// The kernel's start time of a process (clock ticks since boot), 0 when it
// does not exist: with the pid it names one process even after pids wrap.
uint64_t StartTime(uint32_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return 0;
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Field 22 of the line; the text after ")" starts at field 3, the state.
    // A zombie has ended: only its parent has not reaped it yet.
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field) || (i == 3 && field == "Z"))
            return 0;
    return std::strtoull(field.c_str(), nullptr, 10);
}


constexpr const char *kSchema =
    "CREATE TABLE IF NOT EXISTS processes(serial INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER NOT NULL,"
    " start INTEGER NOT NULL, socket TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS windows(hwnd INTEGER PRIMARY KEY, serial INTEGER NOT NULL, thread INTEGER NOT NULL,"
    " class BLOB NOT NULL, title BLOB NOT NULL, visible INTEGER NOT NULL, enabled INTEGER NOT NULL);"
    // Registry watches: the key and value names folded, a null value for
    // every value of the key.
    "CREATE TABLE IF NOT EXISTS watches(id INTEGER PRIMARY KEY, serial INTEGER NOT NULL, root INTEGER NOT NULL,"
    " key BLOB NOT NULL, value BLOB);";

// The rows of one process: its windows, its watches and its own.
void RemoveRows(devicedb::Database &db, uint32_t serial)
{
    for (const char *sql : {"DELETE FROM windows WHERE serial = ?", "DELETE FROM watches WHERE serial = ?",
                            "DELETE FROM processes WHERE serial = ?"})
        db.Query(sql).Bind(1, serial).Run();
}

// This process on one device: the run folder, its database and the process's
// row there. A switch of device folder makes a new one.
class Registration {
public:
    explicit Registration(std::string root) : m_root(std::move(root))
    {
        std::string folder = m_root + "/run";
        mkdir(folder.c_str(), 0700);
        chmod(folder.c_str(), 0700);
        m_runFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        uint32_t pid = uint32_t(getpid());
        if (m_db.Open(folder + "/run.db") == ERROR_SUCCESS && m_db.Exec(kSchema) == SQLITE_OK &&
            m_db.Query("INSERT INTO processes(pid, start) VALUES(?, ?)").Bind(1, pid).Bind(2, StartTime(pid)).Run() ==
                ERROR_SUCCESS)
            m_serial = uint32_t(m_db.LastInsertId());
        else
            m_db.Close();
    }
    ~Registration()
    {
        RemoveRows(m_db, m_serial);
        if (m_listener >= 0) {
            close(m_listener);
            unlinkat(m_runFd, SocketName().c_str(), 0);
        }
        m_db.Close();
        if (m_runFd >= 0)
            close(m_runFd);
    }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;

    const std::string &Root() const { return m_root; }
    // A device without a usable run folder keeps its windows to this process.
    uint32_t Serial() const { return m_serial ? m_serial : 1; }
    // Closed when the device has no usable run database: its statements
    // then find nothing and fail to run.
    devicedb::Database &Db() { return m_db; }
    int RunFd() const { return m_runFd; }
    std::string SocketName() const
    {
        // Appended piece by piece: gcc 12 at -O3 takes a literal put before
        // a temporary string for an overflowing copy.
        std::string name = "p";
        name += std::to_string(m_serial);
        return name;
    }

    int Listen()
    {
        // The server thread and a thread creating a window both ask.
        std::lock_guard lock(m_listenMutex);
        if (m_listener >= 0 || !m_db.IsOpen())
            return m_listener;
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        std::string name = SocketName();
        unlinkat(m_runFd, name.c_str(), 0);
        sockaddr_un addr = Address(name);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
            if (fd >= 0)
                close(fd);
            return -1;
        }
        m_db.Query("UPDATE processes SET socket = ? WHERE serial = ?").BindUtf8(1, name).Bind(2, m_serial).Run();
        m_listener = fd;
        return fd;
    }

    // The run folder reached through our descriptor: the device path may
    // be longer than sun_path holds.
    sockaddr_un Address(const std::string &name) const
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = "/proc/self/fd/" + std::to_string(m_runFd) + "/" + name;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        return addr;
    }

private:
    std::string m_root;
    int m_runFd = -1;
    devicedb::Database m_db;
    uint32_t m_serial = 0;
    int m_listener = -1;
    std::mutex m_listenMutex;
};

struct Registrations {
    std::mutex mutex;
    std::shared_ptr<Registration> current;
};

std::shared_ptr<Registration> Current()
{
    // Never destroyed: the server thread and exiting threads still look here
    // while the process exits; a dead process's rows go when a lookup finds
    // them.
    static Registrations &all = *new Registrations;
    // The root is read under the lock: a thread that read it before a
    // switch of device and took the lock after another thread registered on
    // the new device would register again on the old one, and the next call
    // on the new device would register a third time under a new serial,
    // losing every window made under the one before.
    std::lock_guard lock(all.mutex);
    std::string root = DeviceRoot();
    if (!all.current || all.current->Root() != root)
        all.current = std::make_shared<Registration>(root);
    return all.current;
}

// A row whose process row is gone has pid 0, which kill() would take for
// our own process group.
bool Alive(uint32_t pid, uint64_t start)
{
    return pid != 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM) && StartTime(pid) == start;
}

// Removes a dead process's rows and socket; false when it lives.
bool PurgeIfDead(Registration &reg, uint32_t serial, uint32_t pid, uint64_t start, const std::string &socket)
{
    if (Alive(pid, start))
        return false;
    RemoveRows(reg.Db(), serial);
    if (!socket.empty() && socket.find('/') == std::string::npos)
        unlinkat(reg.RunFd(), socket.c_str(), 0);
    return true;
}

constexpr const char *kSelectWindows =
    "SELECT w.hwnd, w.serial, p.pid, w.thread, w.class, w.title, w.visible, w.enabled, p.socket, p.start"
    " FROM windows w LEFT JOIN processes p ON p.serial = w.serial";

WindowRow ReadRow(const Statement &q, uint64_t *start)
{
    WindowRow row;
    row.hwnd = uint64_t(q.Int(0));
    row.serial = uint32_t(q.Int(1));
    row.pid = uint32_t(q.Int(2));
    row.thread = DWORD(q.Int(3));
    row.className = q.Text(4);
    row.title = q.Text(5);
    row.visible = q.Int(6) != 0;
    row.enabled = q.Int(7) != 0;
    row.socket = q.Utf8(8);
    *start = uint64_t(q.Int(9));
    return row;
}

// Hands each row of another live process matching the query's parameters to
// take, until take says it has what it wanted; dead ones are purged once the
// statement is done. Whether take stopped the scan.
template <typename Binder, typename Take>
bool Scan(Registration &reg, const char *where, Binder bind, Take take)
{
    struct Dead {
        uint32_t serial, pid;
        uint64_t start;
        std::string socket;
    };
    std::vector<Dead> dead;
    bool stopped = false;
    {
        std::string sql = std::string(kSelectWindows) + where + " ORDER BY w.rowid";
        Statement q = reg.Db().Query(sql.c_str());
        bind(q);
        while (!stopped && q.Row()) {
            uint64_t start = 0;
            WindowRow row = ReadRow(q, &start);
            if (row.serial == reg.Serial())
                continue;
            if (!Alive(row.pid, start)) {
                dead.push_back({row.serial, row.pid, start, row.socket});
                continue;
            }
            stopped = take(std::move(row));
        }
    }
    for (auto &d : dead)
        PurgeIfDead(reg, d.serial, d.pid, d.start, d.socket);
    return stopped;
}

// The first row accept takes, into *out.
template <typename Binder, typename Accept>
bool ScanFirst(Registration &reg, const char *where, Binder bind, Accept accept, WindowRow *out)
{
    return Scan(reg, where, bind, [&](WindowRow row) {
        if (!accept(row))
            return false;
        *out = std::move(row);
        return true;
    });
}

}  // namespace

uint32_t Serial()
{
    return Current()->Serial();
}

void Publish(const Window &w)
{
    Publish(w, w.Visible());
}

void Publish(const Window &w, bool visible)
{
    auto reg = Current();
    reg->Db()
        .Query("INSERT OR REPLACE INTO windows(hwnd, serial, thread, class, title, visible, enabled)"
               " VALUES(?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, uintptr_t(w.hwnd))
        .Bind(2, reg->Serial())
        .Bind(3, w.thread)
        .Bind(4, std::u16string_view(w.cls->name))
        .Bind(5, std::u16string_view(w.text))
        .Bind(6, visible ? 1 : 0)
        .Bind(7, w.Enabled() ? 1 : 0)
        .Run();
}

void Withdraw(HWND hwnd)
{
    auto reg = Current();
    reg->Db().Query("DELETE FROM windows WHERE hwnd = ?").Bind(1, uintptr_t(hwnd)).Run();
}

bool Lookup(HWND hwnd, WindowRow *row)
{
    auto reg = Current();
    auto bind = [hwnd](Statement &q) { q.Bind(1, uintptr_t(hwnd)); };
    return ScanFirst(*reg, " WHERE w.hwnd = ?", bind, [](const WindowRow &) { return true; }, row);
}

HWND Find(LPCWSTR className, LPCWSTR title)
{
    auto reg = Current();
    std::u16string folded = className ? FoldCase(std::u16string_view(className)) : std::u16string();
    auto accept = [&](const WindowRow &row) {
        if (className && FoldCase(std::u16string_view(row.className)) != folded)
            return false;
        return !title || row.title == title;
    };
    WindowRow row;
    if (!ScanFirst(*reg, "", [](Statement &) {}, accept, &row))
        return nullptr;
    return HWND(uintptr_t(row.hwnd));
}

std::vector<HWND> OtherTopLevels()
{
    auto reg = Current();
    std::vector<HWND> windows;
    Scan(*reg, "", [](Statement &) {}, [&windows](WindowRow row) {
        windows.push_back(HWND(uintptr_t(row.hwnd)));
        return false;
    });
    return windows;
}

int64_t AddWatch(uint32_t root, const std::u16string &foldedKey, const std::u16string *foldedValue)
{
    auto reg = Current();
    // The id comes back with the row: other threads share the connection.
    Statement insert = reg->Db().Query("INSERT INTO watches(serial, root, key, value) VALUES(?, ?, ?, ?) RETURNING id");
    insert.Bind(1, reg->Serial()).Bind(2, root).Bind(3, std::u16string_view(foldedKey));
    if (foldedValue)
        insert.Bind(4, std::u16string_view(*foldedValue));
    else
        insert.BindNull(4);
    if (!insert.Row())
        return 0;
    int64_t id = insert.Int(0);
    return insert.Run() == ERROR_SUCCESS ? id : 0;
}

void RemoveWatch(int64_t id)
{
    auto reg = Current();
    reg->Db().Query("DELETE FROM watches WHERE id = ? AND serial = ?").Bind(1, id).Bind(2, reg->Serial()).Run();
}

std::vector<WatchRow> OtherWatches(uint32_t root)
{
    auto reg = Current();
    struct Found {
        WatchRow row;
        uint32_t pid;
        uint64_t start;
    };
    std::vector<Found> found;
    {
        Statement q = reg->Db().Query(
            "SELECT w.serial, w.key, w.value, p.socket, p.pid, p.start FROM watches w"
            " LEFT JOIN processes p ON p.serial = w.serial WHERE w.root = ? AND w.serial <> ? ORDER BY w.id");
        q.Bind(1, root).Bind(2, reg->Serial());
        while (q.Row()) {
            Found f;
            f.row.serial = uint32_t(q.Int(0));
            f.row.key = q.Text(1);
            f.row.allValues = q.IsNull(2);
            f.row.value = q.Text(2);
            f.row.socket = q.Utf8(3);
            f.pid = uint32_t(q.Int(4));
            f.start = uint64_t(q.Int(5));
            found.push_back(std::move(f));
        }
    }
    std::vector<WatchRow> live;
    for (Found &f : found)
        if (!PurgeIfDead(*reg, f.row.serial, f.pid, f.start, f.row.socket))
            live.push_back(std::move(f.row));
    return live;
}

TablesSession::TablesSession(const char *schema, TablesMade &made) : m_db(Database(&m_keep))
{
    if (!m_db)
        return;
    std::lock_guard lock(made.mutex);
    if (made.database.lock() == m_keep)
        return;
    if (m_db->Exec(schema) != SQLITE_OK) {
        m_db = nullptr;
        return;
    }
    made.database = m_keep;
}

devicedb::Database *Database(std::shared_ptr<const void> *keep)
{
    auto reg = Current();
    *keep = reg;
    return reg->Db().IsOpen() ? &reg->Db() : nullptr;
}

namespace {

// Whether another process of that serial lives, with its socket; a dead
// one's rows and socket are purged on the way.
bool OtherProcess(Registration &reg, uint32_t serial, std::string *socket)
{
    uint32_t pid = 0;
    uint64_t start = 0;
    {
        Statement q = reg.Db().Query("SELECT pid, start, socket FROM processes WHERE serial = ?");
        q.Bind(1, serial);
        if (!q.Row())
            return false;
        pid = uint32_t(q.Int(0));
        start = uint64_t(q.Int(1));
        *socket = q.Utf8(2);
    }
    return !PurgeIfDead(reg, serial, pid, start, *socket);
}

}  // namespace

bool ProcessAlive(uint32_t serial)
{
    auto reg = Current();
    if (serial == reg->Serial())
        return true;
    std::string socket;
    return OtherProcess(*reg, serial, &socket);
}

bool ProcessSocket(uint32_t serial, std::string *socket)
{
    auto reg = Current();
    socket->clear();
    if (serial == reg->Serial() || !OtherProcess(*reg, serial, socket))
        return false;
    return !socket->empty();
}

int Listener(std::shared_ptr<const void> *keep)
{
    auto reg = Current();
    if (keep)
        *keep = reg;
    return reg->Listen();
}

int Connect(const std::string &name)
{
    auto reg = Current();
    if (name.empty() || name.find('/') != std::string::npos || name.size() > 32)
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A peer whose backlog is full does not hold the caller up for long.
    timeval limit{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_un addr = reg->Address(name);
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace plat::wm::run
