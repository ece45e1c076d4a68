// The singleton's tests start and end without a singleton, without a module
// path or hidden modules, and with an empty journal of the fake modules'
// DllMain calls.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

class GlobalTest : public DeviceTest {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        QVR_Global::DestroyGlobal();
        unsetenv("TESSALY_MODULE_PATH");
        unsetenv("GLOBALTEST_JOURNAL");
        Test_HideModule(nullptr);
    }

    // "+name " per attach and "-name " per detach of the fake modules, in order.
    static std::string Journal()
    {
        const char *journal = std::getenv("GLOBALTEST_JOURNAL");
        return journal ? journal : "";
    }

    // Puts the named folders of lib/fakes/ on the module path.
    static void UseFakes(const std::vector<std::string> &folders)
    {
        std::string path;
        for (const std::string &folder : folders)
            path += std::string(TESSALY_LIB_DIR) + "/fakes/" + folder + ":";
        setenv("TESSALY_MODULE_PATH", path.c_str(), 1);
    }

    static void SetUiSetting(LPCWSTR name, DWORD value)
    {
        ASSERT_TRUE(Reg_WriteDword(u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI", name, value, FALSE,
                                   HKEY_LOCAL_MACHINE));
    }
};
