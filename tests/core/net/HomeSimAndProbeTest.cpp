/*
 * Checks the questions a hub answers through the radio interface and the connection manager:
 * whether the SIM belongs to the home network, whether a destination can be reached, and from that
 * whether a data context is free for MMS. The tests set the SIM, the radio, the settings and the
 * connections first and then call StartMonitor for a hub. Conn_IsMmsDestinationUp and
 * Conn_HasFreeDataContext take no hub and use the one that is running, so DropMonitor gives the
 * case without one. A SIM once found to be home stays so for the life of the hub, which makes a
 * new hub necessary between cases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <thread>

#include "StateMonitor.h"
#include "core/net/EventHub.h"
#include "core/net/Network.h"
#include "core/settings/Settings.h"
#include "store/Mm1Config.h"

namespace {

// Its first five digits, 31026, are the network code that the tests set as home.
constexpr WCHAR kSimImsi[] = u"310260123456789";

class HomeSimTest : public StateMonitorTest {
protected:
    // A null IMSI deletes the value, which makes the radio answer with an error and not with an
    // empty text.
    static void InsertSim(DWORD present, LPCWSTR imsi)
    {
        ASSERT_TRUE(Reg_WriteDword(SIM_STATE_KEY, u"Present", present, FALSE, HKEY_LOCAL_MACHINE));
        if (imsi)
            ASSERT_TRUE(Reg_WriteString(SIM_STATE_KEY, SIM_IMSI_VALUE, imsi, FALSE, HKEY_LOCAL_MACHINE));
        else
            ASSERT_TRUE(Reg_DeleteValue(SIM_STATE_KEY, SIM_IMSI_VALUE, FALSE, HKEY_LOCAL_MACHINE));
    }

    // Null removes the home network; an empty code is stored as it is, and the table expects it to
    // count as none too.
    static void SetHomeNetwork(LPCWSTR code)
    {
        if (code)
            ASSERT_TRUE(Reg_WriteString(RADIO_STATE_KEY, RADIO_HOME_NETWORK_VALUE, code, FALSE, HKEY_LOCAL_MACHINE));
        else
            ASSERT_TRUE(Reg_DeleteValue(RADIO_STATE_KEY, RADIO_HOME_NETWORK_VALUE, FALSE, HKEY_LOCAL_MACHINE));
    }
};

TEST_F(HomeSimTest, TheImsiPrefixOrTheTestImsiMakesAHomeSim)
{
    // A home code must have exactly five digits and open the IMSI: 31026 fits 310260123456789,
    // while 310260 is refused although it is a prefix as well. The test IMSI must match in full
    // and is tried when there is no home code. An error answer gives FALSE even if the test IMSI
    // is the SIM's own.
    const struct {
        const char *name;
        DWORD present;
        LPCWSTR imsi;
        LPCWSTR homeCode;
        LPCWSTR testImsi;
        BOOL home;
    } cases[] = {
        {"prefix is the home network", 1, kSimImsi, u"31026", u"", TRUE},
        {"another network", 1, kSimImsi, u"31027", u"", FALSE},
        {"a code that is not five digits", 1, kSimImsi, u"3102", u"", FALSE},
        {"a six-digit code", 1, kSimImsi, u"310260", u"", FALSE},
        {"an IMSI shorter than the code", 1, u"3102", u"31026", u"", FALSE},
        {"no home network, test IMSI", 1, kSimImsi, nullptr, kSimImsi, TRUE},
        {"no home network, another test IMSI", 1, kSimImsi, nullptr, u"310260123456780", FALSE},
        {"no home network, no test IMSI", 1, kSimImsi, u"", u"", FALSE},
        {"no SIM: an error answer", 0, kSimImsi, u"31026", kSimImsi, FALSE},
        {"a SIM without an IMSI: an error answer", 1, nullptr, u"31026", kSimImsi, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InsertSim(c.present, c.imsi);
        SetHomeNetwork(c.homeCode);
        ASSERT_TRUE(Config_SetString(SETTING_STRING_TEST_NVX_IMSI, c.testImsi, FALSE));
        // Started anew for each row, since a hub that has said yes would say yes for the rows
        // after it.
        CEventHub &hub = StartMonitor();
        ASSERT_NE(hub.m_hRilInstance, nullptr);
        EXPECT_EQ(hub.IsHomeSim(), c.home);
    }
}

TEST_F(HomeSimTest, AHomeSimStaysHomeAfterTheImsiChanges)
{
    InsertSim(1, kSimImsi);
    SetHomeNetwork(u"31026");
    CEventHub &hub = StartMonitor();
    EXPECT_TRUE(hub.IsHomeSim());
    // This IMSI does not begin with 31026, so a fresh look would give FALSE; the hub keeps its
    // first yes, even with the SIM removed below.
    InsertSim(1, u"262010123456789");
    EXPECT_TRUE(hub.IsHomeSim());
    InsertSim(0, nullptr);
    EXPECT_TRUE(hub.IsHomeSim());
}

TEST_F(HomeSimTest, WithoutTheRadioInterfaceTheSimIsNotHome)
{
    InsertSim(1, kSimImsi);
    SetHomeNetwork(u"31026");
    // Hidden before the hub is made, because the hub opens the radio interface while it is being
    // constructed.
    Test_HideModule(u"ril.dll");
    CEventHub &hub = StartMonitor();
    EXPECT_EQ(hub.m_hRil, nullptr);
    EXPECT_EQ(hub.m_hRilInstance, nullptr);
    EXPECT_FALSE(hub.IsHomeSim());
}

TEST_F(HomeSimTest, ARadioThatNeverAnswersGivesNoAfterFiveSecondsOfClock)
{
    InsertSim(1, kSimImsi);
    SetHomeNetwork(u"31026");
    // Keeps the radio from answering, so the hub has to wait until its time runs out.
    ASSERT_TRUE(Reg_WriteDword(RADIO_STATE_KEY, u"Answer", 0, FALSE, HKEY_LOCAL_MACHINE));
    CEventHub &hub = StartMonitor();
    // Atomic because both threads use it while the asker runs. home needs no such care: it is read
    // only after join.
    std::atomic<bool> done{false};
    BOOL home = TRUE;
    // IsHomeSim blocks its caller, so it runs on its own thread while this one moves the clock.
    std::thread asker([&] {
        home = hub.IsHomeSim();
        done = true;
    });
    // The wait may start a little after the asker does; it still lasts 5000 ms of clock.
    DWORD advanced = 0;
    while (!done && advanced < 60000) {
        // A short real pause lets the asker run between steps of the driven clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Test_AdvanceClock(100);
        advanced += 100;
    }
    // Must come before home is read, and before the thread object is destroyed, which would end
    // the process if it were still joinable.
    asker.join();
    EXPECT_FALSE(home);
    EXPECT_GE(advanced, 5000u);
}

// The probe is journalled with its fields; 0x10 and 0x23 are up, 0x24 is not.
TEST_F(StateMonitorTest, ProbeAnswersByTheConnectionManagersStatus)
{
    const struct {
        const char *name;
        bool connectWap;
        DWORD probeReady;
        DWORD path;
        BOOL up;
    } cases[] = {
        {"connected (0x10)", true, 0, 1, TRUE},
        {"a path, connection disabled (0x23)", false, 1, 1, TRUE},
        {"no path (0x24)", false, 1, 0, FALSE},
        {"nothing ready (0x24)", false, 0, 1, FALSE},
    };
    CEventHub &hub = StartMonitor();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetConnections(u"ProbeReady", c.probeReady);
        SetConnections(u"Path", c.path);
        // Connected before the journal is measured, so that the entry at index before is the
        // probe's own request and not this one.
        HANDLE connection = c.connectWap ? ConnectWap() : nullptr;
        size_t before = Test_ReadConnMgrJournal().size();
        EXPECT_EQ(hub.ProbeConnection(CONNMGR_DEST_WAP), c.up);
        // Released only after the probe, which needs the connection to be up to see 0x10.
        if (connection)
            ConnMgrReleaseConnection(connection, 0);
        std::vector<TEST_CONNMGR_CALL> journal = Test_ReadConnMgrJournal();
        // A probe leaves at least two entries, its request and then the release of it; the check
        // guards the indexing below.
        ASSERT_GE(journal.size(), before + 2);
        const TEST_CONNMGR_CALL &probe = journal[before];
        EXPECT_EQ(probe.call, "request");
        EXPECT_EQ(probe.params, 9u);
        EXPECT_EQ(probe.flags, 6u);
        EXPECT_EQ(probe.priority, 0x8000u);
        EXPECT_FALSE(probe.exclusive);
        // The request is made disabled, so the probe asks for a status without bringing a
        // connection up.
        EXPECT_TRUE(probe.disabled);
        EXPECT_EQ(probe.maxConnLatency, 4000u);
        EXPECT_EQ(probe.destination, "{7022E968-5A97-4051-BC1C-C578E2FBA5D9}");
        EXPECT_EQ(journal[before + 1].call, "release");
        EXPECT_EQ(journal[before + 1].cacheTime, 0);
    }
    // A destination the connection manager does not know cannot be asked about.
    EXPECT_FALSE(hub.ProbeConnection(GUID{0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}}));
}

class MmsDestinationTest : public StateMonitorTest {
protected:
    // The current network's MMS profile, naming its connection so.
    static void UseMmsConnection(LPCWSTR connection)
    {
        CMm1Config config;
        config.LoadDefaults(NET_GSM);
        ASSERT_TRUE(config.SetProfileName(u"Operator"));
        ASSERT_TRUE(config.SetConnectionName(connection));
        config.m_config.network = NET_GSM;
        ASSERT_TRUE(config.SaveProfile(1));
    }
};

// The profile names its destination by GUID text or by description; an
// unknown description takes the first destination, as the connection does.
TEST_F(MmsDestinationTest, TheProfilesDestinationIsProbed)
{
    // Only the WAP destination is connected. "wap network" fails because descriptions are compared
    // with case: it counts as unknown, falls to the first destination, and that one is not up. The
    // last row names the right destination but has no hub to ask.
    const struct {
        LPCWSTR connection;
        bool hub;
        BOOL up;
    } cases[] = {
        {u"{7022E968-5A97-4051-BC1C-C578E2FBA5D9}", true, TRUE},
        {u"WAP Network", true, TRUE},
        {u"{436EF144-B4FB-4863-A041-8F905A62C572}", true, FALSE},
        {u"The Internet", true, FALSE},
        {u"wap network", true, FALSE},
        {u"WAP Network", false, FALSE},
    };
    // Held over the whole table, so the rows differ only in the profile and the hub.
    HANDLE wap = ConnectWap();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        UseMmsConnection(c.connection);
        if (c.hub)
            StartMonitor();
        else
            DropMonitor();
        EXPECT_EQ(Conn_IsMmsDestinationUp(), c.up);
    }
    ConnMgrReleaseConnection(wap, 0);
}

TEST_F(MmsDestinationTest, AFreeDataContextByCountsLimitsAndTheMmsDestination)
{
    // The limit is the smaller of contexts and networkContexts; DWORD(-1) is the largest DWORD and
    // so sets no limit. A context is free while the connection count is below the limit: with 3
    // and 1 the limit is 1, and one connection uses it up. Without a hub, or with the MMS
    // destination ready, the answer is TRUE even at the limit.
    const struct {
        const char *name;
        bool hub;
        DWORD connections;
        DWORD contexts;
        DWORD networkContexts;
        DWORD probeReady;
        BOOL free;
    } cases[] = {
        {"one connection, not the MMS destination, one context", true, 1, 1, DWORD(-1), 0, FALSE},
        {"no hub", false, 1, 1, DWORD(-1), 0, TRUE},
        {"no connection", true, 0, 1, DWORD(-1), 0, TRUE},
        {"the MMS destination is ready", true, 1, 1, DWORD(-1), 1, TRUE},
        {"two contexts", true, 1, 2, DWORD(-1), 0, TRUE},
        {"the network allows one", true, 1, 3, 1, 0, FALSE},
        {"two of three in use", true, 2, 3, DWORD(-1), 0, TRUE},
        {"three of three in use", true, 3, 3, DWORD(-1), 0, FALSE},
    };
    // The profile names the destination that ProbeReady makes reachable in the fourth row.
    UseMmsConnection(u"WAP Network");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteConnectionCount(c.connections);
        SetDword(SETTING_DWORD_CONTEXTS, c.contexts);
        SetDword(SETTING_DWORD_NETWORK_CONTEXTS, c.networkContexts);
        SetConnections(u"ProbeReady", c.probeReady);
        if (c.hub)
            StartMonitor();
        else
            DropMonitor();
        EXPECT_EQ(Conn_HasFreeDataContext(), c.free);
    }
}

}  // namespace
