/*
 * Checks the registry helpers against the test device's registry: reading with a default, writing,
 * deleting and looking for a subkey. Most tests write through one helper and read back through
 * another, while KeyExists and a few direct API calls give a view that does not depend on the
 * helpers. That matters because Reg_ReadDword creates a missing key, so it cannot be used to ask
 * whether a key is there. The tests reuse the same key paths and count on the fixture for a
 * registry without them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/files/RegUtils.h"
#include "support/TestDevice.h"

namespace {

class RegUtilsTest : public DeviceTest {};

// Opens the key without creating it, which makes it fit for checking what the helpers created or
// left alone. The handle is closed again at once, so no open key outlasts the check.
bool KeyExists(LPCWSTR path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST_F(RegUtilsTest, ReadDwordOfMissingKeyCreatesItAndGivesTheDefault)
{
    // Shows first that the key is absent; otherwise its presence after the read would prove
    // nothing.
    ASSERT_FALSE(KeyExists(u"Software\\Tessaly\\Fresh"));
    EXPECT_EQ(Reg_ReadDword(u"Software\\Tessaly\\Fresh", u"Count", 77, HKEY_LOCAL_MACHINE), 77u);
    EXPECT_TRUE(KeyExists(u"Software\\Tessaly\\Fresh"));
    // The key now exists but the value still does not.
    EXPECT_EQ(Reg_ReadDword(u"Software\\Tessaly\\Fresh", u"Count", 5, HKEY_LOCAL_MACHINE), 5u);
}

// A DWORD read looks at the length of the stored data, not at its type. Key and value names match
// in any case, and the root is part of the address, so the value written under HKEY_CURRENT_USER
// is not found under HKEY_LOCAL_MACHINE.
TEST_F(RegUtilsTest, DwordRoundTripIgnoresStoredType)
{
    ASSERT_TRUE(Reg_WriteDword(u"Software\\Tessaly", u"Limit", 0xCAFE, TRUE, HKEY_CURRENT_USER));
    EXPECT_EQ(Reg_ReadDword(u"software\\TESSALY", u"limit", 0, HKEY_CURRENT_USER), 0xCAFEu);
    // The same name under another root is another value.
    EXPECT_EQ(Reg_ReadDword(u"Software\\Tessaly", u"Limit", 3, HKEY_LOCAL_MACHINE), 3u);

    // Four bytes of any type read as a DWORD; a longer value gives the default.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Raw", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Read as a little-endian DWORD, the first byte is the lowest, which gives 0x04030201.
    // REG_BINARY is used on purpose, to differ from the type a DWORD normally has.
    const BYTE four[] = {0x01, 0x02, 0x03, 0x04};
    const BYTE eight[8] = {};
    RegSetValueExW(key, u"Four", 0, REG_BINARY, four, sizeof(four));
    RegSetValueExW(key, u"Eight", 0, REG_BINARY, eight, sizeof(eight));
    RegCloseKey(key);
    EXPECT_EQ(Reg_ReadDword(u"Raw", u"Four", 0, HKEY_LOCAL_MACHINE), 0x04030201u);
    // The default 9 differs from the stored zero bytes, so a read that took the first four of the
    // eight would show.
    EXPECT_EQ(Reg_ReadDword(u"Raw", u"Eight", 9, HKEY_LOCAL_MACHINE), 9u);
}

TEST_F(RegUtilsTest, NullArgumentsAreRefused)
{
    EXPECT_FALSE(Reg_WriteDword(nullptr, u"V", 1, FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(Reg_WriteDword(u"K", nullptr, 1, FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(Reg_WriteString(nullptr, u"V", u"t", FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(Reg_WriteString(u"K", nullptr, u"t", FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(Reg_WriteString(u"K", u"V", nullptr, FALSE, HKEY_LOCAL_MACHINE));
    // The refused calls that did name a key must not have created it on the way, so the arguments
    // are checked before the key is touched.
    EXPECT_FALSE(KeyExists(u"K"));
}

TEST_F(RegUtilsTest, WriteStringStoresTheTerminator)
{
    ASSERT_TRUE(Reg_WriteString(u"Software\\Tessaly", u"Name", u"Hi!", FALSE, HKEY_LOCAL_MACHINE));
    BYTE buffer[32];
    // Goes in as the room in the buffer and comes back as the stored length, both in bytes. Three
    // characters and the terminator at two bytes each make 8.
    DWORD size = sizeof(buffer);
    ASSERT_TRUE(Reg_ReadValue(u"Software\\Tessaly", u"Name", buffer, &size, HKEY_LOCAL_MACHINE));
    ASSERT_EQ(size, 8u);
    const BYTE expected[] = {'H', 0, 'i', 0, '!', 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + size), std::vector<BYTE>(expected, expected + 8));

    BYTE small[4];
    // The size has to be set again, since the last read left 8 in it. Four bytes cannot hold the
    // eight stored, and the read fails instead of giving a part.
    size = sizeof(small);
    EXPECT_FALSE(Reg_ReadValue(u"Software\\Tessaly", u"Name", small, &size, HKEY_LOCAL_MACHINE));
}

// The result tells whether the key could be opened, not whether a value was removed, so callers
// cannot use it to learn that the value existed.
TEST_F(RegUtilsTest, DeleteValueSucceedsWhenTheKeyOpens)
{
    ASSERT_TRUE(Reg_WriteDword(u"Software\\Tessaly", u"Gone", 1, FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(Reg_DeleteValue(u"Software\\Tessaly", u"Gone", TRUE, HKEY_LOCAL_MACHINE));
    EXPECT_EQ(Reg_ReadDword(u"Software\\Tessaly", u"Gone", 42, HKEY_LOCAL_MACHINE), 42u);
    // Deleting again: the value is missing, the key still opens.
    EXPECT_TRUE(Reg_DeleteValue(u"Software\\Tessaly", u"Gone", FALSE, HKEY_LOCAL_MACHINE));
}

TEST_F(RegUtilsTest, FindSubkeyMatchesDirectChildrenInAnyCase)
{
    // Writing a value creates the whole path above it, which gives Carriers its two direct
    // children and puts Profile one level deeper.
    ASSERT_TRUE(Reg_WriteDword(u"Comm\\Carriers\\Operator One\\Profile", u"Id", 1, FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(Reg_WriteDword(u"Comm\\Carriers\\Second", u"Id", 2, FALSE, HKEY_LOCAL_MACHINE));

    struct Case {
        LPCWSTR key;
        LPCWSTR name;
        BOOL found;
    } cases[] = {
        {u"Comm\\Carriers", u"operator ONE", TRUE},
        {u"Comm\\Carriers", u"Second", TRUE},
        {u"Comm\\Carriers", u"Profile", FALSE},     // a grandchild is not a subkey
        {u"Comm\\Carriers", u"Operator", FALSE},    // no prefix matching
        {u"Comm\\Carriers", u"", FALSE},
        {u"", u"Comm", FALSE},
        {u"Comm\\Missing", u"Second", FALSE},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Reg_FindSubkey(cases[i].key, cases[i].name, HKEY_LOCAL_MACHINE), cases[i].found);
    }
    // Searching does not create the key it looked in.
    EXPECT_FALSE(KeyExists(u"Comm\\Missing"));
}

}  // namespace
