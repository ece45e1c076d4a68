/*
 * Writes registry values of many types through one key and checks that type and bytes come back
 * unchanged, both by direct query and by enumeration. Further tests pin what a second write to the
 * same name does, how buffer sizes travel in and out, and which errors a missing value gives. The
 * fixture creates the key before a test body runs, so a body only has to write its values.
 */
#include <cstring>

#include "RegKey.h"
#include "platform/registry.h"
#include "support/TestDevice.h"

class RegistryValues : public DeviceTest {
protected:
    void SetUp() override { ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Values", &key)); }

    RegKey key;
};

TEST_F(RegistryValues, DataComeBackByteForByte)
{
    static const char16_t hi[] = u"Hi";                 // with its terminator
    // The literal adds its own null after the written one: a, 0, b, c, 0, 0, which sizeof counts
    // as 12 bytes.
    static const char16_t multi[] = u"a\0bc\0";         // two strings and the list end
    static const BYTE oddString[] = {'H', 0, 'i'};      // a REG_SZ cut mid-character
    static const BYTE binary[] = {0x00, 0xFF, 0x00, 0x0A, 0x80, 0x00};
    static const DWORD number = 0xDEADBEEF;
    // Sizes are in bytes and count the final null: %TEMP%\x has 8 characters, so 9 * 2 = 18, and
    // default has 7, so 8 * 2 = 16.
    struct Case {
        LPCWSTR name;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        {u"Sz", REG_SZ, BytesOf(hi, sizeof(hi))},
        {u"Expand", REG_EXPAND_SZ, BytesOf(u"%TEMP%\\x", 18)},
        {u"Multi", REG_MULTI_SZ, BytesOf(multi, sizeof(multi))},
        {u"Odd", REG_SZ, BytesOf(oddString, sizeof(oddString))},
        {u"Binary", REG_BINARY, BytesOf(binary, sizeof(binary))},
        {u"Dword", REG_DWORD, BytesOf(&number, sizeof(number))},
        {u"Empty", REG_BINARY, {}},
        {u"Private", 0x12345678u, BytesOf("\x01\x02", 2)},
        {u"", REG_SZ, BytesOf(u"default", 16)},
    };
    // The order of writing matters, because the enumeration below expects index i to give
    // cases[i]. Empty passes a size of 0, for which data() may be null.
    for (const Case &c : cases)
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, c.name, 0, c.type, c.data.data(), DWORD(c.data.size())));

    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        ReadValue v = QueryValue(key, c.name);
        ASSERT_EQ(ERROR_SUCCESS, v.error);
        EXPECT_EQ(c.type, v.type);
        EXPECT_EQ(c.data, v.data);
    }
    // The null name and the empty name are both the default value.
    EXPECT_EQ(cases[8].data, QueryValue(key, nullptr).data);

    // Enumeration hands out the same bytes.
    for (DWORD i = 0; i < std::size(cases); ++i) {
        WCHAR name[32];
        // nameSize goes in as room in characters and comes back as the length without the null.
        // The call overwrites both sizes, so they are set afresh in each round.
        DWORD nameSize = 32, type = 0;
        BYTE data[64];
        DWORD dataSize = sizeof(data);
        ASSERT_EQ(ERROR_SUCCESS, RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data, &dataSize));
        EXPECT_EQ(std::u16string(cases[i].name), std::u16string(name, nameSize));
        EXPECT_EQ(cases[i].type, type);
        EXPECT_EQ(cases[i].data, BytesOf(data, dataSize));
    }
}

TEST_F(RegistryValues, RewriteReplacesTypeAndData)
{
    ASSERT_EQ(ERROR_SUCCESS, SetDword(key, u"Mode", 1));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"MODE", 0, REG_SZ, reinterpret_cast<const BYTE *>(u"on"), 6));
    ReadValue v = QueryValue(key, u"mode");
    EXPECT_EQ(REG_SZ, v.type);
    EXPECT_EQ(BytesOf(u"on", 6), v.data);
    // The write and the query above spell the name differently, yet one value remains, under the
    // spelling of the first write.
    EXPECT_EQ(std::vector<std::u16string>{u"Mode"}, ValueNames(key));
}

TEST_F(RegistryValues, BufferRules)
{
    const BYTE data[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Five", 0, REG_BINARY, data, sizeof(data)));

    // No buffer: the size needed, and success.
    DWORD type = 0, size = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, u"Five", nullptr, &type, nullptr, &size));
    EXPECT_EQ(5u, size);
    EXPECT_EQ(REG_BINARY, type);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, u"Five", nullptr, nullptr, nullptr, nullptr));

    // Too small: the size needed and the buffer as it was.
    BYTE buffer[8];
    std::memset(buffer, 0xCC, sizeof(buffer));
    // One byte short of the 5 stored, so the call must refuse rather than cut the data.
    size = 4;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExW(key, u"Five", nullptr, nullptr, buffer, &size));
    EXPECT_EQ(5u, size);
    for (BYTE b : buffer)
        EXPECT_EQ(0xCC, b);

    // Larger than needed: the size used; nothing written past the data.
    size = sizeof(buffer);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, u"Five", nullptr, nullptr, buffer, &size));
    EXPECT_EQ(5u, size);
    EXPECT_EQ(0, std::memcmp(buffer, data, 5));
    // Index 5 is the first byte past the data and still holds the fill set before the refused
    // call.
    EXPECT_EQ(0xCC, buffer[5]);

    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegQueryValueExW(key, u"Five", nullptr, nullptr, buffer, nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegSetValueExW(key, u"Bad", 0, REG_BINARY, nullptr, 3));
}

TEST_F(RegistryValues, MissingValues)
{
    DWORD size = 0;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(key, u"Absent", nullptr, nullptr, nullptr, &size));
    // A null name asks for the default value, which is missing until something writes it.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(key, u"Absent"));

    ASSERT_EQ(ERROR_SUCCESS, SetDword(key, u"Here", 1));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueW(key, u"HERE"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, QueryValue(key, u"Here").error);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueW(key, u"Here"));
}
