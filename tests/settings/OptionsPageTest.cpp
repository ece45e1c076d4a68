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

// Opens the settings sheet on chosen settings and checks what the general options page shows, how
// it scrolls and what it writes back. The tests store values before RunSheet, read the controls
// inside the steps while the windows live, and look at the settings after it returns, so readings
// travel in captured locals. An action and the reading of its effect are mostly put in separate
// steps, which lets the page handle its messages in between. OptionsScrolling repeats its tests on
// an upright and a wide screen. BoxRow ties a check box to its setting, with a flag for settings
// of which the page owns a single bit.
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

// Posted, so the step that calls it returns before the sheet begins to close. Leaving by IDOK is
// what makes the page write its controls back.
void Ok(HWND sheet)
{
    PostMessageW(sheet, WM_COMMAND, IDOK, 0);
}

TEST_F(SettingsSheetTest, EveryBoxShowsItsSettingAndWritesItBackWhenTheSheetIsOk)
{
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
        // Boxes alternate, even rows on and odd rows off, so a box tied to its neighbour's setting
        // would show the wrong state.
        const bool on = i % 2 == 0;
        const BoxRow &row = kBoxes[i];
        // A notification row that is on stores 0x13 | 8 = 0x1B and one that is off 0x13; the other
        // rows store plain 1 or 0.
        Config_SetDword(row.setting, row.notification ? kOtherBits | (on ? 8 : 0) : DWORD(on), TRUE);
    }
    std::vector<bool> shown;
    RunSheet({[&](HWND sheet) {
                  HWND page = Settings_Windows().optionsPage;
                  for (const BoxRow &row : kBoxes) {
                      // Recorded before the flip, which then goes by this reading and not by the
                      // stored value.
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
        // Row 6, the first notification, goes from 0x1B to 0x13 and row 7 from 0x13 to 0x1B. Bits
        // lost or added beside bit 3 would fail the comparison.
        const DWORD flipped = row.notification ? kOtherBits | (on ? 0 : 8) : DWORD(!on);
        EXPECT_EQ(Config_GetDword(row.setting), flipped);
    }
}

// Runs the sheet twice, first with the creation mode shown to measure its rows, then with it
// hidden, and compares where the next label stands.
TEST_F(SettingsSheetTest, HidingTheCreationModeLiftsTheRowsBelowAndLeavesItsSettingAlone)
{
    int pictureTopShown = 0, pictureTopHidden = 0, liftExpected = 0;
    bool modeVisible = true;
    RunSheet({[&](HWND sheet) {
        HWND page = Settings_Windows().optionsPage;
        pictureTopShown = Auto_GetRect(GetDlgItem(page, IDC_OPTIONS_PICTURE_SIZE_LABEL)).top;
        for (int id : {IDC_OPTIONS_CREATION_MODE_LABEL, IDC_OPTIONS_CREATION_MODE}) {
            const RECT r = Auto_GetRect(GetDlgItem(page, id));
            // Each hidden control frees its own height and the gap of 5 scaled units below it.
            // Heights of 16 and 22 at a scale of one would give 21 + 27 = 48.
            liftExpected += r.bottom - r.top + Ui_ScaleY(5);
        }
        Ok(sheet);
    }});
    // Bit 0x8 of this setting hides the creation mode's label and list.
    Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0x8, TRUE);
    // A value unlike the modes 0 and 2 stored elsewhere in these tests, so a selection written by
    // the hidden list would show.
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

// Three stored settings and what the list must then hold: its number of entries and the selected
// index.
struct RetrievalCase {
    DWORD ignoreRoaming, deferred, homeOnly;
    int entries, selected;
};

TEST_F(SettingsSheetTest, TheRetrievalListOffersHomeOnlyUnlessRoamingIsIgnored)
{
    // A deferred answer wins over home only, as the last row selects 1 with both set. Home only is
    // index 2 and exists only while roaming counts; in the first row it is stored but not offered,
    // and the selection falls back to 0.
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
        // Fresh for each case, so a step that did not run cannot pass on the case before.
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
    // A stored 3 selects index 2, since the entries count from 1. The value -1 shows as 5 and is
    // written back as 5, while 0 selects nothing and stays 0.
    for (const Case &c : {Case{DWORD(-1), 4, 5}, Case{3, 2, 3}, Case{0, -1, 0}}) {
        Config_SetDword(SETTING_DWORD_TRY_DEFAULT, c.stored, TRUE);
        // Starts at -2 because -1, no selection, is an expected answer here.
        int selected = -2;
        std::u16string text;
        RunSheet({[&](HWND sheet) {
            HWND page = Settings_Windows().optionsPage;
            selected = ComboSelection(page, IDC_OPTIONS_ATTEMPTS);
            text = Auto_GetText(GetDlgItem(page, IDC_OPTIONS_ATTEMPTS));
            Ok(sheet);
        }});
        EXPECT_EQ(selected, c.selected);
        // Index 4 gives the character '1' + 4, which is "5"; no selection gives an empty text.
        EXPECT_EQ(text, c.selected < 0 ? u"" : std::u16string(1, char16_t(u'1' + c.selected)));
        EXPECT_EQ(Config_GetDword(SETTING_DWORD_TRY_DEFAULT), c.written);
    }
}

TEST_F(SettingsSheetTest, RejectingAllMessagesAnsweredNoLeavesTheBoxClear)
{
    // Starts true, so the check below fails if the reading step does not run.
    bool checked = true;
    m_answers = {IDNO};
    // A real click is needed here: setting the state with BM_SETCHECK, as the box test does, would
    // not bring up the question. The answer has to be queued beforehand.
    RunSheet({[&](HWND) { Auto_Click(GetDlgItem(Settings_Windows().optionsPage, IDC_OPTIONS_REJECT_ALL)); },
              [&](HWND sheet) {
                  checked = IsChecked(Settings_Windows().optionsPage, IDC_OPTIONS_REJECT_ALL);
                  Ok(sheet);
              }});
    EXPECT_EQ(m_boxes, std::vector<std::u16string>{UiText(IDS_OPTIONS_REJECT_ALL_QUESTION)});
    EXPECT_FALSE(checked);
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_REJECT_ALL_MESSAGE), 0u);
}

// Starts from zeros, so a page for which nothing is filled in reads as range 0 and position 0.
SCROLLINFO VerticalRange(HWND page)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    GetScrollInfo(page, SB_VERT, &info);
    return info;
}

// The page taller than the screen in either orientation: the input panel's
// room, the focus followed below the fold with Tab, and shots of the page
// scrolled that way.
class OptionsScrolling : public SettingsSheetTest, public testing::WithParamInterface<ScreenSize> {
protected:
    // The base set-up comes first, then the owner is fitted to the new screen. Clearing the hide
    // setting shows every row, which the count of Tab presses further down relies on.
    void SetUp() override
    {
        SettingsSheetTest::SetUp();
        Auto_SetScreen(GetParam().width, GetParam().height, 96);
        MoveWindow(m_owner, 0, 0, GetParam().width, GetParam().height, TRUE);
        Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0, TRUE);
    }
    void TearDown() override
    {
        // Lowered here because a test may end with the panel up.
        Auto_SetInputPanel(FALSE);
        SettingsSheetTest::TearDown();
    }
    std::string ShotPath(const std::string &name) const
    {
        // The screen size is part of the name, so the two orientations do not overwrite each
        // other's shots: options_turned_240x320.png and options_turned_320x240.png.
        return testing::TempDir() + "options_" + name + "_" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height) + ".png";
    }
};

// The page reads the panel as it opens: up, the range has room for it.
TEST_P(OptionsScrolling, TheInputPanelAddsItsRoomToTheRange)
{
    int without = -1, with = -1, raised = -1, lowered = -1;
    RunSheet({[&](HWND) { without = VerticalRange(Settings_Windows().optionsPage).nMax; }});
    Auto_SetInputPanel(TRUE);
    // If the panel did not come up, the comparison of the two ranges would mean nothing.
    ASSERT_TRUE(Auto_GetShellState().panelOn);
    RunSheet({[&](HWND) { with = VerticalRange(Settings_Windows().optionsPage).nMax; }});
    EXPECT_GT(without, 0) << "the page is taller than the screen";
    // The range grows by exactly 80 scaled units, the room kept for the panel.
    EXPECT_EQ(with - without, Ui_ScaleY(80));
    // The panel going down and up again while the page shows.
    Auto_SetInputPanel(FALSE);
    // Raising, reading with lowering, and reading again take three steps, so the page can answer
    // each change before its range is read.
    RunSheet({[&](HWND) { Auto_SetInputPanel(TRUE); },
              [&](HWND) {
                  raised = VerticalRange(Settings_Windows().optionsPage).nMax;
                  Auto_SetInputPanel(FALSE);
              },
              [&](HWND) { lowered = VerticalRange(Settings_Windows().optionsPage).nMax; }});
    // A change while the page shows must end at the same figures as opening the page in that
    // state.
    EXPECT_EQ(raised, with);
    EXPECT_EQ(lowered, without);
}

// A turn while the page shows lays it out as opening it turned would: the
// same range, the page across the new screen, the last control where it was
// on the page, and a soft-key bar still under the page.
TEST_P(OptionsScrolling, ATurnWhileThePageShowsLaysItOutAsOpeningTurned)
{
    struct Layout {
        int max = -1, width = -1, lastTop = -1;
        bool bar = false;
    };
    // Must run while the sheet is open, since it measures live windows.
    auto read = [](Layout &out) {
        HWND page = Settings_Windows().optionsPage;
        out.max = VerticalRange(page).nMax;
        RECT pageRect = Auto_GetRect(page);
        out.width = pageRect.right - pageRect.left;
        // Measured from the page's top and not the screen's, so only the place within the page
        // counts.
        out.lastTop = Auto_GetRect(GetDlgItem(page, IDC_OPTIONS_PICTURE_SIZE)).top - pageRect.top;
        out.bar = SHFindMenuBar(page) != nullptr && IsWindowVisible(SHFindMenuBar(page));
    };
    Layout opened, turned;
    // The reference comes first: the page opened directly on a screen with width and height
    // swapped. The screen is then set back for the run that turns it.
    Auto_SetScreen(GetParam().height, GetParam().width, 96);
    RunSheet({[&](HWND) { read(opened); }});
    Auto_SetScreen(GetParam().width, GetParam().height, 96);
    RunSheet({[&](HWND) { Auto_Rotate(); },
              [&](HWND) {
                  read(turned);
                  EXPECT_TRUE(Auto_SaveScreenshot(ShotPath("turned").c_str()));
              }});
    // The turned screen is as wide as the first one was high: 240x320 gives a page 320 wide.
    EXPECT_EQ(turned.width, GetParam().height);
    EXPECT_EQ(turned.max, opened.max);
    EXPECT_EQ(turned.lastTop, opened.lastTop);
    EXPECT_TRUE(opened.bar);
    EXPECT_TRUE(turned.bar);
}

// What one Tab press left: the focused control and where it and the page
// stand, read once the page has taken the scroll the focus asked for.
struct TabStop {
    // The position before the key and the one after it tell whether this press scrolled the page;
    // the range's end is kept for the last control.
    int id = 0;
    RECT control{}, page{};
    int before = 0, after = 0, max = 0;
};

// Collects one TabStop for each press and judges them all after the sheet has closed.
TEST_P(OptionsScrolling, TabbingBelowTheFoldBringsTheControlsBottomToThePagesBottom)
{
    std::vector<TabStop> stops;
    int position = 0;
    auto press = [&](HWND) {
        // Read just before the key, so the next step can pair it with the position the key led to.
        position = VerticalRange(Settings_Windows().optionsPage).nPos;
        Auto_KeyPress(VK_TAB);
    };
    auto read = [&](HWND) {
        HWND page = Settings_Windows().optionsPage;
        HWND focus = GetFocus();
        const SCROLLINFO range = VerticalRange(page);
        stops.push_back({GetDlgCtrlID(focus), Auto_GetRect(focus), Auto_GetRect(page), position, range.nPos,
                         range.nMax});
    };
    std::vector<SheetStep> steps;
    // The 18 controls from the first: the picture size last.
    for (int i = 0; i < 17; ++i) {
        // Press and read alternate as separate steps, because the scroll comes only once the page
        // has handled the focus change. From the first control, 17 presses end on the 18th.
        steps.push_back(press);
        steps.push_back(read);
    }
    steps.push_back([&](HWND) { EXPECT_TRUE(Auto_SaveScreenshot(ShotPath("tabbed_to_end").c_str())); });
    steps.push_back([&](HWND) {
        // The first control, above the fold now, takes the page back to its top.
        HWND page = Settings_Windows().optionsPage;
        SetFocus(GetDlgItem(page, IDC_OPTIONS_SAVE_SENT));
    });
    steps.push_back([&](HWND) { EXPECT_EQ(VerticalRange(Settings_Windows().optionsPage).nPos, 0); });
    RunSheet(steps);

    // Guards stops.back() below and shows that each press was read.
    ASSERT_EQ(stops.size(), 17u);
    EXPECT_EQ(stops.back().id, IDC_OPTIONS_PICTURE_SIZE);
    int scrolled = 0;
    for (const TabStop &stop : stops) {
        SCOPED_TRACE(stop.id);
        EXPECT_GE(stop.control.top, stop.page.top) << "in view";
        EXPECT_LE(stop.control.bottom, stop.page.bottom) << "in view";
        // A control already in view must not move the page, so only the two checks above apply to
        // it.
        if (stop.after == stop.before)
            continue;
        ++scrolled;
        EXPECT_GT(stop.after, stop.before) << "Tab goes down";
        if (stop.id == IDC_OPTIONS_PICTURE_SIZE) {
            // The last control takes the page to the very end of its range, so its bottom is not
            // held to the page's bottom.
            EXPECT_EQ(stop.after, stop.max) << "the last control scrolls to the end";
        } else {
            // The page scrolls just far enough. With the page's bottom at 290 and a control's at
            // 310, it moves 20 and both stand at 290.
            EXPECT_EQ(stop.control.bottom, stop.page.bottom);
        }
    }
    // The last control accounts for one scroll at most, so a higher count means the
    // bottom-to-bottom check has run as well.
    EXPECT_GT(scrolled, 1) << "several controls lay below the fold";
}

// The creation mode's description as the list's keys change it: the
// restricted and warning texts carry the file filter, and the box leaves the
// page where it stood.
TEST_P(OptionsScrolling, EachCreationModeDescribesItselfTheFirstTwoWithTheFilter)
{
    const CString filter = u"image/jpeg;audio/amr";
    Config_SetString(SETTING_STRING_CREATION_FILTER, filter, TRUE);
    struct Case {
        DWORD stored;
        UINT key;
        UINT text;
        bool withFilter;
    };
    // Each case starts from a mode other than the one its key leads to, so the key really changes
    // the selection: Home goes from 2 to 0, Up from 2 to 1 and End from 0 to 2.
    const Case cases[] = {
        {2, VK_HOME, IDS_OPTIONS_MODE_RESTRICTED_TEXT, true},
        {2, VK_UP, IDS_OPTIONS_MODE_WARNING_TEXT, true},
        {0, VK_END, IDS_OPTIONS_MODE_FREE_TEXT, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, c.stored, TRUE);
        // The two start values differ, so the equality below cannot hold by accident when the
        // steps do not run.
        int before = -1, after = -2;
        RunSheet({[&](HWND) {
                      HWND page = Settings_Windows().optionsPage;
                      // Scrolled down first and focused after, so that the position read in the
                      // next step already includes any move the focus caused.
                      SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10000), 0);
                      SetFocus(GetDlgItem(page, IDC_OPTIONS_CREATION_MODE));
                  },
                  [&](HWND) {
                      before = VerticalRange(Settings_Windows().optionsPage).nPos;
                      Auto_KeyPress(c.key);
                  },
                  [&](HWND) {
                      after = VerticalRange(Settings_Windows().optionsPage).nPos;
                      if (c.key == VK_HOME) {
                          EXPECT_TRUE(Auto_SaveScreenshot(ShotPath("scrolled_end").c_str()));
                      }
                  }});
        CString expected;
        // Only the first two texts have a place for the filter; the free mode's text is compared
        // as loaded.
        if (c.withFilter)
            expected.Format(Res_LoadUiString(c.text), static_cast<LPCWSTR>(filter));
        else
            expected = Res_LoadUiString(c.text);
        // One description for each run of the sheet, also in the second and third case, so the
        // texts do not pile up from case to case.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], std::u16string(static_cast<LPCWSTR>(expected), size_t(expected.GetLength())));
        EXPECT_EQ(m_boxes[0].find(u"image/jpeg;audio/amr") != std::u16string::npos, c.withFilter);
        // A page standing at 0 would make the comparison with the later position prove little.
        EXPECT_GT(before, 0);
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, OptionsScrolling, testing::Values(ScreenSize{240, 320}, ScreenSize{320, 240}),
                         [](const testing::TestParamInfo<ScreenSize> &info) {
                             // Gives each instance a readable name made of letters and digits,
                             // such as 240x320, which test names require.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
