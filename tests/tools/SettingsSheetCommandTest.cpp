// tessaly settings sheet against the device's messaging program: the sheet
// opened through Main > Settings and used step by step, what it prints of
// pages and dialogs, the changes it reports once closed, and its errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransportHostFixture.h"
#include "core/address/BlackList.h"
#include "core/files/PathUtils.h"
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

// The black list's addresses and the profiles' names as the device holds them.
std::vector<std::u16string> Blocked()
{
    CString path;
    Config_GetFolder(SETTING_FOLDER_BLACK_LIST, &path);
    QVR_BlackList list(path);
    list.Load();
    std::vector<std::u16string> addresses;
    BLACKLIST_ENTRY entry;
    for (int i = 0; list.GetEntry(i, &entry); ++i)
        addresses.emplace_back(static_cast<LPCWSTR>(entry.address));
    return addresses;
}

std::vector<std::u16string> ProfileNames()
{
    std::vector<std::u16string> names;
    for (int i = 0; i < Mm1Config_GetProfileCount(); ++i) {
        CMm1Config profile;
        CString name;
        if (!profile.LoadProfile(i))
            continue;
        profile.GetProfileName(&name);
        names.emplace_back(static_cast<LPCWSTR>(name));
    }
    return names;
}

// A held row's Delete, answered Yes: what is deleted is printed and gone from
// the file or the registry; a name that no row shows is an error and deletes
// nothing; the current profile stays, with its box printed.
TEST_F(SettingsSheet, UnblockAndDeleteServerRemoveTheHeldRowsEntryAndNothingElse)
{
    {
        CString path;
        Config_GetFolder(SETTING_FOLDER_BLACK_LIST, &path);
        ASSERT_TRUE(Path_CreateDirectoryTree(path.Left(path.ReverseFind(u'\\'))));
        QVR_BlackList list(path);
        for (LPCWSTR address : {u"+15550002", u"+15550003"}) {
            auto *entry = new BLACKLIST_ENTRY;
            entry->address = address;
            entry->name = address == std::u16string(u"+15550002") ? u"B" : u"C";
            ASSERT_TRUE(list.AddEntry(entry));
        }
        ASSERT_TRUE(list.Save());
        for (LPCWSTR name : {u"Home", u"Other"}) {
            CMm1Config profile;
            profile.SetProfileName(name);
            profile.SetMmscUri(u"http://127.0.0.1:8080/mms");
            profile.SetNetwork(1);
            ASSERT_TRUE(profile.SaveProfile(name == std::u16string(u"Home")));
        }
    }
    const std::string blackList = "--page '" + Device_UiString(IDS_SETTINGS_BLACKLIST_TITLE) + "' ";
    const std::string servers = "--page '" + Device_UiString(IDS_SETTINGS_SERVERS_TITLE) + "' ";
    const struct {
        std::string steps;
        int exit;
        UINT box;             // the box shown on the way, 0 for none
        std::string printed;  // from "sheet ok" on, or the error
        std::vector<std::u16string> blocked, profiles;
    } cases[] = {
        {blackList + "--unblock +15550009", 1, 0, "settings: no row +15550009\n", {u"+15550002", u"+15550003"},
         {u"Home", u"Other"}},
        {servers + "--delete-server Nobody", 1, 0, "settings: no row Nobody\n", {u"+15550002", u"+15550003"},
         {u"Home", u"Other"}},
        {servers + "--delete-server Home", 0, IDS_SERVERS_CURRENT_NOT_DELETED, "sheet ok\n", {u"+15550002", u"+15550003"}, {u"Home", u"Other"}},
        {blackList + "--unblock +15550002", 0, IDS_BLACKLIST_DELETE_QUESTION, "sheet ok\nunblocked +15550002\tB\n", {u"+15550003"},
         {u"Home", u"Other"}},
        {servers + "--delete-server Other", 0, IDS_SERVERS_DELETE_QUESTION,
         // Every value of the profile's key goes, and only those.
         "sheet ok\nprofile 2 Changeable 1 -> -\nprofile 2 Connection  -> -\nprofile 2 Gateway  -> -\n"
         "profile 2 LogFolder  -> -\nprofile 2 LogOption 0 -> -\nprofile 2 MaxRecvSize 0 -> -\n"
         "profile 2 MaxSendSize 0 -> -\nprofile 2 MmscUri http://127.0.0.1:8080/mms -> -\nprofile 2 Name Other -> -\n"
         "profile 2 Network 1 -> -\nprofile 2 Port 0 -> -\nprofile 2 PortOrTimeout 0 -> -\nprofile 2 Wap2 0 -> -\n",
         {u"+15550003"}, {u"Home"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.steps);
        ASSERT_EQ(Tessaly("settings sheet " + c.steps + " --ok --wait 60"), c.exit) << err << out;
        if (c.exit == 0) {
            ASSERT_TRUE(Has("sheet ok\n")) << out;
            EXPECT_EQ(out.substr(out.find("sheet ok\n")), c.printed) << out;
        } else {
            EXPECT_EQ(err, c.printed);
        }
        EXPECT_EQ(out.find("message: ") != std::string::npos, c.box != 0) << out;
        if (c.box) {
            EXPECT_TRUE(Has("message: " + Device_UiString(c.box))) << out;
        }
        EXPECT_EQ(Blocked(), c.blocked);
        EXPECT_EQ(ProfileNames(), c.profiles);
    }
}

}  // namespace
