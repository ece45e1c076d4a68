/*
 * Tests how MM1 profiles are kept in the registry, one subkey for each profile, with the number
 * counter and the current profile of each network as values of the key above. Records go in
 * through the library's save call and are checked either by loading them back or by reading the
 * registry directly, which also lets a test plant values that the library did not write. Tests
 * rely on starting with no profiles, so the first saved one gets id 1. Defaults matter throughout:
 * a missing or unusable value loads as a built-in one, and a failed lookup of the current profile
 * fills in the full default record.
 */
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TarvikTestUtil.h"
#include "core/net/Mm1Library.h"
#include "support/TestDevice.h"

namespace {

const WCHAR kMm1Key[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
const WCHAR kProfilesKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\MMSCSetting";

// Text of a record field, bounded by the field.
template <size_t N>
std::u16string Text(const WCHAR (&field)[N])
{
    // Stops at the end of the array, so a field that is full and has no NUL can be read too.
    size_t n = 0;
    while (n < N && field[n])
        ++n;
    return std::u16string(field, n);
}

template <size_t N>
std::string Text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

MM1_CONFIG Record(const std::u16string &id, const std::u16string &name, DWORD network)
{
    MM1_CONFIG cfg;
    // Zeroing first ends the texts, since the copies below leave out the NUL, and settles any
    // padding for the tests that compare whole records. The copies are not bounded, so the id and
    // the name must be shorter than their fields.
    std::memset(&cfg, 0, sizeof(cfg));
    std::memcpy(cfg.profileId, id.c_str(), id.size() * sizeof(WCHAR));
    std::memcpy(cfg.profileName, name.c_str(), name.size() * sizeof(WCHAR));
    cfg.network = network;
    return cfg;
}

// Saves a new profile and returns the id the library gave it.
std::u16string SaveNew(const std::u16string &name, DWORD network = MM1_NETWORK_GSM, int makeCurrent = 0)
{
    // An empty id asks for a new profile, and the save writes the id it chose back into this
    // record.
    MM1_CONFIG cfg = Record(u"", name, network);
    EXPECT_EQ(Mm1_SaveProfile(&cfg, makeCurrent), 1) << "saving a profile";
    return Text(cfg.profileId);
}

int DeleteById(const std::u16string &id)
{
    // Just the id is filled in, so a delete has nothing else to find the profile by.
    MM1_CONFIG cfg = Record(id, u"", 0);
    return Mm1_DeleteProfile(&cfg);
}

std::u16string CurrentId(int network)
{
    WCHAR out[64];
    // The buffer starts without any NUL, so the text ends correctly only if the library terminated
    // it. The returned length leaves the NUL out.
    std::memset(out, 0xAA, sizeof(out));
    int length = Mm1_GetCurrentProfileId(network, out, 64);
    std::u16string id(out);
    EXPECT_EQ(size_t(length), id.size());
    return id;
}

// An open registry key, closed with the object. Opening creates the key when it is missing, so
// constructing one for a profile path is enough to make an empty profile appear.
class RegKey {
public:
    explicit RegKey(const std::u16string &path)
    {
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    ~RegKey() { RegCloseKey(m_key); }
    void SetText(LPCWSTR name, const std::u16string &text)
    {
        // The size is in bytes and includes the terminator; the SetRaw call is there for tests
        // that need a text stored without it.
        SetRaw(name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(WCHAR)));
    }
    void SetDword(LPCWSTR name, DWORD value) { SetRaw(name, REG_DWORD, &value, sizeof(value)); }
    void SetRaw(LPCWSTR name, DWORD type, const void *data, DWORD size)
    {
        ASSERT_EQ(RegSetValueExW(m_key, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
    }
    std::optional<std::u16string> Text(LPCWSTR name) const
    {
        WCHAR buffer[512] = {};
        // One character of the zeroed buffer is held back, so a value stored without its NUL still
        // ends. A value that is missing or too long gives nullopt.
        DWORD size = sizeof(buffer) - sizeof(WCHAR);
        if (RegQueryValueExW(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(buffer), &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return std::u16string(buffer);
    }
    std::optional<DWORD> Dword(LPCWSTR name) const
    {
        DWORD value = 0;
        // The room is four bytes, so a longer value fails the query and gives nullopt.
        DWORD size = sizeof(value);
        if (RegQueryValueExW(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }

private:
    HKEY m_key = nullptr;
};

void ExpectBuiltInDefaults(const MM1_CONFIG &cfg, DWORD network)
{
    MM1_CONFIG expected;
    std::memset(&expected, 0, sizeof(expected));
    expected.port = 9201;
    expected.maxSendSize = 307200;
    expected.maxRecvSize = 307200;
    expected.reserved1076 = 1000;
    expected.changeable = 1;
    expected.network = network;
    // Compares the record byte for byte, so every field not set above has to be zero, and the
    // library has to have written the whole record. The size limits are 300 * 1024.
    EXPECT_EQ(std::memcmp(&cfg, &expected, sizeof(cfg)), 0);
}

using TarvikProfiles = DeviceTest;

TEST_F(TarvikProfiles, NewProfilesGetIdsThatAreNeverGivenAgain)
{
    EXPECT_EQ(Mm1_ProfileCount(), 0);
    EXPECT_EQ(SaveNew(u"First"), u"1");
    EXPECT_EQ(SaveNew(u"Second"), u"2");
    EXPECT_EQ(DeleteById(u"2"), 1);
    EXPECT_EQ(DeleteById(u"2"), 0);
    // The number 2 is free again after the delete but is not reused, because numbers come from a
    // stored counter and not from the keys present.
    EXPECT_EQ(SaveNew(u"Third"), u"3");
    // A key that already holds the next number is skipped.
    RegKey(std::u16string(kProfilesKey) + u"\\4");
    EXPECT_EQ(SaveNew(u"Fifth"), u"5");
    EXPECT_EQ(RegKey(kMm1Key).Dword(u"LastProfileNumber"), 5u);
    // The four are 1, 3 and 5 from the saves and the empty key 4 made by hand, which counts as a
    // profile.
    EXPECT_EQ(Mm1_ProfileCount(), 4);
}

TEST_F(TarvikProfiles, ThreadsSavingAtOnceGetDistinctIds)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 5;
    // One list for each thread, so the lists need no lock; they are merged after the joins. Two
    // threads reading the same counter would show up as fewer than 20 distinct ids.
    std::vector<std::u16string> ids[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kEach; ++i)
                ids[t].push_back(SaveNew(u"Concurrent"));
        });
    for (std::thread &thread : threads)
        thread.join();
    std::set<std::u16string> distinct;
    for (const auto &list : ids)
        distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), size_t(kThreads * kEach));
    // A failed save leaves the id empty, which would otherwise pass as one more distinct value.
    EXPECT_EQ(distinct.count(u""), 0u);
    EXPECT_EQ(Mm1_ProfileCount(), kThreads * kEach);
}

TEST_F(TarvikProfiles, LoadByIndexFollowsCreationOrderAndCount)
{
    // The names are out of alphabetical order, so an index that followed names would fail.
    const std::u16string names[] = {u"Zeta", u"Alpha", u"Mid"};
    for (const std::u16string &name : names)
        SaveNew(name);
    // An id chosen by the caller is kept as it is instead of being replaced by a number.
    MM1_CONFIG named = Record(u"Carrier", u"Named", MM1_NETWORK_GSM);
    ASSERT_EQ(Mm1_SaveProfile(&named, 0), 1);
    EXPECT_EQ(Text(named.profileId), u"Carrier");

    ASSERT_EQ(Mm1_ProfileCount(), 4);
    const std::u16string expected[][2] = {{u"1", u"Zeta"}, {u"2", u"Alpha"}, {u"3", u"Mid"}, {u"Carrier", u"Named"}};
    for (int i = 0; i < 4; ++i) {
        MM1_CONFIG cfg;
        ASSERT_EQ(Mm1_LoadProfile(i, &cfg), 1) << i;
        EXPECT_EQ(Text(cfg.profileId), expected[i][0]);
        EXPECT_EQ(Text(cfg.profileName), expected[i][1]);
    }
    // One past the last index, and a negative one. A failed load clears the record instead of
    // leaving the 0x5A bytes, and clears it to zeros, not to the defaults, as the field that
    // defaults to 1000 shows.
    for (int bad : {4, -1}) {
        MM1_CONFIG cfg;
        std::memset(&cfg, 0x5A, sizeof(cfg));
        EXPECT_EQ(Mm1_LoadProfile(bad, &cfg), 0);
        EXPECT_EQ(cfg.reserved1076, 0u);
        EXPECT_EQ(cfg.profileName[0], 0);
        EXPECT_EQ(cfg.network, 0u);
    }
}

TEST_F(TarvikProfiles, StoresEveryFieldAndKeepsOtherValuesOfTheKey)
{
    MM1_CONFIG cfg = Record(u"", u"Operator", MM1_NETWORK_CDMA);
    std::strcpy(cfg.gateway, "10.0.0.1");
    cfg.port = 8080;
    std::strcpy(cfg.mmscUri, "http://mms.example/caf\xE9");  // é in the ANSI code page
    cfg.maxSendSize = 100;
    cfg.maxRecvSize = 200;
    cfg.portOrTimeout = 443;
    // Seven characters are the six of the text and its NUL.
    std::memcpy(cfg.connection, u"{0A1B}", 7 * sizeof(WCHAR));
    cfg.logOption = 2;
    std::memcpy(cfg.logFolder, u"\\Logs\\", 7 * sizeof(WCHAR));
    cfg.wap2 = 1;
    cfg.changeable = 0;
    ASSERT_EQ(Mm1_SaveProfile(&cfg, 0), 1);
    RegKey key(std::u16string(kProfilesKey) + u"\\1");
    EXPECT_EQ(key.Text(u"MmscUri"), u"http://mms.example/caf\u00E9");
    // This value has no place in the record. It must outlive the second save, so saving updates
    // the key and does not rebuild it.
    key.SetDword(u"WAP2SendDefaultSize", 5000);

    cfg.port = 9090;
    // The first save put the id into cfg, so this one goes to the same profile and the count stays
    // at 1.
    ASSERT_EQ(Mm1_SaveProfile(&cfg, 0), 1);
    EXPECT_EQ(Mm1_ProfileCount(), 1);
    EXPECT_EQ(key.Dword(u"WAP2SendDefaultSize"), 5000u);

    MM1_CONFIG loaded;
    ASSERT_EQ(Mm1_LoadProfile(0, &loaded), 1);
    // Saved as 0, this field still loads as 1000, so the expected record is adjusted before the
    // comparison of all its bytes.
    cfg.reserved1076 = 1000;
    EXPECT_EQ(std::memcmp(&loaded, &cfg, sizeof(cfg)), 0);
}

TEST_F(TarvikProfiles, ReadsTextBoundedByItsFieldAndRefusesEmptyNames)
{
    MM1_CONFIG unnamed = Record(u"", u"", MM1_NETWORK_GSM);
    // The request to make it current does not help: without a name nothing is saved and no key is
    // left.
    EXPECT_EQ(Mm1_SaveProfile(&unnamed, 1), 0);
    EXPECT_EQ(Mm1_ProfileCount(), 0);

    // Full fields without a NUL stop at their end, not in the next field.
    MM1_CONFIG cfg = Record(u"", u"", MM1_NETWORK_GSM);
    std::fill(std::begin(cfg.profileName), std::end(cfg.profileName), u'N');
    std::memset(cfg.gateway, 'g', sizeof(cfg.gateway));
    // Each byte of this port is the letter 'A', so a gateway text read past its field into the
    // port would show it.
    cfg.port = 0x41414141;
    ASSERT_EQ(Mm1_SaveProfile(&cfg, 0), 1);
    RegKey key(std::u16string(kProfilesKey) + u"\\1");
    // A full name is stored with all its 64 characters, while the gateway is stored with 63.
    // Loading gives the last place of the field to the NUL, so the same name comes back with 63.
    EXPECT_EQ(key.Text(u"Name"), std::u16string(64, u'N'));
    EXPECT_EQ(key.Text(u"Gateway"), std::u16string(63, u'g'));

    // A record loaded back always ends its texts inside the field.
    MM1_CONFIG loaded;
    ASSERT_EQ(Mm1_LoadProfile(0, &loaded), 1);
    EXPECT_EQ(Text(loaded.profileName), std::u16string(63, u'N'));
    EXPECT_EQ(Text(loaded.gateway), std::string(63, 'g'));
}

TEST_F(TarvikProfiles, ImportedKeyLoadsWithBuiltInDefaultsElsewhere)
{
    {
        RegKey key(std::u16string(kProfilesKey) + u"\\Carrier X");
        key.SetText(u"Name", u"Carrier X MMS");
        key.SetText(u"MmscUri", u"http://mmsc.carrier.example");
        key.SetText(u"Gateway", u"192.168.1.10");
        key.SetDword(u"Port", 8080);
        RegKey bare(std::u16string(kProfilesKey) + u"\\Bare");
        // A value of the wrong type, or a text without its terminator, as another process might write them.
        bare.SetText(u"Port", u"80");
        const char16_t unterminated[] = {u'g', u'w'};
        // The size is four bytes, the two characters and no terminator; it still has to load as
        // "gw".
        bare.SetRaw(u"Gateway", REG_SZ, unterminated, sizeof(unterminated));
    }
    ASSERT_EQ(Mm1_ProfileCount(), 2);

    MM1_CONFIG cfg;
    ASSERT_EQ(Mm1_LoadProfile(0, &cfg), 1);
    EXPECT_EQ(Text(cfg.profileId), u"Carrier X");
    EXPECT_EQ(Text(cfg.profileName), u"Carrier X MMS");
    EXPECT_EQ(Text(cfg.mmscUri), "http://mmsc.carrier.example");
    EXPECT_EQ(Text(cfg.gateway), "192.168.1.10");
    EXPECT_EQ(cfg.port, 8080u);
    EXPECT_EQ(cfg.maxSendSize, 307200u);
    EXPECT_EQ(cfg.maxRecvSize, 307200u);
    EXPECT_EQ(cfg.wap2, 0u);
    EXPECT_EQ(cfg.reserved1076, 1000u);
    EXPECT_EQ(cfg.changeable, 1u);
    EXPECT_EQ(cfg.network, 1u);
    EXPECT_EQ(Text(cfg.connection), u"");

    ASSERT_EQ(Mm1_LoadProfile(1, &cfg), 1);
    // The key has no Name value, so the name of the key itself serves as the profile name.
    EXPECT_EQ(Text(cfg.profileName), u"Bare");
    EXPECT_EQ(Text(cfg.gateway), "gw");
    EXPECT_EQ(cfg.port, 9201u);
}

TEST_F(TarvikProfiles, CurrentProfileIsKeptPerNetwork)
{
    MM1_CONFIG cfg;
    for (int network : {MM1_NETWORK_GSM, MM1_NETWORK_CDMA}) {
        EXPECT_EQ(CurrentId(network), u"");
        // The call returns 0 because no profile is current, yet it fills the record with defaults
        // for the network asked for.
        EXPECT_EQ(Mm1_GetDefaultConfig(network, &cfg), 0);
        ExpectBuiltInDefaults(cfg, DWORD(network));
    }

    std::u16string gsm = SaveNew(u"Gsm", 0, 1);  // no network: GSM's
    // Saving without the current flag leaves the earlier choice alone, even on the same network.
    SaveNew(u"Other Gsm", MM1_NETWORK_GSM, 0);
    EXPECT_EQ(CurrentId(MM1_NETWORK_GSM), gsm);
    EXPECT_EQ(CurrentId(MM1_NETWORK_CDMA), u"");
    EXPECT_EQ(RegKey(kMm1Key).Text(u"DefaultSetting"), gsm);

    MM1_CONFIG cdmaRecord = Record(u"", u"Cdma", MM1_NETWORK_CDMA);
    cdmaRecord.maxSendSize = 600000;
    ASSERT_EQ(Mm1_SaveProfile(&cdmaRecord, 1), 1);
    std::u16string cdma = Text(cdmaRecord.profileId);
    EXPECT_EQ(CurrentId(MM1_NETWORK_CDMA), cdma);
    EXPECT_EQ(CurrentId(MM1_NETWORK_GSM), gsm);
    EXPECT_EQ(CurrentId(3), u"");

    ASSERT_EQ(Mm1_GetDefaultConfig(MM1_NETWORK_CDMA, &cfg), 1);
    EXPECT_EQ(Text(cfg.profileName), u"Cdma");
    EXPECT_EQ(cfg.maxSendSize, 600000u);
    EXPECT_EQ(cfg.network, 2u);
    ASSERT_EQ(Mm1_GetDefaultConfig(MM1_NETWORK_GSM, &cfg), 1);
    EXPECT_EQ(Text(cfg.profileName), u"Gsm");
    EXPECT_EQ(cfg.network, 1u);

    WCHAR small[2] = {u'x', u'x'};
    // A buffer of one character has room for the NUL and nothing else: the result is empty, the
    // length 0, and the place behind it stays untouched.
    EXPECT_EQ(Mm1_GetCurrentProfileId(MM1_NETWORK_GSM, small, 1), 0);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(small[1], u'x');

    // A current value naming no profile is no current profile.
    RegKey(kMm1Key).SetText(u"DefaultSetting", u"Gone");
    EXPECT_EQ(CurrentId(MM1_NETWORK_GSM), u"");
    EXPECT_EQ(Mm1_GetDefaultConfig(MM1_NETWORK_GSM, &cfg), 0);
    ExpectBuiltInDefaults(cfg, MM1_NETWORK_GSM);
}

TEST_F(TarvikProfiles, DeletingTheCurrentProfileHandsItToTheNextOfItsNetwork)
{
    std::u16string first = SaveNew(u"First", MM1_NETWORK_GSM, 1);
    std::u16string cdma = SaveNew(u"Cdma", MM1_NETWORK_CDMA, 1);
    std::u16string second = SaveNew(u"Second", MM1_NETWORK_GSM);

    ASSERT_EQ(DeleteById(first), 1);
    // The CDMA profile was created between the two but is passed over, because the successor must
    // belong to the same network.
    EXPECT_EQ(CurrentId(MM1_NETWORK_GSM), second);
    EXPECT_EQ(CurrentId(MM1_NETWORK_CDMA), cdma);

    ASSERT_EQ(DeleteById(second), 1);
    // With no GSM profile left the value is removed, not emptied, and the remaining CDMA profile
    // does not take its place.
    EXPECT_EQ(RegKey(kMm1Key).Text(u"DefaultSetting"), std::nullopt);
    EXPECT_EQ(CurrentId(MM1_NETWORK_CDMA), cdma);

    ASSERT_EQ(DeleteById(cdma), 1);
    EXPECT_EQ(RegKey(kMm1Key).Text(u"DefaultSettingCdma"), std::nullopt);
    EXPECT_EQ(Mm1_ProfileCount(), 0);
}

}  // namespace
