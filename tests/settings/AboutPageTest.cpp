// The about page's version, whose build number tells the screen profile and
// the network edition, and every page of the sheet and the server dialog as
// the screen shows them in both orientations.
#include <string>
#include <vector>

#include "core/settings/Settings.h"
#include "settings/AboutPage.h"
#include "settings/SettingsSheet.h"
#include "SettingsFixture.h"
#include "store/Mm1Config.h"

using namespace settings_fixtures;

namespace {

TEST_F(SettingsSheetTest, TheVersionsBuildNumberFollowsTheNetworkEditionOnAQvgaScreen)
{
    struct Case {
        DWORD networks, secondEdition;
        std::u16string version;
    };
    EXPECT_EQ(About_GetVersionText(nullptr), E_FAIL);
    for (const Case &c : {Case{0, 1, u"5.2.2.22"}, Case{1, 0, u"5.2.8.22"}, Case{1, 1, u"5.2.14.22"}}) {
        Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, c.networks, TRUE);
        Config_SetDword(SETTING_DWORD_IS_SUPPORT_TOLLAN, c.secondEdition, TRUE);
        WCHAR text[260] = {};
        EXPECT_EQ(About_GetVersionText(text), S_OK);
        EXPECT_EQ(std::u16string(text), c.version);
    }
}

class SettingsShots : public SettingsSheetTest, public testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        SettingsSheetTest::SetUp();
        Auto_SetScreen(GetParam().width, GetParam().height, 96);
        MoveWindow(m_owner, 0, 0, GetParam().width, GetParam().height, TRUE);
    }
    std::string Shot(const std::string &name)
    {
        const std::string path = testing::TempDir() + "settings_" + name + "_" + std::to_string(GetParam().width) +
                                 "x" + std::to_string(GetParam().height) + ".png";
        EXPECT_TRUE(Auto_SaveScreenshot(path.c_str())) << path;
        return path;
    }
};

TEST_P(SettingsShots, EveryPageAndTheServerDialog)
{
    {
        CMm1Config current, other;
        for (CMm1Config *p : {&current, &other}) {
            p->SetProfileName(p == &current ? u"Home centre" : u"Local");
            p->SetMmscUri(u"http://127.0.0.1:8080/mms");
            p->SetNetwork(1);
            p->SaveProfile(p == &current);
        }
    }
    Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0, TRUE);
    std::vector<std::u16string> shot;
    std::u16string notice;
    bool scrolls = false;
    const bool portrait = GetParam().height > GetParam().width;
    std::vector<SheetStep> steps = {
        [&](HWND sheet) {
            scrolls = GetWindowLongW(Settings_Windows().optionsPage, GWL_STYLE) & WS_VSCROLL;
            Shot("options");
            SendMessageW(Settings_Windows().optionsPage, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10000), 0);
            UpdateWindow(sheet);
        },
        [&](HWND sheet) {
            Shot("options_scrolled");
            Auto_TabTap(Tabs(sheet), 1);
        },
        [&](HWND sheet) { PostMessageW(CurrentPage(sheet), WM_COMMAND, IDM_SETTINGS_BLACKLIST_NEW, 0); },
        [&](HWND dialog) {
            SetDlgItemTextW(dialog, IDC_BLACKLIST_NAME, u"Bob Barker");
            SetDlgItemTextW(dialog, IDC_BLACKLIST_ADDRESS, u"+15550002");
            PostMessageW(dialog, WM_COMMAND, IDM_BLACKLIST_DONE, 0);
        },
        [&](HWND sheet) {
            Shot("blacklist");
            Auto_TabTap(Tabs(sheet), 2);
        },
        [&](HWND sheet) {
            Shot("servers");
            PostMessageW(CurrentPage(sheet), WM_COMMAND, IDC_SERVERS_NEW, 0);
        },
        [&](HWND dialog) {
            SetDlgItemTextW(dialog, IDC_SERVER_NAME, u"Third");
            UpdateWindow(dialog);
            Shot("server_dialog");
            PostMessageW(dialog, WM_COMMAND, IDM_BLACKLIST_CANCEL, 0);
        },
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), 3); },
        [&](HWND sheet) {
            Shot("about");
            notice = Auto_GetText(GetDlgItem(CurrentPage(sheet), IDC_ABOUT_NOTICE));
        },
    };
    RunSheet(steps);
    EXPECT_TRUE(scrolls) << "the options are taller than the page";
    // The notice's two line breaks go in landscape.
    EXPECT_EQ(notice.find(u'\n') != std::u16string::npos, portrait) << std::string(notice.begin(), notice.end());
}

INSTANTIATE_TEST_SUITE_P(Orientations, SettingsShots, testing::Values(ScreenSize{240, 320}, ScreenSize{320, 240}),
                         [](const testing::TestParamInfo<ScreenSize> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
