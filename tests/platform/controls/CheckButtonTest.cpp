// Check boxes, radio buttons and group boxes, "TTBUTTON", and statics that
// tell their parent of a tap.
#include <algorithm>
#include <filesystem>

#include "../dialogs/DialogFixture.h"

using namespace dlgtest;
using namespace wmtest;

namespace {

// Builds small dialogs of check boxes, radio buttons, group boxes and statics, works them by tap,
// key or message, and checks both the state they end in and what their parent is told. Check
// describes an item, CheckButtons::Show puts the items on screen, and Checked reads a state back
// from the control. What the parent received collects in g_seen, which Commands filters by
// notification code. A test that must look at a message while it is being delivered, or answer it,
// sets g_handler before Show, so that the messages of creation and first paint reach it too.
const COLORREF kGreen = RGB(0, 255, 0);

// Items differ only in id, text, style and y. The fixed width of 80 leaves bare face to the right
// of a short label, which the colour test samples.
ItemDesc Check(WORD id, std::u16string text, short y, DWORD style)
{
    ItemDesc item = Button(id, std::move(text), 6, y, style);
    item.cx = 80;
    return item;
}

// Keeps the order of arrival, so back() is the latest. BN_CLICKED is 0, the same value as
// STN_CLICKED, so the code alone does not tell a button from a static; compare lParam for that.
std::vector<Event> Commands(WORD code)
{
    std::vector<Event> found;
    for (const Event &e : g_seen.Of({WM_COMMAND}))
        if (HIWORD(e.wParam) == code)
            found.push_back(e);
    return found;
}

// Needs only the control's handle, which is what a WM_COMMAND handler finds in lParam.
UINT Checked(HWND button)
{
    return UINT(SendMessageW(button, BM_GETCHECK, 0, 0));
}

// The middle half of a check box's or radio button's mark, clear of its
// frame: the 13 px mark scaled to the screen, centred in height at the left.
RECT MarkMiddle(HWND button)
{
    HDC screen = GetDC(nullptr);
    // Adding 48, half of 96, rounds to the nearest pixel: 13 at 96 dpi, and at 144 dpi (1872 + 48)
    // / 96 = 20.
    int size = (13 * GetDeviceCaps(screen, LOGPIXELSX) + 48) / 96;
    ReleaseDC(nullptr, screen);
    RECT r = Auto_GetRect(button);
    int top = r.top + ((r.bottom - r.top) - size) / 2;
    // For a 13 px mark the quarter is 3, which leaves the 7 by 7 pixels from 3 up to, not
    // including, 10.
    int quarter = size / 4;
    return RECT{r.left + quarter, top + quarter, r.left + size - quarter, top + size - quarter};
}

class CheckButtons : public DialogTest {
protected:
    HWND Show(std::vector<ItemDesc> items) { return ShowItems(std::move(items), 130, 120); }
};

TEST_F(CheckButtons, AutoKindsMoveTheirCheckOnEveryKindOfClickBeforeTheParentHears)
{
    std::vector<UINT> heard;
    // Reads the check while BN_CLICKED is still being delivered. A control that told its parent
    // first and changed afterwards would leave the old state in heard.
    g_handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            heard.push_back(Checked(HWND(lParam)));
        return msg == WM_INITDIALOG || msg == WM_COMMAND;
    };
    HWND dlg = Show({Check(1, u"Auto", 4, BS_AUTOCHECKBOX | WS_TABSTOP), Check(2, u"Three", 22, BS_AUTO3STATE),
                     Check(3, u"Manual", 40, BS_CHECKBOX)});
    HWND box = GetDlgItem(dlg, 1);

    // The ways run in turn on the same box, each starting from the state the last one left:
    // checked, unchecked, checked.
    struct Way {
        const char *name;
        std::function<void()> click;
    } ways[] = {
        {"tap", [&] { ASSERT_TRUE(Auto_Click(box)); }},
        {"space", [&] {
             // Auto_KeyPress names no window, so the box must have the focus before the key goes
             // out.
             SetFocus(box);
             Auto_KeyPress(VK_SPACE);
         }},
        {"BM_CLICK", [&] { SendMessageW(box, BM_CLICK, 0, 0); }},
    };
    UINT expected = BST_UNCHECKED;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // Emptied for each way, so the comparison below also catches a click that is told twice or
        // not at all.
        heard.clear();
        way.click();
        Pump();
        expected = expected == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        EXPECT_EQ(Checked(box), expected);
        EXPECT_EQ(heard, std::vector<UINT>{expected});
    }
    EXPECT_EQ(Commands(BN_CLICKED).back().lParam, LPARAM(box));

    // Three states in turn; a plain check box only tells its parent.
    HWND three = GetDlgItem(dlg, 2);
    heard.clear();
    for (int i = 0; i < 3; ++i)
        SendMessageW(three, BM_CLICK, 0, 0);
    // BM_CLICK is sent, not posted, so the three notifications are in before this line without a
    // Pump.
    EXPECT_EQ(heard, (std::vector<UINT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
    heard.clear();
    ASSERT_TRUE(Auto_Click(GetDlgItem(dlg, 3)));
    EXPECT_EQ(heard, std::vector<UINT>{BST_UNCHECKED});
}

TEST_F(CheckButtons, AnAutoRadioButtonLeavesItAloneCheckedInItsGroupRun)
{
    // A group runs from one WS_GROUP item up to the next: ids 1, 2, 9 and 3, then 4, 5 and 6. The
    // static in the middle does not end the first run.
    HWND dlg = Show({
        Check(1, u"One", 4, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        Check(2, u"Two", 18, BS_AUTORADIOBUTTON),
        Static(9, u"Between", 6, 32, 60, 10),
        Check(3, u"Three", 44, BS_RADIOBUTTON),
        Check(4, u"Four", 60, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        Check(5, u"Five", 74, BS_AUTORADIOBUTTON),
        Check(6, u"Box", 88, BS_AUTOCHECKBOX),
    });
    // CheckDlgButton sets one button and leaves its neighbours alone, so One and Three can both
    // start checked in the same group.
    CheckDlgButton(dlg, 1, BST_CHECKED);
    CheckDlgButton(dlg, 3, BST_CHECKED);
    CheckDlgButton(dlg, 4, BST_CHECKED);
    CheckDlgButton(dlg, 6, BST_CHECKED);

    ASSERT_TRUE(Auto_Click(GetDlgItem(dlg, 2)));
    // Indexed by id - 1. Tapping Two clears One and also Three, a manual radio button beyond the
    // static; Four is in the next group and keeps its check.
    const UINT afterTwo[] = {0, 1, 0, 1, 0, 1};
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(IsDlgButtonChecked(dlg, id), afterTwo[id - 1]) << "id " << id;
    // Only the tapped button notifies; the ones that lose their check do so silently.
    EXPECT_EQ(Commands(BN_CLICKED).size(), 1u);

    ASSERT_TRUE(Auto_Click(GetDlgItem(dlg, 5)));
    // Five takes the check from Four, while the check box in the same run keeps its own.
    const UINT afterFive[] = {0, 1, 0, 0, 1, 1};
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(IsDlgButtonChecked(dlg, id), afterFive[id - 1]) << "id " << id;
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 5), WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(CheckButtons, ArrowKeysMoveTheCheckWithTheFocusInsideItsGroup)
{
    // WS_GROUP on the check box closes the radio group after id 3, which is why Down from there
    // goes round to id 1.
    HWND dlg = Show({
        Check(1, u"One", 4, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        Check(2, u"Two", 18, BS_AUTORADIOBUTTON),
        Check(3, u"Manual", 32, BS_RADIOBUTTON),
        Check(4, u"Box", 46, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP),
    });
    CheckDlgButton(dlg, 1, BST_CHECKED);
    SetFocus(GetDlgItem(dlg, 1));
    // Each step starts from the focus and checks the step before it left; checks holds ids 1 to 3.
    struct Step {
        UINT key;
        int focus;
        UINT checks[3];
    } steps[] = {
        {VK_DOWN, 2, {0, 1, 0}},
        {VK_DOWN, 3, {0, 1, 0}},  // a manual radio button takes the focus but not the check
        {VK_DOWN, 1, {1, 0, 0}},  // round to the group's first
        {VK_UP, 3, {1, 0, 0}},
    };
    for (const Step &step : steps) {
        // Moving through a group is the dialog manager's work, done on messages taken from the
        // queue, so the key is posted and PumpDialog then handles it.
        PostMessageW(GetFocus(), WM_KEYDOWN, step.key, 0);
        PumpDialog(dlg);
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, step.focus));
        for (int id = 1; id <= 3; ++id)
            EXPECT_EQ(IsDlgButtonChecked(dlg, id), step.checks[id - 1]) << "focus " << step.focus << " id " << id;
    }
    EXPECT_EQ(IsDlgButtonChecked(dlg, 4), BST_UNCHECKED);
}

TEST_F(CheckButtons, TheDialogCallsSetAndReadChecksById)
{
    HWND dlg = Show({Check(1, u"A", 4, BS_RADIOBUTTON), Check(2, u"B", 18, BS_RADIOBUTTON),
                     Check(3, u"C", 32, BS_RADIOBUTTON), Check(4, u"Two", 46, BS_CHECKBOX),
                     Check(5, u"Three", 60, BS_3STATE), Button(6, u"Push", 6, 74)});
    EXPECT_TRUE(CheckRadioButton(dlg, 1, 3, 2));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 2), UINT(BST_CHECKED));
    EXPECT_TRUE(CheckRadioButton(dlg, 1, 3, 3));
    // The states are unsigned, so a sum of zero means that both are clear.
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1) + IsDlgButtonChecked(dlg, 2), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 3), UINT(BST_CHECKED));

    struct Case {
        int id;
        UINT set;
        UINT read;
    } cases[] = {
        {4, BST_INDETERMINATE, BST_CHECKED},  // two states only
        {5, BST_INDETERMINATE, BST_INDETERMINATE},
        {5, BST_UNCHECKED, BST_UNCHECKED},
        {6, BST_CHECKED, BST_UNCHECKED},      // a push button has no check
    };
    // CheckDlgButton succeeds whenever the id exists, even if the control cannot hold the state
    // asked for; only reading it back shows what was kept.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(CheckDlgButton(dlg, c.id, c.set));
        EXPECT_EQ(IsDlgButtonChecked(dlg, c.id), c.read);
    }
    EXPECT_FALSE(CheckDlgButton(dlg, 77, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 77), UINT(BST_UNCHECKED));
    // Setting checks from code tells the parent nothing; only clicks do.
    EXPECT_TRUE(Commands(BN_CLICKED).empty());
}

TEST_F(CheckButtons, TTButtonIsAButtonUnderAnotherName)
{
    ItemDesc item = Check(7, u"Second name", 4, BS_AUTOCHECKBOX);
    // Only the class name changes, so the check and the notification below must come from the same
    // behaviour as BUTTON's.
    item.cls = Field::Str(u"TTBUTTON");
    HWND dlg = Show({item});
    HWND button = GetDlgItem(dlg, 7);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Auto_GetClass(button), u"TTBUTTON");
    ASSERT_TRUE(Auto_Click(button));
    EXPECT_EQ(Checked(button), UINT(BST_CHECKED));
    EXPECT_EQ(Commands(BN_CLICKED), (std::vector<Event>{{dlg, WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), LPARAM(button)}}));
}

TEST_F(CheckButtons, ANotifyingStaticReportsATapAndAPlainOneDoesNot)
{
    HWND dlg = Show({Static(1, u"Tap me", 6, 4, 60, 12, SS_LEFT | SS_NOTIFY),
                     Static(2, u"Not me", 6, 24, 60, 12, SS_CENTER)});
    HWND notifying = GetDlgItem(dlg, 1);
    // The plain static is tapped first, while the record is still empty of commands, so a wrong
    // notification cannot hide behind the right one.
    ASSERT_TRUE(Auto_Click(GetDlgItem(dlg, 2)));
    EXPECT_TRUE(g_seen.Of({WM_COMMAND}).empty());
    ASSERT_TRUE(Auto_Click(notifying));
    EXPECT_EQ(g_seen.Of({WM_COMMAND}),
              (std::vector<Event>{{dlg, WM_COMMAND, MAKEWPARAM(1, STN_CLICKED), LPARAM(notifying)}}));
}

TEST_F(CheckButtons, MarksShowTheCheckOnTheParentsStaticColours)
{
    HBRUSH green = CreateSolidBrush(kGreen);
    std::vector<UINT> asked;
    // A dialog procedure returns the brush itself for the WM_CTLCOLOR messages. Only id 1 gets
    // green; the other controls fall back to the default colours.
    g_handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
        if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN)
            asked.push_back(msg);
        if (msg == WM_CTLCOLORSTATIC && GetDlgCtrlID(HWND(lParam)) == 1)
            return reinterpret_cast<INT_PTR>(green);
        return msg == WM_INITDIALOG || msg == WM_COMMAND;
    };
    ItemDesc group = Check(4, u"Group", 56, BS_GROUPBOX);
    group.cy = 30;
    HWND dlg = Show({Check(1, u"Check box", 4, BS_AUTOCHECKBOX), Check(2, u"Radio", 22, BS_AUTORADIOBUTTON),
                Check(3, u"Maybe", 40, BS_AUTO3STATE), group});
    EXPECT_NE(std::count(asked.begin(), asked.end(), UINT(WM_CTLCOLORSTATIC)), 0);
    // Check boxes, radio buttons and group boxes ask for their colours as statics do, so a parent
    // that answers only WM_CTLCOLORBTN does not colour them.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), UINT(WM_CTLCOLORBTN)), 0);
    RECT face = Auto_GetRect(GetDlgItem(dlg, 1));
    // A point in the top right corner, away from mark and label, shows the parent's brush and
    // nothing else.
    EXPECT_EQ(Auto_GetScreenPixel(face.right - 2, face.top + 1), kGreen);

    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    // With no ink there beforehand, the pixels counted after checking can only come from the check
    // marks.
    for (int id : {1, 2, 3})
        EXPECT_EQ(CountOnScreen(ink, MarkMiddle(GetDlgItem(dlg, id))), 0) << "id " << id;
    CheckDlgButton(dlg, 1, BST_CHECKED);
    CheckDlgButton(dlg, 2, BST_CHECKED);
    CheckDlgButton(dlg, 3, BST_INDETERMINATE);
    // The new marks reach the screen only once the pending paints have run.
    Pump();
    for (int id : {1, 2})
        EXPECT_GT(CountOnScreen(ink, MarkMiddle(GetDlgItem(dlg, id))), 3) << "id " << id;
    // The indeterminate mark is drawn in the grey text colour instead of the window text colour.
    EXPECT_GT(CountOnScreen(grey, MarkMiddle(GetDlgItem(dlg, 3))), 6);

    // A picture to look at, kept out of the tree.
    auto shot = std::filesystem::path(::testing::TempDir()) / "check-buttons.png";
    EXPECT_TRUE(Auto_SaveScreenshot(shot.string().c_str()));
    EXPECT_TRUE(std::filesystem::exists(shot));
    // The dialog goes first, because it may ask for the brush as long as it can paint.
    DestroyWindow(dlg);
    DeleteObject(green);
}

}  // namespace
