/*
 * Checks how the phone's state is read from the registry, both by CEventHub and by the free
 * functions beside it. A hub builds its state word from the phone status and the connection count
 * when it is constructed, then follows changes through registry watches that arrive on another
 * thread. The tests therefore write the registry before making the hub, except where the watches
 * themselves are tested. The connection count and the 3G answer are read from the registry and
 * settings at the time of the call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <thread>

#include "PhoneState.h"
#include "core/net/DeviceState.h"
#include "core/framework/Global.h"
#include "core/net/EventHub.h"
#include "core/settings/Settings.h"

namespace {

// Id of the setting that decides 3G when SETTING_DWORD_JUDGE_3G_METHOD is not 0.
const int kThreeGIndicator = 206;

class EventHubTest : public DeviceTest {};

TEST_F(EventHubTest, NewDeviceIsAtHomeOn3GWithRadioOnAndNothingGoing)
{
    const struct {
        HKEY root;
        LPCWSTR key;
        LPCWSTR name;
        DWORD value;
    } seeded[] = {
        {HKEY_LOCAL_MACHINE, u"\\System\\State\\Phone", u"Status", 0},
        {HKEY_LOCAL_MACHINE, u"\\System\\State\\Connections", u"Count", 0},
        {HKEY_LOCAL_MACHINE, u"\\System\\State\\Connections\\Cellular", u"Count", 0},
        {HKEY_LOCAL_MACHINE, u"\\System\\OEM_State\\RSSI", u"CSAF", 64},
        {HKEY_LOCAL_MACHINE, u"\\Security\\RIL", u"LastScannedNetworkType", 0},
        {HKEY_CURRENT_USER, u"\\ControlPanel\\Volume", u"Volume", 0xFFFFFFFF},
        {HKEY_CURRENT_USER, u"\\ControlPanel\\Volume", u"Ringer", 0xFFFFFFFF},
    };
    for (size_t i = 0; i < std::size(seeded); ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        ScopedRegKey key;
        ASSERT_EQ(key.Open(seeded[i].root, seeded[i].key), ERROR_SUCCESS);
        // The fallback kMissing keeps an absent value apart from one that is present and 0.
        EXPECT_EQ(key.QueryDword(seeded[i].name, kMissing), seeded[i].value);
    }
    // The operator's name is there, still empty.
    WCHAR name[8] = u"x";
    // The buffer starts with "x" and the size must come back as one WCHAR, the terminator alone,
    // so an untouched buffer cannot pass for an empty name.
    DWORD size = sizeof name;
    ASSERT_TRUE(Reg_ReadValue(u"\\System\\State\\Phone", u"Current Operator Name", reinterpret_cast<LPBYTE>(name),
                              &size, HKEY_LOCAL_MACHINE));
    EXPECT_EQ(size, sizeof(WCHAR));
    EXPECT_EQ(name[0], u'\0');

    CEventHub hub;
    EXPECT_FALSE(hub.IsRoaming());
    EXPECT_FALSE(hub.IsCallActive());
    EXPECT_TRUE(hub.IsRadioOn());
    EXPECT_EQ(NetState_GetConnectionCount(), 0u);
    EXPECT_TRUE(NetState_IsCamped3G());
}

TEST_F(EventHubTest, StartStateKeepsRoamingAndRadioDropsCallAndMarksAConnection)
{
    // The start state keeps the low 16 bits of the status, clears bit 0 and sets it again only if
    // the connection count is not 0. So 0x20000210 with count 3 gives 0x211: the call bit
    // 0x20000000 is dropped, roaming 0x200 and radio off 0x10 stay, and 1 marks the connection.
    // With 0xFFFFFFFF and count 0 the result is 0xFFFE. A missing status or count is taken as 0.
    const struct {
        DWORD status;
        DWORD count;
        DWORD state;
        BOOL roaming;
        BOOL radioOn;
    } cases[] = {
        {0x00000200, 0, 0x00000200, TRUE, TRUE},
        {0x00000010, 0, 0x00000010, FALSE, FALSE},
        {0x20000000, 0, 0x00000000, FALSE, TRUE},
        {0x20000210, 3, 0x00000211, TRUE, FALSE},
        {0x00000001, 0, 0x00000000, FALSE, TRUE},
        {0x00000001, 1, 0x00000001, FALSE, TRUE},
        {0xFFFFFFFF, 0, 0x0000FFFE, TRUE, FALSE},
        {kMissing, 2, 0x00000001, FALSE, TRUE},
        {0x00000210, kMissing, 0x00000210, TRUE, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.status << " count " << c.count);
        SetOrDelete(HKEY_LOCAL_MACHINE, u"\\System\\State\\Phone", u"Status", c.status);
        SetOrDelete(HKEY_LOCAL_MACHINE, u"\\System\\State\\Connections", u"Count", c.count);
        // Made after the writes, because the constructor reads the state.
        CEventHub hub;
        EXPECT_EQ(hub.m_dwState, c.state);
        // Both words start equal, so the state found at the start is not a change still to be
        // reported.
        EXPECT_EQ(hub.m_dwReported, c.state);
        EXPECT_EQ(hub.IsRoaming(), c.roaming);
        EXPECT_FALSE(hub.IsCallActive());
        EXPECT_EQ(hub.IsRadioOn(), c.radioOn);
        // Watching, with the radio interface, but no window before a callback.
        EXPECT_NE(hub.m_hPhoneNotify, nullptr);
        EXPECT_NE(hub.m_hCountNotify, nullptr);
        EXPECT_EQ(hub.m_hWnd, nullptr);
        EXPECT_NE(hub.m_hRil, nullptr);
    }
}

TEST_F(EventHubTest, StateOfAMissingPhoneKeyIsZero)
{
    ScopedRegKey machine;
    // The parent is opened because RegDeleteKeyW takes the name of a subkey relative to an open
    // key.
    ASSERT_EQ(machine.Open(HKEY_LOCAL_MACHINE, u"\\System\\State"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(machine.Get(), u"Phone"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(machine.Get(), u"Connections"), ERROR_SUCCESS);
    CEventHub hub;
    EXPECT_EQ(hub.m_dwState, 0u);
    // The radio bit means off, so a state of 0 reads as radio on.
    EXPECT_TRUE(hub.IsRadioOn());
    EXPECT_EQ(NetState_GetConnectionCount(), 0u);
}

// Roaming and the call are what the callbacks were last told; the radio is
// what was last notified, so the two words must not be mixed up.
TEST_F(EventHubTest, RoamingAndCallReadTheReportedStateRadioTheNotifiedOne)
{
    CEventHub hub;
    // 0x10 is radio off; 0x20000200 is a call plus roaming. Each word holds only the bits that are
    // to be read from it.
    hub.m_dwState = 0x10;
    hub.m_dwReported = 0x20000200;
    EXPECT_TRUE(hub.IsRoaming());
    EXPECT_TRUE(hub.IsCallActive());
    EXPECT_FALSE(hub.IsRadioOn());

    // With the words swapped, the bits sit where they must be ignored, and the three answers turn
    // round.
    hub.m_dwState = 0x20000200;
    hub.m_dwReported = 0x10;
    EXPECT_FALSE(hub.IsRoaming());
    EXPECT_FALSE(hub.IsCallActive());
    EXPECT_TRUE(hub.IsRadioOn());
}

TEST_F(EventHubTest, ConnectionCountIsReadEachTime)
{
    Reg_WriteDword(u"\\System\\State\\Connections", u"Count", 2, FALSE, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(NetState_GetConnectionCount(), 2u);
    Reg_DeleteValue(u"\\System\\State\\Connections", u"Count", FALSE, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(NetState_GetConnectionCount(), 0u);
}

// The hub may judge 3G by the CDMA indicator; the export always goes by the
// signal indicator.
TEST_F(EventHubTest, CampedOn3GByIndicatorSettingOrSignalIndicator)
{
    // With judge 0 the hub's answer needs a CSAF of exactly 64 or 16; 80, which is both bits
    // together, does not count, so this is no bit test. With judge 1 or 2 it needs an indicator of
    // exactly 1 and ignores CSAF. The export's answer follows CSAF in every row, as in {1, 1, 32},
    // where the hub says yes and the export no.
    const struct {
        DWORD judge;
        DWORD indicator;
        DWORD csaf;
        BOOL hubCamped;
        BOOL exportCamped;
    } cases[] = {
        {0, 0, 64, TRUE, TRUE},   {0, 0, 16, TRUE, TRUE},  {0, 1, 32, FALSE, FALSE},
        {0, 1, 80, FALSE, FALSE}, {0, 1, 0, FALSE, FALSE}, {0, 1, kMissing, FALSE, FALSE},
        {1, 1, 32, TRUE, FALSE},  {1, 0, 64, FALSE, TRUE}, {1, 2, 16, FALSE, TRUE},
        {2, 1, kMissing, TRUE, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "judge " << c.judge << " indicator " << c.indicator << " csaf " << c.csaf);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_JUDGE_3G_METHOD, c.judge, FALSE));
        ASSERT_TRUE(Config_SetDword(kThreeGIndicator, c.indicator, FALSE));
        SetOrDelete(HKEY_LOCAL_MACHINE, u"\\System\\OEM_State\\RSSI", u"CSAF", c.csaf);
        EXPECT_EQ(NetState_IsCamped3G(), c.hubCamped);
        EXPECT_EQ(isCamp3G(), c.exportCamped);
    }
}

// The watches tell on the notification thread while the process makes,
// publishes and frees hubs on its own: each hub hears its own watches,
// whichever hub the process holds, and none is reached after it went.
TEST_F(EventHubTest, EachHubHearsItsOwnWatchesWhileTheProcessChangesItsHub)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    ASSERT_NE(global, nullptr);
    // Made first and never published in the global, so it can only hear the last change through
    // its own watch.
    CEventHub kept;
    for (int round = 0; round < 8; ++round) {
        CEventHub passing;
        global->m_pEventHub = &passing;
        // Writes 0 and roaming in turn, so the value changes from round to round and notifications
        // may be under way while the passing hub is destroyed.
        ASSERT_TRUE(Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, round % 2 ? PHONE_STATUS_ROAMING : 0, FALSE,
                                   HKEY_LOCAL_MACHINE));
        // Cleared before the passing hub goes out of scope, or the global would point at a dead
        // stack object.
        global->m_pEventHub = nullptr;
    }
    ASSERT_TRUE(Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF, FALSE,
                               HKEY_LOCAL_MACHINE));

    // The notification comes on another thread at no fixed time, so the test polls for up to ten
    // seconds and stops as soon as the radio is seen off.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (kept.IsRadioOn() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(kept.IsRadioOn()) << "the hub never heard its watch";
    QVR_Global::DestroyGlobal();
}

TEST_F(EventHubTest, MissingSignalIndicatorKeyIsNotCamped)
{
    ScopedRegKey oemState;
    ASSERT_EQ(oemState.Open(HKEY_LOCAL_MACHINE, u"\\System\\OEM_State"), ERROR_SUCCESS);
    // The whole key goes here, whereas the table above only removes the value in it.
    ASSERT_EQ(RegDeleteKeyW(oemState.Get(), u"RSSI"), ERROR_SUCCESS);
    EXPECT_FALSE(isCamp3G());
    EXPECT_FALSE(NetState_IsCamped3G());
    // Asking does not make the key.
    EXPECT_FALSE(Reg_FindSubkey(u"\\System\\OEM_State", u"RSSI", HKEY_LOCAL_MACHINE));
}

}  // namespace
