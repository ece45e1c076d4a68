/*
 * Checks two registry readers: getVolume, which turns a stored sound level into a step from 0 to
 * 5, and Reg_ReadUserDword, which hands back the registry's own error code. The tests write or
 * remove values under the device's registry and then call the reader. The two differ on failure:
 * getVolume sets its output to 0, while Reg_ReadUserDword leaves the caller's value alone.
 */
#include <gtest/gtest.h>

#include "PhoneState.h"
#include "core/net/DeviceState.h"

namespace {

const WCHAR kVolumeKey[] = u"\\ControlPanel\\Volume";

class DeviceStateTest : public DeviceTest {};

TEST_F(DeviceStateTest, VolumeIsAStepFromZeroToFiveOfItsSoundType)
{
    // A step is 0xFFFFFFFF / 5 = 0x33333333, rounded down: 0x33333332 gives 0 and 0x99999999 gives
    // 3. Types 0 and 4 read Volume, type 1 reads Ringer, and 2, 3 and 5 are refused. The two
    // values differ in most rows to show which one was read.
    const struct {
        UINT type;
        DWORD volume;
        DWORD ringer;
        BOOL result;
        DWORD step;
    } cases[] = {
        {0, 0xFFFFFFFF, 0, TRUE, 5},
        {0, 0x33333332, 0xFFFFFFFF, TRUE, 0},
        {0, 0x33333333, 0, TRUE, 1},
        {0, 0x99999999, 0, TRUE, 3},
        {4, 0xCCCCCCCC, 0, TRUE, 4},
        {1, 0xFFFFFFFF, 0x66666666, TRUE, 2},
        {1, 0, kMissing, FALSE, 0},
        {0, kMissing, 0xFFFFFFFF, FALSE, 0},
        {2, 0xFFFFFFFF, 0xFFFFFFFF, FALSE, 0},
        {3, 0xFFFFFFFF, 0xFFFFFFFF, FALSE, 0},
        {5, 0xFFFFFFFF, 0xFFFFFFFF, FALSE, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << std::hex << " volume " << c.volume << " ringer "
                                        << c.ringer);
        SetOrDelete(HKEY_CURRENT_USER, kVolumeKey, u"Volume", c.volume);
        SetOrDelete(HKEY_CURRENT_USER, kVolumeKey, u"Ringer", c.ringer);
        // 77 is no possible step, so a 0 after a failure proves that the output was written.
        DWORD step = 77;
        EXPECT_EQ(getVolume(c.type, &step), c.result);
        EXPECT_EQ(step, c.step);
    }
}

TEST_F(DeviceStateTest, VolumeThatCannotBeReadIsZero)
{
    // Eight bytes do not fit the DWORD that the reader offers.
    const ULONGLONG tooLong = 0xFFFFFFFFFFFFFFFFull;
    SetRaw(HKEY_CURRENT_USER, kVolumeKey, u"Volume", REG_BINARY, &tooLong, sizeof tooLong);
    DWORD step = 77;
    EXPECT_FALSE(getVolume(0, &step));
    EXPECT_EQ(step, 0u);

    ScopedRegKey panel;
    ASSERT_EQ(panel.Open(HKEY_CURRENT_USER, u"\\ControlPanel"), ERROR_SUCCESS);
    // Now the whole key is gone, not just a value in it.
    ASSERT_EQ(RegDeleteKeyW(panel.Get(), u"Volume"), ERROR_SUCCESS);
    step = 77;
    EXPECT_FALSE(getVolume(1, &step));
    EXPECT_EQ(step, 0u);
    EXPECT_FALSE(getVolume(0, nullptr));
}

TEST_F(DeviceStateTest, UserDwordGivesTheRegistryError)
{
    const WCHAR key[] = u"Software\\Test";
    DWORD value = 9;
    EXPECT_EQ(Reg_ReadUserDword(key, u"N", &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, 9u);

    ASSERT_TRUE(Reg_WriteDword(key, u"N", 0x12345678, FALSE, HKEY_CURRENT_USER));
    EXPECT_EQ(Reg_ReadUserDword(key, u"Other", &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Reg_ReadUserDword(key, u"N", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 0x12345678u);

    // Another process may have written anything there.
    const BYTE shortValue[] = {0x34, 0x12};
    SetRaw(HKEY_CURRENT_USER, key, u"Short", REG_BINARY, shortValue, sizeof shortValue);
    EXPECT_EQ(Reg_ReadUserDword(key, u"Short", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 0x1234u);
    const BYTE longValue[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SetRaw(HKEY_CURRENT_USER, key, u"Long", REG_BINARY, longValue, sizeof longValue);
    // Reset to 9 to show that a value too long for a DWORD does not leave part of itself behind.
    value = 9;
    EXPECT_EQ(Reg_ReadUserDword(key, u"Long", &value), ERROR_MORE_DATA);
    EXPECT_EQ(value, 9u);

    EXPECT_EQ(Reg_ReadUserDword(key, u"N", nullptr), ERROR_INVALID_PARAMETER);
    // Under HKEY_CURRENT_USER only.
    ASSERT_TRUE(Reg_WriteDword(u"Software\\Machine", u"N", 1, FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_EQ(Reg_ReadUserDword(u"Software\\Machine", u"N", &value), ERROR_FILE_NOT_FOUND);
}

}  // namespace
