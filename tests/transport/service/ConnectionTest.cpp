// The data connection over the platform's connection manager, on a driven
// clock, with a stand-in transport window recording the status and
// connection-manager messages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "RecordingWindow.h"
#include "platform/comms.h"
#include "platform/connmgr.h"
#include "platform/testing.h"
#include "support/TestDevice.h"
#include "transport/service/Connection.h"

namespace {

// Drives a transport connection through connecting, loss, refusal, destination lookup and
// teardown, with the connection manager's answers scripted in the registry. The fixture starts a
// request, moves the driven clock past its delay, and polls in real time while the window's
// messages are sorted into two vectors that the tests compare. The request must be seen waiting
// before the clock moves, and a test that starts another round clears the vectors it compares in
// full. SYSTEMTIME holds the weekday third, so here 2 is Tuesday and 10 is the day of the month.
constexpr SYSTEMTIME kConnectionStart = {2026, 3, 2, 10, 14, 25, 30, 0};

// Creates the script key if it is absent, so a test may call this before anything else has touched
// it. A failed assertion leaves only this helper; the calling test runs on.
void SetConnMgrScript(LPCWSTR name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, CONNMGR_SCRIPT_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
    RegCloseKey(key);
}

// A missing key gives 0, and so does a missing value, because the result starts at 0 and the
// query's return code is not looked at.
DWORD ConnectionCount()
{
    HKEY key = nullptr;
    DWORD value = 0, size = sizeof value;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CONNECTIONS_STATE_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    RegQueryValueExW(key, CONNECTIONS_COUNT_VALUE, nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size);
    RegCloseKey(key);
    return value;
}

class ConnectionTest : public DeviceTest {
protected:
    void SetUp() override { Test_DriveClock(kConnectionStart); }
    // The connection goes while the driven clock and the window it was given are still in place;
    // only then does the host clock return.
    void TearDown() override
    {
        connection.reset();
        Test_UseHostClock();
    }

    // Only starts the request; the caller still has to pass the delay. A connection already held
    // is destroyed after the new one has been built, so a test that needs the old one gone first
    // resets it itself.
    void Connect()
    {
        connection = std::make_unique<CTransportConnection>(window.Handle(), WM_MMS_CONNECTION_STATUS,
                                                            WM_MMS_CONNECTION_STATE);
        ASSERT_EQ(connection->ConnectByGuid(CONNMGR_DEST_WAP, FALSE), S_OK);
    }

    // Waits (real time) until the condition holds, taking what the window got
    // meanwhile.
    template <class Condition>
    bool Until(Condition condition)
    {
        // The steady clock is not the driven one, so a condition that never comes true ends in a
        // failure after five real seconds.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            // Conditions often read the two vectors, which grow only here, so without this call
            // they would never see a new message.
            Collect();
            Sleep(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A condition on Status() can come true before its messages were taken. This last pass
        // lets a test compare the vectors straight after the wait.
        Collect();
        return true;
    }

    void Collect()
    {
        // The outcome of a status message is in its lParam, the connection manager's status in its
        // wParam. Whatever is not a status message lands in the second vector.
        for (const RecordedMessage &m : window.Take())
            (m.msg == WM_MMS_CONNECTION_STATUS ? statusPosts : connMgrPosts).push_back(m.msg == WM_MMS_CONNECTION_STATUS
                                                                                          ? m.lParam
                                                                                          : LPARAM(m.wParam));
    }

    bool Connected()
    {
        // Reads the object's own status, not the messages, so the connected post may still be on
        // its way when this returns true.
        return Until([&] { return connection->Status() == CONNMGR_STATUS_CONNECTED; });
    }

    // Lets the request's delay pass once the thread's request waits; an
    // advance before the request would be lost on it.
    bool PassTheDelay(CConnection &c)
    {
        if (!Until([&] { return c.Status() == CONNMGR_STATUS_WAITINGCONNECTION; }))
            return false;
        Test_AdvanceClock(1000);
        return true;
    }

    // Declared before the connection, so it is destroyed after it.
    RecordingWindow window;
    std::unique_ptr<CConnection> connection;
    std::vector<LPARAM> statusPosts;   // lParam of each WM_MMS_CONNECTION_STATUS
    std::vector<LPARAM> connMgrPosts;  // the status of each WM_MMS_CONNECTION_STATE
};

TEST_F(ConnectionTest, ARequestConnectsAndASecondOnlyRepeatsTheConnectedStatus)
{
    Connect();
    ASSERT_TRUE(Until([&] { return !connMgrPosts.empty(); }));
    EXPECT_EQ(connMgrPosts.front(), LPARAM(CONNMGR_STATUS_WAITINGCONNECTION));
    ASSERT_TRUE(PassTheDelay(*connection));
    ASSERT_TRUE(Connected());
    ASSERT_TRUE(Until([&] { return statusPosts.size() == 1; }));
    EXPECT_EQ(statusPosts, std::vector<LPARAM>{0});
    EXPECT_EQ(connMgrPosts.back(), LPARAM(CONNMGR_STATUS_CONNECTED));
    EXPECT_EQ(ConnectionCount(), 1u);

    // The test moves no clock here, so the 500 ms must pass inside the call itself. The unsigned
    // subtraction stays right even if the tick count wraps.
    const DWORD before = GetTickCount();
    EXPECT_EQ(connection->ConnectByName(u"WAP Network", FALSE), S_OK);
    EXPECT_GE(GetTickCount() - before, 500u);
    ASSERT_TRUE(Until([&] { return statusPosts.size() == 2; }));
    EXPECT_EQ(statusPosts.back(), 0);
    // Counts the journal's requests over both calls; a total of 1 shows that the second call
    // reused the live connection.
    size_t requests = 0;
    for (const TEST_CONNMGR_CALL &call : Test_ReadConnMgrJournal())
        requests += call.call == "request";
    EXPECT_EQ(requests, 1u);

    // Stopping releases the connection; the thread ends and a new request is
    // taken.
    EXPECT_EQ(connection->Stop(), S_OK);
    // These checks follow without a wait, so Stop must have released the connection by the time it
    // returns.
    EXPECT_EQ(connection->Status(), CONNMGR_STATUS_DISCONNECTED);
    EXPECT_TRUE(connection->IsReady());
    EXPECT_EQ(ConnectionCount(), 0u);
    EXPECT_EQ(connection->ConnectByGuid(CONNMGR_DEST_WAP, FALSE), S_OK);
    ASSERT_TRUE(PassTheDelay(*connection));
    EXPECT_TRUE(Connected());
}

TEST_F(ConnectionTest, StatusChangesReachTheWindowAsItsThreeOutcomes)
{
    // Each row lists every status post of its round. A drop gives 0 then 1, a failure 0 then 2,
    // and waiting for a resource adds nothing and leaves the connection running.
    const struct {
        const char *name;
        DWORD status;
        std::vector<LPARAM> posts;  // after the connected 0
        bool ends;
    } cases[] = {
        {"dropped", CONNMGR_STATUS_DISCONNECTED, {0, 1}, true},
        {"failed", 0x25, {0, 2}, true},
        {"waiting for a resource", CONNMGR_STATUS_WAITINGFORRESOURCE, {0}, false},
    };
    for (const auto &c : cases) {
        statusPosts.clear();
        Connect();
        ASSERT_TRUE(PassTheDelay(*connection)) << c.name;
        ASSERT_TRUE(Connected()) << c.name;
        ASSERT_EQ(Test_ConnMgrSetStatus(&CONNMGR_DEST_WAP, c.status), 1u) << c.name;
        // Both ending rows settle at the disconnected status, so 0x25 is not kept there; only the
        // posts and WasDisconnected() tell a failure from a drop.
        if (c.ends)
            EXPECT_TRUE(Until([&] { return connection->Status() == CONNMGR_STATUS_DISCONNECTED; })) << c.name;
        else
            EXPECT_TRUE(Until([&] { return connection->Status() == c.status; })) << c.name;
        EXPECT_EQ(statusPosts, c.posts) << c.name;
        EXPECT_EQ(connection->WasDisconnected(), c.status == CONNMGR_STATUS_DISCONNECTED) << c.name;
        // The connection manager signals the handle before it posts.
        EXPECT_TRUE(Until([&] { return connMgrPosts.back() == LPARAM(c.status); })) << c.name;
        // Released before the next round, since Connect would otherwise build the new connection
        // while this one still lives.
        connection.reset();
    }
}

TEST_F(ConnectionTest, ARefusedOrFailingRequestPostsAFailure)
{
    SetConnMgrScript(CONNMGR_OUTCOME_VALUE, CONNMGR_STATUS_CONNECTIONFAILED);
    Connect();
    ASSERT_TRUE(PassTheDelay(*connection));
    ASSERT_TRUE(Until([&] { return statusPosts.size() == 1; }));
    EXPECT_EQ(statusPosts, std::vector<LPARAM>{2});
    // Readiness is waited for along with the status, because the next request reuses this same
    // object.
    EXPECT_TRUE(Until([&] { return connection->Status() == CONNMGR_STATUS_DISCONNECTED && connection->IsReady(); }));
    EXPECT_FALSE(connection->WasDisconnected());

    statusPosts.clear();
    // A refusal needs no clock advance. The call still returns S_OK, and the failure arrives only
    // as a post.
    SetConnMgrScript(CONNMGR_REFUSE_VALUE, 1);
    EXPECT_EQ(connection->ConnectByGuid(CONNMGR_DEST_WAP, FALSE), S_OK);
    ASSERT_TRUE(Until([&] { return statusPosts.size() == 1; }));
    EXPECT_EQ(statusPosts, std::vector<LPARAM>{2});
}

TEST_F(ConnectionTest, DestinationsAreFoundByTheirExactDescription)
{
    GUID found{};
    EXPECT_EQ(CConnection::FindDestination(u"WAP Network", &found), S_OK);
    EXPECT_TRUE(found == CONNMGR_DEST_WAP);
    // Case counts; what matches nothing takes the first destination.
    EXPECT_EQ(CConnection::FindDestination(u"wap network", &found), S_OK);
    EXPECT_TRUE(found == CONNMGR_DEST_INTERNET);
    EXPECT_EQ(CConnection::FindDestination(u"", &found), S_OK);
    EXPECT_TRUE(found == CONNMGR_DEST_INTERNET);

    // With the key gone there is no first destination to fall back on, so the lookup fails and
    // ConnectByName returns the same error.
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, CONNMGR_DESTINATIONS_KEY), ERROR_SUCCESS);
    EXPECT_EQ(CConnection::FindDestination(u"WAP Network", &found), E_FAIL);
    CTransportConnection none(window.Handle(), WM_MMS_CONNECTION_STATUS, WM_MMS_CONNECTION_STATE);
    EXPECT_EQ(none.ConnectByName(u"WAP Network", FALSE), E_FAIL);
}

// A connection whose last step blocks until the test lets it go.
class StuckConnection : public CTransportConnection {
public:
    using CTransportConnection::CTransportConnection;
    // Touches only static flags, because the test deletes the object while the thread is still in
    // this loop.
    HRESULT OnEnded() override
    {
        entered = true;
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return S_OK;
    }
    static inline std::atomic<bool> entered{false};
    static inline std::atomic<bool> released{false};
};

TEST_F(ConnectionTest, AThreadThatOutlivesTheStopEndsOnItsOwnAfterTheObjectIsGone)
{
    // Static flags outlive each object, so they are reset before the thread can start; a leftover
    // true in released would let it run straight through.
    StuckConnection::entered = false;
    StuckConnection::released = false;
    auto *stuck = new StuckConnection(window.Handle(), WM_MMS_CONNECTION_STATUS, WM_MMS_CONNECTION_STATE);
    ASSERT_EQ(stuck->ConnectByGuid(CONNMGR_DEST_WAP, FALSE), S_OK);
    ASSERT_TRUE(PassTheDelay(*stuck));
    ASSERT_TRUE(Until([&] { return stuck->Status() == CONNMGR_STATUS_CONNECTED; }));
    ASSERT_TRUE(Until([&] { return !statusPosts.empty(); }));

    // The stop's 5000 ms pass on the driven clock while the thread hangs in
    // its last step; the object is freed after the wait gave up, the thread
    // still inside it.
    std::thread clock([] {
        // Stop blocks the test's own thread, so a second one moves the clock. It waits until the
        // last step is entered, then gives Stop 50 real milliseconds to reach its wait.
        while (!StuckConnection::entered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Test_AdvanceClock(5000);
    });
    EXPECT_EQ(stuck->Stop(), S_OK);
    clock.join();
    // The object starts afresh; the old thread is on its own.
    EXPECT_EQ(stuck->Status(), CONNMGR_STATUS_DISCONNECTED);
    // The old thread still holds its connection, so the count falls to 0 only after the release
    // below.
    EXPECT_EQ(ConnectionCount(), 1u);
    delete stuck;
    statusPosts.clear();
    connMgrPosts.clear();

    StuckConnection::released = true;
    // Released, the thread finishes on its own state: the connection goes and
    // the window hears nothing more from the object.
    EXPECT_TRUE(Until([] { return ConnectionCount() == 0; }));
    // Silence cannot be polled for, so a late post gets 100 real milliseconds to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Collect();
    EXPECT_TRUE(statusPosts.empty());
}

}  // namespace
