// The core global object's tests: a device logged on to its store, with no
// module path, hidden modules or message boxes left from another test, and
// the fake modules' journal of attach and detach calls empty.
#pragma once

#include <cstdlib>
#include <string>

#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/settings/SettingsTables.h"
#include "platform/testing.h"
#include "store/MmsGlobal.h"
#include "store/session/StoreFixture.h"
#include "support/CStringText.h"

class MmsGlobalTest : public StoreTest {
protected:
    void SetUp() override
    {
        ResetModules();
        StoreTest::SetUp();
    }
    void TearDown() override
    {
        mms.UnInitGlobal();
        StoreTest::TearDown();
        ResetModules();
    }

    static void ResetModules()
    {
        unsetenv("TESSALY_MODULE_PATH");
        unsetenv("GLOBALTEST_JOURNAL");
        Test_HideModule(nullptr);
        Test_ClearMessageBoxJournal();
    }

    // Puts one folder of lib/fakes/ on the module path.
    static void UseFake(const std::string &folder)
    {
        setenv("TESSALY_MODULE_PATH", (std::string(TESSALY_LIB_DIR) + "/fakes/" + folder).c_str(), 1);
    }

    // "+name " per attach and "-name " per detach of the fake modules.
    static std::string FakeJournal()
    {
        const char *journal = std::getenv("GLOBALTEST_JOURNAL");
        return journal ? journal : "";
    }

    // The test program carries no resources: the core's MUI file serves.
    static HINSTANCE ProgramModule() { return GetModuleHandleW(nullptr); }

    static QVR_Global &Global() { return *QVR_Global::GetGlobal(); }

    static void SetFolderSetting(int id, LPCWSTR path)
    {
        const SETTING_FOLDER *row = Setting_FindFolder(id);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(Reg_WriteString(Setting_FolderKeyPath(*row), row->valueName, path, FALSE, HKEY_LOCAL_MACHINE));
    }

    CMMSGlobal mms;
};
