// The settings sheet over the Inbox window: the pages the settings ask for,
// the tabs below, and the owner's procedure, which closes the sheet when a
// policy turns MMS off or another request comes, and gives the owner back
// its own procedure afterwards.
#include <chrono>
#include <string>
#include <vector>

#include "core/settings/Settings.h"
#include "platform/testing.h"
#include "settings/SettingsSheet.h"
#include "store/Mm1Config.h"
#include "SettingsFixture.h"

using namespace settings_fixtures;

namespace {

struct PagesCase {
    DWORD blackList;
    DWORD networks;
    std::vector<std::u16string> titles;
};

TEST_F(SettingsSheetTest, ThePagesFollowTheBlackListAndNetworkSettingsWithTheTabsBelow)
{
    const PagesCase cases[] = {
        {1, 0, {u"General", u"Black list", u"Servers", u"About"}},
        {0, 0, {u"General", u"Servers", u"About"}},
        {1, 1, {u"General", u"Black list", u"CDMA", u"GSM", u"About"}},
    };
    for (const PagesCase &c : cases) {
        Config_SetDword(SETTING_DWORD_SUPPORT_BLACK_LIST, c.blackList, TRUE);
        Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, c.networks, TRUE);
        std::vector<std::u16string> titles;
        DWORD tabStyle = 0;
        std::u16string caption;
        RunSheet({[&](HWND sheet) {
            titles = TabTexts(Tabs(sheet));
            tabStyle = DWORD(GetWindowLongW(Tabs(sheet), GWL_STYLE));
            caption = Auto_GetText(sheet);
        }});
        EXPECT_EQ(titles, c.titles);
        EXPECT_TRUE(tabStyle & TCS_BOTTOM);
        EXPECT_EQ(caption, u"MMS Settings");
    }
}

TEST_F(SettingsSheetTest, ACopyDataOrTheHostsCloseRequestClosesTheSheetQuietlyAndStillReachesTheOwner)
{
    for (UINT request : {UINT(WM_COPYDATA), UINT(WM_SETTINGS_CLOSE_REQUEST)}) {
        Heard().clear();
        bool closedByRequest = false;
        ActThenCancel({[&](HWND) {
            SendMessageW(m_owner, WM_GESTURE, 0, 0);
            COPYDATASTRUCT data{};
            SendMessageW(m_owner, request, 0, request == WM_COPYDATA ? LPARAM(&data) : 0);
            closedByRequest = true;
        }});
        EXPECT_EQ(SettingsCommand_Run(m_owner), S_OK);
        EXPECT_TRUE(closedByRequest);
        EXPECT_TRUE(m_boxes.empty()) << "no warning";
        EXPECT_EQ(Heard(), std::vector<UINT>{request}) << "the gesture is swallowed, the request passed on";
        // The sheet ended on the request, not on the responder's cancel.
        std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
        ASSERT_FALSE(journal.empty());
        EXPECT_NE(journal.back().how, AUTO_HOW::Responder);
        Auto_ClearModalJournal();
    }
    EXPECT_EQ(GetWindowLongPtrW(m_owner, GWLP_WNDPROC), m_ownerProc);
}

TEST_F(SettingsSheetTest, APolicyTurningMmsOffWarnsClosesTheOpenBoxAndDialogAndTheSheet)
{
    Config_SetDword(SETTING_DWORD_PUSH_POLICY, 1, TRUE);
    std::vector<std::u16string> shown;
    std::vector<AUTO_HOW> answers;
    HWND lastBox = nullptr;
    bool policyWritten = false, tabTapped = false, newPosted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Auto_ClearResponders();
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (modal.kind == AUTO_MODAL_MESSAGEBOX) {
            if (modal.hwnd != lastBox)
                shown.push_back(modal.text);
            lastBox = modal.hwnd;
            if (modal.text == UiText(IDS_SERVER_NO_NAME)) {
                // The question stays open while the policy changes: first a
                // change that keeps bit 0, then one that clears it.
                if (!policyWritten) {
                    policyWritten = true;
                    Config_SetDword(SETTING_DWORD_PUSH_POLICY, 3, TRUE);
                    Config_SetDword(SETTING_DWORD_PUSH_POLICY, 2, TRUE);
                }
                // Asked again until the notice has come, within a deadline.
                if (std::chrono::steady_clock::now() > deadline)
                    return Press(IDOK);
                PostMessageW(modal.hwnd, WM_NULL, 0, 0);
                return Wait();
            }
            return Press(IDOK);
        }
        if (modal.kind != AUTO_MODAL_DIALOG)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        if (std::chrono::steady_clock::now() > deadline)
            return Press(IDCANCEL);
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        if (!Settings_Windows().serverDialog || !IsWindow(Settings_Windows().serverDialog)) {
            // The server page, then a new server whose Done finds no name.
            HWND tabs = Tabs(modal.hwnd);
            const int serverTab = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) - 2;
            if (!tabTapped) {
                tabTapped = true;
                Auto_TabTap(tabs, serverTab);
            } else if (!newPosted && int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) == serverTab) {
                newPosted = true;
                PostMessageW(CurrentPage(modal.hwnd), WM_COMMAND, IDC_SERVERS_NEW, 0);
            }
            return Wait();
        }
        SetDlgItemTextW(modal.hwnd, IDC_SERVER_NAME, u"");
        PostMessageW(modal.hwnd, WM_COMMAND, IDM_BLACKLIST_DONE, 0);
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return Wait();
    });
    EXPECT_EQ(SettingsCommand_Run(m_owner), S_OK);

    const std::u16string question = UiText(IDS_SERVER_NO_NAME);
    const std::u16string warning = UiText(IDS_POLICY_OFF);
    EXPECT_EQ(shown, (std::vector<std::u16string>{question, warning}));
    for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal())
        if (event.text == question)
            answers.push_back(event.how);
    EXPECT_EQ(answers, std::vector<AUTO_HOW>{AUTO_HOW::Window}) << "the closing steps answered it";
    EXPECT_EQ(GetWindowLongPtrW(m_owner, GWLP_WNDPROC), m_ownerProc);
    EXPECT_EQ(Mm1Config_GetProfileCount(), 0) << "the cancelled dialog stored nothing";
}

TEST_F(SettingsSheetTest, HelpOnAPageOpensTheCommonHelpFileWhenTheLanguagesIsMissing)
{
    RunSheet({[&](HWND sheet) { SendMessageW(CurrentPage(sheet), WM_HELP, 0, 0); }});
    std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    ASSERT_FALSE(launches.empty());
    EXPECT_NE(launches.back().program.find("peghelp.exe"), std::string::npos);
    EXPECT_EQ(launches.back().args, "file:Tessaly.htm#setting");
}

}  // namespace
