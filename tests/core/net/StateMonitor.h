// The event hub of the process singleton built from the device's state, with
// its callbacks recorded, the phone's state written as the radio would, and
// a barrier that proves the notification thread has handed on everything
// written before it.
#pragma once

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "NetFixture.h"
#include "PhoneState.h"
#include "core/files/RegUtils.h"
#include "platform/comms.h"
#include "platform/connmgr.h"
#include "platform/regnotify.h"
#include "platform/user.h"

// One call of a hub callback.
struct HubCall {
    int event;
    int value;
    std::thread::id thread;
    bool operator==(const HubCall &other) const { return event == other.event && value == other.value; }
};

inline std::ostream &operator<<(std::ostream &out, const HubCall &call)
{
    return out << "event " << call.event << " value " << call.value;
}

// Every callback the hub made, for the test to take.
class HubCallLog {
public:
    static HubCallLog &Instance()
    {
        static HubCallLog log;
        return log;
    }

    template <int Event>
    static void Record(int *value)
    {
        std::lock_guard<std::mutex> hold(Instance().m_lock);
        Instance().m_calls.push_back({Event, *value, std::this_thread::get_id()});
    }

    std::vector<HubCall> Take()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::move(m_calls);
    }

private:
    std::mutex m_lock;
    std::vector<HubCall> m_calls;
};

// Tells when the notification thread reached a tick written after other changes.
class NotifyBarrier {
public:
    NotifyBarrier()
    {
        EXPECT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Barrier", u"Tick", &NotifyBarrier::Seen,
                                               0, nullptr, &m_notify));
    }
    ~NotifyBarrier() { RegistryCloseNotification(m_notify); }
    NotifyBarrier(const NotifyBarrier &) = delete;
    NotifyBarrier &operator=(const NotifyBarrier &) = delete;

    void Pass()
    {
        // Ticks rise across every barrier of the process: the last one seen
        // may be an earlier test's, which must not pass this one.
        DWORD tick = 0;
        {
            std::lock_guard<std::mutex> hold(Lock());
            tick = ++Written();
        }
        ASSERT_TRUE(Reg_WriteDword(u"Barrier", u"Tick", tick, FALSE, HKEY_LOCAL_MACHINE));
        std::unique_lock<std::mutex> lock(Lock());
        ASSERT_TRUE(Changed().wait_for(lock, std::chrono::seconds(5), [&] { return Last() >= tick; }))
            << "the barrier's notice never came";
    }

private:
    static std::mutex &Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::condition_variable &Changed()
    {
        static std::condition_variable changed;
        return changed;
    }
    static DWORD &Last()
    {
        static DWORD last = 0;
        return last;
    }
    static DWORD &Written()
    {
        static DWORD written = 0;
        return written;
    }
    static void Seen(HREGNOTIFY, DWORD, const PBYTE data, const UINT cbData)
    {
        DWORD tick = 0;
        if (data && cbData == sizeof tick)
            std::memcpy(&tick, data, sizeof tick);
        std::lock_guard<std::mutex> hold(Lock());
        Last() = tick;
        Changed().notify_all();
    }

    HREGNOTIFY m_notify = nullptr;
};

// Runs what the calling thread's windows were posted or timed.
inline void PumpHubMessages()
{
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

class StateMonitorTest : public NetTest {
protected:
    static constexpr DWORD kDelayMs = 3000;

    void SetUp() override
    {
        NetTest::SetUp();
        SetDword(SETTING_DWORD_MMS_EVENT_TIMEOUT, kDelayMs);
        HubCallLog::Instance().Take();
        m_barrier = std::make_unique<NotifyBarrier>();
    }

    void TearDown() override
    {
        DropMonitor();
        m_barrier.reset();
        Test_HideModule(nullptr);
        NetTest::TearDown();
    }

    // A hub made from the device's state, as the process's one hub.
    CEventHub &StartMonitor()
    {
        DropMonitor();
        m_monitor = std::make_unique<CEventHub>();
        QVR_Global::GetGlobal()->m_pEventHub = m_monitor.get();
        return *m_monitor;
    }

    void DropMonitor()
    {
        if (QVR_Global *global = QVR_Global::PeekGlobal())
            global->m_pEventHub = nullptr;
        m_monitor.reset();
    }

    static void SetAllCallbacks(CEventHub &hub)
    {
        ASSERT_TRUE(hub.SetCallback(EVENTHUB_ROAMING, &HubCallLog::Record<EVENTHUB_ROAMING>));
        ASSERT_TRUE(hub.SetCallback(EVENTHUB_VOICE_CALL, &HubCallLog::Record<EVENTHUB_VOICE_CALL>));
        ASSERT_TRUE(hub.SetCallback(EVENTHUB_CONNECTIONS, &HubCallLog::Record<EVENTHUB_CONNECTIONS>));
        ASSERT_TRUE(hub.SetCallback(EVENTHUB_RADIO, &HubCallLog::Record<EVENTHUB_RADIO>));
    }

    static void WritePhoneStatus(DWORD status)
    {
        ASSERT_TRUE(Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, status, FALSE, HKEY_LOCAL_MACHINE));
    }

    // Both counts, as the connection manager writes them.
    static void WriteConnectionCount(DWORD count)
    {
        ASSERT_TRUE(Reg_WriteDword(CONNECTIONS_STATE_KEY, CONNECTIONS_COUNT_VALUE, count, FALSE, HKEY_LOCAL_MACHINE));
        ASSERT_TRUE(Reg_WriteDword(CELLULAR_CONNECTIONS_KEY, CONNECTIONS_COUNT_VALUE, count, FALSE,
                                   HKEY_LOCAL_MACHINE));
    }

    static void SetConnections(LPCWSTR name, DWORD value)
    {
        ASSERT_TRUE(Reg_WriteDword(u"Platform\\Connections", name, value, FALSE, HKEY_LOCAL_MACHINE));
    }

    // A connection to the WAP destination, up once its second of clock went by.
    static HANDLE ConnectWap()
    {
        CONNMGR_CONNECTIONINFO request{};
        request.cbSize = sizeof request;
        request.dwParams = CONNMGR_PARAM_GUIDDESTNET;
        request.guidDestNet = CONNMGR_DEST_WAP;
        HANDLE connection = nullptr;
        EXPECT_EQ(ConnMgrEstablishConnection(&request, &connection), S_OK);
        Test_AdvanceClock(1000);
        DWORD status = 0;
        EXPECT_EQ(ConnMgrConnectionStatus(connection, &status), S_OK);
        EXPECT_EQ(status, CONNMGR_STATUS_CONNECTED);
        return connection;
    }

    // Everything written so far handed on to the hub's window and run.
    std::vector<HubCall> Settle()
    {
        m_barrier->Pass();
        PumpHubMessages();
        return HubCallLog::Instance().Take();
    }

    std::unique_ptr<CEventHub> m_monitor;
    std::unique_ptr<NotifyBarrier> m_barrier;
};
