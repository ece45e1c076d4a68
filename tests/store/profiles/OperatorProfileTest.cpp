/*
 * Checks how the phone's operator decides which MMS profile is current. The operator's name and
 * the carrier list are read from the registry, the profiles sit in the library's store, and
 * OperatorBakName remembers the operator last applied. Config_SelectOperatorMmscProfile ties these
 * together: it looks up the carrier entry, creates a missing profile from it or finds one by name,
 * and makes that current for the active network. Each test therefore sets up the registry and the
 * profiles first, calls it once the state is complete, and then inspects the current profile id
 * and the remembered name.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/net/Network.h"
#include "core/settings/CarrierList.h"
#include "store/profiles/ProfileTestUtil.h"
#include "store/OperatorProfile.h"
#include "support/TestDevice.h"

namespace {

// The last piece of this path must equal the operator name written in SetUp, because the entry is
// looked up by that name.
const WCHAR kCarrierA[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\CarrierList\\Carrier A";

class OperatorProfileTest : public DeviceTest {
protected:
    void SetUp() override
    {
        Reg_WriteString(u"\\System\\State\\Phone", u"Current Operator Name", u"Carrier A", FALSE, HKEY_LOCAL_MACHINE);
    }

    static void ListCarrierA()
    {
        // Writes just the address and the gateway. The name and both ports are left out on
        // purpose, so a test can add them or observe the defaults.
        Reg_WriteString(kCarrierA, u"MmscUri", u"http://mmsc.a/", FALSE, HKEY_LOCAL_MACHINE);
        Reg_WriteString(kCarrierA, u"Gateway", u"10.0.0.1", FALSE, HKEY_LOCAL_MACHINE);
    }

    // Gives nullopt when the value is absent, which lets a test tell "never written" from an empty
    // text.
    static std::optional<std::u16string> BakName() { return ReadRegString(kMm1Key, u"OperatorBakName"); }
};

TEST_F(OperatorProfileTest, CurrentNetworkIsCdmaOnlyOnAMultiNetworkPhoneThatScannedCdma)
{
    // Asked before either registry value is set: the default is GSM.
    EXPECT_EQ(Net_GetCurrentNetwork(), NET_GSM);
    // CDMA needs both values to be exactly 1. The rows with a 2 show that other nonzero values do
    // not count as yes.
    struct Case {
        DWORD multiNetwork;
        DWORD lastScanned;
        int network;
    } cases[] = {{1, 1, NET_CDMA}, {1, 0, NET_GSM}, {0, 1, NET_GSM}, {2, 1, NET_GSM}, {1, 2, NET_GSM}};
    for (const Case &c : cases) {
        SetCurrentNetwork(c.multiNetwork, c.lastScanned);
        EXPECT_EQ(Net_GetCurrentNetwork(), c.network) << c.multiNetwork << "," << c.lastScanned;
    }
}

TEST_F(OperatorProfileTest, SizeLimitsFollowTheCurrentNetwork)
{
    // Each profile is current for its own network and all four sizes differ, so a limit taken from
    // the wrong profile or the wrong direction is caught.
    ASSERT_EQ(StoreProfile({u"G", u"Gsm", NET_GSM, 100000, 110000, nullptr}, 1), 1);
    ASSERT_EQ(StoreProfile({u"C", u"Cdma", NET_CDMA, 200000, 220000, nullptr}, 1), 1);

    EXPECT_EQ(Config_GetMaxSendSize(), 100000u);
    EXPECT_EQ(Config_GetMaxRecvSize(), 110000u);
    SetCurrentNetwork(1, 1);
    EXPECT_EQ(Config_GetMaxSendSize(), 200000u);
    EXPECT_EQ(Config_GetMaxRecvSize(), 220000u);
    // The last scanned network is still CDMA, but without multi-network support it is ignored and
    // the GSM limits return.
    SetCurrentNetwork(0, 1);
    EXPECT_EQ(Config_GetMaxSendSize(), 100000u);
}

TEST_F(OperatorProfileTest, CarrierEntryIsCompleteOnlyWithNameAddressAndGateway)
{
    CString name, gateway, uri;
    int wap1 = 0, wap2 = 0;
    ListCarrierA();
    // The name is missing, so the entry counts as incomplete, yet the values that were found are
    // still handed out. The ports replace the zeros above with their defaults: 9201 for WAP 1 and
    // -1, meaning absent, for WAP 2.
    EXPECT_FALSE(Config_ReadCarrierEntry(u"Carrier A", &name, &gateway, &uri, &wap1, &wap2));
    EXPECT_EQ(std::u16string(gateway), u"10.0.0.1");
    EXPECT_EQ(std::u16string(uri), u"http://mmsc.a/");
    EXPECT_EQ(wap1, 9201);
    EXPECT_EQ(wap2, -1);

    Reg_WriteString(kCarrierA, u"Name", u"A Net", FALSE, HKEY_LOCAL_MACHINE);
    Reg_WriteDword(kCarrierA, u"WAP1DefaultPort", 9200, FALSE, HKEY_LOCAL_MACHINE);
    Reg_WriteDword(kCarrierA, u"WAP2DefaultPort", 8080, FALSE, HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(Config_ReadCarrierEntry(u"Carrier A", &name, &gateway, &uri, &wap1, &wap2));
    EXPECT_EQ(std::u16string(name), u"A Net");
    EXPECT_EQ(wap1, 9200);
    EXPECT_EQ(wap2, 8080);
}

TEST_F(OperatorProfileTest, AnOperatorOutsideTheCarrierListChangesNothing)
{
    // Three ways to have no matching entry: no carrier listed at all, a different carrier listed,
    // and an empty operator name. The last two must not fall back to Carrier B.
    EXPECT_FALSE(Config_SelectOperatorMmscProfile());
    // Listed under another name only.
    Reg_WriteString(u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\CarrierList\\Carrier B", u"Name", u"B", FALSE,
                    HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(Config_SelectOperatorMmscProfile());
    Reg_WriteString(u"\\System\\State\\Phone", u"Current Operator Name", u"", FALSE, HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(Config_SelectOperatorMmscProfile());
    EXPECT_EQ(Mm1Config_GetProfileCount(), 0);
    // The remembered name must stay unset, since recording an operator that was not applied would
    // make a later call take the shortcut for it.
    EXPECT_EQ(BakName(), std::nullopt);
}

// One carrier entry, described by which optional values it holds, and the profile expected from
// it. Absent and empty or zero are separate cases because they can lead to different results.
struct CreationCase {
    LPCWSTR entryName;  // null: value absent
    int wap1Port;       // negative: value absent
    int wap2Port;       // negative: value absent
    LPCWSTR profileName;
    DWORD port;
    DWORD wap2;
};

class ProfileCreationTest : public OperatorProfileTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(ProfileCreationTest, CreatesTheMissingProfileFromTheCarrierEntry)
{
    const CreationCase &c = GetParam();
    // Values the row marks as absent are not written at all, so the code under test has to supply
    // its own defaults.
    ListCarrierA();
    if (c.entryName)
        Reg_WriteString(kCarrierA, u"Name", c.entryName, FALSE, HKEY_LOCAL_MACHINE);
    if (c.wap1Port >= 0)
        Reg_WriteDword(kCarrierA, u"WAP1DefaultPort", c.wap1Port, FALSE, HKEY_LOCAL_MACHINE);
    if (c.wap2Port >= 0)
        Reg_WriteDword(kCarrierA, u"WAP2DefaultPort", c.wap2Port, FALSE, HKEY_LOCAL_MACHINE);

    ASSERT_TRUE(Config_SelectOperatorMmscProfile());
    MM1_CONFIG created{};
    ASSERT_TRUE(FindProfile(u"Carrier A", &created));
    EXPECT_EQ(FieldText(created.profileName), c.profileName);
    EXPECT_EQ(created.port, c.port);
    EXPECT_EQ(created.wap2, c.wap2);
    EXPECT_EQ(std::string(created.gateway), "10.0.0.1");
    EXPECT_EQ(std::string(created.mmscUri), "http://mmsc.a/");
    // The profile's id is the operator's name even when the entry supplies another display name,
    // such as "A Net". The same operator name is remembered.
    EXPECT_EQ(CurrentProfileId(NET_GSM), u"Carrier A");
    EXPECT_EQ(BakName(), u"Carrier A");
}

// In the first row the WAP 2 port 8080 is used and wap2 is 1. With no ports the second gets 9201
// and wap2 0. In the third an empty name counts as missing, so the operator's name is used. In the
// last a WAP 2 port of 0 still wins over 9200, because its presence decides and not its value.
INSTANTIATE_TEST_SUITE_P(Entries, ProfileCreationTest,
                         ::testing::Values(CreationCase{u"A Net", -1, 8080, u"A Net", 8080, 1},
                                           CreationCase{nullptr, -1, -1, u"Carrier A", 9201, 0},
                                           CreationCase{u"", 9200, -1, u"Carrier A", 9200, 0},
                                           CreationCase{u"A Net", 9200, 0, u"A Net", 0, 1}));

TEST_F(OperatorProfileTest, ACreatedProfileTakesSizesConnectionAndNetworkFromTheCurrentNetwork)
{
    const WCHAR connection[] = u"{0F1E2D3C-1111-2222-3333-444455556666}";
    ASSERT_EQ(StoreProfile({u"G", u"Gsm", NET_GSM, 100000, 110000, nullptr}, 1), 1);
    ASSERT_EQ(StoreProfile({u"C", u"Cdma", NET_CDMA, 200000, 220000, connection}, 1), 1);
    // The network is switched before the selection, so the new profile must copy from C and not
    // from G.
    SetCurrentNetwork(1, 1);
    ListCarrierA();

    ASSERT_TRUE(Config_SelectOperatorMmscProfile());
    MM1_CONFIG created{};
    ASSERT_TRUE(FindProfile(u"Carrier A", &created));
    EXPECT_EQ(created.network, static_cast<DWORD>(NET_CDMA));
    EXPECT_EQ(created.maxSendSize, 200000u);
    EXPECT_EQ(created.maxRecvSize, 220000u);
    EXPECT_EQ(FieldText(created.connection), connection);
    // The current profile is kept per network: CDMA moves to the new profile while GSM stays on G.
    EXPECT_EQ(CurrentProfileId(NET_CDMA), u"Carrier A");
    EXPECT_EQ(CurrentProfileId(NET_GSM), u"G");
}

TEST_F(OperatorProfileTest, NothingChangesWhenTheOperatorsProfileWasTheLastMadeCurrent)
{
    ListCarrierA();
    ASSERT_EQ(StoreProfile({u"Carrier A", u"Carrier A", NET_GSM, 1000, 1000, nullptr}, 0), 1);
    ASSERT_EQ(StoreProfile({u"Other", u"Other", NET_GSM, 1000, 1000, nullptr}, 1), 1);
    // Written in lower case to show that the remembered name is compared with the operator's
    // without regard to case.
    Reg_WriteString(kMm1Key, u"OperatorBakName", u"carrier a", FALSE, HKEY_LOCAL_MACHINE);
    // Read after all the setup writes. An equal counter afterwards proves the call wrote nothing
    // to the registry, not even the same values again.
    ULONGLONG before = Reg_GetChangeCounter();

    EXPECT_TRUE(Config_SelectOperatorMmscProfile());
    EXPECT_EQ(Reg_GetChangeCounter(), before);
    // The user's own choice of another profile survives as long as the operator stays the same.
    EXPECT_EQ(CurrentProfileId(NET_GSM), u"Other");
    EXPECT_EQ(BakName(), u"carrier a");
}

TEST_F(OperatorProfileTest, AnExistingProfileNamedAfterTheOperatorBecomesCurrent)
{
    ListCarrierA();
    // The key alone says the profile exists; the one chosen is found by name.
    ASSERT_EQ(StoreProfile({u"Carrier A", u"Renamed", NET_GSM, 1000, 1000, nullptr}, 0), 1);
    // Stored without an id, so the test does not know its key and looks it up below through the
    // current profile id. The capitals show that the name is matched without regard to case.
    ASSERT_EQ(StoreProfile({u"", u"CARRIER A", NET_GSM, 1000, 1000, nullptr}, 0), 1);
    ASSERT_EQ(StoreProfile({u"Other", u"Other", NET_GSM, 1000, 1000, nullptr}, 1), 1);
    // A different remembered operator keeps the call from returning early, as it does in the test
    // above.
    Reg_WriteString(kMm1Key, u"OperatorBakName", u"Carrier B", FALSE, HKEY_LOCAL_MACHINE);
    int count = Mm1Config_GetProfileCount();

    EXPECT_TRUE(Config_SelectOperatorMmscProfile());
    std::u16string current = CurrentProfileId(NET_GSM);
    MM1_CONFIG chosen{};
    ASSERT_TRUE(FindProfile(current, &chosen));
    EXPECT_EQ(FieldText(chosen.profileName), u"CARRIER A");
    EXPECT_EQ(BakName(), u"Carrier A");
    // An unchanged count shows that an existing profile was chosen and no new one created.
    EXPECT_EQ(Mm1Config_GetProfileCount(), count);
}

TEST_F(OperatorProfileTest, NoProfileIsChosenWhenNoneCarriesTheOperatorsName)
{
    ListCarrierA();
    // The key "Carrier A" exists, so no profile is created, but its display name is "Renamed", so
    // the search by name finds nothing either.
    ASSERT_EQ(StoreProfile({u"Carrier A", u"Renamed", NET_GSM, 1000, 1000, nullptr}, 0), 1);
    ASSERT_EQ(StoreProfile({u"Other", u"Other", NET_GSM, 1000, 1000, nullptr}, 1), 1);

    // The call returns TRUE although nothing was switched, so its result does not tell a caller
    // that the current profile changed. The operator is not remembered in this case.
    EXPECT_TRUE(Config_SelectOperatorMmscProfile());
    EXPECT_EQ(CurrentProfileId(NET_GSM), u"Other");
    EXPECT_EQ(BakName(), std::nullopt);
    EXPECT_EQ(Mm1Config_GetProfileCount(), 2);
}

}  // namespace
