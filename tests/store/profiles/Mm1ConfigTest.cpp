/*
 * Checks the wrapper around the MMS library's fixed-size configuration record: how texts are cut
 * to fit its fields, and how profiles are loaded into it. Tests look directly into m_config,
 * because padding, terminators and neighbouring fields matter as much as what the getters return.
 * The loading tests first store profiles through StoreProfile and then read them back by index or
 * by network. A refused load can either zero the record or leave it untouched, depending on which
 * check stops it, so those tests put a name in the record beforehand to tell the two apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "store/profiles/ProfileTestUtil.h"
#include "support/TestDevice.h"

namespace {

class Mm1ConfigTest : public DeviceTest {};

bool IsZero(const MM1_CONFIG &config)
{
    // A static object is zeroed in full before use, padding included, so comparing raw bytes is
    // reliable and also covers reserved fields that have no accessor.
    static const MM1_CONFIG zero{};
    return std::memcmp(&config, &zero, sizeof zero) == 0;
}

DWORD DwordAt(const MM1_CONFIG &config, size_t offset)
{
    // Copies the bytes out instead of casting the address, which avoids alignment and aliasing
    // trouble. The offset counts bytes and must leave four of them before the end of the record.
    DWORD value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE *>(&config) + offset, sizeof value);
    return value;
}

TEST_F(Mm1ConfigTest, ConstructionSetsOnlyTheLibraryMarkersAndClearZeroesThemToo)
{
    // The size and the two offsets are fixed numbers because the library reads this record by
    // layout. Adding or reordering a field would shift them and fail here.
    EXPECT_EQ(sizeof(MM1_CONFIG), 1088u);
    CMm1Config config;
    EXPECT_EQ(DwordAt(config.m_config, 1076), 1000u);
    EXPECT_EQ(DwordAt(config.m_config, 1080), 1u);
    // Comparing with a zeroed record that has just these two fields set proves the constructor
    // writes nothing else.
    MM1_CONFIG expected{};
    expected.reserved1076 = 1000;
    expected.changeable = 1;
    EXPECT_EQ(std::memcmp(&config.m_config, &expected, sizeof expected), 0);

    // Puts text in the record first, so Clear has more to wipe than the two markers.
    config.SetProfileName(u"x");
    config.Clear();
    EXPECT_TRUE(IsZero(config.m_config));
}

TEST_F(Mm1ConfigTest, WideTextFieldsKeep63CharactersAndAlwaysANul)
{
    CMm1Config config;
    // The letters run A to Z and repeat, so a text cut or shifted at the wrong place differs from
    // the expected one. The last character kept is at index 62, a K, since 62 % 26 is 10.
    std::u16string hundred(100, u'n');
    for (int i = 0; i < 100; ++i)
        hundred[i] = static_cast<WCHAR>(u'A' + i % 26);
    ASSERT_TRUE(config.SetProfileName(hundred.c_str()));
    EXPECT_EQ(FieldText(config.m_config.profileName), hundred.substr(0, 63));
    EXPECT_EQ(config.m_config.profileName[63], 0);

    // A shorter text leaves no trace of the longer one.
    ASSERT_TRUE(config.SetProfileName(u"Short"));
    // Starts right behind the five letters of "Short" and runs to the end of the 64-character
    // field, where the earlier name would still show if only a terminator had been written.
    for (int i = 5; i < 64; ++i)
        EXPECT_EQ(config.m_config.profileName[i], 0) << i;

    // Empty and null texts are refused and keep the field.
    EXPECT_FALSE(config.SetProfileName(u""));
    EXPECT_FALSE(config.SetProfileName(nullptr));
    EXPECT_FALSE(config.SetConnectionName(u""));
    EXPECT_FALSE(config.SetProfileId(nullptr));
    CString name;
    config.GetProfileName(&name);
    EXPECT_EQ(std::u16string(name), u"Short");

    ASSERT_TRUE(config.SetProfileId(hundred.c_str()));
    EXPECT_EQ(FieldText(config.m_config.profileId), hundred.substr(0, 63));
    ASSERT_TRUE(config.SetConnectionName(u"{0F1E2D3C-1111-2222-3333-444455556666}"));
    CString connection;
    config.GetConnectionName(&connection);
    EXPECT_EQ(std::u16string(connection), u"{0F1E2D3C-1111-2222-3333-444455556666}");
}

TEST_F(Mm1ConfigTest, GetProfileNameStopsAtTheFieldWhenNoNulEndsIt)
{
    CMm1Config config;
    // Fills all 64 places, the terminator's included. The getter has to stop at the field's size
    // and not read on into the next field.
    for (WCHAR &ch : config.m_config.profileName)
        ch = u'z';
    CString name;
    config.GetProfileName(&name);
    EXPECT_EQ(name.GetLength(), 64);
}

TEST_F(Mm1ConfigTest, AnsiFieldsKeep63BytesAndLeaveThePortBehindThem)
{
    CMm1Config config;
    // The port is set before the gateway, so a gateway text written past its field would change
    // it. Its four bytes all differ and none is zero, so damage to any one shows.
    ASSERT_TRUE(config.SetPort(0x12345678));
    std::u16string seventy(70, u'g');
    // Marks index 62, the last character that fits. Of the 70 characters, 63 are kept and the
    // final byte stays NUL.
    seventy[62] = u'L';
    ASSERT_TRUE(config.SetGateway(seventy.c_str()));
    EXPECT_EQ(std::string(config.m_config.gateway), std::string(62, 'g') + "L");
    EXPECT_EQ(config.m_config.gateway[63], 0);
    EXPECT_EQ(config.m_config.port, 0x12345678u);

    // Text goes to the ANSI code page: é is one byte, a character it lacks
    // (also one outside the basic plane) becomes one '?'.
    ASSERT_TRUE(config.SetMmscUri(u"http://caf\u00e9/\u4e2d/\U0001F600"));
    // The emoji is two UTF-16 units, a surrogate pair, yet yields one '?'. Converting unit by unit
    // would give two.
    EXPECT_EQ(std::string(config.m_config.mmscUri), "http://caf\xe9/?/?");
    EXPECT_FALSE(config.SetMmscUri(u""));
    EXPECT_FALSE(config.SetGateway(nullptr));
    EXPECT_EQ(std::string(config.m_config.mmscUri), "http://caf\xe9/?/?");
}

TEST_F(Mm1ConfigTest, LoadsByIndexOnlyBelowTheLibrarysCount)
{
    ASSERT_EQ(StoreProfile({u"", u"First", 1, 1000, 2000, nullptr}, 0), 1);
    ASSERT_EQ(StoreProfile({u"", u"Second", 1, 3000, 4000, nullptr}, 0), 1);
    ASSERT_EQ(Mm1Config_GetProfileCount(), 2);

    CMm1Config config;
    // Indexes start at 0, so 1 is the second profile stored and the last valid one of the two.
    ASSERT_TRUE(config.LoadProfile(1));
    CString name;
    config.GetProfileName(&name);
    EXPECT_EQ(std::u16string(name), u"Second");
    EXPECT_EQ(config.GetMaxSendSize(), 3000u);
    EXPECT_EQ(config.GetMaxRecvSize(), 4000u);

    // A refused load leaves the record all zero, library markers included.
    EXPECT_FALSE(config.LoadProfile(3));
    EXPECT_TRUE(IsZero(config.m_config));
    // The record is already zero from the refusal above, so a name is put in to prove that the
    // negative index clears it as well.
    config.SetProfileName(u"kept");
    EXPECT_FALSE(config.LoadProfile(-1));
    EXPECT_TRUE(IsZero(config.m_config));
}

TEST_F(Mm1ConfigTest, CheckedLoadTriesTheIndexEqualToTheCount)
{
    ASSERT_EQ(StoreProfile({u"", u"First", 1, 1000, 2000, nullptr}, 0), 1);
    ASSERT_EQ(StoreProfile({u"", u"Second", 1, 3000, 4000, nullptr}, 0), 1);

    // Index 2 passes the count check, so LoadProfile runs (and zeroes the
    // record) before refusing it.
    CMm1Config config;
    // The name is a probe: if it is gone afterwards LoadProfile ran, and if it is still there the
    // count check stopped the call first.
    config.SetProfileName(u"before");
    EXPECT_FALSE(config.LoadProfileChecked(2));
    EXPECT_TRUE(IsZero(config.m_config));

    // Index 3 is beyond the count: nothing is loaded and the record is kept.
    config.SetProfileName(u"before");
    EXPECT_FALSE(config.LoadProfileChecked(3));
    CString name;
    config.GetProfileName(&name);
    EXPECT_EQ(std::u16string(name), u"before");

    ASSERT_TRUE(config.LoadProfileChecked(0));
    config.GetProfileName(&name);
    EXPECT_EQ(std::u16string(name), u"First");
}

TEST_F(Mm1ConfigTest, DefaultsComeFromTheNetworksCurrentProfile)
{
    CMm1Config config;
    // With no profile stored the call still succeeds. It fills in the built-in limit of 307200 and
    // records the network asked for.
    EXPECT_TRUE(config.LoadDefaults(2));
    EXPECT_EQ(config.GetMaxSendSize(), 307200u);
    EXPECT_EQ(config.m_config.network, 2u);

    ASSERT_EQ(StoreProfile({u"", u"Cdma", 2, 5000, 6000, nullptr}, 1), 1);
    EXPECT_TRUE(config.LoadDefaults(2));
    EXPECT_EQ(config.GetMaxSendSize(), 5000u);
    EXPECT_EQ(config.GetMaxRecvSize(), 6000u);
    // Network 1 still has no current profile, so it gets the built-in limit again and not the 5000
    // just loaded for network 2.
    EXPECT_TRUE(config.LoadDefaults(1));
    EXPECT_EQ(config.GetMaxSendSize(), 307200u);
}

}  // namespace
