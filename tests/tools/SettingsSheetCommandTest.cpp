// tessaly settings sheet against the device's messaging program: the sheet
// opened through Main > Settings and used step by step, what it prints of
// pages and dialogs, the changes it reports once closed, and its errors.
#include <gtest/gtest.h>

#include <string>

#include "TransportHostFixture.h"
#include "core/address/BlackList.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "store/Mm1Config.h"
#include "support/DeviceUiString.h"
#include "support/TestDevice.h"

namespace {

class SettingsSheet : public transport_host::TransportHostTest {
protected:
    void SetUp() override { ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"", FALSE)); }
    void TearDown() override
    {
        Tessaly("messaging stop");
        TransportHostTest::TearDown();
    }

    bool Has(const std::string &line) const { return out.find(line) != std::string::npos; }

    // The line of out that starts so; empty when none does.
    std::string LineStarting(const std::string &start) const
    {
        size_t at = out.rfind("\n" + start);
        at = out.compare(0, start.size(), start) == 0 ? 0 : (at == std::string::npos ? at : at + 1);
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    }
};

TEST_F(SettingsSheet, MistakesInTheLineAreUsageErrors)
{
    const char *const lines[] = {
        "--check 12x on",
        "--check 1266 maybe",
        "--select 1122",
        "--answer maybe",
        "--field name=Local",
        "--new-server A --field colour=red",
        "--new-server A --field wap=3",
        "--dialog-cancel",
        "--ok --cancel",
        "--wait 0",
    };
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Tessaly(std::string("settings sheet ") + line), 2) << err;
        EXPECT_EQ(out, "");
    }
    EXPECT_TRUE(Auto_FindDeviceWindow(nullptr, u"MMS Settings") == nullptr) << "no sheet opened for a wrong line";
}

TEST_F(SettingsSheet, PagesPrintWhatTheyShowAndTheChangesFollowTheClose)
{
    const std::string shots = device.Root() + "/shots";
    ASSERT_EQ(Tessaly("settings sheet --page 0 --page About --screenshots " + shots + " --cancel --wait 60"), 0)
        << err << out;
    EXPECT_TRUE(Has("page 0 " + Device_UiString(IDS_SETTINGS_OPTIONS_TITLE) + "\n")) << out;
    EXPECT_TRUE(Has("check 1269 off Reject all messages\n")) << out;
    EXPECT_TRUE(Has("select 1122 5 Send attempts:\n")) << "-1 shows 5\n" << out;
    EXPECT_TRUE(Has("screenshot " + shots + "/page-0.png 240x320\n")) << out;
    EXPECT_TRUE(Has("page 3 " + Device_UiString(IDS_SETTINGS_ABOUT_TITLE) + "\n")) << out;
    EXPECT_TRUE(Has("screenshot " + shots + "/page-3.png 240x320\n")) << out;
    EXPECT_TRUE(Has("sheet cancelled\n")) << out;
    // The page writes its settings when it is left, cancel or not: the
    // stored -1 comes back as the 5 shown, and only that changed.
    EXPECT_EQ(out.substr(out.find("sheet cancelled\n")), "sheet cancelled\nchanged dword 36 TryDefault -1 -> 5\n");
    EXPECT_EQ(Auto_FindDeviceWindow(nullptr, u"MMS Settings"), nullptr);
}

TEST_F(SettingsSheet, WhatIsNotThereIsAnErrorAndTheSheetEndsAsAsked)
{
    const struct {
        std::string steps;
        std::string err;
    } cases[] = {
        {"--page 9", "settings: no page 9\n"},
        {"--page 0 --check 4242 on", "settings: no control 4242 on page 0\n"},
        {"--page 0 --select 1122 Often", "settings: no entry Often in control 1122\n"},
        {"--page 0 --unblock +15550009", "settings: no control 1342 on page 0\n"},
        {"--page '" + Device_UiString(IDS_SETTINGS_SERVERS_TITLE) + "' --edit-server Nobody",
         "settings: no row Nobody\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.steps);
        EXPECT_EQ(Tessaly("settings sheet " + c.steps + " --cancel --wait 60"), 1) << out;
        EXPECT_EQ(err, c.err);
        EXPECT_TRUE(Has("sheet cancelled\n")) << out;
    }
    // Left open, the next run takes the sheet as it stands.
    ASSERT_EQ(Tessaly("settings sheet --page 0 --leave-open --wait 60"), 0) << err;
    EXPECT_TRUE(Has("sheet left open\n")) << out;
    ASSERT_EQ(Tessaly("settings sheet --page 1 --cancel --wait 60"), 0) << err;
    EXPECT_TRUE(Has("sheet cancelled\n")) << out;
}

// The steps that change something, each as a person would take it: a list
// below the page's fold, a black-list entry through New, and a profile made
// current; each change is read back once the sheet has closed.
TEST_F(SettingsSheet, StepsChangeWhatTheyNameAndTheChangesArePrinted)
{
    ASSERT_EQ(Tessaly("settings sheet --page 0 --select 1122 3 --check 1435 on --ok --wait 60"), 0) << err << out;
    EXPECT_TRUE(Has("sheet ok\nchanged dword 36 TryDefault -1 -> 3\nchanged dword 73 AutoDisconnect 0 -> 1\n"))
        << out;

    ASSERT_EQ(Tessaly("settings sheet --page '" + Device_UiString(IDS_SETTINGS_BLACKLIST_TITLE) +
                      "' --block +15550002 B --ok --wait 60"),
              0)
        << err << out;
    EXPECT_TRUE(Has("sheet ok\nblocked +15550002\tB\n")) << out;

    ASSERT_EQ(Tessaly("settings sheet --page '" + Device_UiString(IDS_SETTINGS_SERVERS_TITLE) +
                      "' --new-server Local --field mmsc=http://127.0.0.1:8080/mms/+15550001 --field port=80"
                      " --current-server Local --ok --wait 60"),
              0)
        << err << out;
    // The profile made, and made current: the default names its id.
    EXPECT_TRUE(Has("profile 1 Name - -> Local\n")) << out;
    EXPECT_TRUE(Has("profile 1 MmscUri - -> http://127.0.0.1:8080/mms/+15550001\n")) << out;
    EXPECT_TRUE(Has("profile 1 Port - -> 80\n")) << out;
    EXPECT_TRUE(Has("profile - DefaultSetting - -> 1\n")) << out;

    // A tapped row opens its dialog to the edit.
    ASSERT_EQ(Tessaly("settings sheet --page '" + Device_UiString(IDS_SETTINGS_SERVERS_TITLE) +
                      "' --edit-server Local --field mmsc=http://127.0.0.1:8080/mms/+15550009 --ok --wait 60"),
              0)
        << err << out;
    EXPECT_TRUE(Has("profile 1 MmscUri http://127.0.0.1:8080/mms/+15550001 -> http://127.0.0.1:8080/mms/+15550009\n"))
        << out;
}

}  // namespace
