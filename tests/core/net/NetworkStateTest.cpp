// The network functions over settings and the event hub's phone state.

#include "NetFixture.h"
#include "core/files/RegUtils.h"
#include "core/net/Network.h"

namespace {

TEST_F(NetTest, CdmaRulesApplyExceptOnTheGsmNetworkOfATwoNetworkPhone)
{
    // Without the two-network flag the last scanned type does not count. With it only the value 1
    // means CDMA: the row with 2 rules out a test for any nonzero value.
    const struct {
        DWORD multiNetwork;
        DWORD lastScanned;
        BOOL cdmaRules;
    } cases[] = {{0, 0, TRUE}, {0, 1, TRUE}, {1, 0, FALSE}, {1, 1, TRUE}, {1, 2, FALSE}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "multi " << c.multiNetwork << " scanned " << c.lastScanned);
        SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, c.multiNetwork);
        SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, c.lastScanned);
        EXPECT_EQ(Net_UsesCdmaRules(nullptr), c.cdmaRules);
    }
}

// A nonzero test setting lets the roaming setting decide and the hub is ignored; otherwise the
// hub's roaming bit decides, and no hub means not roaming. With anyNetwork FALSE the answer is
// narrower: roaming is reported only if downloads are limited to the home network.
TEST_F(NetTest, RoamingComesFromTheTestSettingsOrTheHub)
{
    const DWORD roams = PHONE_STATUS_ROAMING;
    const struct {
        const char *name;
        DWORD testRoam;
        DWORD roamingSetting;
        // Wider than a DWORD so that kNoHub, -1, differs from every status word, even one with all
        // bits set.
        LONGLONG hub;
        DWORD homeOnly;
        BOOL anyNetwork;
        BOOL roaming;
    } cases[] = {
        {"no hub", 0, 1, kNoHub, 1, TRUE, FALSE},
        {"hub at home", 0, 1, 0, 1, TRUE, FALSE},
        {"hub roaming", 0, 0, roams, 0, TRUE, TRUE},
        {"roaming, downloads anywhere", 0, 0, roams, 0, FALSE, FALSE},
        {"roaming, downloads at home only", 0, 0, roams, 1, FALSE, TRUE},
        {"test roaming without a hub", 1, 1, kNoHub, 0, TRUE, TRUE},
        {"test setting overrides the hub", 1, 0, roams, 1, TRUE, FALSE},
        {"test roaming, downloads at home only", 1, 1, 0, 1, FALSE, TRUE},
        {"other status bits are not roaming", 0, 0, DWORD(~roams), 1, TRUE, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetDword(SETTING_DWORD_IS_TEST_ROAM, c.testRoam);
        SetDword(SETTING_DWORD_IS_ROAMING, c.roamingSetting);
        SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, c.homeOnly);
        UseHub(c.hub);
        EXPECT_EQ(Net_IsRoaming(c.anyNetwork), c.roaming);
    }
}

// A 1x call needs both the voice call bit and a phone that is not on 3G. With judge3G at 0 either
// CSAF indicator proves 3G; with 1 the indicator setting decides and CSAF is ignored, as the two
// rows where they disagree show.
TEST_F(NetTest, RadioAndOneXCallFollowTheHubAndThe3GTest)
{
    const DWORD call = PHONE_STATUS_VOICE_CALL;
    const struct {
        const char *name;
        LONGLONG hub;
        DWORD csaf;
        DWORD judge3G;
        DWORD indicator3G;
        BOOL radioOff;
        BOOL oneXCall;
    } cases[] = {
        {"no hub", kNoHub, 0, 0, 0, FALSE, FALSE},
        {"idle on 3G", 0, RSSI_CSAF_3G, 0, 0, FALSE, FALSE},
        {"radio off", PHONE_STATUS_RADIO_OFF, 0, 0, 0, TRUE, FALSE},
        {"call on 1x", call, 0, 0, 0, FALSE, TRUE},
        {"call on 3G", call, RSSI_CSAF_3G, 0, 0, FALSE, FALSE},
        {"call on 3G by the other indicator", call, RSSI_CSAF_3G_ALT, 0, 0, FALSE, FALSE},
        {"indicator setting says 1x over CSAF", call, RSSI_CSAF_3G, 1, 0, FALSE, TRUE},
        {"indicator setting says 3G over CSAF", call, 0, 1, 1, FALSE, FALSE},
        {"status bits other than the radio's", DWORD(~PHONE_STATUS_RADIO_OFF), RSSI_CSAF_3G, 0, 0, FALSE, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each input is written for each row, zeros included, since a value left from the row
        // before could change the result.
        ASSERT_TRUE(Reg_WriteDword(RSSI_STATE_KEY, RSSI_CSAF_VALUE, c.csaf, FALSE, HKEY_LOCAL_MACHINE));
        SetDword(SETTING_DWORD_JUDGE_3G_METHOD, c.judge3G);
        SetDword(SETTING_DWORD_3G_INDICATOR, c.indicator3G);
        UseHub(c.hub);
        EXPECT_EQ(Net_IsPhoneRadioOff(), c.radioOff);
        EXPECT_EQ(Net_Is1xRttCoverage(), c.oneXCall);
    }
}

}  // namespace
