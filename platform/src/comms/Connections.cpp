#include "comms/Connections.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/Clock.h"
#include "internal/Device.h"
#include "internal/HostDeadlines.h"
#include "internal/KObject.h"
#include "platform/comms.h"
#include "platform/holders.h"
#include "platform/user.h"

namespace plat::comms {

namespace {

constexpr uint64_t kNoDeadline = UINT64_MAX;

bool IsEnded(DWORD status)
{
    return status == CONNMGR_STATUS_DISCONNECTED || IsFailureStatus(status);
}

// The statuses a connection can be moved to.
bool IsDefinedStatus(DWORD status)
{
    return status == CONNMGR_STATUS_CONNECTED || status == CONNMGR_STATUS_SUSPENDED || IsEnded(status) ||
           (status >= CONNMGR_STATUS_WAITINGCONNECTION && status <= 0x4F);
}

// Adds delta to both connection counts of the device, through the registry
// so that whoever watches them hears of it.
void AddToCounts(LONG delta)
{
    for (LPCWSTR path : {CONNECTIONS_STATE_KEY, CELLULAR_CONNECTIONS_KEY}) {
        RegKeyHandle key;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr) !=
            ERROR_SUCCESS)
            continue;
        DWORD count = 0;
        DWORD type = 0;
        DWORD size = sizeof count;
        if (RegQueryValueExW(key.Get(), CONNECTIONS_COUNT_VALUE, nullptr, &type, reinterpret_cast<BYTE *>(&count),
                             &size) != ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof count)
            count = 0;
        count = delta < 0 && count < DWORD(-delta) ? 0 : count + DWORD(delta);
        RegSetValueExW(key.Get(), CONNECTIONS_COUNT_VALUE, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count),
                       sizeof count);
    }
}

class Connection : public Waitable {
public:
    Connection(const CONNMGR_CONNECTIONINFO &info, std::string device)
        : Waitable(KType::Other), m_info(info), m_device(std::move(device))
    {
    }

    const CONNMGR_CONNECTIONINFO &Info() const { return m_info; }
    bool IsProbe() const { return m_info.bDisabled != 0; }
    // The device folder it was made on: a test that switched devices leaves
    // its connections behind, and they must not count on the next device.
    const std::string &Device() const { return m_device; }

    bool IsSignalled() const override { return m_signalled; }
    void Acquire() override { m_signalled = false; }
    void Signal()
    {
        DispatcherLock lock;
        m_signalled = true;
        lock.Satisfy();
    }
    void OnClose() override;

    // Under the manager's lock.
    struct State {
        DWORD status = 0;
        uint64_t due = kNoDeadline;  // when the outcome comes
        DWORD outcome = 0;
    } state;

    bool Counts() const { return !IsProbe() && state.status == CONNMGR_STATUS_CONNECTED; }

private:
    const CONNMGR_CONNECTIONINFO m_info;
    const std::string m_device;
    bool m_signalled = false;  // under the dispatcher lock
};

// Every status change runs under one lock, so the counts, the signal and the
// post of one change are never overtaken by the next.
class Manager {
public:
    static Manager &Get()
    {
        // Never destroyed: the timer thread and clock listener outlive any owner.
        static Manager &manager = *new Manager;
        return manager;
    }

    HANDLE Open(const CONNMGR_CONNECTIONINFO &info, const ConnMgrScript &script)
    {
        auto *connection = new Connection(info, DeviceRoot());
        HANDLE handle = HandleFromObject(connection);
        std::lock_guard lock(m_mutex);
        if (connection->IsProbe()) {
            Change(*connection, ProbeAnswer(info.guidDestNet, script));
            return handle;
        }
        connection->AddRef();
        m_open.emplace_back(connection);
        Change(*connection, CONNMGR_STATUS_WAITINGCONNECTION);
        DWORD outcome = script.path ? script.outcome : CONNMGR_STATUS_NOPATHTODESTINATION;
        if (script.delay == 0) {
            Change(*connection, outcome);
            return handle;
        }
        connection->state.due = ClockTicks() + script.delay;
        connection->state.outcome = outcome;
        StartHostTimer();
        m_cv.notify_all();
        return handle;
    }

    DWORD Status(const Connection &connection)
    {
        std::lock_guard lock(m_mutex);
        return connection.state.status;
    }

    // The handle is being closed: the connection ends without a status change.
    void End(Connection &connection)
    {
        std::lock_guard lock(m_mutex);
        if (connection.Counts() && connection.Device() == DeviceRoot())
            AddToCounts(-1);
        connection.state.due = kNoDeadline;
        auto it = std::find_if(m_open.begin(), m_open.end(), [&](const KRef<Connection> &open) {
            return open.get() == &connection;
        });
        if (it != m_open.end())
            m_open.erase(it);
    }

    DWORD Move(const GUID *destination, DWORD status)
    {
        if (!IsDefinedStatus(status))
            return 0;
        std::lock_guard lock(m_mutex);
        std::string device = DeviceRoot();
        DWORD moved = 0;
        for (KRef<Connection> &open : m_open) {
            Connection &connection = *open;
            if (connection.Device() != device || IsEnded(connection.state.status))
                continue;
            if (destination && connection.Info().guidDestNet != *destination)
                continue;
            connection.state.due = kNoDeadline;
            if (connection.state.status != status) {
                Change(connection, status);
                ++moved;
            }
        }
        return moved;
    }

private:
    Manager()
    {
        // A driven clock brings outcomes on the advancing thread, so a test
        // sees them as soon as its advance returns.
        AddClockListener([this](uint64_t ticks) {
            std::lock_guard lock(m_mutex);
            if (ClockDriven())
                FireDue(ticks);
            m_cv.notify_all();
        });
    }

    // Under m_mutex.
    void Change(Connection &connection, DWORD status)
    {
        bool counted = connection.Counts();
        connection.state.status = status;
        if (connection.Counts() != counted)
            AddToCounts(counted ? -1 : 1);
        connection.Signal();
        const CONNMGR_CONNECTIONINFO &info = connection.Info();
        if (info.hWnd)
            PostMessageW(info.hWnd, info.uMsg, status, info.lParam);
    }

    // Under m_mutex.
    DWORD ProbeAnswer(REFGUID destination, const ConnMgrScript &script) const
    {
        std::string device = DeviceRoot();
        for (const KRef<Connection> &open : m_open) {
            if (open->Device() == device && open->Counts() && open->Info().guidDestNet == destination)
                return CONNMGR_STATUS_CONNECTED;
        }
        if (script.path && script.probeReady)
            return CONNMGR_STATUS_CONNECTIONDISABLED;
        return CONNMGR_STATUS_NOPATHTODESTINATION;
    }

    // Under m_mutex. Deadlines of connections left on another device lapse.
    void FireDue(uint64_t now)
    {
        std::string device = DeviceRoot();
        for (KRef<Connection> &open : m_open) {
            Connection &connection = *open;
            if (connection.state.due > now)
                continue;
            connection.state.due = kNoDeadline;
            if (connection.Device() == device)
                Change(connection, connection.state.outcome);
        }
    }

    // Under m_mutex.
    uint64_t NextDue() const
    {
        uint64_t next = kNoDeadline;
        for (const KRef<Connection> &open : m_open)
            next = std::min(next, open->state.due);
        return next;
    }

    // Under m_mutex. The host clock has no one to advance it: a thread of
    // its own waits for each deadline.
    void StartHostTimer()
    {
        if (m_timerRunning)
            return;
        m_timerRunning = true;
        std::thread([this] { RunHostTimer(); }).detach();
    }

    void RunHostTimer()
    {
        std::unique_lock lock(m_mutex);
        WaitForHostDeadlines(lock, m_cv, {ClockTicks, 1}, [this] { return NextDue(); },
                             [this](uint64_t now) { FireDue(now); });
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<KRef<Connection>> m_open;  // requests not yet released
    bool m_timerRunning = false;
};

void Connection::OnClose()
{
    Manager::Get().End(*this);
}

KRef<Connection> ConnectionFromHandle(HANDLE handle)
{
    KRef<KObject> object(ObjectFromHandle(handle, KType::Other));
    auto *connection = dynamic_cast<Connection *>(object.get());
    if (!connection)
        return KRef<Connection>();
    connection->AddRef();
    return KRef<Connection>(connection);
}

}  // namespace

HANDLE OpenConnection(const CONNMGR_CONNECTIONINFO &info, const ConnMgrScript &script)
{
    return Manager::Get().Open(info, script);
}

bool ConnectionStatus(HANDLE handle, DWORD *status)
{
    KRef<Connection> connection = ConnectionFromHandle(handle);
    if (!connection)
        return false;
    *status = Manager::Get().Status(*connection);
    return true;
}

bool ConnectionRequest(HANDLE handle, CONNMGR_CONNECTIONINFO *info)
{
    KRef<Connection> connection = ConnectionFromHandle(handle);
    if (!connection)
        return false;
    *info = connection->Info();
    return true;
}

DWORD MoveConnections(const GUID *destination, DWORD status)
{
    return Manager::Get().Move(destination, status);
}

}  // namespace plat::comms
