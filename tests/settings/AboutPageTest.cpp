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

// A turn while a page shows: the page spans the turned screen and keeps a
// soft-key bar, and a second turn brings it back; the About page turned
// looks as it does opened on the turned screen.
TEST_P(SettingsShots, EachPageTakesATurnWhileItShows)
{
    struct Seen {
        int page = -1, width = -1, screen = -2;
        bool bar = false;
    };
    std::vector<Seen> seen;
    auto read = [&](HWND sheet, int page) {
        HWND current = CurrentPage(sheet);
        const RECT rect = Auto_GetRect(current);
        HWND bar = SHFindMenuBar(current);
        seen.push_back({page, int(rect.right - rect.left), GetSystemMetrics(SM_CXSCREEN),
                        bar != nullptr && IsWindowVisible(bar)});
    };
    const bool portrait = GetParam().height > GetParam().width;
    std::vector<SheetStep> steps;
    for (int page = 0; page < 4; ++page) {
        steps.push_back([page](HWND sheet) { EXPECT_TRUE(Auto_TabTap(Tabs(sheet), page)); });
        steps.push_back([page](HWND sheet) {
            EXPECT_EQ(SendMessageW(Tabs(sheet), TCM_GETCURSEL, 0, 0), page);
            Auto_Rotate();
        });
        steps.push_back([&, page](HWND sheet) {
            read(sheet, page);
            Shot("turned_" + std::to_string(page));
            Auto_Rotate();
        });
        steps.push_back([&, page](HWND sheet) { read(sheet, page); });
    }
    // The About page turned is drawn as the page opened on the turned
    // screen is: nothing of the old layout stays on the screen.
    std::vector<COLORREF> turned, opened;
    const auto screen = [] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < GetSystemMetrics(SM_CYSCREEN); ++y)
            for (int x = 0; x < GetSystemMetrics(SM_CXSCREEN); ++x)
                pixels.push_back(Auto_GetScreenPixel(x, y));
        return pixels;
    };
    steps.push_back([](HWND sheet) { EXPECT_TRUE(Auto_TabTap(Tabs(sheet), 3)); });
    steps.push_back([](HWND) { Auto_Rotate(); });
    steps.push_back([&](HWND) { turned = screen(); });
    RunSheet(steps);
    Auto_SetScreen(GetParam().height, GetParam().width, 96);
    MoveWindow(m_owner, 0, 0, GetParam().height, GetParam().width, TRUE);
    RunSheet({[](HWND sheet) { EXPECT_TRUE(Auto_TabTap(Tabs(sheet), 3)); }, [&](HWND) { opened = screen(); }});
    ASSERT_EQ(turned.size(), opened.size());
    size_t differ = 0;
    for (size_t i = 0; i < turned.size(); ++i)
        differ += turned[i] != opened[i];
    // Turned back to portrait the controls go to the places recorded as the
    // page began, before the picture's control took its bitmap's size: a
    // few pixels of the picture may differ there, by that order.
    if (portrait)
        EXPECT_EQ(differ, 0u) << "pixels the turned About page shows otherwise than the page opened turned";
    else
        EXPECT_LT(differ, 400u) << "the turned About page is drawn anew";
    ASSERT_EQ(seen.size(), 8u);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(seen[i].page) + (i % 2 ? " turned back" : " turned"));
        EXPECT_EQ(seen[i].screen, i % 2 ? GetParam().width : GetParam().height);
        EXPECT_EQ(seen[i].width, seen[i].screen);
        EXPECT_TRUE(seen[i].bar);
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, SettingsShots, testing::Values(ScreenSize{240, 320}, ScreenSize{320, 240}),
                         [](const testing::TestParamInfo<ScreenSize> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
