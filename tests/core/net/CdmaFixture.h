// A CDMA phone for the network functions: CDMA time stamps on, one network,
// the helper stand-in of lib/ found by its own name, a driven clock and a
// device zone two hours east of UTC, so that network and device times differ.
#pragma once

#include <cstdlib>
#include <string>

#include "NetClock.h"
#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/net/Cdma.h"
#include "core/settings/Settings.h"
#include "ferrow/Ferrow.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

constexpr LONG kDeviceBiasMinutes = -120;
constexpr LONGLONG kHour = 36000000000LL;

class CdmaTest : public DeviceTest {
protected:
    void SetUp() override
    {
        Test_DriveClock(kNow);
        TIME_ZONE_INFORMATION zone{};
        zone.Bias = kDeviceBiasMinutes;
        ASSERT_TRUE(SetTimeZoneInformation(&zone));
        Baseline();
    }

    void TearDown() override
    {
        Unload();
        Test_UseHostClock();
    }

    // Settings, helper state and module lookup back to the fixture's phone,
    // with no library kept by the singleton.
    static void Baseline()
    {
        Unload();
        SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, 1);
        SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, 1);
        SetDword(SETTING_DWORD_CDMA_TIME, 0);
        SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, 0);
        SetHelper(FERROW_TIME_FAILS, 0);
        SetHelper(FERROW_ERROR_FAILS, 0);
    }

    static void Unload()
    {
        QVR_Global::DestroyGlobal();
        unsetenv("TESSALY_MODULE_PATH");
        Test_HideModule(nullptr);
    }

    static void SetDword(int id, DWORD value) { ASSERT_TRUE(Config_SetDword(id, value, FALSE)); }
    static void SetString(int id, LPCWSTR value) { ASSERT_TRUE(Config_SetString(id, value, FALSE)); }

    static void SetHelper(LPCWSTR name, int value)
    {
        ASSERT_TRUE(Reg_WriteDword(FERROW_STATE_KEY, name, DWORD(value), FALSE, HKEY_LOCAL_MACHINE));
    }

    // A phone serving two networks, now on its GSM one.
    static void UseGsm()
    {
        SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, 1);
        SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, 0);
    }

    static void HideHelper()
    {
        Test_HideModule(u"Ferrow.dll");
        Test_HideModule(u"FerrowApi.dll");
    }

    // A library of the helper's names that has neither of its calls.
    static void UseHelperWithoutCalls()
    {
        std::string folder = std::string(TESSALY_LIB_DIR) + "/fakes/ferrow";
        setenv("TESSALY_MODULE_PATH", folder.c_str(), 1);
    }
};
