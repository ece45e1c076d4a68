// The general options page: settings shown by its controls and written back
// when the page is left, rows the device hides, the lists' entries and the
// question before all messages are refused.
#include <string>
#include <vector>

#include "core/settings/Settings.h"
#include "settings/OptionsPage.h"
#include "SettingsFixture.h"

using namespace settings_fixtures;

namespace {

struct BoxRow {
    int control;
    int setting;
    bool notification;
};

// Every box of the page with the setting it shows.
const BoxRow kBoxes[] = {
    {IDC_OPTIONS_SAVE_SENT, SETTING_DWORD_SAVE_SENT, false},
    {IDC_OPTIONS_REJECT_ALL, SETTING_DWORD_REJECT_ALL_MESSAGE, false},
    {IDC_OPTIONS_DENY_ANONYMOUS, SETTING_DWORD_DENY_ANONYMOUS_MSG, false},
    {IDC_OPTIONS_DENY_ADVERTISEMENT, SETTING_DWORD_DENY_ADVERTISEMENT_MSG, false},
    {IDC_OPTIONS_REPORT_ALLOWED, SETTING_DWORD_REPORT_ALLOWED, false},
    {IDC_OPTIONS_SEND_READ_REPORT, SETTING_DWORD_ALLOW_SEND_READ_REPORT, false},
    {IDC_OPTIONS_NOTIFY_FIRST, SETTING_DWORD_NOTIFY_OPTIONS_FIRST, true},
    {IDC_OPTIONS_NOTIFY_SECOND, SETTING_DWORD_NOTIFY_OPTIONS_SECOND, true},
    {IDC_OPTIONS_NOTIFY_THIRD, SETTING_DWORD_NOTIFY_OPTIONS_THIRD, true},
    {IDC_OPTIONS_NOTIFY_FOURTH, SETTING_DWORD_NOTIFY_OPTIONS_FOURTH, true},
    {IDC_OPTIONS_NOTIFY_FIFTH, SETTING_DWORD_NOTIFY_OPTIONS_FIFTH, true},
    {IDC_OPTIONS_NOTIFY_SIXTH, SETTING_DWORD_NOTIFY_OPTIONS_SIXTH, true},
    {IDC_OPTIONS_MESSAGE_INFO, SETTING_DWORD_NEED_DISPLAY_MSG_INFO, false},
    {IDC_OPTIONS_AUTO_DISCONNECT, SETTING_DWORD_AUTO_DISCONNECT, false},
};

// A notification value keeps bits besides bit 3 that the page must not touch.
constexpr DWORD kOtherBits = 0x13;

void Ok(HWND sheet)
{
    PostMessageW(sheet, WM_COMMAND, IDOK, 0);
}

TEST_F(SettingsSheetTest, EveryBoxShowsItsSettingAndWritesItBackWhenTheSheetIsOk)
{
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        const bool on = i % 2 == 0;
        const BoxRow &row = kBoxes[i];
        Config_SetDword(row.setting, row.notification ? kOtherBits | (on ? 8 : 0) : DWORD(on), TRUE);
    }
    std::vector<bool> shown;
    RunSheet({[&](HWND sheet) {
                  HWND page = Settings_Windows().optionsPage;
                  for (const BoxRow &row : kBoxes) {
                      shown.push_back(IsChecked(page, row.control));
                      // Flipped as a person's tap would leave it, without the
                      // reject-all question.
                      SendDlgItemMessageW(page, row.control, BM_SETCHECK, shown.back() ? BST_UNCHECKED : BST_CHECKED,
                                          0);
                  }
                  Ok(sheet);
              }});
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        const bool on = i % 2 == 0;
        const BoxRow &row = kBoxes[i];
        SCOPED_TRACE(row.control);
        EXPECT_EQ(shown[i], on);
        const DWORD flipped = row.notification ? kOtherBits | (on ? 0 : 8) : DWORD(!on);
        EXPECT_EQ(Config_GetDword(row.setting), flipped);
    }
}

TEST_F(SettingsSheetTest, HidingTheCreationModeLiftsTheRowsBelowAndLeavesItsSettingAlone)
{
    int pictureTopShown = 0, pictureTopHidden = 0, liftExpected = 0;
    bool modeVisible = true;
    RunSheet({[&](HWND sheet) {
        HWND page = Settings_Windows().optionsPage;
        pictureTopShown = Auto_GetRect(GetDlgItem(page, IDC_OPTIONS_PICTURE_SIZE_LABEL)).top;
        for (int id : {IDC_OPTIONS_CREATION_MODE_LABEL, IDC_OPTIONS_CREATION_MODE}) {
            const RECT r = Auto_GetRect(GetDlgItem(page, id));
            liftExpected += r.bottom - r.top + Ui_ScaleY(5);
        }
        Ok(sheet);
    }});
    Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0x8, TRUE);
    Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, 7, TRUE);
    RunSheet({[&](HWND sheet) {
        HWND page = Settings_Windows().optionsPage;
        modeVisible = IsWindowVisible(GetDlgItem(page, IDC_OPTIONS_CREATION_MODE));
        pictureTopHidden = Auto_GetRect(GetDlgItem(page, IDC_OPTIONS_PICTURE_SIZE_LABEL)).top;
        Ok(sheet);
    }});
    EXPECT_FALSE(modeVisible);
    EXPECT_EQ(pictureTopShown - pictureTopHidden, liftExpected);
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_DEFAULT_CREATION_MODE), 7u) << "a hidden list writes nothing";
}

struct RetrievalCase {
    DWORD ignoreRoaming, deferred, homeOnly;
    int entries, selected;
};

TEST_F(SettingsSheetTest, TheRetrievalListOffersHomeOnlyUnlessRoamingIsIgnored)
{
    const RetrievalCase cases[] = {
        {1, 0, 1, 2, 0},
        {1, 1, 0, 2, 1},
        {0, 0, 1, 3, 2},
        {0, 1, 1, 3, 1},
    };
    for (const RetrievalCase &c : cases) {
        Config_SetDword(SETTING_DWORD_IGNORE_ROAM_STATUS, c.ignoreRoaming, TRUE);
        Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, c.deferred, TRUE);
        Config_SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, c.homeOnly, TRUE);
        int entries = -1, selected = -1;
        RunSheet({[&](HWND) {
            entries = ComboCount(Settings_Windows().optionsPage, IDC_OPTIONS_RETRIEVAL);
            selected = ComboSelection(Settings_Windows().optionsPage, IDC_OPTIONS_RETRIEVAL);
        }});
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(selected, c.selected);
    }
}

TEST_F(SettingsSheetTest, SendAttemptsShowTheStoredCountAndNoneForZero)
{
    struct Case {
        DWORD stored;
        int selected;
        DWORD written;
    };
    for (const Case &c : {Case{DWORD(-1), 4, 5}, Case{3, 2, 3}, Case{0, -1, 0}}) {
        Config_SetDword(SETTING_DWORD_TRY_DEFAULT, c.stored, TRUE);
        int selected = -2;
        std::u16string text;
        RunSheet({[&](HWND sheet) {
            HWND page = Settings_Windows().optionsPage;
            selected = ComboSelection(page, IDC_OPTIONS_ATTEMPTS);
            text = Auto_GetText(GetDlgItem(page, IDC_OPTIONS_ATTEMPTS));
            Ok(sheet);
        }});
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(text, c.selected < 0 ? u"" : std::u16string(1, char16_t(u'1' + c.selected)));
        EXPECT_EQ(Config_GetDword(SETTING_DWORD_TRY_DEFAULT), c.written);
    }
}

TEST_F(SettingsSheetTest, RejectingAllMessagesAnsweredNoLeavesTheBoxClear)
{
    bool checked = true;
    m_answers = {IDNO};
    RunSheet({[&](HWND) { Auto_Click(GetDlgItem(Settings_Windows().optionsPage, IDC_OPTIONS_REJECT_ALL)); },
              [&](HWND sheet) {
                  checked = IsChecked(Settings_Windows().optionsPage, IDC_OPTIONS_REJECT_ALL);
                  Ok(sheet);
              }});
    EXPECT_EQ(m_boxes, std::vector<std::u16string>{UiText(IDS_OPTIONS_REJECT_ALL_QUESTION)});
    EXPECT_FALSE(checked);
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_REJECT_ALL_MESSAGE), 0u);
}

}  // namespace
